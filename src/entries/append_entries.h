#pragma once

// The insert action's result: both entries of one item, built and appended to their
// files, each whole or not at all.

#include <string>

#include "model/form_values.h"
#include "model/notice_sink.h"
#include "platform/text_types.h"

namespace itemsmith {

// One item's two texts and the files they go to, built once: what the writer queue
// holds, and what a check before writing would look at.
struct BuiltEntries {
  CodePageText clientPath;
  CodePageText clientEntry;
  CodePageText serverPath;
  CodePageText serverEntry;
};

BuiltEntries BuildEntries(const FormValues& values);

// Appends the client record, then the server entry. A file that cannot be written
// gets nothing and a notice "path: reason"; the other file is still handled. Success
// posts nothing.
void AppendBuiltEntries(const BuiltEntries& entries, NoticeSink& notices);

}  // namespace itemsmith
