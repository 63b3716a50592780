#include "entries/client_entry.h"

#include <algorithm>
#include <optional>

#include "entries/entry_rules.h"
#include "entries/escape_text.h"
#include "entries/item_format.h"
#include "entries/template_fill.h"
#include "model/catalogs.h"
#include "model/main_type.h"
#include "model/text_helpers.h"
#include "platform/code_page.h"

namespace itemsmith {
namespace {

// The fixed texts of the record, in the tool's code page.
struct ClientTexts {
  // Placeholders in the order they are replaced: a value that holds a later one has it
  // replaced too. One template for each spelling of the name fields.
  ChainedTemplate formSpellingRecord;
  ChainedTemplate displayNameRecord;
  std::string typePrefix;
  std::string subtypePrefix;
  std::string locationPrefix;
  std::string levelMinPrefix;
  std::string levelMaxPrefix;
  std::string weightPrefix;
  std::string jobsPrefix;
};

// The record's template in UTF-8: a table under the identifier, one field a line.
std::string RecordTemplateUtf8(const ClientNameFields& names) {
  struct Field {
    std::string_view name;
    std::string_view value;  // what follows " = ", up to the next field's line
  };
  const Field fields[] = {
      {names.unidentified, "\"【名称】\","},
      {kClientUnidentifiedResourceField, "\"【模型】\","},
      {kClientUnidentifiedDescriptionField, "{},"},
      {names.identified, "\"【名称】\","},
      {kClientIdentifiedResourceField, "\"【模型】\","},
      {kClientIdentifiedDescriptionField, "{【说明信息】\r\n\t\t},"},
      {kClientSlotCountField, "【卡槽数量】,"},
      {kClientClassNumField, "【View】\r\n\t},"},
  };
  std::string text = "\r\n\t";
  text += kClientRecordKeyOpen;
  text += "【ID】";
  text += kClientRecordKeyClose;
  for (const Field& field : fields) {
    text += "\r\n\t\t";
    text += field.name;
    text += " = ";
    text += field.value;
  }
  return text;
}

ChainedTemplate RecordTemplate(const ClientNameFields& names) {
  return ChainedTemplate(Utf8ToCodePage(RecordTemplateUtf8(names)),
                         Utf8ToCodePage({"【ID】", "【名称】", "【模型】", "【卡槽数量】",
                                         "【View】", "【说明信息】"}));
}

const ClientTexts& Texts() {
  static const ClientTexts texts{
      RecordTemplate(kClientFormNameFields),
      RecordTemplate(kClientDisplayNameFields),
      Utf8ToCodePage("\"系    类："),
      Utf8ToCodePage("\"类    型："),
      Utf8ToCodePage("\"装    备："),
      Utf8ToCodePage("\"最低等级："),
      Utf8ToCodePage("\"最高等级："),
      Utf8ToCodePage("\"重    量: ^777777"),
      Utf8ToCodePage("\"职业："),
  };
  return texts;
}

constexpr std::string_view kLineStart = "\r\n\t\t\t";
constexpr std::string_view kLineEnd = "\",";
constexpr std::string_view kWeightEnd = "^000000\",";
constexpr std::string_view kLineBreak = "\r\n";
constexpr std::string_view kJobsHead = "\r\n    Jobs:";

// Each job's line of the server's job block, made once from the job catalog.
const std::vector<CodePageText>& JobServerLines() {
  static const std::vector<CodePageText> lines = [] {
    std::vector<CodePageText> made;
    for (const JobEntry& job : JobCatalog()) {
      made.push_back(CodePageText("\r\n      ") + job.serverKey + CodePageText(": true"));
    }
    return made;
  }();
  return lines;
}

// Slot count and class number are bare Lua numbers: an empty box (how an integer box
// shows 0) would leave "slotCount = ," and break the whole table.
std::string_view NumberOrZero(std::string_view value) { return value.empty() ? "0" : value; }

void AppendLine(std::string& out, std::string_view prefix, std::string_view value,
                std::string_view end = kLineEnd) {
  std::string escaped;
  out += kLineStart;
  out += prefix;
  out += EscapedLua(value, escaped);
  out += end;
}

// Each non-empty line of the description box, in order. Lines are cut at CR LF; a lone
// LF stays inside its line (and is escaped there).
void AppendDescriptionLines(std::string& out, std::string_view description) {
  size_t start = 0;
  while (start < description.size()) {
    const size_t end = std::min(FindText(description, kLineBreak, start), description.size());
    if (end > start) AppendLine(out, "\"", description.substr(start, end - start));
    start = end + kLineBreak.size();
  }
}

}  // namespace

JobTexts BuildJobs(const FormValues& values) {
  JobTexts result;
  const auto& jobs = JobCatalog();
  // Position 0 stands for every job: no restriction to write.
  if (values.jobs.empty() || values.jobs[0]) return result;
  const std::vector<CodePageText>& lines = JobServerLines();
  const size_t count = std::min(values.jobs.size(), jobs.size());
  size_t blockSize = 0;
  size_t labelsSize = 0;
  for (size_t p = 1; p < count; ++p) {
    if (!values.jobs[p]) continue;
    blockSize += lines[p].size();
    labelsSize += 1 + jobs[p].descriptionLabel.size();
  }
  if (blockSize == 0) return result;
  result.serverBlock.reserve(kJobsHead.size() + blockSize);
  result.labelList.reserve(labelsSize);
  result.serverBlock = kJobsHead;
  for (size_t p = 1; p < count; ++p) {
    if (!values.jobs[p]) continue;
    result.serverBlock += lines[p];
    if (!result.labelList.empty()) result.labelList += '|';
    result.labelList += jobs[p].descriptionLabel;
  }
  return result;
}

namespace {

// The record's description lines: the box's lines, then what the form says of the item.
void AppendClientDescription(const FormValues& values, const JobTexts& jobs, std::string& out) {
  const ClientTexts& texts = Texts();
  AppendDescriptionLines(out, values.description);
  AppendLine(out, texts.typePrefix, LabelOf(values.mainType.text));
  const std::optional<MainType> type = MainTypeOfCode(CodeOf(values.mainType.text));
  if (type == MainType::kWeapon) AppendLine(out, texts.subtypePrefix, LabelOf(values.subType.text));
  if (MainTypeHasLocation(type)) {
    AppendLine(out, texts.locationPrefix, LabelOf(values.location.text));
  }
  if (IsSet(values.equipLevelMin)) AppendLine(out, texts.levelMinPrefix, values.equipLevelMin);
  if (IsSet(values.equipLevelMax)) AppendLine(out, texts.levelMaxPrefix, values.equipLevelMax);
  AppendLine(out, texts.weightPrefix, values.weight, kWeightEnd);
  if (!jobs.labelList.empty()) AppendLine(out, texts.jobsPrefix, jobs.labelList);
}

}  // namespace

void AppendClientEntry(const FormValues& values, const JobTexts& jobs, std::string& out) {
  // A buffer of the call's own, not one per thread: MinGW's runtime may free a thread's
  // thread_local storage before the destructors of the objects in it run. One small
  // allocation per record is little beside the checks each record goes through.
  std::string description;
  description.reserve(256);
  AppendClientDescription(values, jobs, description);

  std::string escapedName;
  std::string escapedModel;
  const std::string_view name = EscapedLua(TrimmedBlanks(values.itemName), escapedName);
  const std::string_view model = EscapedLua(TrimmedBlanks(values.modelName), escapedModel);
  const std::string_view filling[] = {
      values.itemId, name, model, NumberOrZero(values.slots), NumberOrZero(values.view),
      description};
  const bool displayName =
      &ClientNameFieldsFor(values.settings.clientKeys) == &kClientDisplayNameFields;
  const ChainedTemplate& record =
      displayName ? Texts().displayNameRecord : Texts().formSpellingRecord;
  out.reserve(out.size() + record.LiteralSize() + values.itemId.size() +
              2 * (name.size() + model.size()) + values.slots.size() + values.view.size() +
              description.size() + 2);
  record.AppendFilled(out, filling);
}

void AppendClientEntry(const FormValues& values, std::string& out) {
  AppendClientEntry(values, BuildJobs(values), out);
}

CodePageText BuildClientEntry(const FormValues& values) {
  std::string out;
  AppendClientEntry(values, out);
  return CodePageText(std::move(out));
}

}  // namespace itemsmith
