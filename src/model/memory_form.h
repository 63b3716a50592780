#pragma once

// An in-memory form behind the control-access interface, holding the defaults of the
// form's table (model/form_controls.h): for tests and tools that run core without a
// window. Debug builds assert on a name that is no control of the form.

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "model/control_access.h"

namespace itemsmith {

class MemoryForm : public ControlAccess {
 public:
  // The form as the table holds it, before start-up: the design-time main-type list (with
  // "Shadowgear|影子装备" and the first item selected), empty subtype and location
  // lists, empty path boxes.
  MemoryForm();

  CodePageText GetText(ControlName control) override;
  void SetText(ControlName control, std::string_view text) override;
  bool GetChecked(ControlName control) override;
  void ListClear(ControlName control) override;
  int ListAddItem(ControlName control, std::string_view text) override;
  int ListCount(ControlName control) override;
  CodePageText ListItemText(ControlName control, int position) override;
  int ListGetSelection(ControlName control) override;
  void ListSetSelection(ControlName control, int position) override;
  void ListReplaceItems(ControlName control, const std::vector<CodePageText>& items) override;
  int CheckListCount(ControlName control) override;
  bool CheckListIsChecked(ControlName control, int position) override;
  void CheckListSetChecked(ControlName control, int position, bool checked) override;
  void SetAlwaysOnTop(bool onTop) override;
  void SetCurrentPage(ControlName tabControl, int position) override;
  bool IsOpen() override;
  void PostNotice(std::string_view text) override;

  // For tests: what only the user can do in the window, and what the window shows.
  void SetChecked(ControlName control, bool checked);
  bool alwaysOnTop() const;
  int currentPage() const;
  std::vector<std::string> notices() const;
  void Close();  // as when the window begins to close

 private:
  struct List {
    std::vector<std::string> items;
    int selection = -1;
  };
  struct CheckList {
    std::vector<std::string> items;
    std::vector<bool> checked;
  };

  mutable std::mutex mutex_;  // workers and the test thread may call at once
  std::map<std::string, std::string, std::less<>> texts_;
  std::map<std::string, bool, std::less<>> checks_;
  std::map<std::string, List, std::less<>> lists_;
  std::map<std::string, CheckList, std::less<>> checkLists_;
  bool alwaysOnTop_ = false;
  int currentPage_ = 0;
  bool open_ = true;
  std::vector<std::string> notices_;
};

}  // namespace itemsmith
