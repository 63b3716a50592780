// `itemsmith undo`: the last write of the command line to a pair of files, kept in the
// state folder, taken back once by a later run.

#include <gtest/gtest.h>

#include <string>

#include "entries/last_write_file.h"
#include "platform/code_page.h"
#include "support/cli_folder.h"

namespace itemsmith {
namespace {

// Undo restores both files to their state before the batch and uses the kept record, so a second
// undo finds nothing.
TEST(CommandLineUndo, ABatchIsTakenBackOnceByALaterRun) {
  CliFolder s;
  const std::string client = s.Client();
  const std::string server = s.Server();
  CliFolder::Run run =
      s.Call({"batch", "--config", s.config, "--lines", s.lines, "--auto-increment"});
  ASSERT_EQ(run.status, kExitDone) << run.err;
  // Checking that the batch changed the client file keeps the restore check from passing because
  // nothing happened.
  ASSERT_NE(s.Client(), client);

  run = s.Call({"undo", "--config", s.config});
  EXPECT_EQ(run.status, kExitDone) << run.err;
  EXPECT_NE(run.err.find("已撤销上次批量写入"), std::string::npos) << run.err;
  EXPECT_EQ(s.Client(), client);
  EXPECT_EQ(s.Server(), server);

  run = s.Call({"undo", "--config", s.config});
  EXPECT_EQ(run.status, kExitRefused);
  EXPECT_NE(run.err.find("没有可以撤销的写入"), std::string::npos) << run.err;
}

// Only the last write is kept: undo after two inserts takes back just the second, with a message
// different from the batch one.
TEST(CommandLineUndo, AnInsertIsTakenBackAndOnlyTheLastWriteCounts) {
  CliFolder s;
  ASSERT_EQ(s.Call({"insert", "--config", s.config}).status, kExitDone);
  const std::string client = s.Client();
  const std::string server = s.Server();
  CliFolder::Run run = s.Call({"insert", "--config", s.config, "--id", "2000005"});
  ASSERT_EQ(run.status, kExitDone) << run.err;
  run = s.Call({"undo", "--config", s.config});
  EXPECT_EQ(run.status, kExitDone) << run.err;
  EXPECT_NE(run.err.find("已撤销上次写入"), std::string::npos) << run.err;
  EXPECT_EQ(s.Client(), client);  // the first insert stays
  EXPECT_EQ(s.Server(), server);
}

// When a file no longer holds what the write left, undo changes neither file, and the record is
// dropped rather than kept for a later try.
TEST(CommandLineUndo, AFileChangedSinceIsLeftAloneAndTheRecordForgotten) {
  CliFolder s;
  ASSERT_EQ(s.Call({"batch", "--config", s.config, "--lines", s.lines, "--auto-increment"}).status,
            kExitDone);
  WriteFile(s.server, s.Server() + "# edited by hand\n");
  const std::string edited = s.Server();
  const std::string client = s.Client();
  CliFolder::Run run = s.Call({"undo", "--config", s.config});
  EXPECT_EQ(run.status, kExitRefused);
  EXPECT_NE(run.err.find("未撤销"), std::string::npos) << run.err;
  EXPECT_EQ(s.Server(), edited);
  EXPECT_EQ(s.Client(), client);
  // It can never be undone now: a second try says there is nothing.
  run = s.Call({"undo", "--config", s.config});
  EXPECT_NE(run.err.find("没有可以撤销的写入"), std::string::npos) << run.err;
}

// The record must survive a round trip through its text form, including a non-ASCII path, kept
// bytes with a NUL and a trailer.
TEST(CommandLineUndo, TheKeptRecordReadsBackWholeOrNotAtAll) {
  LastWrite write;
  write.batch = true;
  AppendRecord inside;
  inside.path = "/srv/客户端/\uD55C.lub";
  inside.device = 2049;
  inside.inode = 77;
  inside.start = 10;
  inside.end = 25;
  inside.hash = 0xfedcba9876543210ull;
  inside.bytesKept = true;
  // The length of 14 keeps the embedded NUL and the characters after it, which the constructor
  // from a plain C string would cut off.
  inside.bytes = std::string("\r\n\t[1] = {\0x},", 14);
  inside.inside = true;
  inside.insertAt = 8;
  inside.trailer = "}\nmain = function() end\n";
  write.client = inside;
  const std::string text = LastWriteText(write);
  const Result<LastWrite> back = ParseLastWrite(text);
  ASSERT_TRUE(back.ok()) << back.status.message();
  ASSERT_TRUE(back.value.client && !back.value.server);
  EXPECT_EQ(LastWriteText(back.value), text);
  EXPECT_EQ(back.value.client->bytes, inside.bytes);
  EXPECT_EQ(back.value.client->trailer, inside.trailer);
  // A cut or altered record is refused, never half read.
  for (const std::string& broken :
       {text.substr(0, text.size() - 5), text + "extra\n",
        std::string(text).replace(text.find("kept 1"), 6, "kept 2"), std::string()}) {
    EXPECT_FALSE(ParseLastWrite(broken).ok());
  }
}

}  // namespace
}  // namespace itemsmith
