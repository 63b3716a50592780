#include "config/configuration_listing.h"

#include <span>
#include <utility>

#include "config/configuration_keys.h"
#include "config/form_choices.h"
#include "config/settings_section.h"
#include "config/stored_path.h"
#include "model/form_controls.h"
#include "model/text_helpers.h"
#include "platform/code_page.h"
#include "platform/profile_file.h"

namespace itemsmith {
namespace {

// Line breaks of any kind as the two characters "\n", so each key stays one line.
CodePageText OneLine(std::string_view text) {
  std::string line = ReplaceAll(text, "\r\n", "\\n");
  line = ReplaceAll(line, "\r", "\\n");
  return CodePageText(ReplaceAll(line, "\n", "\\n"));
}

// "|1|3" as "1 label, 3 label": each stored position with the label the list shows
// there. A position outside the list, which a load ignores, says so; a piece that is
// no position stays as stored.
CodePageText CheckedItems(std::string_view stored, CheckListField field) {
  static const CodePageText kOutside = Utf8ToCodePage("（不在列表中，载入时忽略）");
  const FormControl* control = FindFormControl(FormField{field});
  CodePageText shown;
  for (const std::string& piece : SplitNonEmpty(stored, "|")) {
    if (!shown.empty()) shown += ", ";
    const int n = TextToInt(piece);
    const bool listed =
        control != nullptr && n >= 1 && static_cast<size_t>(n) <= control->items.size();
    if (n < 1) {
      shown += OneLine(piece);
    } else {
      shown += CodePageText(std::to_string(n));
      shown += listed ? CodePageText(" ") + control->items[static_cast<size_t>(n - 1)] : kOutside;
    }
  }
  return shown;
}

void ListFormKeys(std::string_view content, std::vector<ListedKey>& listed) {
  const std::span<const ConfigKey> keys = ConfigurationKeyTable();
  std::vector<std::string> names;
  for (const ConfigKey& key : keys) names.emplace_back(key.key);
  const std::vector<std::string> stored = ProfileValuesIn(content, kConfigurationSection, names);
  for (size_t i = 0; i < keys.size(); ++i) {
    const ConfigKey& key = keys[i];
    const std::string value = DecodeConfigurationText(stored[i], key.kind);
    listed.push_back({std::string(key.key), Utf8ToCodePage(key.captionUtf8),
                      key.kind == ConfigKeyKind::kCheckList ? CheckedItems(value, key.checkList)
                                                            : OneLine(value)});
  }
}

// The settings as the file stores them: a missing key is shown empty, not as the
// default the tool would use.
// The form's choices follow, kept in the same section.
void ListSettingsKeys(std::string_view content, std::vector<ListedKey>& listed) {
  std::vector<std::string> names;
  for (const ProfileValue& key : SettingsKeys(ToolSettings{})) names.push_back(key.key);
  const size_t settings = names.size();
  for (const ProfileValue& key : FormChoiceKeys(DefaultFormValues())) names.push_back(key.key);
  const std::vector<std::string> stored = ProfileValuesIn(content, kSettingsSection, names);
  for (size_t i = 0; i < names.size(); ++i) {
    const std::string_view caption =
        i < settings ? SettingsKeyCaptionUtf8(names[i]) : FormChoiceKeyCaptionUtf8(names[i]);
    listed.push_back({names[i], Utf8ToCodePage(caption), OneLine(stored[i])});
  }
  // The escaped bytes of a path GBK cannot hold (config/stored_path.h), only where the
  // file holds them: they tell what the "?" of keys 5 and 6 stand for.
  static const std::pair<std::string_view, CodePageText> kEscaped[] = {
      {kClientFilePathKey, Utf8ToCodePage("客户端文件路径的字节")},
      {kServerFilePathKey, Utf8ToCodePage("服务端文件路径的字节")},
      {kServerDatabasePathKey, Utf8ToCodePage("服务端 db 文件夹的字节")},
  };
  for (const auto& [key, caption] : kEscaped) {
    const std::string value =
        ProfileValuesIn(content, kSettingsSection, {std::string(key)}).front();
    if (!value.empty()) listed.push_back({std::string(key), caption, OneLine(value)});
  }
}

}  // namespace

std::vector<ListedKey> ListConfiguration(std::string_view content) {
  std::vector<ListedKey> listed;
  ListFormKeys(content, listed);
  ListSettingsKeys(content, listed);
  return listed;
}

CodePageText ListedKeysText(const std::vector<ListedKey>& keys) {
  CodePageText text;
  for (const ListedKey& key : keys) {
    // A key's name is ASCII: the same bytes in the code page.
    text += CodePageText(key.key) + CodePageText("  ") + key.name + CodePageText("  ") + key.value;
    text += "\n";
  }
  return text;
}

}  // namespace itemsmith
