#include "config/settings_section.h"

#include <array>
#include <utility>

namespace itemsmith {
namespace {

constexpr std::string_view kClientKeysKey = "ClientKeys";
constexpr std::string_view kServerDatabaseKey = "ServerDatabase";
constexpr std::string_view kEditionKey = "Edition";
constexpr std::string_view kReplaceOfficialKey = "ReplaceOfficialItems";

constexpr std::array<std::pair<ClientKeySpelling, std::string_view>, 3> kSpellingWords = {{
    {ClientKeySpelling::kFollowFile, "follow-file"},
    {ClientKeySpelling::kFormSpelling, "DiSPlayName"},
    {ClientKeySpelling::kDisplayName, "DisplayName"},
}};

constexpr std::array<std::pair<ServerEdition, std::string_view>, 2> kEditionWords = {{
    {ServerEdition::kRenewal, "renewal"},
    {ServerEdition::kPreRenewal, "pre-renewal"},
}};

}  // namespace

std::string_view ClientKeySpellingWord(ClientKeySpelling spelling) {
  for (const auto& [value, word] : kSpellingWords) {
    if (value == spelling) return word;
  }
  return kSpellingWords.front().second;
}

std::string_view ServerEditionWord(ServerEdition edition) {
  for (const auto& [value, word] : kEditionWords) {
    if (value == edition) return word;
  }
  return kEditionWords.front().second;
}

bool ClientKeySpellingFromWord(std::string_view word, ClientKeySpelling& out) {
  for (const auto& [value, name] : kSpellingWords) {
    if (name == word) {
      out = value;
      return true;
    }
  }
  return false;
}

bool ServerEditionFromWord(std::string_view word, ServerEdition& out) {
  for (const auto& [value, name] : kEditionWords) {
    if (name == word) {
      out = value;
      return true;
    }
  }
  return false;
}

std::vector<ProfileValue> SettingsKeys(const ToolSettings& settings) {
  return {
      {std::string(kClientKeysKey), std::string(ClientKeySpellingWord(settings.clientKeys))},
      {std::string(kServerDatabaseKey), settings.serverDatabaseFolder},
      {std::string(kEditionKey), std::string(ServerEditionWord(settings.edition))},
      {std::string(kReplaceOfficialKey), settings.replaceOfficialItems ? "1" : "0"},
  };
}

std::string WithSettings(std::string_view content, const ToolSettings& settings) {
  if (settings == ToolSettings{} && !HasProfileSection(content, kSettingsSection)) {
    return std::string(content);
  }
  return WithProfileValues(content, kSettingsSection, SettingsKeys(settings));
}

ToolSettings ParseSettings(std::string_view content) {
  const std::vector<std::string> stored =
      ProfileValuesIn(content, kSettingsSection,
                      {std::string(kClientKeysKey), std::string(kServerDatabaseKey),
                       std::string(kEditionKey), std::string(kReplaceOfficialKey)});
  ToolSettings settings;
  ClientKeySpellingFromWord(stored[0], settings.clientKeys);
  settings.serverDatabaseFolder = stored[1];
  ServerEditionFromWord(stored[2], settings.edition);
  settings.replaceOfficialItems = stored[3] == "1";
  return settings;
}

}  // namespace itemsmith
