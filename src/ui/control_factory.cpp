#include "ui/control_factory.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <algorithm>
#include <limits>

#include "ui/code_page_text.h"
#include "ui/input_rule_filter.h"
#include "ui/utf8_text.h"

namespace itemsmith {
namespace {

// Texts longer than this are not repeated in a tooltip: no tooltip could show them.
constexpr int kLongestTooltip = 4096;

// How far a one-line text's ink reaches in `widget`'s font.
int InkWidth(const QWidget* widget, const QString& text) {
  return std::max(0, widget->fontMetrics().boundingRect(text).right() + 1);
}

// The pixels a line edit has for its text.
int TextRoom(const QLineEdit* box) {
  const int frame =
      box->hasFrame() ? box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, box) : 0;
  const QMargins margins = box->textMargins();
  return box->width() - 2 * frame - 2 * 2 - margins.left() - margins.right();
}

// A box too narrow for its text shows the text whole in its tooltip.
void TipWhenCut(QLineEdit* box) {
  const QString text = box->text();
  const bool cut = text.size() <= kLongestTooltip && InkWidth(box, text) > TextRoom(box);
  box->setToolTip(cut ? text : QString());
}

void PaintWhite(QWidget* widget) {
  widget->setAutoFillBackground(true);
  QPalette colours = widget->palette();
  colours.setColor(QPalette::Window, Qt::white);
  colours.setColor(QPalette::WindowText, Qt::black);
  widget->setPalette(colours);
}

QLineEdit* MakeEdit(const ControlDescription& d, QWidget* parent) {
  auto* box = new QLineEdit(Utf8(d.text), parent);
  box->setMaxLength(std::numeric_limits<int>::max());  // Qt's default cuts at 32767
  box->setFrame(d.kind != ControlKind::kBorderlessEdit);
  box->setAlignment((d.centred ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter);
  box->setCursorPosition(0);
  if (d.rule != InputRule::kText) new InputRuleFilter(box, d.rule);
  if (d.rule == InputRule::kText) {
    QObject::connect(box, &QLineEdit::textChanged, box, [box] { TipWhenCut(box); });
  }
  return box;
}

QPlainTextEdit* MakeMultiLineEdit(const ControlDescription& d, QWidget* parent) {
  auto* box = new QPlainTextEdit(parent);
  box->setPlainText(CodePageLineBreaksToQt(Utf8(d.text)));  // the layout breaks with CR LF
  box->setLineWrapMode(QPlainTextEdit::NoWrap);
  box->setTabChangesFocus(true);
  box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  return box;
}

QComboBox* MakeDropDown(const ControlDescription& d, QWidget* parent) {
  auto* list = new QComboBox(parent);
  list->setEditable(false);
  for (const std::string& item : d.items) list->addItem(Utf8(item));
  list->setCurrentIndex(d.items.empty() ? -1 : 0);
  // The list opens below the box (not over it, as some styles do) and ends about 160
  // pixels below the box's top, scrolling when the items do not fit.
  const int itemHeight = list->fontMetrics().height() + 1;
  list->setMaxVisibleItems(qMax(1, (160 - d.height) / itemHeight));
  list->resize(d.width, d.height);  // measured at the size it is placed with
  ShowItemsWhole(list);
  QObject::connect(list, &QComboBox::currentIndexChanged, list, [list](int index) {
    list->setToolTip(list->itemData(index, Qt::ToolTipRole).toString());
  });
  return list;
}

// An empty check list; FillCheckList gives it its items.
QListWidget* MakeCheckList(QWidget* parent) {
  auto* list = new QListWidget(parent);
  list->setFrameShape(QFrame::Box);
  list->setFrameShadow(QFrame::Plain);
  list->setLineWidth(1);
  list->setSortingEnabled(false);
  list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list->setCurrentRow(-1);
  return list;
}

}  // namespace

QWidget* MakeControl(const ControlDescription& d, QWidget* parent) {
  switch (d.kind) {
    case ControlKind::kEdit:
    case ControlKind::kBorderlessEdit:
      return MakeEdit(d, parent);
    case ControlKind::kMultiLineEdit:
      return MakeMultiLineEdit(d, parent);
    case ControlKind::kDropDown:
      return MakeDropDown(d, parent);
    case ControlKind::kCheckList:
      return MakeCheckList(parent);
    case ControlKind::kCheckBox: {
      auto* box = new QCheckBox(Utf8(d.text), parent);
      box->setChecked(d.checked);
      PaintWhite(box);
      return box;
    }
    case ControlKind::kLabel:
    case ControlKind::kTransparentLabel: {
      auto* label = new QLabel(Utf8(d.text), parent);
      label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
      label->setTextFormat(Qt::PlainText);
      if (d.kind == ControlKind::kLabel) PaintWhite(label);
      return label;
    }
    case ControlKind::kGroupBox: {
      auto* group = new QGroupBox(Utf8(d.text), parent);
      group->setFocusPolicy(Qt::NoFocus);
      PaintWhite(group);
      return group;
    }
    case ControlKind::kButton: {
      auto* button = new QPushButton(Utf8(d.text), parent);
      button->setAutoDefault(false);  // Enter clicks no button
      button->setDefault(false);
      return button;
    }
  }
  return nullptr;
}

void ShowItemsWhole(QComboBox* list) {
  QStyleOptionComboBox option;
  option.initFrom(list);
  option.rect = list->rect();
  QStyle* style = list->style();
  const int room =
      style->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, list)
          .width() -
      4;
  int widest = 0;
  for (int i = 0; i < list->count(); ++i) {
    const QString text = list->itemText(i);
    const int ink = InkWidth(list, text);
    widest = std::max(widest, ink);
    list->setItemData(i, ink > room ? QVariant(text) : QVariant(), Qt::ToolTipRole);
  }
  list->setToolTip(list->itemData(list->currentIndex(), Qt::ToolTipRole).toString());
  // The open list: the widest item, its margins, the frame and a scroll bar.
  const int frame = style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, list);
  const int scrollBar = list->view()->verticalScrollBar()->sizeHint().width();
  list->view()->setMinimumWidth(widest + 2 * 4 + 2 * frame + scrollBar + 2);
}

void FillCheckList(QListWidget* list, const std::vector<std::string>& labels) {
  for (const std::string& label : labels) {
    auto* item = new QListWidgetItem(Utf8(label), list);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
  }
  // Items two pixels taller than the list would make them.
  if (list->count() > 0) {
    const int height = list->sizeHintForRow(0) + 2;
    for (int i = 0; i < list->count(); ++i) list->item(i)->setSizeHint(QSize(0, height));
  }
  list->setCurrentRow(-1);
}

}  // namespace itemsmith
