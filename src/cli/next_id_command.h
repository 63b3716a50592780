#pragma once

// `itemsmith next-id`: the next identifier no target file and no official item database
// of the server holds, for scripts that choose an identifier before they insert.

#include <iosfwd>

#include "cli/form_options.h"

namespace itemsmith {

// Loads the form and prints to `out`, alone on its line, the smallest identifier from
// the form's (the one an insert would write: stepped once with --auto-increment) that
// neither target file holds, whose internal name the server file does not hold either,
// and that the server's official item databases do not define when the server file
// lies in a server's tree (validate/server_database.h). Notices and refusals go to `err`.
// Answers kExitDone, kExitRefused (an identifier the server cannot load, a target that
// cannot be read, none left) or kExitBadUsage for a bad form. Reads only; writes nothing.
int RunNextIdCommand(const FormOptions& options, bool json, std::ostream& out, std::ostream& err);

}  // namespace itemsmith
