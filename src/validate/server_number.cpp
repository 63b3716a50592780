#include "validate/server_number.h"

#include <algorithm>

#include "platform/code_page.h"
#include "platform/decimal.h"
#include "validate/server_entry_yaml.h"
#include "validate/server_limits.h"

namespace itemsmith {
namespace {

// The digits of `text` in `base`, wrapping in `bits`; nullopt at any other character.
std::optional<std::uint64_t> Digits(std::string_view text, unsigned base, unsigned bits) {
  const std::uint64_t mask = bits >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << bits) - 1;
  std::uint64_t value = 0;
  for (const char c : text) {
    unsigned digit = base;
    if (c >= '0' && c <= '9') digit = static_cast<unsigned>(c - '0');
    if (c >= 'a' && c <= 'f') digit = static_cast<unsigned>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F') digit = static_cast<unsigned>(c - 'A' + 10);
    if (digit >= base) return std::nullopt;
    value = (value * base + digit) & mask;
  }
  return value;
}

// A cap the server applies to a key's value after reading it: its value and name.
struct Cap {
  std::string_view key;
  std::uint64_t value;
  std::string_view name;
};
constexpr Cap kCaps[] = {
    {"Buy", kServerMaxZeny, "MAX_ZENY"},
    {"Sell", kServerMaxZeny, "MAX_ZENY"},
    {"Range", kServerAreaSize, "AREA_SIZE"},
    {"Slots", kServerMaxSlots, "MAX_SLOTS"},
    {"EquipLevelMin", kServerMaxLevel, "MAX_LEVEL"},
    {"EquipLevelMax", kServerMaxLevel, "MAX_LEVEL"},
};

// "服务器读作 N", and the cap that then applies to N.
std::string ServerValueUtf8(std::string_view key, std::uint64_t read) {
  std::string text = "服务器读作 " + std::to_string(read);
  for (const Cap& cap : kCaps) {
    if (cap.key == key && read > cap.value) {
      text += "，再按上限 " + std::string(cap.name) + " 改为 " + std::to_string(cap.value);
    }
  }
  return text;
}

// What a YAML 1.1 reader such as yaml-cpp makes of a number with a leading zero: the
// digits in octal, or nothing when one is 8 or 9 (or there are too many).
std::optional<std::uint64_t> OctalReading(std::string_view digits) {
  if (digits.size() > 21) return std::nullopt;
  return Digits(digits, 8, 64);
}

}  // namespace

std::optional<std::uint64_t> ServerReadsUnsigned(std::string_view text, unsigned bits) {
  if (text.empty() || text.front() == '-') return std::nullopt;
  if (text.size() > 2 && text[0] == '0') {
    const char base = text[1];
    if (base == 'x' || base == 'X') return Digits(text.substr(2), 16, bits);
    if (base == 'o' || base == 'O') return Digits(text.substr(2), 8, bits);
    if (base == 'b' || base == 'B') return Digits(text.substr(2), 2, bits);
  }
  return Digits(text, 10, bits);
}

Status CheckServerNumber(int line, std::string_view subjectUtf8, std::string_view key,
                         const std::string& text, unsigned long max) {
  const unsigned bits = max > 65535 ? 32 : 16;
  const std::optional<std::uint64_t> read = ServerReadsUnsigned(text, bits);
  const Utf8Text quoted = std::string(subjectUtf8) + "“" + CodePageToUtf8(text) + "”";
  const std::string range = "0 到 " + std::to_string(max);
  const bool digits = !text.empty() && std::all_of(text.begin(), text.end(), IsDecimalDigit);
  if (!digits) {
    if (!read) {
      return RefuseServerEntry(line, quoted + "不是不带符号的整数：服务器读不出，会跳过整个物品");
    }
    return RefuseServerEntry(line, quoted + ("不是十进制整数：" + ServerValueUtf8(key, *read) +
                                             "；请填写 " + range + " 之间的十进制整数"));
  }
  const size_t first = std::min(text.find_first_not_of('0'), text.size() - 1);
  const std::optional<std::uint64_t> value =
      ParseDecimal(std::string_view(text).substr(first), max);
  if (!value) {
    return RefuseServerEntry(
        line, quoted + ("超出 " + range + "：服务器按 " + std::to_string(bits) +
                        " 位读取，超出的部分回绕，" + ServerValueUtf8(key, *read) + "；请填写 " +
                        range + " 之间的整数"));
  }
  // Leading zeros the octal reading agrees with ("01") change nothing for anyone.
  const std::optional<std::uint64_t> octal = OctalReading(text);
  if (first == 0 || octal == value) return Status::Ok();
  const std::string octalUtf8 = octal ? "读作 " + std::to_string(*octal) : "读不出";
  return RefuseServerEntry(
      line, quoted + ("以 0 开头：" + ServerValueUtf8(key, *read) +
                      "，而 yaml-cpp 等按 YAML 1.1 读取的程序把它当作八进制，" + octalUtf8 +
                      "；请去掉开头的 0"));
}

}  // namespace itemsmith
