// The numeric boxes' input rules: what typing lets through, and what leaving the box
// makes of the text. Code that writes a box and the Enter key must change nothing.

#include "model/input_rules.h"

#include <QClipboard>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>

#include "model/control_names.h"
#include "platform/code_page.h"
#include "window_fixture.h"

namespace itemsmith {
namespace {

namespace c = controls;

TEST(NormalizedText, ReadsClampsAndDropsZero) {
  struct Case {
    InputRule rule;
    const char* text;
    const char* expected;
  };
  // For integers, blanks and tabs in front are skipped, then one optional sign, then digits up to
  // the first non-digit. Zero or no digits gives empty text, and values past the int range are
  // clamped, so "2147483648" becomes 2147483647 and "-2147483649" becomes -2147483648. The byte
  // rule clamps to at most 255 and turns a negative value into empty text. The text rule returns
  // its input unchanged.
  const Case cases[] = {
      {InputRule::kInteger, "007", "7"},
      {InputRule::kInteger, "0", ""},
      {InputRule::kInteger, "-0", ""},
      {InputRule::kInteger, "", ""},
      {InputRule::kInteger, "abc", ""},
      {InputRule::kInteger, "  -12x5", "-12"},
      {InputRule::kInteger, "+42", "42"},
      {InputRule::kInteger, "5-3", "5"},
      {InputRule::kInteger, "--5", ""},
      {InputRule::kInteger, "2147483647", "2147483647"},
      {InputRule::kInteger, "2147483648", "2147483647"},
      {InputRule::kInteger, "99999999999", "2147483647"},
      {InputRule::kInteger, "-99999999999", "-2147483648"},
      {InputRule::kInteger, "123456789012345678901234567890", "2147483647"},
      {InputRule::kInteger, "-123456789012345678901234567890", "-2147483648"},
      {InputRule::kInteger, "9223372036854775807", "2147483647"},
      {InputRule::kInteger, "9223372036854775808", "2147483647"},
      {InputRule::kInteger, "-9223372036854775808", "-2147483648"},
      {InputRule::kInteger, "-2147483648", "-2147483648"},
      {InputRule::kInteger, "-2147483649", "-2147483648"},
      {InputRule::kInteger, "+", ""},
      {InputRule::kInteger, "-", ""},
      {InputRule::kInteger, "+-5", ""},
      {InputRule::kInteger, "- 5", ""},
      {InputRule::kInteger, " \t 12 3", "12"},                // blanks and tabs in front only
      {InputRule::kInteger, "\n5", ""},                       // a line break is no blank here
      {InputRule::kInteger, "\xef\xbc\x91\xef\xbc\x92", ""},  // full-width digits are no digits
      {InputRule::kByte, "  7", "7"},
      {InputRule::kByte, "1e2", "1"},
      {InputRule::kByte, "-0", ""},
      {InputRule::kByte, "99999999999999999999999", "255"},
      {InputRule::kByte, "300", "255"},
      {InputRule::kByte, "255", "255"},
      {InputRule::kByte, "-7", ""},
      {InputRule::kByte, "099", "99"},
      {InputRule::kText, " 007 ", " 007 "},
  };
  for (const Case& k : cases) {
    // The input is printed in quotes so that a failure caused by blanks shows.
    EXPECT_EQ(NormalizedText(k.rule, k.text), k.expected) << '"' << k.text << '"';
  }
}

// Clears the box from code, types the keys, then moves the focus elsewhere.
struct Typed {
  // The box's text right after the keys, before the focus moves.
  std::string afterTyping;
  // The box's text after the focus moved on and the box applied its leaving rule.
  std::string afterLeaving;
};

class TypingTest : public WindowTest {
 protected:
  Typed TypeAndLeave(std::string_view box, const QString& keys) {
    auto* edit = Find<QLineEdit>(box);
    // Clearing from code must not normalize, and focusing with TabFocusReason stands in for the
    // user tabbing into the box.
    edit->clear();
    edit->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(edit, keys);
    Typed result{edit->text().toStdString(), {}};
    // Moving the focus to the sample line, a text box, makes the box just typed in normalize its
    // text.
    Find<QLineEdit>(c::kSampleLine)->setFocus(Qt::TabFocusReason);
    result.afterLeaving = edit->text().toStdString();
    return result;
  }
};

TEST_F(TypingTest, FiltersTypedCharactersAndNormalizesOnLeaving) {
  struct Case {
    std::string_view box;
    const char* keys;
    const char* afterTyping;
    const char* afterLeaving;
  };
  // Integer boxes take digits and a minus while typing, so "1.5e3" keeps "153", and byte boxes
  // refuse the minus too, leaving "5" from "-5". Leaving then turns "007" into "7" and "0" into
  // empty text, and clamps values out of range.
  const Case cases[] = {
      {c::kItemId, "12a3", "123", "123"},
      {c::kItemId, "-5", "-5", "-5"},
      {c::kWeight, "007", "007", "7"},
      {c::kWeight, "0", "0", ""},
      {c::kWeight, "99999999999", "99999999999", "2147483647"},
      {c::kWeight, "-99999999999", "-99999999999", "-2147483648"},
      {c::kWeight, "1.5e3", "153", "153"},
      {c::kEquipLevelMin, "300", "300", "255"},
      {c::kEquipLevelMin, "-5", "5", "5"},  // no minus in a byte box
      {c::kIdStep, "x2", "2", "2"},         // the borderless step box is an integer box
      {c::kView, "abc", "abc", "abc"},      // a text box keeps letters
      {c::kItemName, "007", "007", "007"},
  };
  for (const Case& k : cases) {
    const Typed typed = TypeAndLeave(k.box, QString::fromUtf8(k.keys));
    EXPECT_EQ(typed.afterTyping, k.afterTyping) << k.box << " <- " << k.keys;
    EXPECT_EQ(typed.afterLeaving, k.afterLeaving) << k.box << " <- " << k.keys;
  }
}

TEST_F(TypingTest, EditingKeysAndPastingPassTheFilter) {
  auto* weight = Find<QLineEdit>(c::kWeight);
  weight->clear();
  weight->setFocus(Qt::TabFocusReason);
  QTest::keyClicks(weight, "123");
  QTest::keyClick(weight, Qt::Key_Backspace);
  QTest::keyClick(weight, Qt::Key_Home);
  QTest::keyClick(weight, Qt::Key_Delete);
  // Backspace drops the 3, then Home and Delete drop the 1, so "2" is left, showing that editing
  // keys pass the filter.
  EXPECT_EQ(weight->text(), "2");

  // Pasted letters get in; leaving the box reads them as no number at all.
  QApplication::clipboard()->setText("abc");
  weight->clear();
  // A paste skips the per-key filter, so "abc" gets in, and leaving the box finds no digits and
  // empties it.
  QTest::keyClick(weight, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(weight->text(), "abc");
  Find<QLineEdit>(c::kSampleLine)->setFocus(Qt::TabFocusReason);
  EXPECT_EQ(weight->text(), "");
}

// A character typed with Alt, Meta, AltGr or on the keypad still goes into the box,
// so the rule must judge it; Ctrl shortcuts insert nothing and stay usable.
TEST_F(TypingTest, ModifiedKeysAreFilteredLikePlainOnes) {
  struct Case {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char* expected;
  };
  const Case cases[] = {
      {Qt::Key_A, Qt::AltModifier, ""},
      {Qt::Key_A, Qt::MetaModifier, ""},
      {Qt::Key_A, Qt::ControlModifier | Qt::AltModifier, ""},
      {Qt::Key_Period, Qt::KeypadModifier, ""},
      {Qt::Key_Period, Qt::ControlModifier | Qt::KeypadModifier, ""},
      {Qt::Key_5, Qt::AltModifier, "5"},
      {Qt::Key_5, Qt::KeypadModifier, "5"},
  };
  auto* weight = Find<QLineEdit>(c::kWeight);
  weight->setFocus(Qt::TabFocusReason);
  for (const Case& k : cases) {
    weight->clear();
    QTest::keyClick(weight, k.key, k.modifiers);
    // Each key goes into an emptied box: letters are refused whatever the modifier, the keypad
    // period is refused, and 5 is taken with Alt or on the keypad.
    EXPECT_EQ(weight->text().toStdString(), k.expected) << k.key << " " << k.modifiers;
  }

  // The last case left "5" in the box, so typing "12" gives "512".
  QTest::keyClicks(weight, "12");
  QTest::keyClick(weight, Qt::Key_A, Qt::ControlModifier);  // select all
  QTest::keyClick(weight, Qt::Key_C, Qt::ControlModifier);
  QTest::keyClick(weight, Qt::Key_Backspace);
  EXPECT_EQ(weight->text(), "");
  QTest::keyClick(weight, Qt::Key_V, Qt::ControlModifier);
  QTest::keyClick(weight, Qt::Key_V, Qt::ControlModifier);
  // Select all, copy and Backspace empty the box, and two pastes give "512512", so Ctrl shortcuts
  // still work through the filter.
  EXPECT_EQ(weight->text(), "512512");
}

TEST_F(TypingTest, TextWrittenByCodeStaysUntilTheUserLeavesTheBox) {
  // Code writes "0" and "999", and neither is normalized, although "0" reads as empty text and 999
  // is above the byte limit.
  Set(&FormValues::weight, "0");
  Set(&FormValues::equipLevelMin, "999");
  auto* weight = Find<QLineEdit>(c::kWeight);
  EXPECT_EQ(weight->text(), "0");
  EXPECT_EQ(Find<QLineEdit>(c::kEquipLevelMin)->text(), "999");

  weight->setFocus(Qt::TabFocusReason);
  EXPECT_EQ(weight->text(), "0");
  // Only a box that was entered and then left gets normalized: weight becomes empty, and the
  // minimum equip level keeps 999.
  Find<QLineEdit>(c::kSampleLine)->setFocus(Qt::TabFocusReason);
  EXPECT_EQ(weight->text(), "");
  EXPECT_EQ(Find<QLineEdit>(c::kEquipLevelMin)->text(), "999");  // never entered
}

TEST_F(TypingTest, EnterNormalizesNothingAndClicksNoButton) {
  auto* weight = Find<QLineEdit>(c::kWeight);
  weight->clear();
  weight->setFocus(Qt::TabFocusReason);
  QTest::keyClicks(weight, "007");
  QTest::keyClick(weight, Qt::Key_Return);
  QTest::keyClick(weight, Qt::Key_Enter);
  // Neither Return nor keypad Enter normalizes "007", and the focus stays in the box.
  EXPECT_EQ(weight->text(), "007");
  EXPECT_EQ(QApplication::focusWidget(), weight);

  auto* insert = Find<QPushButton>(c::kInsertButton);
  QSignalSpy clicks(insert, &QPushButton::clicked);
  insert->setFocus(Qt::TabFocusReason);
  QTest::keyClick(insert, Qt::Key_Return);
  QTest::keyClick(insert, Qt::Key_Enter);
  // The spy records no click, so neither key presses the focused button.
  EXPECT_EQ(clicks.count(), 0);
}

TEST_F(TypingTest, MultiLineBoxTakesEnterAndPassesTab) {
  auto* description = Find<QPlainTextEdit>(c::kDescription);
  description->clear();
  description->setFocus(Qt::TabFocusReason);
  QTest::keyClicks(description, "a");
  QTest::keyClick(description, Qt::Key_Return);
  QTest::keyClicks(description, "b");
  // Return in the multi-line box inserts a line break, which reads back as CRLF.
  EXPECT_EQ(Read().description, "a\r\nb");

  QTest::keyClick(description, Qt::Key_Tab);
  EXPECT_NE(QApplication::focusWidget(), description);
  // Tab moves the focus on and inserts no tab character, so the text stays "a\nb".
  EXPECT_EQ(description->toPlainText(), "a\nb");
  EXPECT_EQ(description->lineWrapMode(), QPlainTextEdit::NoWrap);
}

}  // namespace
}  // namespace itemsmith
