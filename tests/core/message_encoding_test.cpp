// Messages are UTF-8 from end to end: literals as written, paths as the file system holds
// them, and code-page parts (form values, file content) converted where they go in.

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "config/configuration.h"
#include "entries/server_entry.h"
#include "model/form_controls.h"
#include "model/form_values.h"
#include "platform/code_page.h"
#include "support/target_files.h"
#include "validate/entry_validation.h"

namespace itemsmith {
namespace {

// Target files holding `client` and `server`, a configuration naming them, and a run of
// `itemsmith insert` with more options.
struct Folder : TargetFiles {
  explicit Folder(std::string_view serverText = kServerStart)
      : TargetFiles(kClientStart, serverText), config(ConfigurationPath(temp.path)) {
    EXPECT_TRUE(SaveConfiguration(Form(), config).ok());
  }
  std::string Insert(std::vector<std::string> more) const {
    std::vector<std::string> args = {"itemsmith", "insert", "--config", config};
    args.insert(args.end(), more.begin(), more.end());
    std::vector<const char*> argv;
    for (const std::string& arg : args) argv.push_back(arg.c_str());
    std::ostringstream out, err;
    EXPECT_EQ(
        RunCommandLine(static_cast<int>(argv.size()), argv.data(), out, err, temp.path + "/state"),
        kExitRefused);
    return err.str();
  }
  std::string config;
};

// A refused value reads whole: its quotes and the sentence after them are not mixed with
// code-page bytes.
TEST(MessageEncoding, ANumberRefusalReadsInUtf8) {
  const struct {
    TextField field;
    const char* value;
    std::string message;
  } cases[] = {
      {&FormValues::weight, "-5",
       "服务器条目（item_db.yml）无法正确载入（第 6 行）：Weight 的值“-5”不是不带符号的整数："
       "服务器读不出，会跳过整个物品。两个文件都没有写入，请修改表单后再插入。"},
      {&FormValues::itemId, "-5",
       "服务器条目（item_db.yml）无法正确载入（第 1 行）：物品ID 必须是 1 到 4294967295 "
       "之间的十进制数字，表单为“-5”。两个文件都没有写入，请修改表单后再插入。"},
  };
  for (const auto& c : cases) {
    FormValues form = DefaultFormValues();
    form.*c.field = CodePageText(c.value);
    const Status refused = ValidateServerEntry(form, BuildServerEntry(form));
    EXPECT_EQ(refused.message(), c.message);
  }
  // The same refusal on the command line.
  const Folder folder;
  EXPECT_NE(folder.Insert({"--weight", "-5"}).find("Weight 的值“-5”不是不带符号的整数"),
            std::string::npos);
}

// A name the code page lacks appears as it is, not as "?".
TEST(MessageEncoding, AHangulPathAppearsIntactOnTheCommandLine) {
  const Folder folder;
  const std::string missing = folder.temp.path + "/한글/한.yml";
  const std::string err = folder.Insert({"--server", missing});
  EXPECT_NE(err.find(missing + ": "), std::string::npos) << err;
  EXPECT_TRUE(IsValidUtf8(err)) << err;
}

// Quoted file content is cut between characters and still closes its quote.
TEST(MessageEncoding, QuotedContentIsCutAtACharacterAndClosed) {
  std::string key;
  for (int i = 0; i < 100; ++i) key += Utf8ToCodePage("名");
  const Folder folder(std::string("Body:\r\n") + key + ":\r\n");
  const std::string err = folder.Insert({});
  std::string shown;
  for (int i = 0; i < 80; ++i) shown += "名";
  EXPECT_NE(err.find("“" + shown + "…”"), std::string::npos) << err;
  EXPECT_TRUE(IsValidUtf8(err)) << err;
}

}  // namespace
}  // namespace itemsmith
