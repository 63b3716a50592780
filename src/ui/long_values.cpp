#include "ui/long_values.h"

#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStringList>
#include <QStringView>
#include <functional>
#include <utility>

namespace itemsmith {
namespace {

const QString kHolderName = QStringLiteral("itemsmith-whole-value");
const QChar kEllipsis(0x2026);

bool IsTooLongToShow(const QString& text) {
  if (text.size() > kShownLength) return true;
  qsizetype lineStart = 0;
  while (lineStart <= text.size()) {
    qsizetype lineEnd = text.indexOf(QLatin1Char('\n'), lineStart);
    if (lineEnd < 0) lineEnd = text.size();
    if (lineEnd - lineStart > kShownLineLength) return true;
    lineStart = lineEnd + 1;
  }
  return false;
}

// What Qt shows quickly of `text`: each line's beginning, and the first lines.
QString Abridged(const QString& text) {
  QString shown;
  qsizetype lineStart = 0;
  while (lineStart <= text.size()) {
    if (lineStart > 0) shown += QLatin1Char('\n');
    if (shown.size() >= kShownLength) {
      shown += kEllipsis;
      break;
    }
    qsizetype lineEnd = text.indexOf(QLatin1Char('\n'), lineStart);
    if (lineEnd < 0) lineEnd = text.size();
    const QStringView line = QStringView(text).mid(lineStart, lineEnd - lineStart);
    shown += line.left(kShownLineLength);
    if (line.size() > kShownLineLength) shown += kEllipsis;
    lineStart = lineEnd + 1;
  }
  return shown;
}

QString AbridgedNotice(qsizetype length) {
  return QStringLiteral(
             "这个值有 %1 个字符，太长，这里只显示开头；保存、读取和写入都使用完整的值。"
             "双击可显示并编辑完整的值，这需要一些时间。")
      .arg(length);
}

// Kept as a child of the box while it shows its value abridged: the whole value, the
// box's own read-only state and tooltip to give back, and the double-click that shows
// the whole value.
class WholeValue : public QObject {
 public:
  WholeValue(QWidget& box, QWidget& clickTarget, bool readOnly, QString toolTip)
      : QObject(&box), readOnly(readOnly), toolTip(std::move(toolTip)), clickTarget_(&clickTarget) {
    setObjectName(kHolderName);
    clickTarget_->installEventFilter(this);
  }

  // Leaves the box: it shows its value whole, as it did before.
  void Release() {
    clickTarget_->removeEventFilter(this);
    setParent(nullptr);
    deleteLater();  // may be inside its own event filter
  }

  std::function<void()> showWhole;
  QString whole;
  const bool readOnly;
  const QString toolTip;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::MouseButtonDblClick) return false;
    showWhole();
    return true;  // the double-click selects nothing in the text it replaced
  }

 private:
  QWidget* clickTarget_;
};

template <typename Box>
WholeValue* HolderOf(const Box& box) {
  return static_cast<WholeValue*>(
      box.template findChild<QObject*>(kHolderName, Qt::FindDirectChildrenOnly));
}

// Puts `shown` in the box with `put`, keeping `text` whole beside it when they differ.
template <typename Box, typename Put>
void Show(Box& box, QWidget& clickTarget, const QString& text, Put put) {
  WholeValue* held = HolderOf(box);
  if (!IsTooLongToShow(text)) {
    if (held) {
      box.setReadOnly(held->readOnly);
      box.setToolTip(held->toolTip);
      held->Release();
    }
    put(text);
    return;
  }
  if (!held) {
    held = new WholeValue(box, clickTarget, box.isReadOnly(), box.toolTip());
    held->showWhole = [&box, held, put] {
      const QString whole = held->whole;
      box.setReadOnly(held->readOnly);
      box.setToolTip(held->toolTip);
      held->Release();
      put(whole);
    };
  }
  held->whole = text;
  put(Abridged(text));
  box.setReadOnly(true);
  box.setToolTip(AbridgedNotice(text.size()));
}

}  // namespace

void ShowText(QLineEdit& box, const QString& text) {
  Show(box, box, text, [&box](const QString& shown) {
    box.setText(shown);
    box.setCursorPosition(0);  // show the start of a long text, as typed boxes do
  });
}

void ShowText(QPlainTextEdit& box, const QString& text) {
  Show(box, *box.viewport(), text, [&box](const QString& shown) { box.setPlainText(shown); });
}

QString WholeText(const QLineEdit& box) {
  const WholeValue* held = HolderOf(box);
  return held ? held->whole : box.text();
}

QString WholeText(const QPlainTextEdit& box) {
  const WholeValue* held = HolderOf(box);
  return held ? held->whole : box.toPlainText();
}

bool ShowsAbridged(const QLineEdit& box) { return HolderOf(box) != nullptr; }

bool ShowsAbridged(const QPlainTextEdit& box) { return HolderOf(box) != nullptr; }

}  // namespace itemsmith
