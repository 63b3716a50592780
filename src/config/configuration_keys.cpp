/*
 * Holds the table that ties each key of section "0" to a form field, a caption and a storage kind,
 * plus the two conversions a value goes through into and out of the file. ConfigurationKeyTable
 * hands the table out as a span over one static array, so every reader and writer walks the same
 * keys in the same order. Encoding turns line breaks, and in multi-line values also blanks, into
 * markers. Decoding turns each marker back, with every line break as CR LF.
 */
#include "config/configuration_keys.h"

#include "model/text_helpers.h"

namespace itemsmith {
namespace {

// Decoding always restores this marker as CR LF, so a value saved with a lone LF loads back with
// CR LF.
constexpr std::string_view kLineBreakMarker = "qv-/n-qv";
// Used only for kMultiLine keys. In other kinds a blank is stored as it is.
constexpr std::string_view kBlankMarker = "st-k-qv";

using V = FormValues;
using K = ConfigKeyKind;
// Files in use must keep loading: a new key is appended after the last.
constexpr ConfigKey kKeys[] = {
    {"1", "重量", &V::weight, nullptr, K::kText},
    {"2", "View", &V::view, nullptr, K::kText},
    {"3", "ID自增+", &V::idStep, nullptr, K::kText},
    {"4", "道具ID", &V::itemId, nullptr, K::kText},
    {"5", "itemInfo_Sak.lub", nullptr, nullptr, K::kPath, &V::clientFilePath},
    {"6", "item_db.yml", nullptr, nullptr, K::kPath, &V::serverFilePath},
    {"7", "道具名称", &V::itemName, nullptr, K::kText},
    {"8", "说明信息", &V::description, nullptr, K::kMultiLine},
    {"9", "使用脚本", &V::script, nullptr, K::kMultiLine},
    {"10", "使用间隔(毫秒)", &V::useDelay, nullptr, K::kText},
    {"11", "攻击范围", &V::attackRange, nullptr, K::kText},
    {"12", "卡槽数量", &V::slots, nullptr, K::kText},
    {"13", "购买价格", &V::buyPrice, nullptr, K::kText},
    {"14", "出售价格", &V::sellPrice, nullptr, K::kText},
    {"15", "护甲级别", &V::armorLevel, nullptr, K::kText},
    {"16", "武器级别", &V::weaponLevel, nullptr, K::kText},
    {"17", "模型文件", &V::modelName, nullptr, K::kText},
    {"18", "最高使用等级", &V::equipLevelMax, nullptr, K::kText},
    {"19", "最低使用等级", &V::equipLevelMin, nullptr, K::kText},
    {"20", "标志", nullptr, &V::flags, K::kCheckList},
    {"21", "可用职业", nullptr, &V::jobs, K::kCheckList},
    {"22", "交易限制", nullptr, &V::trade, K::kCheckList},
    {"23", "ID+模型+名称", &V::sampleLine, nullptr, K::kText},
    {"24", "正则表达式", &V::samplePattern, nullptr, K::kText},
};

}  // namespace

// The array is static, so the span stays valid for the whole run.
std::span<const ConfigKey> ConfigurationKeyTable() { return kKeys; }

// Every line break becomes the marker: CR LF pairs first, then any lone CR or LF, which
// would otherwise split the value over two lines of the file.
std::string EncodeConfigurationText(std::string_view text, ConfigKeyKind kind) {
  // CR LF must go first. Otherwise "a\r\nb" would become two markers and load back as two line
  // breaks.
  std::string encoded = ReplaceAll(text, "\r\n", kLineBreakMarker);
  encoded = ReplaceAll(encoded, "\r", kLineBreakMarker);
  encoded = ReplaceAll(encoded, "\n", kLineBreakMarker);
  // The line-break markers hold no blank, so replacing blanks after them leaves them intact.
  if (kind == K::kMultiLine) encoded = ReplaceAll(encoded, " ", kBlankMarker);
  return encoded;
}

// Only markers are replaced, and the other bytes stay as the file's code page holds them.
CodePageText DecodeConfigurationText(std::string_view stored, ConfigKeyKind kind) {
  std::string text = ReplaceAll(stored, kLineBreakMarker, "\r\n");
  if (kind == K::kMultiLine) text = ReplaceAll(text, kBlankMarker, " ");
  return CodePageText(std::move(text));
}

}  // namespace itemsmith
