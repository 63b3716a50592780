/*
 * Builds the settings dialog and the button that opens it. Every widget is placed at fixed pixel
 * coordinates. The function returns each control paired with its object name. The dialog belongs
 * to the window and the button to the page. Clicking the button shows, raises and activates the
 * dialog; its close button only hides it.
 */
#include "ui/settings_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "ui/utf8_text.h"

namespace itemsmith {
namespace {

namespace s = settings_controls;

// Sets the object name and records the pair, then returns the same widget, so creating, naming and
// recording fit in one expression. The vector holds only the pointer, while the Qt parent owns the
// widget.
template <typename Widget>
Widget* Named(Widget* widget, std::string_view name,
              std::vector<std::pair<std::string, QWidget*>>& controls) {
  widget->setObjectName(Utf8(name));
  controls.emplace_back(std::string(name), widget);
  return widget;
}

// Captions sit at x 12 and are 150 px wide, so the field beside each starts at 164 after a 2 px
// gap. The rows step 34 px: 14, 48, 82, 116 and 150.
QLabel* Caption(const char* text, QWidget* parent, int top) {
  auto* label = new QLabel(QString::fromUtf8(text), parent);
  label->setGeometry(12, top, 150, 22);
  return label;
}

// Selects position 0 explicitly, so every list starts on its first item.
QComboBox* List(std::initializer_list<const char*> items, QWidget* parent) {
  auto* list = new QComboBox(parent);
  for (const char* item : items) list->addItem(QString::fromUtf8(item));
  list->setCurrentIndex(0);
  return list;
}

}  // namespace

std::vector<std::pair<std::string, QWidget*>> BuildSettingsControls(QWidget* page,
                                                                    QWidget* window) {
  std::vector<std::pair<std::string, QWidget*>> controls;
  auto* dialog = Named(new QDialog(window), s::kDialog, controls);
  dialog->setWindowTitle(QString::fromUtf8("设置"));
  dialog->setFixedSize(520, 230);

  Caption("客户端名称键", dialog, 14);
  QComboBox* keys =
      Named(List({"跟随目标文件（文件里没有线索时用 DiSPlayName）",
                  "DiSPlayName（本工具一向的写法）", "DisplayName（客户端加载函数读取的写法）"},
                 dialog),
            s::kClientKeys, controls);
  keys->setGeometry(164, 14, 344, 22);

  Caption("服务端 db 文件夹", dialog, 48);
  QLineEdit* folder = Named(new QLineEdit(dialog), s::kServerDatabase, controls);
  folder->setGeometry(164, 48, 344, 22);
  folder->setPlaceholderText(QString::fromUtf8("空：由 …/db/import/item_db.yml 推出"));

  Caption("服务端版本", dialog, 82);
  QComboBox* edition =
      Named(List({"复兴后（db/re）", "复兴前（db/pre-re）"}, dialog), s::kEdition, controls);
  edition->setGeometry(164, 82, 344, 22);

  auto* replace = Named(
      new QCheckBox(QString::fromUtf8("允许写入官方数据库已有的 Id 或 AegisName（覆盖官方物品）"),
                    dialog),
      s::kReplaceOfficial, controls);
  replace->setGeometry(12, 116, 496, 22);

  Caption("批量行文件的编码", dialog, 150);
  QComboBox* encoding =
      Named(List({"自动识别（BOM、UTF-8 或 GBK）", "UTF-8", "GBK", "Windows-1252（西欧）"}, dialog),
            s::kInputEncoding, controls);
  encoding->setGeometry(164, 150, 344, 22);

  auto* close =
      Named(new QPushButton(QString::fromUtf8("关闭"), dialog), s::kCloseButton, controls);
  close->setAutoDefault(false);
  close->setGeometry(408, 190, 100, 28);
  QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::hide);

  auto* open = Named(new QPushButton(QString::fromUtf8("设置…"), page), s::kOpenButton, controls);
  open->setAutoDefault(false);
  open->setGeometry(1002, 22, 100, 24);
  // raise and activateWindow bring a dialog that is already shown to the front, rather than
  // leaving it behind the window.
  QObject::connect(open, &QPushButton::clicked, dialog, [dialog] {
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
  });
  return controls;
}

}  // namespace itemsmith
