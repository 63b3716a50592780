/*
 * Turns the per-field command-line options into form values in two phases. AddFieldOptions
 * registers one CLI11 option per kTextOptions entry, plus the check-list and box options, and
 * collects what is given in FieldOptions. Later, ApplyFieldOptions writes these onto a FormValues
 * already loaded from the configuration. Texts are converted strictly from UTF-8 to the code page,
 * check-list codes are matched against the catalogs' codes, and the script and description are
 * read from a file or standard input and decoded with the configured input encoding. The first
 * refusal stops the application and names its option.
 */
#include "cli/field_options.h"

#include <CLI/CLI.hpp>
#include <iostream>
#include <iterator>
#include <string_view>

#include "fileutil/file_helpers.h"
#include "model/catalogs.h"
#include "model/text_helpers.h"
#include "platform/code_page.h"
#include "platform/input_text.h"
#include "platform/posix_file.h"

namespace itemsmith {
namespace {

using V = FormValues;

// One text option: its flag, the FormValues member it sets through a pointer to member, and its
// help line.
struct TextOption {
  const char* name;
  TextField field;
  const char* help;
};

// This table drives both the registration and the reverse lookup of an option's name from its
// field; the key numbers in the help lines are configuration keys.
const TextOption kTextOptions[] = {
    {"--id", &V::itemId, "item identifier (key 4), 1 to 4294967295"},
    {"--step", &V::idStep, "identifier step of --auto-increment (key 3)"},
    {"--name", &V::itemName, "item name (key 7)"},
    {"--model", &V::modelName, "model (resource) name (key 17)"},
    {"--view", &V::view, "view / class number (key 2)"},
    {"--weight", &V::weight, "weight (key 1)"},
    {"--buy", &V::buyPrice, "buying price (key 13)"},
    {"--sell", &V::sellPrice, "selling price (key 14)"},
    {"--range", &V::attackRange, "attack range (key 11)"},
    {"--slots", &V::slots, "card slots (key 12)"},
    {"--level-min", &V::equipLevelMin, "minimum equip level (key 19)"},
    {"--level-max", &V::equipLevelMax, "maximum equip level (key 18)"},
    {"--weapon-level", &V::weaponLevel, "weapon level (key 16)"},
    {"--armor-level", &V::armorLevel, "armor level (key 15)"},
    {"--delay", &V::useDelay, "use delay (key 10)"},
    {"--pattern", &V::samplePattern, "regular expression splitting batch lines (key 24)"},
};

Status Refuse(std::string_view option, const std::string& whyUtf8) {
  return Status::Fail(ToolError::kInvalidInput, Utf8Text(std::string(option) + " " + whyUtf8));
}

// The codes of a check list's items: a job's server key ("All" for position 0), a
// flag's or trade restriction's key before its colon.
template <typename Entry>
std::vector<std::string> CodesOf(const std::vector<Entry>& entries) {
  std::vector<std::string> codes;
  for (const Entry& entry : entries) {
    if constexpr (std::is_same_v<Entry, JobEntry>) {
      // A job with an empty server key is offered under the code "All", so `--jobs All` checks it.
      codes.push_back(entry.serverKey.empty() ? "All" : entry.serverKey.bytes());
    } else {
      codes.push_back(TextBeforeDelimiter(entry.serverLine, ":"));
    }
  }
  return codes;
}

Status CheckCodes(std::string_view option, const std::string& given,
                  const std::vector<std::string>& codes, std::vector<bool>& checked) {
  // The list is reset first, so only the codes named in this option end up checked; the
  // configuration's checks for this list are not kept.
  checked.assign(codes.size(), false);
  for (const std::string& piece : SplitNonEmpty(given, ",")) {
    // Blanks around each code are trimmed, so "Novice, Swordman" works; matching is then exact and
    // case-sensitive.
    const std::string code = TrimBlanks(piece);
    size_t at = 0;
    while (at < codes.size() && codes[at] != code) ++at;
    // An unknown code refuses the whole option, and the message lists every valid code separated
    // by ", ".
    if (at == codes.size()) {
      std::string valid;
      for (const std::string& known : codes) valid += (valid.empty() ? "" : ", ") + known;
      return Refuse(option, "不认识的代码 \"" + code + "\"。可用的代码：" + valid);
    }
    checked[at] = true;
  }
  return Status::Ok();
}

// A multi-line box's text from a file or standard input, in the code page with CR LF.
Status ReadBoxText(std::string_view option, const NativePath& path, InputEncoding encoding,
                   std::string& text) {
  std::string bytes;
  if (path == "-") {
    bytes.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
  } else if (const RegularFile file = ReadRegularFile(path, bytes); file.error) {
    return Status::Fail(ToolError::kInvalidInput, Utf8Text(std::string(option) + " ") +
                                                      Utf8Text(path) + Utf8Text("：") +
                                                      ErrorText(file.error.value()));
  }
  Result<DecodedInput> decoded = DecodeInputText(bytes, encoding, path);
  if (!decoded.ok()) return decoded.status;
  // Line ends are normalized in two passes: CR LF is first folded to LF so existing pairs are not
  // doubled, then every LF becomes CR LF; e.g. "a\r\nb\nc" becomes "a\nb\nc", then "a\r\nb\r\nc".
  text = ReplaceAll(ReplaceAll(decoded.value.text, "\r\n", "\n"), "\n", "\r\n");
  return Status::Ok();
}

}  // namespace

void AddFieldOptions(CLI::App& command, FieldOptions& fields) {
  for (const TextOption& option : kTextOptions) {
    command.add_option_function<std::string>(
        option.name,
        [&fields, field = option.field](const std::string& value) {
          fields.texts.emplace_back(field, value);
        },
        option.help);
  }
  // The check-list options keep the raw comma-separated text; their codes are checked only in
  // ApplyFieldOptions.
  command.add_option("--jobs", fields.jobs, "jobs by code, comma-separated (All, Novice, ...)");
  command.add_option("--flags", fields.flags, "flags by code (BuyingStore, ...)");
  command.add_option("--trade", fields.trade, "trade restrictions by code (NoDrop, ...)");
  command.add_option("--script", fields.scriptFile, "script text from a file, - for stdin");
  command.add_option("--description", fields.descriptionFile,
                     "description lines from a file, - for stdin");
}

Status ApplyFieldOptions(const FieldOptions& fields, FormValues& values) {
  for (const auto& [field, given] : fields.texts) {
    // The strict conversion refuses instead of substituting; the message tells invalid UTF-8 apart
    // from a character the code page lacks, which it names through CodePointLabel.
    const StrictCodePage text = Utf8ToCodePageStrict(given);
    if (!text.ok) {
      const TextOption* option = nullptr;
      // The scan runs to the end of the table, so it yields the last entry for that field; a field
      // missing from the table leaves the name empty.
      for (const TextOption& known : kTextOptions) option = known.field == field ? &known : option;
      return Refuse(option ? option->name : "", text.invalidUtf8
                                                    ? std::string("的值不是有效的 UTF-8")
                                                    : "的值含有 GBK 没有的字符 " +
                                                          CodePointLabel(text.failedChar) +
                                                          "，物品文件无法保存它");
    }
    values.*field = text.text;
  }
  // Each list carries its option name, the given text, its catalog's codes in catalog order, and
  // the FormValues member whose flags run parallel to those codes.
  const struct {
    const char* name;
    const std::optional<std::string>& given;
    std::vector<std::string> codes;
    std::vector<bool> V::*list;
  } lists[] = {{"--jobs", fields.jobs, CodesOf(JobCatalog()), &V::jobs},
               {"--flags", fields.flags, CodesOf(FlagCatalog()), &V::flags},
               {"--trade", fields.trade, CodesOf(TradeCatalog()), &V::trade}};
  for (const auto& list : lists) {
    // An absent option leaves the configuration's checks for that list untouched.
    if (!list.given) continue;
    if (Status s = CheckCodes(list.name, *list.given, list.codes, values.*list.list); !s) return s;
  }
  // This is read after FormFromOptions has applied --input-encoding, so the encoding given on the
  // command line is the one used to decode the script and description files.
  const InputEncoding encoding = values.settings.inputEncoding;
  if (fields.scriptFile) {
    if (Status s = ReadBoxText("--script", *fields.scriptFile, encoding, values.script); !s) {
      return s;
    }
  }
  if (fields.descriptionFile) {
    if (Status s =
            ReadBoxText("--description", *fields.descriptionFile, encoding, values.description);
        !s) {
      return s;
    }
  }
  return Status::Ok();
}

}  // namespace itemsmith
