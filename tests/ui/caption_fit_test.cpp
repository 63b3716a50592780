// Every caption, default text and list item of the first page shows whole at the
// window's 12-pixel font, whichever of the fonts the package draws with serves: where a
// control's fixed width cannot hold a text, its tooltip shows the text whole.

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <vector>

#include "model/control_names.h"
#include "ui/control_factory.h"
#include "ui/tab_control.h"
#include "window_fixture.h"

namespace itemsmith {
namespace {

struct Clipped {
  QString where;
  QString text;
  int needed = 0;
  int room = 0;
};

int Metric(const QWidget* widget, QStyle::PixelMetric metric) {
  return widget->style()->pixelMetric(metric, nullptr, widget);
}

// How far a one-line text's ink reaches from where it starts: a full-width colon's
// advance ends in blank space, which may be cut without hiding anything.
int InkWidth(const QFontMetrics& metrics, const QString& text) {
  return std::max(0, metrics.boundingRect(text).right() + 1);
}

// The pixels a one-line text has inside each kind of control.
int RoomInLabel(const QLabel* label) {
  return label->contentsRect().width() - 2 * label->margin() - std::max(0, label->indent());
}
int RoomInCheckBox(const QCheckBox* box) {
  return box->width() - Metric(box, QStyle::PM_IndicatorWidth) -
         Metric(box, QStyle::PM_CheckBoxLabelSpacing) - 2;
}
int RoomInButton(const QPushButton* button) {
  return button->width() - 2 * Metric(button, QStyle::PM_ButtonMargin) -
         2 * Metric(button, QStyle::PM_DefaultFrameWidth);
}
int RoomInEdit(const QLineEdit* box) {
  const int frame = box->hasFrame() ? Metric(box, QStyle::PM_DefaultFrameWidth) : 0;
  const QMargins margins = box->textMargins();
  return box->width() - 2 * frame - 2 * 2 - margins.left() - margins.right();
}
int RoomInComboBox(const QComboBox* list) {
  QStyleOptionComboBox option;
  option.initFrom(list);
  option.rect = list->rect();
  option.editable = false;
  return list->style()
             ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, list)
             .width() -
         4;
}
int RoomInPopup(const QComboBox* list) {
  const int width = std::max(list->width(), list->view()->minimumWidth());
  const int scrollBar = list->count() > list->maxVisibleItems()
                            ? list->view()->verticalScrollBar()->sizeHint().width()
                            : 0;
  return width - scrollBar - 2 * Metric(list, QStyle::PM_DefaultFrameWidth) - 2 * 4;
}
int RoomInCheckList(const QListWidget* list) {
  const int margin = Metric(list, QStyle::PM_FocusFrameHMargin) + 1;
  const int scrollBar = list->verticalScrollBar()->sizeHint().width();
  return list->width() - 2 * list->frameWidth() - scrollBar -
         Metric(list, QStyle::PM_IndicatorWidth) - 4 * margin;
}

// Every text of the first page that its control cannot show whole, without a tooltip
// that shows it.
std::vector<Clipped> ClippedTexts(const MainWindow& window, QWidget* page) {
  std::vector<Clipped> clipped;
  const auto check = [&](const QWidget* widget, const QString& text, int room, const QString& tip) {
    const int needed = InkWidth(widget->fontMetrics(), text);
    if (!text.isEmpty() && needed > room && tip != text) {
      clipped.push_back({widget->objectName(), text, needed, room});
    }
  };
  for (const QWidget* widget : page->findChildren<QWidget*>()) {
    const QString tip = widget->toolTip();
    if (const auto* label = qobject_cast<const QLabel*>(widget)) {
      check(label, label->text(), RoomInLabel(label), tip);
    } else if (const auto* box = qobject_cast<const QCheckBox*>(widget)) {
      check(box, box->text(), RoomInCheckBox(box), tip);
    } else if (const auto* button = qobject_cast<const QPushButton*>(widget)) {
      check(button, button->text(), RoomInButton(button), tip);
    } else if (const auto* edit = qobject_cast<const QLineEdit*>(widget)) {
      check(edit, edit->text(), RoomInEdit(edit), tip);
    } else if (const auto* group = qobject_cast<const QGroupBox*>(widget)) {
      QFont bold = group->font();
      bold.setBold(true);
      const int needed = InkWidth(QFontMetrics(bold), group->title());
      if (needed > group->width() - 16)
        clipped.push_back({group->objectName(), group->title(), needed, group->width() - 16});
    } else if (const auto* list = qobject_cast<const QComboBox*>(widget)) {
      for (int i = 0; i < list->count(); ++i) {
        const QString item = list->itemText(i);
        const QString itemTip = list->itemData(i, Qt::ToolTipRole).toString();
        // In the popup, and in the closed box once chosen.
        check(list, item, RoomInPopup(list), itemTip);
        check(list, item, RoomInComboBox(list), itemTip);
      }
    } else if (const auto* list = qobject_cast<const QListWidget*>(widget)) {
      for (int i = 0; i < list->count(); ++i) {
        check(list, list->item(i)->text(), RoomInCheckList(list), list->item(i)->toolTip());
      }
    }
  }
  (void)window;
  return clipped;
}

TEST_F(WindowTest, EveryTextShowsWholeOrHasATooltipInEachFont) {
  window->CompleteStart();
  binder->ShowMainTypes();
  // Every main type's lists, one after another.
  QStringList families{window->font().family()};
  for (const QString& family :
       {QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC"),
        QStringLiteral("DejaVu Sans")}) {
    if (QFontDatabase::hasFamily(family)) families << family;
  }
  const QFont original = window->font();
  auto* types = window->ControlAs<QComboBox>(controls::kMainType);
  for (const QString& family : families) {
    QFont font = original;
    font.setFamily(family);
    window->setFont(font);
    binder->ShowMainTypes();
    ShowItemsWhole(window->ControlAs<QComboBox>(controls::kGender));
    for (int type = 0; type < types->count(); ++type) {
      types->setCurrentIndex(type);
      binder->ShowListsForMainType();
      for (const Clipped& c : ClippedTexts(*window, window->tabControl()->page(0))) {
        ADD_FAILURE() << family.toStdString() << ": " << c.where.toStdString() << " \""
                      << c.text.toStdString() << "\" needs " << c.needed << " px, has " << c.room;
      }
    }
  }
  window->setFont(original);
}

// A path box's text, typed or loaded, shows whole in its tooltip once the box is too
// narrow for it; a short one needs none.
TEST_F(WindowTest, APathTooLongForItsBoxShowsInTheTooltip) {
  auto* box = window->ControlAs<QLineEdit>(controls::kServerFilePath);
  const std::string longPath = "/srv/" + std::string(200, 'a') + "/db/import/item_db.yml";
  Set(&FormValues::serverFilePath, longPath);
  EXPECT_EQ(box->toolTip(), QString::fromStdString(longPath));
  Set(&FormValues::serverFilePath, "/srv/item_db.yml");
  EXPECT_TRUE(box->toolTip().isEmpty());
}

}  // namespace
}  // namespace itemsmith
