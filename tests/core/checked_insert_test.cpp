// The insert action with its checks, on the form's values and through the real writer
// queue: refusals leave both files as they were, warnings and notices are shown with
// the entry written, and the identifiers of every write are known at the next press.

#include "tool/checked_insert.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "entries/client_entry.h"
#include "entries/server_entry.h"
#include "model/field_updates.h"
#include "model/form_values.h"
#include "platform/code_page.h"
#include "support/notice_recorder.h"
#include "support/test_files.h"

namespace itemsmith {
namespace {

namespace fs = std::filesystem;
using V = FormValues;

const std::string kServerFile =
    "Header:\r\n  Type: ITEM_DB\r\n  Version: 3\r\n\r\nBody:\r\n"
    "  - Id: 501\r\n    AegisName: qv501\r\n    Name: Old\r\n";
const std::string kClientFile =
    "tbl = {\r\n\t[502] = {\r\n\t\tidentifiedDisplayName = \"Old\",\r\n\t},\r\n";

// The record `values` give in kClientFile: its record spells the name keys as the
// client's loaders read them, and new records follow it.
std::string RecordInClientFile(FormValues values) {
  values.settings.clientKeys = ClientKeySpelling::kDisplayName;
  return BuildClientEntry(values);
}

// Two target files holding one item each, a form naming them, the checks' memory and
// a writer queue, as one running tool has them.
struct CheckedInsert {
  CheckedInsert(const std::string& server = kServerFile, const std::string& client = kClientFile) {
    WriteFile(serverPath, server);
    WriteFile(clientPath, client);
    // The laid-out form, with its location: a worn item without one draws a warning.
    form.serverFilePath = serverPath;
    form.clientFilePath = clientPath;
    form.itemId = "700";
  }
  // One press, waited for, shown on the form; the notices it posted, in UTF-8.
  std::vector<std::string> Press() {
    const size_t before = notices.notices().size();
    ApplyFieldUpdates(PressInsert(form, writer, checks, notices), form);
    writer.Drain();
    const std::vector<std::string> all = notices.notices();
    return std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
  }
  std::string Server() const { return ReadFile(serverPath); }
  std::string Client() const { return ReadFile(clientPath); }

  TempFolder temp;
  std::string serverPath = temp.path + "/item_db.yml";
  std::string clientPath = temp.path + "/itemInfo_Sak.lub";
  FormValues form = DefaultFormValues();
  NoticeRecorder notices;
  TargetChecks checks;
  EntryWriter writer{notices};
};

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

struct RefusalCase {
  const char* what;
  std::string server = kServerFile;
  std::string client = kClientFile;
  TextField field;
  std::string value;  // UTF-8
  std::vector<std::string> said;
};

std::vector<RefusalCase> RefusalCases() {
  // Entries go before a footer after "Body:" or "Header:"; after another key, nowhere.
  const std::string footer = kServerFile + "Extra:\r\n  Imports:\r\n    - Path: db/other.yml\r\n";
  const std::string commentedBody =
      "Header:\r\n  Type: ITEM_DB\r\n  Version: 3\r\n\r\nExtra:\r\n  x: 1\r\n#Body:\r\n";
  const std::string clientAfterEnd = "function main()\r\n  return true\r\nend\r\n";
  return {
      {"identifier in the server file",
       kServerFile,
       kClientFile,
       &V::itemId,
       "501",
       {"item_db.yml 第 6 行", "下一个可用的物品ID 是 503"}},
      {"identifier in the client file",
       kServerFile,
       kClientFile,
       &V::itemId,
       "502",
       {"itemInfo_Sak.lub 第 2 行", "下一个可用的物品ID 是 503"}},
      {"server file ending in another key",
       footer,
       kClientFile,
       &V::itemId,
       "700",
       {"item_db.yml", "Extra:", "第 9 行"}},
      {"server file whose Body: is commented out",
       commentedBody,
       kClientFile,
       &V::itemId,
       "700",
       {"Extra:", "第 5 行", "第 7 行", "#"}},
      {"client file after the end of a function",
       kServerFile,
       clientAfterEnd,
       &V::itemId,
       "700",
       {"itemInfo_Sak.lub", "end", "第 3 行"}},
      {"a view with a blank", kServerFile, kClientFile, &V::view, "16 56", {"客户端记录"}},
      {"a script marker followed by an unindented line",
       kServerFile,
       kClientFile,
       &V::script,
       "    Script: |\r\nbonus bStr,1;",
       {"服务器条目"}},
      {"an identifier that is no number", kServerFile, kClientFile, &V::itemId, "abc", {"abc"}},
  };
}

// Each refusal: both files byte-identical, one notice that names the place and what is
// wrong. Several refuse only the server side while the client record is fine.
TEST(CheckedInsert, RefusalsWriteNeitherFile) {
  for (const RefusalCase& k : RefusalCases()) {
    SCOPED_TRACE(k.what);
    CheckedInsert f(k.server, k.client);
    f.form.*k.field = Utf8ToCodePage(k.value);
    const std::vector<std::string> said = f.Press();
    EXPECT_EQ(f.Server(), k.server);
    EXPECT_EQ(f.Client(), k.client);
    ASSERT_EQ(said.size(), 1u);
    for (const std::string& part : k.said) EXPECT_TRUE(Contains(said[0], part)) << said[0];
  }
}

// Written entries become known without another program's help: the same identifier a
// second time is refused, and so is one that another program appended in between.
TEST(CheckedInsert, DuplicatesOfEarlierWritesAndOfOtherPrograms) {
  CheckedInsert f;
  EXPECT_TRUE(f.Press().empty());
  const std::string server = f.Server();
  const std::string client = f.Client();
  ASSERT_EQ(server, kServerFile + BuildServerEntry(f.form).bytes());

  std::vector<std::string> said = f.Press();  // 700 again
  ASSERT_EQ(said.size(), 1u);
  EXPECT_TRUE(Contains(said[0], "物品ID 700 已存在于 " + f.serverPath + " 第 ")) << said[0];
  EXPECT_TRUE(Contains(said[0], "下一个可用的物品ID 是 701")) << said[0];

  // Entries start with a line break, as the tool's own do.
  const std::string other = "\r\n  - Id: 701\r\n    AegisName: Other\r\n    Name: Other";
  std::ofstream(f.serverPath, std::ios::binary | std::ios::app) << other;
  const auto otherLine = std::count(server.begin(), server.end(), '\n') + 2;
  f.form.itemId = "701";
  said = f.Press();
  ASSERT_EQ(said.size(), 1u);
  EXPECT_TRUE(Contains(said[0], f.serverPath + " 第 " + std::to_string(otherLine) + " 行"))
      << said[0];
  EXPECT_TRUE(Contains(said[0], "下一个可用的物品ID 是 702")) << said[0];
  EXPECT_EQ(f.Server(), server + other);
  EXPECT_EQ(f.Client(), client);

  // Auto-increment goes on from there once the user moves past the taken one.
  f.form.itemId = "702";
  EXPECT_TRUE(f.Press().empty());
  EXPECT_EQ(f.Client(), client + RecordInClientFile(f.form));
}

// Warnings and the header notice tell, and the entry is still written as the form says.
TEST(CheckedInsert, NoticesDoNotStopTheWrite) {
  CheckedInsert f("", "");  // the default files as start-up creates them
  f.form.slots = "5";
  const FormValues values = f.form;
  std::vector<std::string> said = f.Press();
  EXPECT_EQ(f.Server(), BuildServerEntry(values));
  EXPECT_EQ(f.Client(), BuildClientEntry(values));
  ASSERT_EQ(said.size(), 2u);
  EXPECT_TRUE(Contains(said[0], "没有 Header: 和 Body:")) << said[0];
  EXPECT_TRUE(Contains(said[0], "Body:")) << said[0];
  EXPECT_TRUE(Contains(said[1], "Slots")) << said[1];

  // The header notice comes once per file; the warning with every press.
  f.form.itemId = "701";
  said = f.Press();
  ASSERT_EQ(said.size(), 1u);
  EXPECT_TRUE(Contains(said[0], "Slots")) << said[0];
}

// An identifier that costs the server much memory is written, with a notice that says
// how much.
TEST(CheckedInsert, LargeIdentifierIsWrittenWithAMemoryNotice) {
  CheckedInsert f;
  f.form.itemId = "100000000";
  const std::vector<std::string> said = f.Press();
  EXPECT_TRUE(Contains(f.Server(), "\r\n  - Id: 100000000\r\n"));
  ASSERT_EQ(said.size(), 1u);
  EXPECT_TRUE(Contains(said[0], "峰值约 4.8 GB")) << said[0];
}

// Quotes, backslashes and a double-byte character whose second byte is a backslash
// (0x5C) reach both texts escaped, pass the read-back and are written.
TEST(CheckedInsert, HostileNamePassesAndIsWritten) {
  CheckedInsert f;
  const std::string name = "\"Q\\'" + Utf8ToCodePage("乗").bytes() + "\\";
  ASSERT_EQ(Utf8ToCodePage("乗"), "\x81\x5C");
  f.form.itemName = CodePageText(name);
  const FormValues values = f.form;
  EXPECT_TRUE(f.Press().empty());
  EXPECT_EQ(f.Server(), kServerFile + BuildServerEntry(values).bytes());
  EXPECT_EQ(f.Client(), kClientFile + RecordInClientFile(values));
}

// A target that cannot be written is left out of the checks: the other file is still
// written, as without them, and the failing one says why.
TEST(CheckedInsert, MissingTargetStillWritesTheOther) {
  CheckedInsert f;
  fs::remove(f.clientPath);
  const FormValues values = f.form;
  const std::vector<std::string> said = f.Press();
  EXPECT_EQ(f.Server(), kServerFile + BuildServerEntry(values).bytes());
  EXPECT_FALSE(fs::exists(f.clientPath));
  ASSERT_EQ(said.size(), 1u);
  EXPECT_TRUE(Contains(said[0], f.clientPath)) << said[0];
  EXPECT_TRUE(Contains(said[0], "文件或文件夹不存在")) << said[0];
}

}  // namespace
}  // namespace itemsmith
