// Values too long for Qt to show quickly: the box shows them abridged and read-only,
// everything that reads the box gets them whole, and a double-click shows them whole.

#include "ui/long_values.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <string>

#include "model/control_names.h"
#include "platform/code_page.h"
#include "window_fixture.h"

namespace itemsmith {
namespace {

namespace c = controls;

const QString kEllipsis(QChar(0x2026));

QString Line(qsizetype length, char fill = 'x') { return QString(length, QLatin1Char(fill)); }

struct Case {
  const char* what;
  QString text;
  QString shown;  // what the box shows; empty: the text itself
};

// Multi-line boxes: each line is cut on its own.
TEST(LongValues, MultiLineBoxCutsEachLongLine) {
  const Case cases[] = {
      {"short lines", QStringLiteral("a\nbb\n\nccc\n"), {}},
      {"a line of the limit", Line(kShownLineLength), {}},
      {"a line over the limit", Line(kShownLineLength + 1), Line(kShownLineLength) + kEllipsis},
      {"one long line among short ones",
       QStringLiteral("head\n") + Line(kShownLineLength * 3, 'y') + QStringLiteral("\ntail"),
       QStringLiteral("head\n") + Line(kShownLineLength, 'y') + kEllipsis +
           QStringLiteral("\ntail")},
  };
  for (const Case& test : cases) {
    QPlainTextEdit box;
    ShowText(box, test.text);
    const bool abridged = !test.shown.isEmpty();
    EXPECT_EQ(box.toPlainText(), abridged ? test.shown : test.text) << test.what;
    EXPECT_EQ(WholeText(box), test.text) << test.what;
    EXPECT_EQ(ShowsAbridged(box), abridged) << test.what;
    EXPECT_EQ(box.isReadOnly(), abridged) << test.what;
  }
}

// ... and shows the first of many short lines, and an ellipsis for the rest.
TEST(LongValues, MultiLineBoxShowsTheFirstOfManyLines) {
  QString many;
  for (int i = 0; many.size() < 2 * kShownLength; ++i) many += QString::number(i) + '\n';
  QPlainTextEdit box;
  ShowText(box, many);
  const QString shown = box.toPlainText();
  ASSERT_TRUE(shown.endsWith(QLatin1Char('\n') + kEllipsis));
  EXPECT_TRUE(many.startsWith(shown.chopped(1)));  // whole lines, from the first
  EXPECT_GE(shown.size(), kShownLength);
  EXPECT_LE(shown.size(), kShownLength + 16);
  EXPECT_EQ(WholeText(box), many);
}

TEST(LongValues, OneLineBoxShowsTheStartOfALongValue) {
  QLineEdit box;
  box.setMaxLength(1 << 30);
  box.setToolTip(QStringLiteral("own tip"));
  const QString whole = Line(1 << 20);
  ShowText(box, whole);
  EXPECT_EQ(box.text(), Line(kShownLineLength) + kEllipsis);
  EXPECT_EQ(WholeText(box), whole);
  EXPECT_TRUE(box.isReadOnly());
  EXPECT_TRUE(box.toolTip().contains(QString::number(whole.size()))) << box.toolTip().toStdString();
  EXPECT_EQ(box.cursorPosition(), 0);

  // Another long value replaces it; a short one makes the box its own again.
  ShowText(box, Line(1 << 18, 'z'));
  EXPECT_EQ(WholeText(box), Line(1 << 18, 'z'));
  ShowText(box, QStringLiteral("short"));
  EXPECT_EQ(box.text(), QStringLiteral("short"));
  EXPECT_EQ(WholeText(box), QStringLiteral("short"));
  EXPECT_FALSE(ShowsAbridged(box));
  EXPECT_FALSE(box.isReadOnly());
  EXPECT_EQ(box.toolTip(), QStringLiteral("own tip"));
}

TEST(LongValues, ABoxThatWasReadOnlyStaysSo) {
  QPlainTextEdit box;
  box.setReadOnly(true);
  ShowText(box, Line(kShownLineLength + 1));
  ShowText(box, QStringLiteral("short"));
  EXPECT_TRUE(box.isReadOnly());
}

TEST(LongValues, DoubleClickShowsTheWholeValueToEdit) {
  QLineEdit line;
  line.setMaxLength(1 << 30);
  QPlainTextEdit lines;
  const QString whole = Line(kShownLineLength * 2);
  ShowText(line, whole);
  ShowText(lines, whole);
  line.show();
  lines.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&line));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&lines));

  QTest::mouseDClick(&line, Qt::LeftButton);
  QTest::mouseDClick(lines.viewport(), Qt::LeftButton);
  EXPECT_EQ(line.text(), whole);
  EXPECT_EQ(lines.toPlainText(), whole);
  for (bool abridged : {ShowsAbridged(line), ShowsAbridged(lines)}) EXPECT_FALSE(abridged);
  EXPECT_FALSE(line.isReadOnly());
  EXPECT_FALSE(lines.isReadOnly());

  // Typed into, the box's own text is its value again.
  QTest::keyClick(&line, Qt::Key_End);
  QTest::keyClicks(&line, "!");
  EXPECT_EQ(WholeText(line), whole + QLatin1Char('!'));
}

// Through the window's binder, as loading and saving use it: the bytes come back exactly,
// code-page characters and line breaks included.
TEST_F(WindowTest, LongValuesCrossTheBinderWhole) {
  CodePageText name;
  const CodePageText piece = Utf8ToCodePage("[时装]小白兔") + CodePageText(std::string("\x81\xFF"));
  while (name.size() < (1u << 20)) name += piece;
  Set(&FormValues::itemName, name);
  EXPECT_TRUE(ShowsAbridged(*Find<QLineEdit>(c::kItemName)));
  EXPECT_EQ(Read().itemName, name);

  const CodePageText script("    Script: |\r\n" + std::string(1 << 20, 's') + "\r\n    end\r\n");
  Set(&FormValues::script, script);
  EXPECT_TRUE(ShowsAbridged(*Find<QPlainTextEdit>(c::kScript)));
  EXPECT_EQ(Read().script, script);

  Set(&FormValues::script, "short\r\n");
  EXPECT_FALSE(ShowsAbridged(*Find<QPlainTextEdit>(c::kScript)));
  EXPECT_EQ(Read().script, "short\r\n");
}

}  // namespace
}  // namespace itemsmith
