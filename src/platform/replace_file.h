#pragma once

// Replacing a file as a whole through a temporary file beside it, and removing the
// temporaries that a killed process left behind. Paths are native (UTF-8).

#include <sys/stat.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/text_types.h"

namespace itemsmith {

// Writes `bytes` to a new temporary file "<target>.tmp-<pid>-<n>" in the target's
// folder (with the owner and mode of `old` when given), flushes it to disk and renames
// it over `target`, so the target is either wholly old or wholly new, even after a
// crash. The temporary file never outlives a failure of this call. The caller
// serialises replacements of one target within the process.
std::error_code ReplaceFileWhole(const Utf8Text& target, std::string_view bytes,
                                 const struct stat* old = nullptr);

// True when `fileName` is exactly a temporary name that ReplaceFileWhole gives for a
// target named `targetName` (file names, no folder); `pid` is then its process.
bool IsTemporaryNameOf(std::string_view fileName, std::string_view targetName, long* pid = nullptr);

// Removes the regular files in the target's folder that carry a temporary name of
// `target` and belong to no running process other than this one: what a process
// killed during ReplaceFileWhole leaves. Nothing else is touched. Call it where no
// replacement of `target` by this process is under way. Answers how many it removed.
size_t RemoveStrayTemporaries(const Utf8Text& target);

}  // namespace itemsmith
