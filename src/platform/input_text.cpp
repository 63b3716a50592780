#include "platform/input_text.h"

#include <uchardet/uchardet.h>

#include <algorithm>
#include <memory>
#include <string>

#include "platform/code_page.h"

namespace itemsmith {
namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

Status Refuse(std::string_view source, const std::string& whyUtf8) {
  return Status::Fail(ToolError::kInvalidInput, Utf8Text(source) + Utf8Text(": " + whyUtf8));
}

// The 1-based line and character (counted in code points of UTF-8, bytes elsewhere) of
// byte offset `at`.
std::string WhereIn(std::string_view text, size_t at, bool utf8) {
  const std::string_view before = text.substr(0, at);
  const size_t lineStart =
      before.rfind('\n') == std::string_view::npos ? 0 : before.rfind('\n') + 1;
  const size_t line = static_cast<size_t>(std::count(before.begin(), before.end(), '\n')) + 1;
  size_t column = 1;
  for (size_t i = lineStart; i < at; ++i) {
    if (!utf8 || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ++column;
  }
  return "第 " + std::to_string(line) + " 行第 " + std::to_string(column) + " 个字符";
}

// A character the code page lacks, by its code point: a label reads the same whatever
// the terminal or font makes of the character itself.
std::string CodePointName(char32_t cp) { return "（" + CodePointLabel(cp) + "）"; }

// UTF-8 to the code page, or the first character it cannot hold.
Result<DecodedInput> FromUtf8(std::string_view text, std::string encodingUtf8,
                              std::string_view source) {
  StrictCodePage converted = Utf8ToCodePageStrict(text);
  if (!converted.ok && converted.invalidUtf8) {
    return Refuse(source, WhereIn(text, converted.failedAt, true) + "不是有效的 UTF-8");
  }
  if (!converted.ok) {
    return Refuse(source, WhereIn(text, converted.failedAt, true) +
                              CodePointName(converted.failedChar) +
                              "在 GBK 中没有，物品文件无法保存它。请换成 GBK 有的字");
  }
  return DecodedInput{std::move(converted.text), std::move(encodingUtf8)};
}

// The charset uchardet names for `text`, upper case; empty when it has no answer.
std::string DetectCharset(std::string_view text) {
  std::unique_ptr<std::remove_pointer_t<uchardet_t>, void (*)(uchardet_t)> detector(
      uchardet_new(), uchardet_delete);
  if (!detector) return {};
  if (uchardet_handle_data(detector.get(), text.data(), text.size()) != 0) return {};
  uchardet_data_end(detector.get());
  std::string charset = uchardet_get_charset(detector.get());
  std::transform(charset.begin(), charset.end(), charset.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return charset;
}

bool IsChineseCharset(std::string_view charset) {
  return charset == "GB18030" || charset == "GB2312" || charset == "GBK" ||
         charset == "HZ-GB-2312" || charset == "EUC-CN";
}

// Whether the text holds a character of GB2312's hanzi and symbol rows (both bytes
// 0xA1-0xFE): any Chinese text does, while a Western code page's accented letter before
// an ASCII letter forms only a pair of GBK's rarely used extension rows ("é_" is "開").
bool HasGb2312Character(std::string_view text) {
  for (size_t i = 0, length = 0; i < text.size(); i += length) {
    length = CharLengthAt(text, i);
    if (length == 2 && static_cast<unsigned char>(text[i]) >= 0xA1 &&
        static_cast<unsigned char>(text[i + 1]) >= 0xA1) {
      return true;
    }
  }
  return false;
}

Status LooksWestern(std::string_view source, const std::string& charset) {
  const std::string named = charset.empty() ? std::string() : "，看起来是 " + charset;
  return Refuse(source, "既不是 GBK 也不是 UTF-8 文本" + named +
                            "。请先转换成 UTF-8 或 GBK，或在设置里指定它的编码");
}

Result<DecodedInput> Detect(std::string_view text, std::string_view source) {
  const bool utf8 = IsValidUtf8(text);
  const bool gbk = IsValidCodePage(text);
  if (utf8 && !gbk) return FromUtf8(text, "UTF-8", source);
  const std::string charset = utf8 && !gbk ? std::string() : DetectCharset(text);
  if (gbk && !utf8) {
    if (!HasGb2312Character(text) && !charset.empty() && !IsChineseCharset(charset) &&
        charset != "ASCII") {
      return LooksWestern(source, charset);
    }
    return DecodedInput{CodePageText(text), "GBK"};
  }
  if (utf8 && gbk) {
    // Both read: pure ASCII is the same in each, else the detector decides.
    if (std::all_of(text.begin(), text.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
      return DecodedInput{CodePageText(text), "ASCII"};
    }
    if (IsChineseCharset(charset)) return DecodedInput{CodePageText(text), "GBK（自动识别）"};
    return FromUtf8(text, "UTF-8（自动识别）", source);
  }
  return LooksWestern(source, charset);
}

}  // namespace

Result<DecodedInput> DecodeInputText(std::string_view bytes, InputEncoding encoding,
                                     std::string_view source) {
  if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF") ||
      bytes.find('\0') != std::string_view::npos) {
    return Refuse(source, "是 UTF-16 或二进制文件，不是文本。请另存为 UTF-8 或 GBK");
  }
  if (bytes.starts_with(kUtf8Mark) && encoding != InputEncoding::kGbk &&
      encoding != InputEncoding::kWindows1252) {
    return FromUtf8(bytes.substr(kUtf8Mark.size()), "UTF-8（带 BOM）", source);
  }
  switch (encoding) {
    case InputEncoding::kUtf8:
      return FromUtf8(bytes, "UTF-8（指定）", source);
    case InputEncoding::kGbk:
      if (!IsValidCodePage(bytes)) {
        size_t at = 0;
        for (size_t length = 0; at < bytes.size(); at += length) {
          length = CharLengthAt(bytes, at);
          if (!IsValidCodePage(bytes.substr(at, length))) break;
        }
        return Refuse(source, WhereIn(bytes, at, false) + "不是有效的 GBK");
      }
      return DecodedInput{CodePageText(bytes), "GBK（指定）"};
    case InputEncoding::kWindows1252:
      return FromUtf8(Windows1252ToUtf8(bytes), "Windows-1252（指定）", source);
    case InputEncoding::kDetect:
      break;
  }
  return Detect(bytes, source);
}

}  // namespace itemsmith
