/*
 * Builds the FormValues a command-line run writes from, in layers. It starts from
 * DefaultFormValues, then applies a configuration file when one is named or the window's exists,
 * then the path options, the drop-down choices, the refine and auto-increment flags, the settings
 * and, last, the per-field options. AddFormOptions registers every option on a CLI11 command, and
 * FormFromOptions reads them once the parse is done. Each layer refuses with
 * ToolError::kInvalidInput, and the first refusal is returned instead of any values. Codes are
 * looked up in catalogs and words through the settings' word parsers, and every path passes
 * PathOptionText.
 */
#include "cli/form_options.h"

#include <CLI/CLI.hpp>
#include <filesystem>
#include <tuple>

#include "config/configuration.h"
#include "config/form_choices.h"
#include "config/settings_section.h"
#include "model/catalogs.h"
#include "platform/code_page.h"
#include "platform/fs_path.h"

namespace itemsmith {
namespace {

// The position of the item whose code is `code`, or a refusal listing every code.
Result<int> FindCode(const Catalog& catalog, const std::string& code, std::string_view option) {
  // The list of valid codes is built during the scan, so a match returns early and only a miss
  // produces the full list.
  std::string valid;
  for (size_t i = 0; i < catalog.size(); ++i) {
    const std::string itemCode = CatalogCode(catalog[i]);
    if (itemCode == code) return static_cast<int>(i);
    if (!valid.empty()) valid += ", ";
    valid += itemCode;
  }
  // An empty catalog gets a message of its own, since the current main type has no codes to list,
  // e.g. --subtype for a type whose subtype catalog is empty.
  const std::string message =
      catalog.empty()
          ? std::string(option) + " \"" + code + "\": 当前主类型没有可选的代码"
          : std::string(option) + " 不认识的代码 \"" + code + "\"。可用的代码：" + valid;
  return Status::Fail(ToolError::kInvalidInput, Utf8Text(message));
}

Status UnknownWord(std::string_view option, const std::string& word, std::string_view valid) {
  return Status::Fail(ToolError::kInvalidInput,
                      Utf8Text(std::string(option) + " 不认识的值 \"" + word + "\"。可用的值：" +
                               std::string(valid)));
}

// The settings the options give, over the configuration's.
Status ApplySettingOptions(const FormOptions& options, ToolSettings& settings) {
  // Each setting changes only when its option was given; a word the parser does not accept refuses
  // the run, and the message lists the accepted spellings.
  if (options.clientKeys && !ClientKeySpellingFromWord(*options.clientKeys, settings.clientKeys)) {
    return UnknownWord("--client-keys", *options.clientKeys,
                       "follow-file, DiSPlayName, DisplayName");
  }
  if (options.edition && !ServerEditionFromWord(*options.edition, settings.edition)) {
    return UnknownWord("--edition", *options.edition, "renewal, pre-renewal");
  }
  if (options.inputEncoding &&
      !InputEncodingFromWord(*options.inputEncoding, settings.inputEncoding)) {
    return UnknownWord("--input-encoding", *options.inputEncoding,
                       "detect, UTF-8, GBK, Windows-1252");
  }
  if (options.serverDatabase) {
    Result<NativePath> folder = PathOptionText("--server-db", *options.serverDatabase);
    if (!folder.ok()) return folder.status;
    settings.serverDatabaseFolder = std::move(folder.value);
  }
  // --replace-official and --keep-official share one optional bool, so either one overrides the
  // configuration, and naming neither keeps the configuration's choice.
  if (options.replaceOfficialItems) settings.replaceOfficialItems = *options.replaceOfficialItems;
  return Status::Ok();
}

// The drop-down lists and the gender the options choose by code.
Status ApplyListChoices(const FormOptions& options, FormValues& values) {
  // The main type is applied before the subtype and location, because their catalogs depend on it.
  if (options.mainType) {
    Result<int> type = FindCode(MainTypeCatalog(), *options.mainType, "--type");
    if (!type.ok()) return type.status;
    SelectMainType(values, type.value);
  }
  // The type is read after --type, so --subtype and --location are looked up for the chosen type,
  // or for the configuration's type when --type is absent.
  const int type = values.mainType.index;
  if (options.subType) {
    const Catalog& subtypes = SubtypeCatalogFor(type);
    Result<int> sub = FindCode(subtypes, *options.subType, "--subtype");
    if (!sub.ok()) return sub.status;
    // The choice stores both the position and the catalog item, so the index and the entry agree.
    values.subType = {sub.value, subtypes[static_cast<size_t>(sub.value)]};
  }
  if (options.location) {
    const Catalog& locations = LocationCatalogFor(type);
    Result<int> at = FindCode(locations, *options.location, "--location");
    if (!at.ok()) return at.status;
    values.location = {at.value, locations[static_cast<size_t>(at.value)]};
  }
  if (options.gender) {
    // A negative result means the word is none of any, male or female.
    const int found = GenderFromWord(*options.gender);
    if (found < 0) {
      return Status::Fail(
          ToolError::kInvalidInput,
          Utf8Text("--gender 不认识的值 \"" + *options.gender + "\"。可用的值：any, male, female"));
    }
    values.gender = found;
  }
  return Status::Ok();
}

}  // namespace

Result<NativePath> PathOptionText(std::string_view option, const std::string& value) {
  // Only a leading "~" is refused, because the shell leaves it unexpanded in quotes or after "=";
  // any other value is taken as it stands, with no expansion.
  if (value.starts_with("~")) {
    return Status::Fail(ToolError::kInvalidInput,
                        Utf8Text(std::string(option) + " 的路径以“~”开头：本工具不展开“~”"
                                                       "（shell 在引号里或“=”后也不展开）。"
                                                       "请写出完整路径，例如 $HOME/..."));
  }
  return NativePath(value);
}

NativePath ConfigurationOf(const FormOptions& options) {
  // --config wins over the window's default; the result is empty when neither is known.
  return options.configPath ? *options.configPath : options.defaultConfigPath;
}

Result<FormValues> FormFromOptions(const FormOptions& options, std::vector<Utf8Text>* notices) {
  // The form as start-up lays it out, then the configuration loaded into it.
  FormValues values = DefaultFormValues();
  // Without --config, the window's configuration when it has saved one; else the
  // defaults, as the window shows them on its first start.
  const NativePath configuration = ConfigurationOf(options);
  std::error_code ignored;
  // An explicit --config is loaded even when the file is missing, so that LoadConfiguration
  // reports it. The window's file is loaded only when it exists, otherwise the defaults stand;
  // exists() reports false on an error, so an unreadable location counts as no file.
  if (options.configPath ||
      (!configuration.empty() && std::filesystem::exists(FsPath(configuration), ignored))) {
    Result<NativePath> configPath = PathOptionText("--config", configuration);
    if (!configPath.ok()) return configPath.status;
    Result<FieldUpdates> loaded = LoadConfiguration(configPath.value, /*mustExist=*/true,
                                                    /*mustBeConfiguration=*/true);
    if (!loaded.ok()) return loaded.status;
    // Notices from loading are passed on rather than refusing the run; a null `notices` drops
    // them.
    ApplyFieldUpdates(loaded.value, values);
    if (notices)
      notices->insert(notices->end(), loaded.value.notices.begin(), loaded.value.notices.end());
  }
  // One loop handles both path options; a given path replaces the configuration's key 6 (server)
  // or key 5 (client).
  for (const auto& [option, given, path] :
       {std::tuple{"--server", &options.serverPath, &values.serverFilePath},
        std::tuple{"--client", &options.clientPath, &values.clientFilePath}}) {
    if (!*given) continue;
    Result<NativePath> text = PathOptionText(option, **given);
    if (!text.ok()) return text.status;
    *path = std::move(text.value);
  }

  if (Status set = ApplyListChoices(options, values); !set.ok()) return set;
  // --no-refine can only clear refineable; without it the configuration's value stays.
  if (options.noRefine) values.refineable = false;
  if (options.autoIncrement) values.autoIncrement = *options.autoIncrement;
  // The settings are applied before the field options, so the --input-encoding given decodes the
  // --script and --description files.
  if (Status set = ApplySettingOptions(options, values.settings); !set.ok()) return set;
  if (Status set = ApplyFieldOptions(options.fields, values); !set.ok()) return set;
  return values;
}

void AddFormOptions(CLI::App& command, FormOptions& form) {
  command.add_option("--config", form.configPath,
                     "configuration file as \"保存配置\" writes it (keys 1 to 24); default: "
                     "the window's, when it has saved one");
  command.add_option("--server", form.serverPath,
                     "server item database (default: key 6 of the configuration)");
  command.add_option("--client", form.clientPath,
                     "client item table (default: key 5 of the configuration)");
  command.add_option("--type", form.mainType, "main type by code, e.g. Armor, Weapon, Card");
  command.add_option("--subtype", form.subType, "weapon kind by code, e.g. 1hSword, Bow");
  command.add_option("--location", form.location,
                     "equip location by code, e.g. Head_Top, Right_Hand");
  command.add_option("--gender", form.gender, "any, male or female");
  command.add_flag("--no-refine", form.noRefine, "the item cannot be refined");
  // The "!--no-auto-increment" spelling makes CLI11 store false, so the optional tells on, off and
  // not given apart.
  command.add_flag("--auto-increment,!--no-auto-increment", form.autoIncrement,
                   "step the identifier by the configured step before each item (default: "
                   "as the configuration was saved, \"ID自增+\" checked or not)");
  AddFieldOptions(command, form.fields);
  command.add_option("--client-keys", form.clientKeys,
                     "client name keys: follow-file (default), DiSPlayName or DisplayName");
  command.add_option("--server-db", form.serverDatabase,
                     "the server's db folder, whose official item databases are checked too");
  command.add_option("--edition", form.edition,
                     "the server's item databases: renewal (default) or pre-renewal");
  command.add_option("--input-encoding", form.inputEncoding,
                     "the lines file's encoding: detect (default), UTF-8, GBK or Windows-1252");
  command.add_flag("--replace-official,!--keep-official", form.replaceOfficialItems,
                   "allow writing an Id or AegisName the official databases define");
}

}  // namespace itemsmith
