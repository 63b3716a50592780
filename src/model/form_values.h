#pragma once

// Every value of the item form, as byte strings in the tool's code page.

#include <string>
#include <vector>

#include "model/tool_settings.h"
#include "platform/text_types.h"

namespace itemsmith {

// A drop-down list's selection: its position (-1 when none) and that item's text
// (empty when none).
struct Selection {
  int index = -1;
  CodePageText text;

  bool operator==(const Selection&) const = default;
};

struct FormValues {
  NativePath serverFilePath;  // paths as the file system holds them, never the code page
  NativePath clientFilePath;
  CodePageText itemId;
  CodePageText modelName;
  CodePageText view;
  CodePageText weight;
  Selection mainType;
  Selection subType;
  Selection location;
  CodePageText weaponLevel;
  CodePageText armorLevel;
  CodePageText buyPrice;
  CodePageText sellPrice;
  CodePageText equipLevelMin;
  CodePageText equipLevelMax;
  CodePageText slots;
  CodePageText attackRange;
  CodePageText useDelay;
  CodePageText itemName;
  int gender = -1;  // 0 any, 1 male, 2 female, -1 nothing selected
  bool refineable = false;
  std::vector<bool> flags;   // one per flag-list item
  std::vector<bool> trade;   // one per trade-list item
  std::vector<bool> jobs;    // one per job-list item; position 0 = all jobs
  CodePageText script;       // multi-line, CR LF
  CodePageText description;  // multi-line, CR LF
  bool autoIncrement = false;
  CodePageText idStep;
  bool alwaysOnTop = false;
  CodePageText sampleLine;
  CodePageText samplePattern;
  ToolSettings settings;  // the second page's settings

  bool operator==(const FormValues&) const = default;
};

// The form's defaults as laid out, with start-up's lists in place (main type
// "Armor|防具", location "Head_Top|头上", no subtype) and empty file paths.
FormValues DefaultFormValues();

// Selects the main type at `position` (-1 for none) with the lists that follow it, as
// the window does when the user picks one: the subtype and the location become the
// first items of their lists for that type (none for an empty list).
void SelectMainType(FormValues& values, int position);

}  // namespace itemsmith
