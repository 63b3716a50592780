/*
 * Keeps the form's controls in four name-keyed maps, one per kind of control, seeded from the
 * control table, and answers the ControlAccess calls from them. Every call takes the same mutex,
 * so workers and a test thread can share one form. After Close, reads answer empty, false, 0 or -1
 * and writes are dropped, except PostNotice, which still records. A known name asked through the
 * wrong kind of call, such as a check box asked for text, also answers empty, because Find looks
 * only in that call's map.
 */
#include "model/memory_form.h"

#include <cassert>
#include <cstdio>

#include "model/control_names.h"
#include "model/form_controls.h"
#include "platform/code_page.h"

namespace itemsmith {
namespace {

// Returns a pointer to the mapped value or nullptr; with a const map it is a pointer to const.
template <typename Map>
auto Find(Map& map, std::string_view control) {
  // A misspelt name would answer empty and go unnoticed.
  assert(FindFormControl(control) != nullptr && "not a control of the form");
  // The std::less<> comparator lets a string_view find std::string keys without building a string.
  const auto found = map.find(control);
  return found == map.end() ? nullptr : &found->second;
}

}  // namespace

MemoryForm::MemoryForm() {
  for (const FormControl& control : FormControls()) {
    switch (control.kind) {
      case FormControlKind::kEdit:
      case FormControlKind::kMultiLineEdit:
        // Path boxes are edits too, so they start with their empty text.
        texts_.emplace(control.name, control.text);
        break;
      case FormControlKind::kCheckBox:
        checks_.emplace(control.name, control.checked);
        break;
      case FormControlKind::kDropDown:
        // A drop-down starts on its first item, or on -1 when it has none, so the main-type list
        // starts selected while subtype and location start empty.
        lists_.emplace(control.name, List{control.items, control.items.empty() ? -1 : 0});
        break;
      case FormControlKind::kCheckList:
        // One false per item keeps `checked` the same length as `items`, which the position checks
        // below rely on.
        checkLists_.emplace(
            control.name, CheckList{control.items, std::vector<bool>(control.items.size(), false)});
        break;
    }
  }
}

std::string MemoryForm::GetText(std::string_view control) {
  std::lock_guard lock(mutex_);
  if (!open_) return {};
  const std::string* text = Find(texts_, control);
  return text ? *text : std::string();
}

void MemoryForm::SetText(std::string_view control, std::string_view text) {
  std::lock_guard lock(mutex_);
  if (!open_) return;
  if (std::string* stored = Find(texts_, control)) stored->assign(text);
}

bool MemoryForm::GetChecked(std::string_view control) {
  std::lock_guard lock(mutex_);
  if (!open_) return false;
  const bool* checked = Find(checks_, control);
  return checked && *checked;
}

void MemoryForm::ListClear(std::string_view control) {
  std::lock_guard lock(mutex_);
  if (!open_) return;
  // Clearing also resets the selection to -1.
  if (List* list = Find(lists_, control)) *list = List{};
}

int MemoryForm::ListAddItem(std::string_view control, std::string_view text) {
  std::lock_guard lock(mutex_);
  if (!open_) return -1;
  List* list = Find(lists_, control);
  if (!list) return -1;
  list->items.emplace_back(text);
  // Returns the new item's position; the selection is left as it was.
  return static_cast<int>(list->items.size()) - 1;
}

int MemoryForm::ListCount(std::string_view control) {
  std::lock_guard lock(mutex_);
  if (!open_) return 0;
  const List* list = Find(lists_, control);
  return list ? static_cast<int>(list->items.size()) : 0;
}

std::string MemoryForm::ListItemText(std::string_view control, int position) {
  std::lock_guard lock(mutex_);
  if (!open_) return {};
  const List* list = Find(lists_, control);
  if (!list || position < 0 || position >= static_cast<int>(list->items.size())) return {};
  return list->items[static_cast<size_t>(position)];
}

int MemoryForm::ListGetSelection(std::string_view control) {
  std::lock_guard lock(mutex_);
  if (!open_) return -1;
  const List* list = Find(lists_, control);
  return list ? list->selection : -1;
}

void MemoryForm::ListSetSelection(std::string_view control, int position) {
  std::lock_guard lock(mutex_);
  if (!open_) return;
  List* list = Find(lists_, control);
  if (!list) return;
  // Clamps rather than rejects: with 3 items, position 7 becomes 2 and -5 becomes -1; on an empty
  // list, any position becomes -1.
  const int last = static_cast<int>(list->items.size()) - 1;
  if (position > last) position = last;
  if (position < -1) position = -1;
  list->selection = position;
}

void MemoryForm::ListReplaceItems(std::string_view control, const std::vector<std::string>& items) {
  std::lock_guard lock(mutex_);
  if (!open_) return;
  // Replacing selects the first new item, whereas ListClear followed by ListAddItem leaves the
  // selection at -1.
  if (List* list = Find(lists_, control)) *list = List{items, items.empty() ? -1 : 0};
}

int MemoryForm::CheckListCount(std::string_view control) {
  std::lock_guard lock(mutex_);
  if (!open_) return 0;
  const CheckList* list = Find(checkLists_, control);
  return list ? static_cast<int>(list->items.size()) : 0;
}

bool MemoryForm::CheckListIsChecked(std::string_view control, int position) {
  std::lock_guard lock(mutex_);
  if (!open_) return false;
  const CheckList* list = Find(checkLists_, control);
  if (!list || position < 0 || position >= static_cast<int>(list->checked.size())) return false;
  return list->checked[static_cast<size_t>(position)];
}

void MemoryForm::CheckListSetChecked(std::string_view control, int position, bool checked) {
  std::lock_guard lock(mutex_);
  if (!open_) return;
  CheckList* list = Find(checkLists_, control);
  if (!list || position < 0 || position >= static_cast<int>(list->checked.size())) return;
  list->checked[static_cast<size_t>(position)] = checked;
}

void MemoryForm::SetAlwaysOnTop(bool onTop) {
  std::lock_guard lock(mutex_);
  if (open_) alwaysOnTop_ = onTop;
}

void MemoryForm::SetCurrentPage(std::string_view tabControl, int position) {
  std::lock_guard lock(mutex_);
  // Only the tab control has pages; other names, and positions other than 0 and 1, are ignored.
  if (!open_ || tabControl != controls::kTabs) return;
  // The two pages: single items and the batch.
  if (position == 0 || position == 1) currentPage_ = position;
}

bool MemoryForm::IsOpen() {
  std::lock_guard lock(mutex_);
  return open_;
}

void MemoryForm::PostNotice(std::string_view text) {
  // Notices are kept also after Close: a writer that drains at close still reports.
  const std::string utf8 = CodePageToUtf8(text);
  std::fprintf(stderr, "itemsmith: %s\n", utf8.c_str());
  std::lock_guard lock(mutex_);
  notices_.emplace_back(text);
}

void MemoryForm::SetChecked(std::string_view control, bool checked) {
  std::lock_guard lock(mutex_);
  if (!open_) return;
  if (bool* stored = Find(checks_, control)) *stored = checked;
}

bool MemoryForm::alwaysOnTop() const {
  std::lock_guard lock(mutex_);
  return alwaysOnTop_;
}

int MemoryForm::currentPage() const {
  std::lock_guard lock(mutex_);
  return currentPage_;
}

std::vector<std::string> MemoryForm::notices() const {
  std::lock_guard lock(mutex_);
  return notices_;
}

void MemoryForm::Close() {
  std::lock_guard lock(mutex_);
  // Only the flag changes; stored values stay, and the test getters still read them.
  open_ = false;
}

}  // namespace itemsmith
