#pragma once

// What the commands that work on one form share: loading the form with its exit status,
// and printing a message or a notice to standard error.

#include <iosfwd>
#include <mutex>
#include <string_view>

#include "cli/form_options.h"
#include "model/form_values.h"
#include "model/notice_sink.h"
#include "platform/text_types.h"

namespace itemsmith {

// Where a command's journals and last-write records go: the user's state folder, else
// next to the configuration (code page).
NativePath JournalFolderFor(NativePathView stateFolder, const FormOptions& options);

// Whether the form of `options` comes from a configuration file, which --save then
// updates: an identifier saved alone would make a file whose other keys load empty.
bool StartsFromConfigurationFile(const FormOptions& options);

// After a write: stores `itemId` as key 4 of the configuration of `options` (--save).
// The exit status: kExitRefused, with a message saying the items were written, when the
// configuration could not be saved.
int SaveItemId(const FormOptions& options, const CodePageText& itemId, std::ostream& err);

// Prints "itemsmith: " and `message` (UTF-8, as every message is), with a line break, its window
// instructions said for the command line (cli/command_wording.h).
void PrintCommandMessage(std::ostream& err, std::string_view message);

// The form of `options` into `values`, or the exit status of its refusal, printed: a bad
// code or an unreadable configuration is a mistake on the command line (kExitBadUsage);
// a configuration file that is no configuration is refused (kExitRefused).
int LoadCommandForm(const FormOptions& options, FormValues& values, std::ostream& err);

// Notices printed one per line as PrintCommandMessage does, from any thread (the writer
// queue posts them on its own).
class StreamNotices : public NoticeSink {
 public:
  explicit StreamNotices(std::ostream& err) : err_(err) {}
  void PostNotice(std::string_view text) override;

 private:
  std::mutex mutex_;
  std::ostream& err_;
};

}  // namespace itemsmith
