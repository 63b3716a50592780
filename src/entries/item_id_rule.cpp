#include "entries/item_id_rule.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include "entries/item_format.h"
#include "model/text_helpers.h"
#include "platform/code_page.h"
#include "platform/decimal.h"

namespace itemsmith {
namespace {

// A text's number as the step reads it (blanks, a sign, then digits, full-width ones
// as their ASCII counterparts), but in full instead of in 32 bits.
struct TrueNumber {
  __int128 value = 0;
  bool huge = false;  // more than 64 bits of digits: `value` is then only its sign
};

TrueNumber ReadInFull(std::string_view text) {
  std::string ascii;
  for (size_t i = 0; i < text.size();) {
    const size_t length = CharLengthAt(text, i);
    const auto lead = static_cast<unsigned char>(text[i]);
    if (length == 2 && lead == 0xA3) {
      ascii += static_cast<char>(static_cast<unsigned char>(text[i + 1]) & 0x7F);
    } else if (length == 2 && lead == 0xA1 && static_cast<unsigned char>(text[i + 1]) == 0xA1) {
      ascii += ' ';
    } else {
      ascii.append(text.substr(i, length));
    }
    i += length;
  }
  std::string_view rest = ascii;
  while (!rest.empty() && std::string_view(" \t\r\n\v\f").find(rest.front()) != rest.npos) {
    rest.remove_prefix(1);
  }
  const bool negative = !rest.empty() && rest.front() == '-';
  if (!rest.empty() && (rest.front() == '-' || rest.front() == '+')) rest.remove_prefix(1);
  const DecimalRun run = ScanDecimal(rest);
  const __int128 magnitude = run.tooLarge ? 1 : static_cast<__int128>(run.value);
  return {negative ? -magnitude : magnitude, run.tooLarge};
}

bool WithinIdRange(__int128 number) { return number >= 0 && number <= kServerIdMax; }

// The step wrapped: the true sum lies outside 0..kServerIdMax while the number written
// does not. Two texts of more than 64 bits of digits with opposite signs are left
// alone: their sum is not known, and the written number's own check still applies.
bool StepWrapped(std::string_view written, const ItemIdSource& source) {
  const TrueNumber before = ReadInFull(source.before);
  const TrueNumber step = ReadInFull(source.step);
  const std::optional<std::uint64_t> result = ParseDecimal(written);
  if (!result || *result > kServerIdMax) return false;
  if (before.huge && step.huge && (before.value < 0) != (step.value < 0)) return false;
  if (before.huge || step.huge) return true;
  return !WithinIdRange(before.value + step.value);
}

Utf8Text Where(const ItemIdSource& source, std::string_view written, bool wrapped) {
  switch (source.origin) {
    case ItemIdOrigin::kTyped:
      return Utf8Text("（填在道具ID框中）");
    case ItemIdOrigin::kLoaded:
      return Utf8Text("（载入自配置文件的键 4）");
    case ItemIdOrigin::kStepped:
      break;
  }
  Utf8Text where = "（由 " + CodePageToUtf8(source.before) + " 加步长 " +
                   CodePageToUtf8(source.step) + Utf8Text(" 得到");
  if (wrapped) {
    where += Utf8Text("；两数之和超出 32 位范围，按 32 位整数计算回绕成了 ");
    where += CodePageToUtf8(written);
  }
  return where + Utf8Text("）");
}

Utf8Text WhatToDo(ItemIdOrigin origin, const std::string& range = ItemIdRangeUtf8()) {
  switch (origin) {
    case ItemIdOrigin::kTyped:
      return Utf8Text("请在道具ID框中填写 " + range + " 之间的十进制数字");
    case ItemIdOrigin::kLoaded:
      return Utf8Text("请把配置文件中键 4 的值改为 " + range + " 之间的十进制数字");
    case ItemIdOrigin::kStepped:
      break;
  }
  return Utf8Text("请修改道具ID或ID自增的步长，使相加后仍在 " + range + " 之间");
}

// "4.8 GB" or "480 MB": decimal units, as memory figures are usually quoted.
std::string SizeUtf8(std::uint64_t bytes) {
  if (bytes < 1000000000) return std::to_string((bytes + 500000) / 1000000) + " MB";
  const std::uint64_t tenths = (bytes + 50000000) / 100000000;
  return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " GB";
}

// What the server's table by identifier does with `id` (UTF-8).
std::string TableCostUtf8(unsigned long id) {
  return "服务器（rAthena）载入物品时按最大的道具ID建一张索引表（src/common/database.hpp 的 "
         "TypesafeCachedYamlDatabase），每个ID值先占 32 字节、再复制成 16 字节：道具ID " +
         std::to_string(id) + " 在载入时要一次申请 " + SizeUtf8(32ULL * id) + "，峰值约 " +
         SizeUtf8(std::uint64_t{kServerIdTableBytesPeak} * id) + "，载入后一直占用约 " +
         SizeUtf8(std::uint64_t{kServerIdTableBytesKept} * id);
}

Status RefuseTooLarge(std::string_view text, const ItemIdSource& source, unsigned long id) {
  Utf8Text message = "道具ID“" + CodePageToUtf8(text) + "”";
  message += Where(source, text, false);
  message +=
      Utf8Text("太大：" + TableCostUtf8(id) + "；申请不到内存时服务器抛出 std::bad_alloc 而退出，" +
               std::to_string(kServerIdAbortsFrom) + " 及以上的ID一次就要申请 32 GiB 以上。");
  message += WhatToDo(source.origin, "1 到 " + std::to_string(kServerIdAbortsFrom - 1));
  return Status::Fail(ToolError::kInvalidInput, message + Utf8Text("。"));
}

// What the server makes of an identifier outside the range. The Id line is a plain YAML
// value, so blanks around it fall away; the server's reader then takes decimal digits
// however many, wrapping in 32 bits ("4294967297" is item 1), and skips an item whose
// Id it cannot read. A text with YAML's own signs or line breaks reads as something
// else again, or breaks the file.
std::string ServerReadingUtf8(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t");
  const std::string_view value = first == std::string_view::npos
                                     ? std::string_view()
                                     : text.substr(first, text.find_last_not_of(" \t") - first + 1);
  if (value.empty() || !std::all_of(value.begin(), value.end(), IsDecimalDigit)) {
    const bool dashThenBlank = value.starts_with("- ") || value.starts_with("-\t") || value == "-";
    if (dashThenBlank || value.find_first_of("#:[]{}&*!|>'\"%@`,?\r\n") != std::string_view::npos) {
      return "服务器的 YAML 读取程序会读成别的值，或读不了整个文件";
    }
    return "服务器读不出，不会载入这个物品";
  }
  std::uint32_t read = 0;
  bool wraps = false;
  for (const char c : value) {
    const std::uint64_t next = std::uint64_t{read} * 10 + static_cast<std::uint64_t>(c - '0');
    wraps = wraps || next > kServerIdMax;
    read = static_cast<std::uint32_t>(next);
  }
  const std::string how = wraps ? "服务器按 32 位读取，超出的部分回绕，读作 " : "服务器读作 ";
  if (read == 0) return how + "0（没有道具），不会载入它";
  return how + std::to_string(read) + "，会把它当作道具 " + std::to_string(read) + " 载入";
}

}  // namespace

Utf8Text ItemIdMemoryNotice(std::string_view text) {
  unsigned long id = 0;
  if (!ParseItemId(text, id) || id < kServerIdCostlyFrom) return {};
  return Utf8Text("注意：" + TableCostUtf8(id) + "；道具ID 在 " +
                  std::to_string(kServerIdCostlyFrom) + " 以下时不到 " +
                  SizeUtf8(std::uint64_t{kServerIdTableBytesPeak} * kServerIdCostlyFrom) + "。");
}

std::string ItemIdRangeUtf8() {
  return std::to_string(kServerIdMin) + " 到 " + std::to_string(kServerIdMax);
}

bool ParseItemId(std::string_view text, unsigned long& id) {
  // Ten digits at the most: a longer text is refused even when it has leading zeros.
  if (text.size() > 10) return false;
  const std::optional<std::uint64_t> value = ParseDecimal(text, kServerIdMax);
  if (!value || *value < kServerIdMin) return false;
  id = static_cast<unsigned long>(*value);
  return true;
}

Status CheckItemId(std::string_view text, const ItemIdSource& source) {
  const bool wrapped = source.origin == ItemIdOrigin::kStepped && StepWrapped(text, source);
  unsigned long id = 0;
  if (!wrapped && ParseItemId(text, id)) {
    return id < kServerIdAbortsFrom ? Status::Ok() : RefuseTooLarge(text, source, id);
  }
  const bool blank = TrimBlanks(text).empty();
  Utf8Text message = blank ? Utf8Text("道具ID为空") : "道具ID“" + CodePageToUtf8(text) + "”";
  message += Where(source, text, wrapped);
  if (blank) {
    message += Utf8Text("，服务器不会载入");
  } else if (ParseItemId(text, id)) {
    message += Utf8Text("不是两数之和，写入的会是另一个道具");
  } else {
    message +=
        Utf8Text("不是 " + ItemIdRangeUtf8() + " 之间的十进制数字，" + ServerReadingUtf8(text));
  }
  message += Utf8Text("。") + WhatToDo(source.origin) + Utf8Text("。");
  return Status::Fail(ToolError::kInvalidInput, std::move(message));
}

}  // namespace itemsmith
