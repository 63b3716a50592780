#include "config/configuration.h"

#include <algorithm>
#include <cerrno>
#include <span>
#include <string>
#include <vector>

#include "config/configuration_keys.h"
#include "config/form_choices.h"
#include "config/settings_section.h"
#include "config/stored_path.h"
#include "fileutil/file_helpers.h"
#include "model/text_helpers.h"
#include "platform/code_page.h"
#include "platform/input_text.h"
#include "platform/profile_file.h"

namespace itemsmith {
namespace {

constexpr std::string_view kSection = kConfigurationSection;

std::string EncodeCheckList(const std::vector<bool>& checked) {
  std::string encoded;
  for (size_t i = 0; i < checked.size(); ++i) {
    if (!checked[i]) continue;
    // Appended piece by piece: "|" + std::to_string(...) trips a false -Wrestrict in GCC 12.
    encoded += '|';
    encoded += std::to_string(i + 1);
  }
  return encoded;
}

std::vector<ProfileValue> StoredValues(const FormValues& values) {
  std::vector<ProfileValue> keys;
  keys.reserve(ConfigurationKeyTable().size());
  for (const ConfigKey& key : ConfigurationKeyTable()) {
    if (key.kind == ConfigKeyKind::kCheckList) {
      keys.push_back({std::string(key.key), EncodeCheckList(values.*key.checkList)});
      continue;
    }
    // Keys 5 and 6 hold paths, which the file keeps in the code page.
    const CodePageText& text =
        key.kind == ConfigKeyKind::kPath ? StorePath(values.*key.path).keyValue : values.*key.text;
    keys.push_back({std::string(key.key), EncodeConfigurationText(text, key.kind)});
  }
  return keys;
}

// The path that key 5 or 6 gives, with its escaped key in the tool's section.
NativePath LoadedTargetPath(std::string_view content, PathField field,
                            const std::string& keyValue) {
  const std::string_view escapedKey =
      field == &FormValues::clientFilePath ? kClientFilePathKey : kServerFilePathKey;
  const std::string escaped =
      ProfileValuesIn(content, kSettingsSection, {std::string(escapedKey)}).front();
  return LoadStoredPath(keyValue, escaped);
}

Utf8Text FailureText(std::string_view prefixUtf8, NativePathView path, const Status& status) {
  return Utf8Text(prefixUtf8) + Utf8Text(path) + ": " + ErrorText(status.code().value());
}

// A section line's bytes: printable ASCII, tabs and whole double-byte characters.
bool IsCodePageLine(std::string_view line) {
  for (size_t i = 0; i < line.size();) {
    const auto byte = static_cast<unsigned char>(line[i]);
    const size_t length = CharLengthAt(line, i);
    if (length == 1 && (byte >= 0x7F || (byte < 0x20 && byte != '\t' && byte != '\r'))) {
      return false;
    }
    i += length;
  }
  return true;
}

// Why `content` is no configuration file (UTF-8), or empty when it may be one.
std::string NotAConfiguration(std::string_view content) {
  if (content.starts_with("\xFF\xFE") || content.starts_with("\xFE\xFF")) {
    return "以 UTF-16 的字节顺序标记开头，不是 GBK 编码的文本";
  }
  if (content.find('\0') != std::string_view::npos) {
    return "含有 NUL 字节，不是 GBK 编码的文本（UTF-16 编码或二进制文件）";
  }
  int number = 0;
  for (size_t begin = 0; begin < content.size();) {
    const size_t end = std::min(content.find('\n', begin), content.size());
    ++number;
    const std::string line = TrimBlanks(content.substr(begin, end - begin));
    if (!line.empty() && line.front() == '[' && !IsCodePageLine(line)) {
      return "第 " + std::to_string(number) + " 行的节名不是 GBK 编码的文本";
    }
    begin = end + 1;
  }
  if (!HasProfileSection(content, kSection)) return "没有 [0] 节，不是本工具保存的配置";
  return {};
}

// The file's content in the code page. A configuration is GBK, as the tool writes it; it
// is read as UTF-8 (and saved back as GBK) only when it starts with a UTF-8 byte order
// mark or is valid UTF-8 but not GBK, as an editor may have saved it. A character the
// code page lacks is refused, naming its line.
Result<std::string> ConfigurationContent(std::string content, NativePathView path) {
  const bool utf8 =
      content.starts_with("\xEF\xBB\xBF") || (!IsValidCodePage(content) && IsValidUtf8(content));
  if (!utf8) return content;
  Result<DecodedInput> decoded = DecodeInputText(content, InputEncoding::kUtf8, path);
  if (!decoded.ok()) return decoded.status;
  return std::move(decoded.value.text);
}

}  // namespace

NativePath ConfigurationPath(NativePathView programFolder) {
  return std::string(programFolder) + "/qv_configure.ini";
}

NativePath ConfigurationFolder(NativePathView path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return ".";
  return slash == 0 ? "/" : std::string(path.substr(0, slash));
}

std::string SerializeConfiguration(const FormValues& values, std::string_view existing) {
  return WithEscapedTargetPaths(
      WithSettings(WithProfileValues(existing, kSection, StoredValues(values)), values), values);
}

FieldUpdates ParseConfiguration(std::string_view content) {
  const std::span<const ConfigKey> keys = ConfigurationKeyTable();
  std::vector<std::string> names;
  names.reserve(keys.size());
  for (const ConfigKey& key : keys) names.emplace_back(key.key);
  // A missing file has empty content: every key then reads as the empty text.
  const std::vector<std::string> stored = ProfileValuesIn(content, kSection, names);

  FieldUpdates updates;
  updates.settings = ParseSettings(content);
  ParseFormChoices(content, updates);
  for (size_t i = 0; i < keys.size(); ++i) {
    const ConfigKey& key = keys[i];
    const CodePageText value = DecodeConfigurationText(stored[i], key.kind);
    if (key.kind == ConfigKeyKind::kPath) {
      updates.paths.emplace_back(key.path, LoadedTargetPath(content, key.path, value));
      continue;
    }
    if (key.kind != ConfigKeyKind::kCheckList) {
      updates.texts.emplace_back(key.text, value);
      continue;
    }
    for (const std::string& piece : SplitNonEmpty(value, "|")) {
      // Positions count from 1; anything outside the list is ignored when applied.
      if (const int n = TextToInt(piece); n >= 1)
        updates.checkedItems.emplace_back(key.checkList, n - 1);
    }
  }
  return updates;
}

Status SaveConfiguration(const FormValues& values, NativePathView path) {
  // The names are fixed and the values hold no line break once encoded; checked all the
  // same, as a damaged file would lose every key after the break.
  Status saved = CheckProfileValues(kSection, StoredValues(values));
  if (saved.ok()) saved = CheckProfileValues(kSettingsSection, SettingsKeys(values.settings));
  if (saved.ok()) saved = CheckProfileValues(kSettingsSection, FormChoiceKeys(values));
  if (saved.ok()) {
    Status unreadable;
    saved = ReplaceProfileFile(path, [&](std::string_view existing) {
      Result<std::string> content = ConfigurationContent(std::string(existing), path);
      if (!content.ok()) {
        // Saving over it would mix two encodings in one file: the old one stays.
        unreadable = content.status;
        return std::string(existing);
      }
      return SerializeConfiguration(values, content.value);
    });
    if (saved.ok() && !unreadable.ok()) {
      return Status(unreadable.code(), Utf8Text("配置未保存：") + unreadable.message());
    }
  }
  if (!saved.ok()) {
    return Status(saved.code(), FailureText("配置未保存：", path, saved));
  }
  return Status::Ok();
}

Status SaveConfiguredItemId(std::string_view itemId, NativePathView path) {
  const std::span<const ConfigKey> keys = ConfigurationKeyTable();
  const auto key = std::find_if(keys.begin(), keys.end(),
                                [](const ConfigKey& k) { return k.text == &FormValues::itemId; });
  const std::vector<ProfileValue> values = {
      {std::string(key->key), EncodeConfigurationText(itemId, key->kind)}};
  // Only into a configuration: a file of the identifier alone would load every other
  // key empty.
  Result<ProfileFileText> file = ReadProfileFile(path);
  if (file.ok() && !file.value.found) file.status = Status::FromErrno(ENOENT, {});
  Status saved = file.ok() ? CheckProfileValues(kSection, values) : file.status;
  Status unreadable;
  if (saved.ok()) {
    saved = ReplaceProfileFile(path, [&](std::string_view existing) {
      Result<std::string> content = ConfigurationContent(std::string(existing), path);
      if (content.ok() && !HasProfileSection(content.value, kSection)) {
        content.status =
            Status::Fail(ToolError::kNotFound, Utf8Text(path) + Utf8Text(": 没有 [0] 节"));
      }
      if (!content.ok()) {
        unreadable = content.status;
        return std::string(existing);
      }
      return WithProfileValues(content.value, kSection, values);
    });
  }
  if (saved.ok() && !unreadable.ok()) {
    return Status(unreadable.code(), Utf8Text("配置未保存：") + unreadable.message());
  }
  if (!saved.ok()) return Status(saved.code(), FailureText("配置未保存：", path, saved));
  return Status::Ok();
}

Result<std::string> ReadConfigurationText(NativePathView path, bool mustExist,
                                          bool mustBeConfiguration) {
  Result<ProfileFileText> file = ReadProfileFile(path);
  if (file.ok() && !file.value.found && mustExist) file.status = Status::FromErrno(ENOENT, {});
  if (!file.ok()) return Status(file.status.code(), FailureText("配置未载入：", path, file.status));
  Result<std::string> content = ConfigurationContent(std::move(file.value.content), path);
  if (!content.ok()) {
    return Status(content.status.code(), Utf8Text("配置未载入：") + content.status.message());
  }
  if (const std::string why = mustBeConfiguration ? NotAConfiguration(content.value) : "";
      !why.empty()) {
    return Status::Fail(ToolError::kNotFound,
                        Utf8Text("配置未载入：") + Utf8Text(path) +
                            Utf8Text(": " + why + "。请指定“保存配置”写下的配置文件"));
  }
  return content;
}

Result<FieldUpdates> LoadConfiguration(NativePathView path, bool mustExist,
                                       bool mustBeConfiguration) {
  Result<std::string> content = ReadConfigurationText(path, mustExist, mustBeConfiguration);
  if (!content.ok()) return content.status;
  return ParseConfiguration(content.value);
}

}  // namespace itemsmith
