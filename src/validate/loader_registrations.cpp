#include "validate/loader_registrations.h"

#include <cstdio>

#include "entries/not_written.h"
#include "platform/code_page.h"
#include "platform/quoted_text.h"

namespace itemsmith {
namespace {

// "按客户端文件自带的载入函数读回新记录失败：<detail>。两个文件都没有写入。"
Status Refuse(const Utf8Text& detail, ToolError error = ToolError::kInvalidEntry) {
  static const Utf8Text kHead = Utf8Text("按客户端文件自带的载入函数读回新记录失败：");
  static const Utf8Text kEnd = Utf8Text("。");
  // Every refusal built here states that both files stayed unwritten.
  return Status::Fail(error, kHead + detail + kEnd + NotWrittenText(NotWritten::kBothFiles));
}

Utf8Text ItemText(std::uint32_t id) { return Utf8Text("物品 ") + std::to_string(id); }

// “text”, cut to what a message quotes.
Utf8Text Quoted(std::string_view text) {
  static const Utf8Text kOpen = Utf8Text("“");
  static const Utf8Text kClose = Utf8Text("”");
  return kOpen + QuoteFileText(text) + kClose;
}

std::string NumberText(double number) {
  char text[32];
  // %.14g prints whole numbers with no fraction (4 gives "4", 0.5 gives "0.5"), and 14 significant
  // digits keep a value like 4294967295 exact.
  std::snprintf(text, sizeof text, "%.14g", number);
  return text;
}

// The first line of `want` that `got` lacks in order, or want.size().
size_t FirstMissingInOrder(const std::vector<std::string>& want,
                           const std::vector<std::string>& got) {
  // This is a greedy in-order match: each wanted line is looked for only after the previous match.
  // With want {A,B}, got {A,X,B} yields 2, meaning all were found. Got {B,A} finds A at position 1
  // but no B after it, and yields 1.
  size_t g = 0;
  for (size_t w = 0; w < want.size(); ++w) {
    while (g < got.size() && got[g] != want[w]) ++g;
    if (g == got.size()) return w;
    ++g;
  }
  return want.size();
}

Utf8Text TextMismatch(std::uint32_t id, std::string_view labelUtf8, std::string_view got,
                      std::string_view want) {
  return ItemText(id) + Utf8Text(std::string(" 的") + std::string(labelUtf8) + "：载入函数交出 ") +
         Quoted(got) + Utf8Text("，记录为 ") + Quoted(want);
}

std::optional<Utf8Text> NumberMismatch(std::uint32_t id, std::string_view labelUtf8, double got,
                                       const std::optional<double>& want) {
  // A record without this number gives nothing to compare. When it is present, the comparison is
  // exact equality of doubles.
  if (!want || *want == got) return std::nullopt;
  return ItemText(id) + Utf8Text(std::string(" 的") + std::string(labelUtf8) + "：载入函数交出 " +
                                 NumberText(got) + "，记录为 " + NumberText(*want));
}

std::optional<Utf8Text> DescriptionMismatch(std::uint32_t id, std::string_view labelUtf8,
                                            const char* function,
                                            const std::vector<std::string>& want,
                                            const std::vector<std::string>& got) {
  const size_t missing = FirstMissingInOrder(want, got);
  // Every wanted line was found in order, so extra lines the loader added between them do not
  // count as a mismatch.
  if (missing == want.size()) return std::nullopt;
  // The missing line is reported counted from 1.
  return ItemText(id) +
         Utf8Text(std::string(" 的") + std::string(labelUtf8) + "第 " +
                  std::to_string(missing + 1) + " 行 ") +
         Quoted(want[missing]) + "没有按顺序交给 " + function;
}

// What is wrong with one registered item, if anything.
std::optional<Utf8Text> ItemMismatch(bool serverForm, const ExpectedClientItem& item,
                                     const RegisteredItem& got, const RecordHolds& holds) {
  const std::uint32_t id = item.id;
  // The identified name and the slot count come first because the server form's AddItem gives only
  // these two. The remaining checks apply to the client form alone.
  if (got.identifiedName != item.name) {
    return TextMismatch(id, "已鉴定名称", got.identifiedName, item.name);
  }
  if (auto m = NumberMismatch(id, "卡槽数量", got.slotCount, holds.slotCount)) return m;
  if (serverForm) return std::nullopt;
  // The record's single name and single resource name must each arrive as both the unidentified
  // and the identified value.
  if (got.unidentifiedName != item.name) {
    return TextMismatch(id, "未鉴定名称", got.unidentifiedName, item.name);
  }
  if (got.identifiedResource != item.resource) {
    return TextMismatch(id, "已鉴定资源名", got.identifiedResource, item.resource);
  }
  if (got.unidentifiedResource != item.resource) {
    return TextMismatch(id, "未鉴定资源名", got.unidentifiedResource, item.resource);
  }
  if (auto m = NumberMismatch(id, "外观（ClassNum）", got.classNum, holds.classNum)) return m;
  if (auto m = DescriptionMismatch(id, "已鉴定说明", "AddItemIdentifiedDesc",
                                   holds.identifiedDescription, got.identifiedDescription)) {
    return m;
  }
  return DescriptionMismatch(id, "未鉴定说明", "AddItemUnidentifiedDesc",
                             holds.unidentifiedDescription, got.unidentifiedDescription);
}

}  // namespace

LoaderVerdict CheckRegistrations(const LoaderRecorder& recorder,
                                 std::span<const ExpectedClientItem> expected,
                                 std::span<const RecordHolds> holds) {
  if (!recorder.firstRejection.empty()) {
    Utf8Text detail =
        recorder.rejectedItem ? ItemText(*recorder.rejectedItem) + Utf8Text("：") : Utf8Text();
    detail += CodePageToUtf8(recorder.firstRejection);
    // A name that arrives as nil is most often read under another key than the record's.
    if (detail.ends_with("nil")) {
      detail += Utf8Text("（载入函数读取的键名可能与记录写的不同）");
    }
    return {Refuse(detail), recorder.rejectedItem};
  }
  // holds is indexed with the positions of expected, so it must be at least as long as expected.
  // Items are checked in order, and the first one at fault ends the check.
  for (size_t i = 0; i < expected.size(); ++i) {
    const ExpectedClientItem& item = expected[i];
    if (!holds[i].found) {
      return {Refuse(Utf8Text("新记录里没有") + ItemText(item.id)), item.id};
    }
    const auto got = recorder.items.find(item.id);
    // A description call alone creates the item's entry with addCalls 0, so an item given
    // descriptions but never AddItem is caught here.
    if (got == recorder.items.end() || got->second.addCalls == 0) {
      return {Refuse(ItemText(item.id) + Utf8Text(" 没有经 AddItem 登记")), item.id};
    }
    if (auto m = ItemMismatch(recorder.serverForm, item, got->second, holds[i])) {
      return {Refuse(*m), item.id};
    }
  }
  // A default-constructed verdict is returned only when every expected item passed.
  return {};
}

Status LoaderFailure(LoaderStep step, std::optional<std::uint32_t> item, bool outOfInstructions,
                     std::string_view luaMessage, const char* entryName) {
  Utf8Text detail;
  switch (step) {
    case LoaderStep::kRecords:
      detail = Utf8Text("新记录放进表里时出错");
      break;
    case LoaderStep::kLoaderText:
      detail = Utf8Text("表之后的载入代码运行出错");
      break;
    case LoaderStep::kEntry:
      // A null entry name falls back to "main".
      detail = CodePageToUtf8(entryName != nullptr ? entryName : "main") + ' ';
      if (item) detail += Utf8Text("在处理") + ItemText(*item) + Utf8Text(" 时");
      detail += Utf8Text("出错");
      break;
  }
  // Hitting the instruction bound is reported in its own words, whatever error text Lua gave.
  if (outOfInstructions) {
    return Refuse(detail + Utf8Text("：超出了指令上限（可能陷入了死循环）"));
  }
  if (luaMessage.empty()) return Refuse(detail + Utf8Text("（错误值不是字符串）"));
  detail += Utf8Text("：") + Quoted(luaMessage);
  // A function the client defines that no stand-in stands for, or one another file of
  // the client defines: the run cannot say what the client would make of the records.
  // It is no verdict on the records: kNotFound, as for a text without a loader.
  if (luaMessage.find("attempt to call global") != std::string_view::npos) {
    detail += Utf8Text("（载入函数调用了本工具不认识的函数）");
    return Refuse(detail, ToolError::kNotFound);
  }
  return Refuse(detail);
}

Status LoaderAnsweredFalse(const char* entryName, std::optional<std::uint32_t> item,
                           std::string_view message) {
  Utf8Text detail = CodePageToUtf8(entryName) + ' ';
  if (item) detail += Utf8Text("在处理") + ItemText(*item) + Utf8Text(" 时");
  detail += Utf8Text("没有返回 true");
  // The loader's message is quoted only when it gave a non-empty one.
  if (!message.empty()) detail += Utf8Text("：") + Quoted(message);
  return Refuse(detail);
}

Status NoLoaderEntry() {
  static const Utf8Text kText =
      Utf8Text("客户端文件的表之后没有 main 或 main_server 函数，无法按客户端的方式读回新记录");
  // This is kNotFound without the not-written suffix, as for an unknown function called by the
  // loader.
  return Status::Fail(ToolError::kNotFound, kText);
}

Status BadTableName(std::string_view name) {
  // This does not go through Refuse, so no not-written text is added.
  return Status::Fail(ToolError::kInvalidInput,
                      Utf8Text("客户端文件的表名 ") + Quoted(name) + Utf8Text(" 不是 Lua 名称"));
}

// Goes through Refuse, so it carries kInvalidEntry and the not-written text like a record failure.
Status LoaderOutOfMemory() { return Refuse(Utf8Text("无法创建 Lua 环境（内存不足）")); }

}  // namespace itemsmith
