/*
 * These tests cover DuplicateIndex, which finds item identifiers and AegisName values in a server
 * file and a client table file and reports each hit's path and line. The index keeps state between
 * calls: it reads bytes appended since its last look, and reads again when a file shrinks, is
 * rewritten or gets a new modification time. The tests check which client lines open a record and
 * that piecewise reads match a fresh read. They also cover candidates that collide within one
 * batch, the next free identifier, form checks with their error codes, and lines of megabytes.
 */
#include "validate/duplicate_index.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <chrono>
#include <filesystem>
#include <fstream>

#include "platform/code_page.h"
#include "support/test_files.h"

namespace itemsmith {
namespace {

const std::string kServerFile =
    "Header:\r\n  Type: ITEM_DB\r\n  Version: 3\r\n\r\nBody:\r\n"
    "  - Id: 501\r\n    AegisName: Red_Potion\r\n    Name: Red Potion\r\n"
    "  - Id: 502  # orange\r\n    AegisName: \"Orange_Potion\"\r\n";
const std::string kClientFile = "tbl = {\r\n\t[601] = {\r\n\t},\r\n  [ 602 ]={\r\n\t},\r\n";

// Members initialise in declaration order, so folder must stay first for the two paths built from
// it.
struct Files {
  TempFolder folder;
  std::string server = folder.path + "/item_db.yml";
  std::string client = folder.path + "/itemInfo.lub";
  Files() {
    WriteFile(server, kServerFile);
    WriteFile(client, kClientFile);
  }
  void Append(const std::string& path, std::string_view bytes) const {
    std::ofstream(path, std::ios::binary | std::ios::app) << bytes;
  }
};

// A failed lookup is recorded as a test failure, and whatever value came back is still returned.
std::vector<DuplicateHit> Check(DuplicateIndex& index, const Files& files,
                                std::vector<IdentifierCandidate> candidates) {
  auto hits = index.FindDuplicates(files.server, files.client, candidates);
  EXPECT_TRUE(hits.ok()) << hits.status.message();
  return hits.value;
}

// Where the one candidate's identifier was found: "path:line", or "" when it is free.
std::string WhereId(DuplicateIndex& index, const Files& files, std::uint32_t id) {
  // The candidate has an empty AegisName, so only an identifier hit is reported.
  for (const DuplicateHit& hit : Check(index, files, {{id, CodePageText("")}})) {
    if (hit.field == DuplicateField::kId) return hit.path + ":" + std::to_string(hit.line);
  }
  return "";
}

TEST(DuplicateIndex, FindsIdentifiersInBothFiles) {
  Files files;
  DuplicateIndex index;
  const struct {
    IdentifierCandidate candidate;
    DuplicateField field;
    std::string where;
  } cases[] = {
      {{501, CodePageText("")}, DuplicateField::kId, files.server + ":6"},
      {{502, CodePageText("")}, DuplicateField::kId, files.server + ":9"},
      {{601, CodePageText("")}, DuplicateField::kId, files.client + ":2"},
      {{602, CodePageText("")}, DuplicateField::kId, files.client + ":4"},
      {{9, CodePageText("red_potion")},
       DuplicateField::kAegisName,
       files.server + ":7"},  // any case
      {{9, CodePageText("ORANGE_POTION")}, DuplicateField::kAegisName, files.server + ":10"},
  };
  for (const auto& c : cases) {
    const auto hits = Check(index, files, {c.candidate});
    ASSERT_EQ(hits.size(), 1u) << c.where;
    EXPECT_EQ(hits[0].field, c.field);
    EXPECT_EQ(hits[0].path + ":" + std::to_string(hits[0].line), c.where);
  }
  // No hit at all: 503 is free, "Potion" is only part of a name, and 50 is only the start of 501
  // and 502.
  EXPECT_TRUE(
      Check(index, files,
            {{503, CodePageText("qv503")}, {600, CodePageText("Potion")}, {50, CodePageText("")}})
          .empty());
}

TEST(DuplicateIndex, CountsOnlyWholeClientRecordOpenings) {
  Files files;  // the client file has 5 lines; these follow from line 6
  files.Append(files.client,
               "\t[700] =\r\n\t[701] {\r\n\t[702 = {\r\n\t703] = {\r\n\t[-704] = {\r\n"
               "\t[ 705 ] = {\r\n[\t706\t]\t=\t{\r\n\t[707]={},\r\n\t[4294967296] = {\r\n");
  DuplicateIndex index;
  const struct {
    std::uint32_t id;
    std::string where;
  } cases[] = {
      {700, ""},
      {701, ""},
      {702, ""},
      {703, ""},
      {704, ""},
      {705, files.client + ":11"},
      {706, files.client + ":12"},
      {707, files.client + ":13"},
      {0, ""},  // past 32 bits: no identifier, not a wrapped one
  };
  for (const auto& c : cases) EXPECT_EQ(WhereId(index, files, c.id), c.where) << c.id;
}

TEST(DuplicateIndex, FollowsOtherProgramsEdits) {
  Files files;
  DuplicateIndex index;
  EXPECT_EQ(WhereId(index, files, 503), "");

  // Another program appends an entry: only the new bytes are read, lines keep counting.
  files.Append(files.server, "  - Id: 503\r\n    AegisName: Yellow_Potion\r\n");
  // The server held ten lines, so the appended entry's first line is 11, which shows line counting
  // went on from the earlier read.
  EXPECT_EQ(WhereId(index, files, 503), files.server + ":11");
  files.Append(files.client, "\t[603] = {\r\n\t},\r\n");
  EXPECT_EQ(WhereId(index, files, 603), files.client + ":6");

  // A last line without its line break counts, and is read again once it grows.
  files.Append(files.server, "  - Id: 5");
  EXPECT_EQ(WhereId(index, files, 5), files.server + ":13");
  files.Append(files.server, "04\r\n");
  EXPECT_EQ(WhereId(index, files, 5), "");
  EXPECT_EQ(WhereId(index, files, 504), files.server + ":13");

  // Another program rewrites the file shorter, without 501.
  WriteFile(files.server, "Body:\r\n  - Id: 502\r\n");
  EXPECT_EQ(WhereId(index, files, 501), "");
  EXPECT_EQ(WhereId(index, files, 502), files.server + ":2");

  // Rewritten in place, longer, with the old tail gone: read again, not appended to.
  WriteFile(files.server, "Body:\r\n  - Id: 701\r\n  - Id: 702\r\n  - Id: 703\r\n");
  // Id 502 vanishing shows the longer file was read again from the start rather than treated as an
  // append.
  EXPECT_EQ(WhereId(index, files, 502), "");
  EXPECT_EQ(WhereId(index, files, 703), files.server + ":4");

  // Same size, other content: the modification time tells.
  WriteFile(files.server, "Body:\r\n  - Id: 801\r\n  - Id: 802\r\n  - Id: 803\r\n");
  // The new content is the same length as before, so moving the time a day ahead makes the change
  // visible even where timestamps are coarse.
  const std::filesystem::path server = FsPath(files.server);
  std::filesystem::last_write_time(
      server, std::filesystem::last_write_time(server) + std::chrono::hours(24));
  EXPECT_EQ(WhereId(index, files, 701), "");
  EXPECT_EQ(WhereId(index, files, 801), files.server + ":2");

  // Deleted: holds nothing.
  std::filesystem::remove(files.server);
  // The lookup still succeeds (Check expects ok) but finds nothing.
  EXPECT_EQ(WhereId(index, files, 801), "");
}

TEST(DuplicateIndex, IncrementalReadsMatchAFreshRead) {
  Files files;
  DuplicateIndex incremental;
  for (int i = 0; i < 200; ++i) {
    // Pieces cut anywhere, also inside a line and inside the line break.
    const std::string entry =
        "\r\n  - Id: " + std::to_string(1000 + i) + "\r\n    AegisName: n" + std::to_string(i);
    // Each entry is cut after i % 7 bytes; a cut of 1 leaves a lone "\r", which splits the line
    // break across two reads.
    files.Append(files.server, entry.substr(0, static_cast<size_t>(i % 7)));
    // Identifier 1 is never present; these lookups only make the index read each piece as it
    // arrives.
    ASSERT_TRUE(Check(incremental, files, {{1, CodePageText("")}}).empty());
    files.Append(files.server, entry.substr(static_cast<size_t>(i % 7)));
    ASSERT_TRUE(Check(incremental, files, {{1, CodePageText("")}}).empty());
  }
  DuplicateIndex fresh;
  for (std::uint32_t id : {501u, 1000u, 1100u, 1199u}) {
    // A fresh index reads the whole file at once, and its positions must equal those built from
    // the 400 pieces.
    EXPECT_EQ(WhereId(incremental, files, id), WhereId(fresh, files, id)) << id;
    EXPECT_NE(WhereId(fresh, files, id), "") << id;
  }
}

TEST(DuplicateIndex, ABatchIsCheckedAgainstItselfToo) {
  Files files;
  DuplicateIndex index;
  const auto hits = Check(
      index, files,
      {{900, CodePageText("qv900")}, {901, CodePageText("QV900")}, {900, CodePageText("qv902")}});
  // Candidate 0 gets no hit: only a later candidate can collide with an earlier one in the same
  // batch.
  ASSERT_EQ(hits.size(), 2u);
  // Candidate indices start at 0: candidate 1 repeats candidate 0's AegisName in other case, and
  // candidate 2 repeats its Id 900.
  EXPECT_EQ(hits[0].candidate, 1u);
  EXPECT_EQ(hits[0].field, DuplicateField::kAegisName);
  EXPECT_EQ(hits[0].path, "");
  EXPECT_EQ(hits[0].line, 0u);  // the earlier candidate's position
  EXPECT_EQ(hits[1].candidate, 2u);
  EXPECT_EQ(hits[1].field, DuplicateField::kId);
  EXPECT_EQ(hits[1].line, 0u);
}

// 10, 11, 12 and 13 are taken across both files; 14 is skipped as well because the server holds
// AegisName qv14, so the first free identifier from 10 or 12 is 15.
TEST(DuplicateIndex, NextFreeIdentifierSkipsWhatEitherFileHolds) {
  Files files;
  files.Append(files.server, "  - Id: 10\r\n  - Id: 11\r\n    AegisName: qv14\r\n  - Id: 13\r\n");
  files.Append(files.client, "\t[12] = {\r\n");
  DuplicateIndex index;
  const struct {
    std::uint32_t from;
    std::vector<std::uint32_t> alsoTaken;
    std::uint32_t next;
  } cases[] = {
      {9, {}, 9}, {10, {}, 15}, {12, {}, 15}, {10, {15, 16}, 17}, {4294967295u, {}, 4294967295u},
  };
  for (const auto& c : cases) {
    const auto next = index.NextFreeId(files.server, files.client, c.from, c.alsoTaken);
    ASSERT_TRUE(next.ok());
    EXPECT_EQ(next.value, c.next) << c.from;
  }
  // With the largest 32-bit identifier taken there is nothing above it, so the search fails with
  // kTooLarge instead of wrapping to 0.
  files.Append(files.server, "  - Id: 4294967295\r\n");
  EXPECT_EQ(index.NextFreeId(files.server, files.client, 4294967295u).status.code(),
            make_error_code(ToolError::kTooLarge));
}

TEST(DuplicateIndex, FormCheckNamesFileLineAndNextFreeIdentifier) {
  Files files;
  DuplicateIndex index;
  FormValues v = DefaultFormValues();
  v.serverFilePath = files.server;
  v.clientFilePath = files.client;
  v.itemId = "601";
  files.Append(files.client, "\t[602] = {},\r\n\t[603] = {},\r\n");
  const Status s = index.CheckFormIdentifiers(v);
  ASSERT_EQ(s.code(), make_error_code(ToolError::kDuplicate));
  const std::string message = s.message();
  EXPECT_NE(message.find("物品ID 601 已存在于 " + files.client + " 第 2 行"), std::string::npos)
      << message;
  EXPECT_NE(message.find("下一个可用的物品ID 是 604"), std::string::npos) << message;

  v.itemId = "604";
  EXPECT_TRUE(index.CheckFormIdentifiers(v).ok());
  // An inner space makes the identifier invalid input.
  v.itemId = "6 04";
  EXPECT_EQ(index.CheckFormIdentifiers(v).code(), make_error_code(ToolError::kInvalidInput));

  std::filesystem::remove(files.server);
  // A folder at the server path makes the check fail with EISDIR.
  std::filesystem::create_directory(files.server);
  v.itemId = "604";
  EXPECT_EQ(index.CheckFormIdentifiers(v).code(), std::error_code(EISDIR, std::generic_category()));

#ifndef _WIN32
  // A FIFO without a writer is refused at once rather than waited on (Windows has no
  // named pipe in the file system's folders).
  std::filesystem::remove(files.server);
  ASSERT_EQ(::mkfifo(files.server.c_str(), 0600), 0);
  EXPECT_EQ(index.CheckFormIdentifiers(v).code(), std::error_code(EINVAL, std::generic_category()));
#endif
}

// Lines of megabytes, whole or still growing: every identifier after them is found on
// its line, and one at the start of a long line is found too.
TEST(DuplicateIndex, LongLinesKeepLineNumbersAndIdentifiers) {
  // The run is 3 MiB of 'x' with no line break.
  const std::string longRun(3 << 20, 'x');
  const struct {
    const char* name;
    std::string server;
    std::string client;
    std::uint32_t id;
    std::string where;  // "server:N", "client:N" or "" when free
  } cases[] = {
      {"no line break at all", longRun, longRun, 7, ""},
      {"an entry after a long line", longRun + "\n  - Id: 7\n", "", 7, "server:2"},
      {"a long unfinished last line", "  - Id: 5\n" + longRun, "", 5, "server:1"},
      {"a record of megabytes on one line", "", "tbl = {\n[9] = { x = \"" + longRun + "\" },\n", 9,
       "client:2"},
      {"a record after a long line", "", longRun + "\r\n[9] = {\r\n", 9, "client:2"},
  };
  for (const auto& c : cases) {
    Files files;
    WriteFile(files.server, c.server);
    WriteFile(files.client, c.client);
    DuplicateIndex index;
    std::string where = WhereId(index, files, c.id);
    // The path is replaced by "server" or "client", keeping the text from the last colon on, so
    // the cases need no temporary paths.
    if (!where.empty())
      where =
          (where.starts_with(files.server) ? "server" : "client") + where.substr(where.rfind(':'));
    EXPECT_EQ(where, c.where) << c.name;
  }
  // A long line that grows across looks: the identifier after it is still on line 2.
  Files files;
  WriteFile(files.server, "Body:" + longRun);
  DuplicateIndex index;
  EXPECT_EQ(WhereId(index, files, 7), "");
  files.Append(files.server, longRun + "\n  - Id: 7\n");
  EXPECT_EQ(WhereId(index, files, 7), files.server + ":2");
}

}  // namespace
}  // namespace itemsmith
