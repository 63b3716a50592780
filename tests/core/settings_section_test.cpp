/*
 * Tests the [itemsmith] settings section of the configuration text. Default settings add no
 * section to a text that lacks one, while changed settings are written, read back through
 * ParseConfiguration and ApplyFieldUpdates, and keep the section with explicit default values
 * after a reset. Unknown words and a missing section both read as defaults. Each choice's word
 * converts both ways, and command-line options override a loaded configuration file.
 */
#include "config/settings_section.h"

#include <gtest/gtest.h>

#include <string>

#include "cli/form_options.h"
#include "config/configuration.h"
#include "model/field_updates.h"
#include "model/form_values.h"
#include "support/test_files.h"

namespace itemsmith {
namespace {

// Four settings moved off their defaults, so a round trip that loses any of them fails the
// equality.
ToolSettings Changed() {
  ToolSettings settings;
  settings.clientKeys = ClientKeySpelling::kDisplayName;
  settings.serverDatabaseFolder = "/srv/rathena/db";
  settings.edition = ServerEdition::kPreRenewal;
  settings.replaceOfficialItems = true;
  return settings;
}

TEST(SettingsSection, DefaultSettingsLeaveAFileWithoutTheSectionAsItWas) {
  FormValues values = DefaultFormValues();
  const std::string saved = SerializeConfiguration(values);
  EXPECT_EQ(saved.find("[itemsmith]"), std::string::npos);
  // Passing the saved text as the previous text must return it unchanged, byte for byte.
  EXPECT_EQ(SerializeConfiguration(values, saved), saved);
}

TEST(SettingsSection, ChangedSettingsSurviveASaveAndALoad) {
  FormValues values = DefaultFormValues();
  values.settings = Changed();
  const std::string saved = SerializeConfiguration(values);
  EXPECT_NE(saved.find("[itemsmith]\r\nClientKeys=DisplayName\r\n"), std::string::npos) << saved;

  FormValues loaded = DefaultFormValues();
  ApplyFieldUpdates(ParseConfiguration(saved), loaded);
  EXPECT_EQ(loaded.settings, Changed());

  // Back to the defaults: the section stays and says so, so a load gives the defaults.
  values.settings = ToolSettings{};
  const std::string reset = SerializeConfiguration(values, saved);
  EXPECT_NE(reset.find("ReplaceOfficialItems=0"), std::string::npos) << reset;
  // loaded still holds Changed() at this point, so the equality shows that the section's default
  // values override it.
  ApplyFieldUpdates(ParseConfiguration(reset), loaded);
  EXPECT_EQ(loaded.settings, ToolSettings{});
}

TEST(SettingsSection, UnknownOrMissingValuesReadAsDefaults) {
  // displayname differs in case from the written word DisplayName, classic is not an edition word,
  // and yes is not accepted as a flag value, so every value falls back to its default.
  const ToolSettings read = ParseSettings(
      "[0]\r\n4=1\r\n[itemsmith]\r\nClientKeys=displayname\r\nEdition=classic\r\n"
      "ReplaceOfficialItems=yes\r\n");
  EXPECT_EQ(read, ToolSettings{});
  // A file of an older version has no section: a load resets the settings to defaults.
  FormValues loaded = DefaultFormValues();
  loaded.settings = Changed();
  ApplyFieldUpdates(ParseConfiguration("[0]\r\n4=501\r\n"), loaded);
  EXPECT_EQ(loaded.settings, ToolSettings{});
}

TEST(SettingsSection, WordsNameEachChoiceBothWays) {
  for (ClientKeySpelling spelling :
       {ClientKeySpelling::kFollowFile, ClientKeySpelling::kFormSpelling,
        ClientKeySpelling::kDisplayName}) {
    ClientKeySpelling back = ClientKeySpelling::kFollowFile;
    EXPECT_TRUE(ClientKeySpellingFromWord(ClientKeySpellingWord(spelling), back));
    EXPECT_EQ(back, spelling);
  }
  for (ServerEdition edition : {ServerEdition::kRenewal, ServerEdition::kPreRenewal}) {
    ServerEdition back = ServerEdition::kRenewal;
    EXPECT_TRUE(ServerEditionFromWord(ServerEditionWord(edition), back));
    EXPECT_EQ(back, edition);
  }
  // A failed parse returns false and leaves the output as it was.
  ClientKeySpelling unchanged = ClientKeySpelling::kDisplayName;
  EXPECT_FALSE(ClientKeySpellingFromWord("", unchanged));
  EXPECT_EQ(unchanged, ClientKeySpelling::kDisplayName);
}

TEST(SettingsSection, CommandLineOptionsOverTheConfiguration) {
  TempFolder folder;
  FormValues stored = DefaultFormValues();
  stored.settings = Changed();
  WriteFile(folder.path + "/c.ini", SerializeConfiguration(stored));

  FormOptions options;
  options.configPath = folder.path + "/c.ini";
  Result<FormValues> form = FormFromOptions(options);
  ASSERT_TRUE(form.ok());
  EXPECT_EQ(form.value.settings, Changed());

  // Each option is set to the default value. They must override the file's changed values,
  // including the empty database folder.
  options.clientKeys = "follow-file";
  options.edition = "renewal";
  options.serverDatabase = "";
  options.replaceOfficialItems = false;
  form = FormFromOptions(options);
  ASSERT_TRUE(form.ok());
  EXPECT_EQ(form.value.settings, ToolSettings{});
}

}  // namespace
}  // namespace itemsmith
