#pragma once

// The one way core reaches the form. The window implements it over its widgets (each
// operation carried out on the GUI thread, callable from any thread); tests use the
// in-memory form. Controls are named by their layout names (ControlName, UTF-8, from
// model/control_names.h); texts are CodePageText; positions count from 0.
//
// An operation on a control that does not exist, or of another kind, does nothing and
// answers empty (empty text, 0, -1 for a selection, false).

#include <string>
#include <string_view>
#include <vector>

#include "model/control_names.h"
#include "model/notice_sink.h"
#include "platform/text_types.h"

namespace itemsmith {

class ControlAccess : public NoticeSink {
 public:
  virtual ~ControlAccess() = default;

  // Edit boxes, single- and multi-line. Multi-line text uses CR LF line breaks.
  // Setting applies no input rule.
  virtual CodePageText GetText(ControlName control) = 0;
  virtual void SetText(ControlName control, std::string_view text) = 0;

  // Check boxes.
  virtual bool GetChecked(ControlName control) = 0;

  // Drop-down lists.
  virtual void ListClear(ControlName control) = 0;
  virtual int ListAddItem(ControlName control, std::string_view text) = 0;  // new position
  virtual int ListCount(ControlName control) = 0;
  virtual CodePageText ListItemText(ControlName control, int position) = 0;
  virtual int ListGetSelection(ControlName control) = 0;  // -1 when none
  // Clamps above the last item to the last item and below -1 to -1; -1 clears.
  virtual void ListSetSelection(ControlName control, int position) = 0;
  // Clear, add `items` in order and select the first when there is one, all as one
  // operation: nothing the user does can fall between the clear and the refill.
  virtual void ListReplaceItems(ControlName control, const std::vector<CodePageText>& items) = 0;

  // Check lists.
  virtual int CheckListCount(ControlName control) = 0;
  virtual bool CheckListIsChecked(ControlName control, int position) = 0;
  // A position outside the list changes nothing.
  virtual void CheckListSetChecked(ControlName control, int position, bool checked) = 0;

  // The window.
  virtual void SetAlwaysOnTop(bool onTop) = 0;
  // Makes the page current; a disabled page is refused.
  virtual void SetCurrentPage(ControlName tabControl, int position) = 0;

  // False once the window has begun to close: from then on every operation returns at
  // once with an empty answer, so a worker that must not act on empty answers (a save)
  // checks this after reading and before acting.
  virtual bool IsOpen() = 0;

  // PostNotice (from NoticeSink): a short non-modal notice to the user (e.g. a file
  // that could not be written), also printed to standard error.
};

}  // namespace itemsmith
