#pragma once

// `itemsmith insert`: one item written as one press of the window's insert button,
// through the same writer queue, checks, locks and journal.

#include <functional>
#include <iosfwd>
#include <string_view>

#include "cli/form_options.h"

namespace itemsmith {

struct InsertCommandOptions {
  FormOptions form;
  // Store the identifier the form shows after the press (stepped with --auto-increment)
  // as key 4 of the configuration, so that the next insert goes on from it.
  bool save = false;
  // Also print the result as one JSON object on standard output, for scripts.
  bool json = false;
};

// Takes back the writes that journals in `journalFolder` show cut short.
using JournalRecovery = std::function<void(NativePathView journalFolder)>;

// Runs `recover` on the journal folder (the user's state folder `stateFolder`, or, when
// that is empty, the configuration's folder), loads the form and makes one press
// (PressInsert) on a writer that journals there. Every notice of the press goes to
// `err`, one per line, and a write is told as "已写入 道具ID N：客户端 <path>，服务端
// <path>". Answers kExitDone when written; kExitRefused when the press was refused
// (nothing written) or when, with `save`, the configuration could not be updated after
// the write (said so); kExitBadUsage for a bad form, and for `save` on a form that no
// configuration file gave. With `json`, `out` receives {"written", "item_id", "client",
// "server", "exit"}. Does not throw unless the stream does.
int RunInsertCommand(const InsertCommandOptions& options, std::ostream& out, std::ostream& err,
                     NativePathView stateFolder, const JournalRecovery& recover);

}  // namespace itemsmith
