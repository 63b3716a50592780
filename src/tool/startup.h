#pragma once

// What start-up does to the files and the form before the user acts, as values: the
// window shows the answer in the same GUI-thread turn as it first shows itself.

#include <string_view>
#include <vector>

#include "model/field_updates.h"
#include "model/form_values.h"
#include "platform/text_types.h"

namespace itemsmith {

// Clears what a killed process left: temporaries of a save in the program folder
// ("qv_configure.ini.tmp-…"), the journals of writes cut short in the user's state
// folder `stateFolder` (any pair's), and the journal older versions kept next to the
// configuration; their appends are taken back where that is safe. Answers a notice
// saying what was done; empty when nothing was to be done.
Utf8Text RecoverInterruptedWrites(NativePathView programFolder, NativePathView stateFolder);

struct Startup {
  FieldUpdates updates;           // the default paths put into empty path boxes
  std::vector<Utf8Text> notices;  // in the order they arose
};

// Recovers interrupted writes (above), puts default paths (program folder + "/" + file
// name) into the path boxes that are empty in `values` and creates those files empty
// when missing (a notice when that fails). Neither folder has a trailing "/".
Startup PrepareStartup(const FormValues& values, NativePathView programFolder,
                       NativePathView stateFolder);

}  // namespace itemsmith
