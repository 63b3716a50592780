// The window's own texts need no font beyond the GUI font and the caption font built
// into the program: a character the caption font lacked would make Qt map a system CJK
// font of megabytes at start, and would be drawn in another face than its neighbours.

#include "ui/caption_font.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGlyphRun>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRawFont>
#include <QTabBar>
#include <QTextLayout>
#include <vector>

#include "window_fixture.h"

namespace itemsmith {
namespace {

struct ShownText {
  QString text;
  QFont font;
  QString where;  // the widget's object name, for the failure message
};

// Every text the window's widgets show, in the font each is drawn with.
std::vector<ShownText> WindowTexts(const MainWindow& window) {
  std::vector<ShownText> texts;
  const auto add = [&texts](const QString& text, const QFont& font, const QWidget* widget) {
    if (!text.isEmpty()) texts.push_back({text, font, widget->objectName()});
  };
  for (const QWidget* widget : window.findChildren<QWidget*>()) {
    if (const auto* label = qobject_cast<const QLabel*>(widget)) {
      add(label->text(), label->font(), label);
    } else if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
      add(button->text(), button->font(), button);
    } else if (const auto* group = qobject_cast<const QGroupBox*>(widget)) {
      QFont bold = group->font();  // Fusion draws the titles bold
      bold.setBold(true);
      add(group->title(), group->font(), group);
      add(group->title(), bold, group);
    } else if (const auto* edit = qobject_cast<const QLineEdit*>(widget)) {
      add(edit->text(), edit->font(), edit);
    } else if (const auto* box = qobject_cast<const QPlainTextEdit*>(widget)) {
      add(box->toPlainText(), box->font(), box);
    } else if (const auto* list = qobject_cast<const QComboBox*>(widget)) {
      for (int i = 0; i < list->count(); ++i) add(list->itemText(i), list->font(), list);
    } else if (const auto* list = qobject_cast<const QListWidget*>(widget)) {
      for (int i = 0; i < list->count(); ++i) add(list->item(i)->text(), list->font(), list);
    } else if (const auto* tabs = qobject_cast<const QTabBar*>(widget)) {
      for (int i = 0; i < tabs->count(); ++i) add(tabs->tabText(i), tabs->font(), tabs);
    }
  }
  return texts;
}

// The families of the fonts Qt lays `text` out with.
QStringList DrawingFamilies(const QString& text, const QFont& font) {
  QTextLayout layout(text, font);
  layout.beginLayout();
  while (layout.createLine().isValid()) {
  }
  layout.endLayout();
  QStringList families;
  for (const QGlyphRun& run : layout.glyphRuns()) families << run.rawFont().familyName();
  return families;
}

TEST_F(WindowTest, DrawsItsOwnTextsWithTheGuiFontAndTheCaptionFontAlone) {
  const QString captions = CaptionFontFamily();
  if (captions.isEmpty()) GTEST_SKIP() << "built without the caption font";
  window->CompleteStart();  // the check lists' items too
  const std::vector<ShownText> texts = WindowTexts(*window);
  ASSERT_GT(texts.size(), 100u);
  int chinese = 0;
  for (const ShownText& shown : texts) {
    const QString gui = DrawingFamilies("A", shown.font).value(0);  // the GUI font itself
    for (const QString& family : DrawingFamilies(shown.text, shown.font)) {
      const bool allowed = family.compare(gui, Qt::CaseInsensitive) == 0 ||
                           family.compare(captions, Qt::CaseInsensitive) == 0;
      EXPECT_TRUE(allowed) << shown.where.toStdString() << " \"" << shown.text.toStdString()
                           << "\" is drawn with " << family.toStdString();
      if (family.compare(captions, Qt::CaseInsensitive) == 0) ++chinese;
    }
  }
  EXPECT_GT(chinese, 50) << "the captions' CJK characters come from the caption font";
}

}  // namespace
}  // namespace itemsmith
