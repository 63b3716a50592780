#pragma once

// Acting on the journals that a killed write left (entries/append_journal.h): at the
// window's start and before a command-line batch.

#include <string_view>
#include <vector>

#include "platform/text_types.h"

namespace itemsmith {

// The journals in `folder`, by path in name order; their temporaries are not journals.
std::vector<NativePath> AppendJournalsIn(NativePathView folder);

// Acts on every journal in the state folder `folder` and removes it, along with the
// temporaries of journal writes that were killed: a crashed run on any pair is taken
// back, not only the caller's. A file is cut back only while it is still the recorded
// file (same device and inode at the recorded path) and its size lies in the append's
// range. Answers the notice to show: what was cut back, what was left alone
// and why; empty when there was no journal. A journal whose process still runs (another
// copy of the program, writing now) is left alone, and so is one whose files another
// program holds locked (fileutil/target_locks.h): recovery takes the locks of a write
// on them, without waiting, before it looks at them, and acts on the journal as it
// reads it under those locks. What is left alone stays for the next start.
Utf8Text RecoverAppendJournals(NativePathView folder);

// The same for the one journal that older versions kept next to the configuration in
// `configurationFolder` (kOldAppendJournalName); its files carry no identity.
Utf8Text RecoverOldAppendJournal(NativePathView configurationFolder);

}  // namespace itemsmith
