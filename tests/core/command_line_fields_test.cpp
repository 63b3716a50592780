// The command line without a configuration: every field of the form as an option of its
// own, over the defaults or the configuration the window keeps.

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "cli/form_options.h"
#include "cli/json_output.h"
#include "entries/client_entry.h"
#include "entries/server_entry.h"
#include "model/catalogs.h"
#include "support/cli_folder.h"

namespace itemsmith {
namespace {

// Without a configuration, every field is an option over the form's defaults.
TEST(CommandLine, EveryFieldIsAnOptionWithoutAConfiguration) {
  CliFolder s;
  WriteFile(s.temp.path + "/script.txt", "bonus bStr,1;\nbonus bAgi,2;\n");
  CliFolder::Run run = s.Call({"entry",
                               "--id",
                               "501",
                               "--name",
                               "\xE5\xB8\xBD",
                               "--model",
                               "Cap",
                               "--view",
                               "12",
                               "--weight",
                               "30",
                               "--buy",
                               "100",
                               "--slots",
                               "1",
                               "--jobs",
                               "Novice,Swordman",
                               "--flags",
                               "BuyingStore",
                               "--trade",
                               "NoDrop",
                               "--script",
                               s.temp.path + "/script.txt"});
  ASSERT_EQ(run.status, kExitDone) << run.err;
  FormValues values = DefaultFormValues();
  values.itemId = "501";
  values.itemName = Utf8ToCodePage("帽");
  values.modelName = "Cap";
  values.view = "12";
  values.weight = "30";
  values.buyPrice = "100";
  values.slots = "1";
  values.script = "bonus bStr,1;\r\nbonus bAgi,2;\r\n";
  for (const auto& [list, code] :
       {std::pair{&FormValues::jobs, "Novice"}, std::pair{&FormValues::jobs, "Swordman"}}) {
    const auto& jobs = JobCatalog();
    for (size_t i = 0; i < jobs.size(); ++i) {
      if (jobs[i].serverKey == code) (values.*list)[i] = true;
    }
  }
  values.flags[kBuyingStoreFlag] = true;
  for (size_t i = 0; i < TradeCatalog().size(); ++i) {
    if (TradeCatalog()[i].serverLine == "NoDrop: true") values.trade[i] = true;
  }
  EXPECT_EQ(run.out, BuildClientEntry(values) + BuildServerEntry(values));

  // For reading: both texts in UTF-8, each under a heading naming its file.
  run = s.Call({"entry", "--id", "501", "--format", "text"});
  ASSERT_EQ(run.status, kExitDone) << run.err;
  EXPECT_EQ(run.out.rfind("客户端记录（未指定文件）：\n", 0), 0u) << run.out;
  EXPECT_NE(run.out.find("\n服务端条目（未指定文件）：\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("  - Id: 501\n"), std::string::npos) << run.out;
}

// Without --config the window's configuration is the base when it has saved one; a
// --config that does not exist is refused rather than read as the defaults.
TEST(CommandLine, TheWindowsConfigurationIsTheDefaultBase) {
  CliFolder s;
  FormOptions options;
  options.defaultConfigPath = s.temp.path + "/none.ini";
  Result<FormValues> form = FormFromOptions(options);
  ASSERT_TRUE(form.ok());
  EXPECT_EQ(form.value.itemId, DefaultFormValues().itemId);

  options.defaultConfigPath = s.config;
  FormValues saved = s.form;
  saved.itemId = "4242";
  ASSERT_TRUE(SaveConfiguration(saved, s.config).ok());
  form = FormFromOptions(options);
  ASSERT_TRUE(form.ok());
  EXPECT_EQ(form.value.itemId, "4242");

  options.configPath = s.temp.path + "/none.ini";
  EXPECT_FALSE(FormFromOptions(options).ok());
}

}  // namespace
}  // namespace itemsmith

namespace itemsmith {
namespace {

// A second batch goes on where the first left off: --save stores the last row's
// identifier, --start-id chooses the first one.
TEST(CommandLineBatchIds, SaveContinuesAndStartIdChoosesTheFirstRow) {
  CliFolder s;
  CliFolder::Run run =
      s.Call({"batch", "--config", s.config, "--lines", s.lines, "--auto-increment", "--save"});
  ASSERT_EQ(run.status, kExitDone) << run.err;
  EXPECT_NE(s.Server().find("Id: 2000004"), std::string::npos);
  EXPECT_NE(ReadFile(s.config).find("\r\n4=2000004\r\n"), std::string::npos);
  run = s.Call({"batch", "--config", s.config, "--lines", s.lines, "--auto-increment", "--save"});
  ASSERT_EQ(run.status, kExitDone) << run.err;
  EXPECT_NE(run.err.find("2000005 至 2000007"), std::string::npos) << run.err;

  run = s.Call({"batch", "--config", s.config, "--lines", s.lines, "--auto-increment", "--start-id",
                "5000"});
  ASSERT_EQ(run.status, kExitDone) << run.err;
  EXPECT_NE(run.err.find("5000 至 5002"), std::string::npos) << run.err;
  EXPECT_NE(ReadFile(s.config).find("\r\n4=2000007\r\n"), std::string::npos);  // no --save

  for (const char* bad : {"1", "0", "x"}) {
    run = s.Call(
        {"batch", "--config", s.config, "--lines", s.lines, "--auto-increment", "--start-id", bad});
    EXPECT_EQ(run.status, kExitBadUsage) << bad << ": " << run.err;
    EXPECT_NE(run.err.find("--start-id"), std::string::npos) << run.err;
  }
}

}  // namespace
}  // namespace itemsmith

namespace itemsmith {
namespace {

// Scripts read one JSON object on standard output; messages stay on standard error.
TEST(CommandLineJson, NextIdInsertAndThePreviewAnswerInJson) {
  CliFolder s;
  CliFolder::Run run = s.Call({"next-id", "--config", s.config, "--json"});
  ASSERT_EQ(run.status, kExitDone) << run.err;
  EXPECT_EQ(run.out, "{\"next_id\":2000001}\n");

  run = s.Call({"insert", "--config", s.config, "--json"});
  ASSERT_EQ(run.status, kExitDone) << run.err;
  EXPECT_EQ(run.out,
            "{\"written\":true,\"item_id\":\"2000001\",\"client\":" + JsonString(s.client) +
                ",\"server\":" + JsonString(s.server) + ",\"exit\":0}\n");
  run = s.Call({"insert", "--config", s.config, "--json"});  // the same identifier again
  EXPECT_EQ(run.status, kExitRefused);
  EXPECT_EQ(run.out,
            "{\"written\":false,\"item_id\":null,\"client\":null,\"server\":null,\"exit\":1}\n");

  WriteFile(s.lines, "a--1--x\n\"q--2--\t\n");
  run = s.Call({"batch", "--config", s.config, "--lines", s.lines, "--auto-increment", "--dry-run",
                "--json"});
  EXPECT_EQ(run.out.rfind("{\"ok\":true,\"refusal\":null,", 0), 0u) << run.out;
  EXPECT_NE(run.out.find("\"encoding\":\"ASCII\",\"rows\":[{\"line\":1,\"item_id\":\"2000002\","
                         "\"model\":\"a\",\"view\":\"1\",\"name\":\"x\""),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("\"model\":\"\\\"q\""), std::string::npos) << run.out;

  run = s.Call({"batch", "--config", s.config, "--lines", s.lines, "--json"});
  EXPECT_EQ(run.status, kExitBadUsage);
}

}  // namespace
}  // namespace itemsmith
