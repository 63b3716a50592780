#include "entries/insert_entries.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "entries/client_entry.h"
#include "entries/entry_writer.h"
#include "entries/server_entry.h"
#include "model/form_values.h"
#include "platform/code_page.h"
#include "support/notice_recorder.h"
#include "support/target_files.h"
#include "tool/checked_insert.h"

namespace itemsmith {
namespace {

namespace fs = std::filesystem;

TEST(NextItemId, AddsTheStepToTheIdentifier) {
  struct Case {
    std::string id;
    const char* step;
    const char* expected;
  };
  const Case cases[] = {
      {"2000001", "1", "2000002"},
      {"10", "-5", "5"},
      {"10", "0", "10"},
      {"abc", "1", "1"},  // not a number: counts as 0
      {"", "", "0"},
      {"7", "x", "7"},
      {"2147483647", "1", "2147483648"},  // summed as doubles, so no wrap at 2^31
      {"-2147483648", "-1", "-2147483649"},
      {Utf8ToCodePage("１２"), "1", "13"},  // full-width digits count as digits
  };
  for (const Case& k : cases) {
    EXPECT_EQ(NextItemId(k.id, k.step), k.expected) << k.id << " + " << k.step;
  }
}

TEST(PrepareInsert, StepsAndRefusesInTheOrderOfAPress) {
  static const std::string kFull =
      std::string("写入队列已满，本次未写入：请等待正在进行的写入完成后再按");
  static const std::string kEmpty = std::string(
      "道具ID为空（填在道具ID框中），服务器不会载入。请在道具ID框中填写 1 到 4294967295 "
      "之间的十进制数字。两个文件都没有写入。");
  struct Case {
    const char* what;
    const char* id;
    bool autoIncrement;
    bool queueHasRoom;
    const char* shown;  // the identifier the form shows afterwards
    const std::string& refusal;
  };
  const std::string none;
  const Case cases[] = {
      {"step on", "2000001", true, true, "2000002", none},
      {"step off", "2000001", false, true, "2000001", none},
      {"non-numeric identifier becomes the step", "abc", true, true, "1", none},
      // The box never runs ahead of the files: a full queue refuses before the step.
      {"full queue", "2000001", true, false, "2000001", kFull},
      {"full queue, empty identifier", "", false, false, "", kFull},
      {"empty identifier", "", false, true, "", kEmpty},
      {"blank identifier", "  ", false, true, "  ", kEmpty},
      {"blank identifier stepped", "  ", true, true, "1", none},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    FormValues form = DefaultFormValues();
    form.itemId = CodePageText(k.id);
    form.autoIncrement = k.autoIncrement;
    const InsertPress press = PrepareInsert(form, k.queueHasRoom);
    EXPECT_EQ(press.refusal, k.refusal);
    ApplyFieldUpdates(press.updates, form);
    EXPECT_EQ(form.itemId, k.shown);
    // Only the identifier is ever updated, and only when it stepped.
    EXPECT_EQ(press.updates.texts.size(), form.itemId != k.id ? 1u : 0u);
    EXPECT_TRUE(press.updates.checkedItems.empty());
    if (k.refusal.empty()) {
      EXPECT_EQ(press.values.itemId, k.shown);
    }
  }
}

// The insert button through the real writer queue: the form shows what the press
// answers, as the window does after each press.
struct Presses {
  Presses() { files.NameOn(form); }
  void Press() { ApplyFieldUpdates(PressInsert(form, writer, checks, notices), form); }
  // The entries the form's values give with identifier `id`.
  std::string Client(const std::string& id) const { return BuildClientEntry(WithId(id)); }
  std::string Server(const std::string& id) const { return BuildServerEntry(WithId(id)); }
  FormValues WithId(const std::string& id) const {
    FormValues values = form;
    values.itemId = CodePageText(id);
    return values;
  }

  TargetFiles files;
  FormValues form = DefaultFormValues();
  NoticeRecorder notices;
  TargetChecks checks;
  EntryWriter writer{notices};
};

TEST(InsertPress, AutoIncrementStepsBeforeEachPress) {
  Presses f;
  f.form.autoIncrement = true;
  f.Press();
  EXPECT_EQ(f.form.itemId, "2000002");  // shown at once, before any write
  f.Press();
  f.writer.Drain();
  EXPECT_EQ(f.form.itemId, "2000003");
  EXPECT_EQ(f.files.Client(), kClientStart + f.Client("2000002") + f.Client("2000003"));
  EXPECT_EQ(f.files.Server(), kServerStart + f.Server("2000002") + f.Server("2000003"));
  EXPECT_TRUE(f.notices.notices().empty());
}

TEST(InsertPress, EmptyIdentifierWritesNothingAndSaysSo) {
  for (const char* id : {"", "  "}) {
    Presses f;
    f.form.itemId = CodePageText(id);
    f.Press();
    f.writer.Drain();
    EXPECT_EQ(f.files.Client(), kClientStart);
    EXPECT_EQ(f.files.Server(), kServerStart);
    ASSERT_EQ(f.notices.notices().size(), 1u);
    EXPECT_TRUE(f.notices.notices()[0].starts_with(std::string("道具ID为空（填在道具ID框中）")));
  }
}

// An identifier the server would not load as its 32-bit unsigned item id, typed or
// stepped, is refused before anything is queued: one notice naming the value and where
// it came from, and neither file grows. The step's own arithmetic is kept (the box
// shows what it gives); a step that wrapped is said to have wrapped.
TEST(InsertPress, IdentifiersTheServerWouldNotLoadWriteNothing) {
  struct Case {
    const char* id;
    const char* step;  // null: "ID自增+" off
    const char* written;
    std::vector<const char*> said;  // parts of the notice; empty when it is written
  };
  const char* typed = "（填在道具ID框中）";
  const char* notNumber = "不是 1 到 4294967295 之间的十进制数字";
  const char* wrapped = "两数之和超出 32 位范围，按 32 位整数计算回绕成了 ";
  const char* tooLarge = "太大：服务器（rAthena）载入物品时按最大的道具ID建一张索引表";
  const Case cases[] = {
      {"0", nullptr, "0", {"道具ID“0”", typed, notNumber}},
      {"-1", nullptr, "-1", {"道具ID“-1”", typed, notNumber}},
      {"4294967296", nullptr, "4294967296", {"道具ID“4294967296”", typed, notNumber}},
      {"99999999999999999999", nullptr, "", {"“99999999999999999999”", typed, notNumber}},
      {"12a", nullptr, "12a", {"道具ID“12a”", typed, notNumber}},
      // Blanks are not trimmed: the entries would write them as they are.
      {" 7 ", nullptr, " 7 ", {"道具ID“ 7 ”", typed, notNumber}},
      {"00000000007", nullptr, "", {"“00000000007”", typed, notNumber}},
      {"4294967295", nullptr, "4294967295", {"道具ID“4294967295”", typed, tooLarge}},
      {"1073741824", nullptr, "1073741824", {"道具ID“1073741824”", typed, tooLarge}},
      {"9999999", nullptr, "9999999", {}},
      {"1", nullptr, "1", {}},
      {"4294967295", "1", "0", {"道具ID“0”（由 4294967295 加步长 1 得到；", wrapped, notNumber}},
      {"1", "-1", "0", {"道具ID“0”（由 1 加步长 -1 得到）", notNumber}},
      {"2147483647",
       "2147483647",
       "4294967294",
       {"（由 2147483647 加步长 2147483647 得到）", tooLarge}},
      {"4294967294",
       "2147483647",
       "2147483645",
       {"道具ID“2147483645”（由 4294967294 加步长 2147483647 得到；", wrapped,
        "不是两数之和，写入的会是另一个道具"}},
      {"99999999999999999999",
       "1",
       "1661992960",
       {"（由 99999999999999999999 加步长 1 得到；", wrapped}},
      {"-4294967295", "0", "1", {"（由 -4294967295 加步长 0 得到；", wrapped}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.id) + " + " + (k.step ? k.step : "(off)"));
    Presses f;
    f.form.itemId = CodePageText(k.id);
    f.form.autoIncrement = k.step != nullptr;
    if (k.step) f.form.idStep = CodePageText(k.step);
    f.Press();
    f.writer.Drain();
    if (*k.written) {
      EXPECT_EQ(f.form.itemId, k.written);
    }
    if (k.said.empty()) {
      EXPECT_TRUE(f.notices.notices().empty());
      EXPECT_EQ(f.files.Server(), kServerStart + f.Server(k.written));
      continue;
    }
    EXPECT_EQ(f.files.Client(), kClientStart);
    EXPECT_EQ(f.files.Server(), kServerStart);
    ASSERT_EQ(f.notices.notices().size(), 1u);
    const std::string notice = f.notices.notices()[0];
    for (const char* part : k.said) EXPECT_NE(notice.find(part), std::string::npos) << notice;
    EXPECT_TRUE(notice.ends_with("两个文件都没有写入。")) << notice;
  }
}

TEST(InsertPress, StepsEvenWhenAFileCannotBeWritten) {
  Presses f;
  fs::remove(f.files.client);
  f.form.autoIncrement = true;
  f.Press();
  f.writer.Drain();
  EXPECT_EQ(f.form.itemId, "2000002");
  EXPECT_FALSE(fs::exists(f.files.client));  // never created
  EXPECT_EQ(f.files.Server(), kServerStart + f.Server("2000002"));
  EXPECT_EQ(
      f.notices.notices(),
      std::vector<std::string>{f.files.client + std::string(": 无法打开：文件或文件夹不存在")});
}

// Presses take the form as it is at the press: a later edit does not reach an
// earlier press's entries, even while they wait in the queue.
TEST(InsertPress, EachPressWritesTheValuesOfItsMoment) {
  Presses f;
  f.form.autoIncrement = true;
  std::string client = kClientStart;
  for (int i = 0; i < 100; ++i) {
    f.Press();
    client += f.Client(f.form.itemId);
  }
  f.form.itemName = "changed";
  f.writer.Drain();
  EXPECT_EQ(f.form.itemId, "2000101");
  EXPECT_EQ(f.files.Client(), client);
}

}  // namespace
}  // namespace itemsmith
