/*
 * Maps the tool's settings to readable keys and words in section "itemsmith", and back. Each enum
 * setting has a table of value and word pairs. WordOf and ValueOf search such a table in either
 * direction, and the public Word and FromWord functions wrap them. SettingsKeys gives the five
 * keys for a save. WithSettings merges them, the escaped database-folder key and the form choices
 * into existing text. ParseSettings starts from a default ToolSettings, so any key it cannot read
 * leaves that default.
 */
#include "config/settings_section.h"

#include <array>
#include <utility>

#include "config/form_choices.h"
#include "config/stored_path.h"

namespace itemsmith {
namespace {

// These names are what files already hold. A renamed key would read as its default in those files.
constexpr std::string_view kClientKeysKey = "ClientKeys";
constexpr std::string_view kServerDatabaseKey = "ServerDatabase";
constexpr std::string_view kEditionKey = "Edition";
constexpr std::string_view kReplaceOfficialKey = "ReplaceOfficialItems";
constexpr std::string_view kInputEncodingKey = "InputEncoding";

// Looked up by key name, so the order here is free. A key left out gets an empty caption in the
// listing.
constexpr std::array<std::pair<std::string_view, std::string_view>, 5> kKeyCaptions = {{
    {kClientKeysKey, "客户端名称键"},
    {kServerDatabaseKey, "服务端 db 文件夹"},
    {kEditionKey, "服务端版本"},
    {kReplaceOfficialKey, "允许覆盖官方物品"},
    {kInputEncodingKey, "批量行文件的编码"},
}};

// Words are compared case-sensitively, so "DiSPlayName" and "DisplayName" name two different
// spellings.
constexpr std::array<std::pair<ClientKeySpelling, std::string_view>, 3> kSpellingWords = {{
    {ClientKeySpelling::kFollowFile, "follow-file"},
    {ClientKeySpelling::kFormSpelling, "DiSPlayName"},
    {ClientKeySpelling::kDisplayName, "DisplayName"},
}};

constexpr std::array<std::pair<ServerEdition, std::string_view>, 2> kEditionWords = {{
    {ServerEdition::kRenewal, "renewal"},
    {ServerEdition::kPreRenewal, "pre-renewal"},
}};

constexpr std::array<std::pair<InputEncoding, std::string_view>, 4> kEncodingWords = {{
    {InputEncoding::kDetect, "detect"},
    {InputEncoding::kUtf8, "UTF-8"},
    {InputEncoding::kGbk, "GBK"},
    {InputEncoding::kWindows1252, "Windows-1252"},
}};

// The word of `value` in `words`, the first word for a value it lacks.
template <typename Value, size_t N>
std::string_view WordOf(const std::array<std::pair<Value, std::string_view>, N>& words,
                        Value value) {
  for (const auto& [known, word] : words) {
    if (known == value) return word;
  }
  // The first pair is the fallback. For example, an edition value missing from the table is
  // written as "renewal".
  return words.front().second;
}

// Needs an exact, case-sensitive match. For example, "utf-8" matches no encoding word, returns
// false and leaves `out` as it was.
template <typename Value, size_t N>
bool ValueOf(const std::array<std::pair<Value, std::string_view>, N>& words, std::string_view word,
             Value& out) {
  for (const auto& [value, known] : words) {
    if (known == word) {
      out = value;
      return true;
    }
  }
  return false;
}

}  // namespace

std::string_view ClientKeySpellingWord(ClientKeySpelling spelling) {
  return WordOf(kSpellingWords, spelling);
}

std::string_view ServerEditionWord(ServerEdition edition) { return WordOf(kEditionWords, edition); }

std::string_view InputEncodingWord(InputEncoding encoding) {
  return WordOf(kEncodingWords, encoding);
}

bool ClientKeySpellingFromWord(std::string_view word, ClientKeySpelling& out) {
  return ValueOf(kSpellingWords, word, out);
}

bool ServerEditionFromWord(std::string_view word, ServerEdition& out) {
  return ValueOf(kEditionWords, word, out);
}

bool InputEncodingFromWord(std::string_view word, InputEncoding& out) {
  return ValueOf(kEncodingWords, word, out);
}

std::string_view SettingsKeyCaptionUtf8(std::string_view key) {
  for (const auto& [known, caption] : kKeyCaptions) {
    if (known == key) return caption;
  }
  return {};
}

// The database folder goes in as its code-page key value only. Its escaped bytes, when needed, are
// added by WithSettings.
std::vector<ProfileValue> SettingsKeys(const ToolSettings& settings) {
  return {
      {std::string(kClientKeysKey), std::string(ClientKeySpellingWord(settings.clientKeys))},
      {std::string(kServerDatabaseKey), StorePath(settings.serverDatabaseFolder).keyValue},
      {std::string(kEditionKey), std::string(ServerEditionWord(settings.edition))},
      {std::string(kReplaceOfficialKey), settings.replaceOfficialItems ? "1" : "0"},
      {std::string(kInputEncodingKey), std::string(InputEncodingWord(settings.inputEncoding))},
  };
}

// Only when all three hold is the text returned byte for byte. Once the section exists, every key
// is rewritten, defaults included.
std::string WithSettings(std::string_view content, const FormValues& values) {
  if (values.settings == ToolSettings{} && HasDefaultChoices(values) &&
      !HasProfileSection(content, kSettingsSection)) {
    return std::string(content);
  }
  std::vector<ProfileValue> keys = SettingsKeys(values.settings);
  // Adds the escaped key only when the path needs it or the file already has one. An empty value
  // then replaces stale bytes.
  AddEscapedPathKey(content, kSettingsSection, kServerDatabasePathKey,
                    StorePath(values.settings.serverDatabaseFolder), keys);
  // The choices go into the same section in the same single write as the settings.
  for (ProfileValue& choice : FormChoiceKeys(values)) keys.push_back(std::move(choice));
  return WithProfileValues(content, kSettingsSection, keys);
}

ToolSettings ParseSettings(std::string_view content) {
  // This order fixes the indices read below; index 5 holds the escaped bytes of the database
  // folder.
  const std::vector<std::string> stored =
      ProfileValuesIn(content, kSettingsSection,
                      {std::string(kClientKeysKey), std::string(kServerDatabaseKey),
                       std::string(kEditionKey), std::string(kReplaceOfficialKey),
                       std::string(kInputEncodingKey), std::string(kServerDatabasePathKey)});
  ToolSettings settings;
  // The result is ignored on purpose. An unknown word leaves the default that `settings` was built
  // with.
  ClientKeySpellingFromWord(stored[0], settings.clientKeys);
  // A folder edited by hand in ServerDatabase wins over escaped bytes that no longer store back to
  // it.
  settings.serverDatabaseFolder = LoadStoredPath(stored[1], stored[5]);
  ServerEditionFromWord(stored[2], settings.edition);
  // Only exactly "1" turns this on. "true" or "yes" read as off.
  settings.replaceOfficialItems = stored[3] == "1";
  InputEncodingFromWord(stored[4], settings.inputEncoding);
  return settings;
}

}  // namespace itemsmith
