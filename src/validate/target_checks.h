#pragma once

// Every check one built item pair passes before it is appended: the ends of both
// target files, the identifiers they already hold, the texts read back by the
// consumers' parsers, and the corrections the server would make by itself. What the
// checks remember between inserts lives in one `TargetChecks`, one per running tool.

#include <string_view>
#include <vector>

#include "model/form_values.h"
#include "platform/status.h"
#include "platform/text_types.h"
#include "validate/duplicate_index.h"
#include "validate/server_database.h"
#include "validate/target_shapes.h"
#include "validate/target_tail.h"

namespace itemsmith {

// What the checks remember from one insert to the next. Safe to share between threads.
struct TargetChecks {
  DuplicateIndex identifiers;        // what each target file holds, read incrementally
  HeaderNoticeMemory headerNotices;  // server files already told they lack "Header:"
  ServerDatabase serverDatabase;     // the server's own item files beside the server file
  TargetShapes shapes;               // where entries go in each file, as last found
};

struct PairCheck {
  // Not ok: neither file may be written; the message names the file, the line and
  // what to do.
  Status refusal;
  // To be shown whether or not the pair is refused: the one-time "no Header:/Body:"
  // notice, the server's own corrections. Never fatal.
  std::vector<Utf8Text> notices;
};

// Checks the pair `BuildEntries(values)` gives, in this order, stopping at the first
// refusal: the shape of the server file, the shape of the client file (where entries
// can go: refused when nowhere, see TargetShapes), the identifier and internal name
// against both files, then against the item files the server loads beside the server
// file (validate/official_items_check.h), the client record and the server entry read
// back (the client record also through the client table's own loader), then the
// server's rules. Blocks on the files: call it off the GUI thread.
//
// A target that is missing or no regular file is not checked: its append fails on its
// own and says so, and the other file is still written, as without the checks.
PairCheck CheckPairForTargets(TargetChecks& checks, const FormValues& values,
                              std::string_view clientRecord, std::string_view serverEntry);

}  // namespace itemsmith
