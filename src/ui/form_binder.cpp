/*
 * Moves values between the main window's widgets and the core's FormValues, on the GUI thread.
 * Snapshot reads every control listed by FormControls into a FormSnapshot whose texts and paths
 * stay as detached QStrings. ToWritableFormValues or ToFormValues then turn them into code-page or
 * native-path bytes, possibly on a worker. In the other direction, FieldUpdates become
 * ShownUpdates holding Qt strings, and Show writes them into boxes, check lists, settings and
 * drop-downs. Choosing a main type refills the sub-type and location lists, so selections in those
 * must come after the main type is set.
 */
#include "ui/form_binder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QThread>
#include <algorithm>
#include <type_traits>
#include <variant>

#include "model/catalogs.h"
#include "model/control_names.h"
#include "model/form_controls.h"
#include "platform/code_page.h"
#include "ui/code_page_text.h"
#include "ui/control_factory.h"
#include "ui/long_values.h"
#include "ui/main_window.h"
#include "ui/native_path_text.h"
#include "ui/settings_dialog.h"

namespace itemsmith {
namespace {

// False for a field with no form-control row, so its text is converted without line-break mapping.
bool IsMultiLine(TextField field) {
  const FormControl* control = FindFormControl(field);
  return control && control->kind == FormControlKind::kMultiLineEdit;
}

// Any other widget, including null, reads as empty text.
QString ReadText(QWidget* control) {
  if (auto* box = qobject_cast<QLineEdit*>(control)) return WholeText(*box);
  if (auto* box = qobject_cast<QPlainTextEdit*>(control)) return WholeText(*box);
  return {};
}

void ShowTextIn(QWidget* control, const QString& text) {
  if (auto* box = qobject_cast<QLineEdit*>(control)) {
    ShowText(*box, text);
  } else if (auto* box = qobject_cast<QPlainTextEdit*>(control)) {
    ShowText(*box, text);
  }
}

// A control that is not a QListWidget yields an empty vector, not one sized to the catalog.
std::vector<bool> ReadCheckList(QWidget* control) {
  std::vector<bool> checked;
  if (auto* list = qobject_cast<QListWidget*>(control)) {
    checked.reserve(static_cast<size_t>(list->count()));
    for (int i = 0; i < list->count(); ++i) {
      checked.push_back(list->item(i)->checkState() == Qt::Checked);
    }
  }
  return checked;
}

// Clears the list, adds `items` and selects the first, in one step.
void ReplaceItems(QComboBox* list, const Catalog& items) {
  if (!list) return;
  list->clear();
  for (const std::string& item : items) list->addItem(FromCodePage(item));
  list->setCurrentIndex(items.empty() ? -1 : 0);
  // Tooltips and the open-list width are measured again after the items change, as ShowItemsWhole
  // requires.
  ShowItemsWhole(list);
}

// The settings dialog's lists hold their enum's values in order (ui/settings_dialog.h).
ToolSettings ReadSettings(MainWindow& window) {
  namespace s = settings_controls;
  ToolSettings settings;
  // Index 0, or a missing list, leaves the member at ToolSettings' default.
  if (auto* keys = window.ControlAs<QComboBox>(s::kClientKeys); keys && keys->currentIndex() > 0) {
    settings.clientKeys = static_cast<ClientKeySpelling>(keys->currentIndex());
  }
  if (auto* folder = window.ControlAs<QLineEdit>(s::kServerDatabase)) {
    settings.serverDatabaseFolder = ToNativePath(folder->text());
  }
  if (auto* edition = window.ControlAs<QComboBox>(s::kEdition);
      edition && edition->currentIndex() > 0) {
    settings.edition = static_cast<ServerEdition>(edition->currentIndex());
  }
  auto* replace = window.ControlAs<QCheckBox>(s::kReplaceOfficial);
  // A missing checkbox reads as unchecked.
  settings.replaceOfficialItems = replace && replace->isChecked();
  if (auto* encoding = window.ControlAs<QComboBox>(s::kInputEncoding);
      encoding && encoding->currentIndex() > 0) {
    settings.inputEncoding = static_cast<InputEncoding>(encoding->currentIndex());
  }
  return settings;
}

void ShowSettings(MainWindow& window, const ToolSettings& settings) {
  namespace s = settings_controls;
  if (auto* keys = window.ControlAs<QComboBox>(s::kClientKeys)) {
    // The enum's value is used as the list position, the reverse of the cast in ReadSettings.
    keys->setCurrentIndex(static_cast<int>(settings.clientKeys));
  }
  if (auto* folder = window.ControlAs<QLineEdit>(s::kServerDatabase)) {
    folder->setText(FromNativePath(settings.serverDatabaseFolder));
  }
  if (auto* edition = window.ControlAs<QComboBox>(s::kEdition)) {
    edition->setCurrentIndex(static_cast<int>(settings.edition));
  }
  if (auto* replace = window.ControlAs<QCheckBox>(s::kReplaceOfficial)) {
    replace->setChecked(settings.replaceOfficialItems);
  }
  if (auto* encoding = window.ControlAs<QComboBox>(s::kInputEncoding)) {
    encoding->setCurrentIndex(static_cast<int>(settings.inputEncoding));
  }
}

}  // namespace

// Fails on the first text character outside the code page, naming the box and a 1-based position:
// if a box's third code point is missing from the page, lost - begin is 2 and the message says 3.
// Path fields are not checked here; they go through ToNativePath.
Result<FormValues> ToWritableFormValues(FormSnapshot snapshot) {
  for (const auto& [field, text] : snapshot.texts) {
    const std::u32string points = text.toStdU32String();
    const auto lost =
        std::find_if(points.begin(), points.end(), [](char32_t cp) { return !IsInCodePage(cp); });
    if (lost == points.end()) continue;
    const FormControl* control = FindFormControl(field);
    std::string name = control ? std::string(control->name) : std::string();
    // A leading 编辑框 is dropped from the control's name for the message; a field with no row gives
    // an empty name.
    if (name.starts_with("编辑框")) name.erase(0, std::string_view("编辑框").size());
    return Status::Fail(ToolError::kInvalidInput,
                        "“" + name + "”的第 " + std::to_string(lost - points.begin() + 1) +
                            " 个字符（" + CodePointLabel(*lost) +
                            "）在 GBK 中没有，物品文件和配置都无法保存它。请换成 GBK 有的字");
  }
  return ToFormValues(std::move(snapshot));
}

FormValues ToFormValues(FormSnapshot snapshot) {
  for (const auto& [field, text] : snapshot.texts) {
    // Fields are pointers to members, so each pair writes its own FormValues member; multi-line
    // fields also have LF turned into CR LF.
    snapshot.values.*field = IsMultiLine(field) ? ToCodePageLines(text) : ToCodePage(text);
  }
  // The path boxes hold paths, which core keeps as the file system's bytes.
  for (const auto& [field, text] : snapshot.paths) snapshot.values.*field = ToNativePath(text);
  return std::move(snapshot.values);
}

ShownUpdates ToShownUpdates(const FieldUpdates& updates) {
  ShownUpdates shown;
  shown.checkedItems = updates.checkedItems;
  shown.settings = updates.settings;
  shown.mainType = updates.mainType;
  shown.subType = updates.subType;
  shown.location = updates.location;
  shown.gender = updates.gender;
  shown.autoIncrement = updates.autoIncrement;
  for (const auto& [field, text] : updates.texts) {
    // A multi-line box shows any CR, LF or CR LF as one line break.
    shown.texts.emplace_back(field,
                             IsMultiLine(field) ? FromCodePageLines(text) : FromCodePage(text));
  }
  for (const auto& [field, path] : updates.paths) {
    shown.paths.emplace_back(field, FromNativePath(path));
  }
  return shown;
}

// The count is taken before the assert, so builds where Q_ASSERT_X does nothing still record calls
// from other threads in offGuiThread_.
void FormBinder::CountCall() {
  if (QThread::currentThread() != window_.thread()) ++offGuiThread_;
  Q_ASSERT_X(QThread::currentThread() == window_.thread(), "FormBinder", "off the GUI thread");
}

FormSnapshot FormBinder::Snapshot() {
  CountCall();
  ++reads_;
  FormSnapshot snapshot;
  for (const FormControl& row : FormControls()) {
    // Until startCompleted, check lists are not looked up at all and read as all unchecked, sized
    // from the row's items.
    const bool unfilledList = row.kind == FormControlKind::kCheckList && !window_.startCompleted();
    QWidget* control = unfilledList ? nullptr : window_.Control(row.name);
    std::visit(
        [&](auto field) {
          using Field = decltype(field);
          FormValues& values = snapshot.values;
          if constexpr (std::is_same_v<Field, TextField>) {
            // A copy of its own: the snapshot may be converted and dropped on a worker,
            // and Qt's shared strings must not be released from two threads.
            QString text = ReadText(control);
            text.detach();
            snapshot.texts.emplace_back(field, std::move(text));
          } else if constexpr (std::is_same_v<Field, PathField>) {
            QString text = ReadText(control);
            text.detach();
            snapshot.paths.emplace_back(field, std::move(text));
          } else if constexpr (std::is_same_v<Field, CheckField>) {
            auto* box = qobject_cast<QCheckBox*>(control);
            // The indeterminate state is not checked.
            values.*field = box && box->checkState() == Qt::Checked;
          } else if constexpr (std::is_same_v<Field, SelectionField>) {
            auto* list = qobject_cast<QComboBox*>(control);
            // No list or no selection gives index -1 with empty text.
            const int index = list ? list->currentIndex() : -1;
            values.*
                field = {index, index >= 0 ? ToCodePage(list->itemText(index)) : CodePageText()};
          } else if constexpr (std::is_same_v<Field, PositionField>) {
            auto* list = qobject_cast<QComboBox*>(control);
            values.*field = list ? list->currentIndex() : -1;
          } else if (window_.startCompleted()) {
            values.*field = ReadCheckList(control);
          } else {
            // Not filled yet, and so unchecked: reading would fill it before the first paint.
            values.*field = std::vector<bool>(row.items.size(), false);
          }
        },
        row.field);
  }
  // Settings come from the settings dialog's controls, not from FormControls rows.
  snapshot.values.settings = ReadSettings(window_);
  return snapshot;
}

void FormBinder::Show(const ShownUpdates& updates) {
  CountCall();
  // Fields without a form-control row are skipped.
  for (const auto& [field, text] : updates.texts) {
    if (const FormControl* row = FindFormControl(field))
      ShowTextIn(window_.Control(row->name), text);
  }
  for (const auto& [field, text] : updates.paths) {
    if (const FormControl* row = FindFormControl(field))
      ShowTextIn(window_.Control(row->name), text);
  }
  // Items are only ever checked here, never cleared: items already checked stay checked, and a
  // position beyond the list is ignored.
  for (const auto& [field, position] : updates.checkedItems) {
    const FormControl* row = FindFormControl(field);
    auto* list = row ? qobject_cast<QListWidget*>(window_.Control(row->name)) : nullptr;
    if (QListWidgetItem* item = list ? list->item(position) : nullptr) {
      item->setCheckState(Qt::Checked);
    }
  }
  // Settings are shown only when the update carries them.
  if (updates.settings) ShowSettings(window_, *updates.settings);
  ShowChoices(updates);
}

void FormBinder::ShowChoices(const ShownUpdates& updates) {
  namespace c = controls;
  // Out-of-range positions, including -1, leave the current selection.
  const auto select = [](QComboBox* list, int position) {
    if (list && position >= 0 && position < list->count()) list->setCurrentIndex(position);
  };
  // A main type already selected keeps its lists and their selections.
  auto* types = window_.ControlAs<QComboBox>(c::kMainType);
  if (updates.mainType && types && types->currentIndex() != *updates.mainType &&
      *updates.mainType >= 0 && *updates.mainType < types->count()) {
    types->setCurrentIndex(*updates.mainType);
    // Refills the sub-type and location lists before their positions are selected below; the
    // refill selects each list's first item, so selecting first would lose the update's positions.
    ShowListsForMainType();
  }
  if (updates.subType) select(window_.ControlAs<QComboBox>(c::kSubType), *updates.subType);
  if (updates.location) select(window_.ControlAs<QComboBox>(c::kLocation), *updates.location);
  if (updates.gender) select(window_.ControlAs<QComboBox>(c::kGender), *updates.gender);
  if (auto* step = window_.ControlAs<QCheckBox>(c::kAutoIncrement); step && updates.autoIncrement) {
    step->setChecked(*updates.autoIncrement);
  }
}

void FormBinder::ShowMainTypes() {
  CountCall();
  // Refilling selects the first main type, or none when the catalog is empty, and the dependent
  // lists follow that choice.
  ReplaceItems(window_.ControlAs<QComboBox>(controls::kMainType), MainTypeCatalog());
  ShowListsForMainType();
}

void FormBinder::ShowListsForMainType() {
  CountCall();
  auto* types = window_.ControlAs<QComboBox>(controls::kMainType);
  // With no main type selected, the catalogs are asked for type -1.
  const int type = types ? types->currentIndex() : -1;
  ReplaceItems(window_.ControlAs<QComboBox>(controls::kSubType), SubtypeCatalogFor(type));
  ReplaceItems(window_.ControlAs<QComboBox>(controls::kLocation), LocationCatalogFor(type));
}

}  // namespace itemsmith
