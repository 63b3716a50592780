#pragma once

// Profile (INI) files: "[name]" section lines, "key=value" lines, ";" comment lines.
// Section and key names match without regard to ASCII case; the first matching section
// and, within it, the first matching key count. Texts are byte strings in the tool's
// code page and pass through unchanged; a double-byte character is stepped over as a
// unit, so its trail byte is never taken for "]" or a letter to fold.
//
// The content functions are pure; the file functions serialise every access to
// profile files within the process and replace a file only as a whole.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/status.h"
#include "platform/text_types.h"

namespace itemsmith {

struct ProfileValue {
  std::string key;
  std::string value;
};

// The values of `keys` in `section` of `content`, in the order of `keys`, from one
// pass. Each has blanks and tabs trimmed from both ends, then one pair of enclosing
// quotes ("..." or '...') removed; empty when the section or the key is missing. Lines
// may end in CR LF or LF.
std::vector<std::string> ProfileValuesIn(std::string_view content, std::string_view section,
                                         const std::vector<std::string>& keys);

// True when `content` has a line that opens `section`.
bool HasProfileSection(std::string_view content, std::string_view section);

// True when `name` can stand as a section or key name on a line of its own: not empty,
// no line break, not beginning with "[" or ";", no "=" in a key and no "]" in a
// section, no blank or tab at either end.
bool IsProfileSectionName(std::string_view name);
bool IsProfileKeyName(std::string_view name);

// The text written after "key=" so that reading gives `value` back exactly: the value
// itself, or the value in double quotes when reading would otherwise trim a blank or a
// tab from an end or take away its own enclosing quotes. A value must not hold CR or
// LF.
std::string QuotedProfileValue(std::string_view value);

// `content` with each value set in turn: an existing key's line is rewritten in place,
// a missing key is added after the last non-blank line of the section, a missing
// section is added at the end. Every other line keeps its bytes; new lines end in
// CR LF. The caller has checked the names and values (CheckProfileValues).
std::string WithProfileValues(std::string_view content, std::string_view section,
                              const std::vector<ProfileValue>& values);

// The whole content of a profile file at `path` (NativePath). A failure
// carries the system's error number as its code and no message: the caller names the
// file and words the reason.
struct ProfileFileText {
  bool found = false;  // false when no file exists at the path (content is then empty)
  CodePageText content;
};
// A file that exists but cannot be read fails (a folder in its place: EISDIR).
Result<ProfileFileText> ReadProfileFile(NativePathView path);

// Ok when `section` and every key are names (above) and no value holds CR or LF;
// otherwise EINVAL: writing them would damage the file's structure.
Status CheckProfileValues(std::string_view section, const std::vector<ProfileValue>& values);

// Replaces the file at `path` with `newContent` of its current content (empty when no
// file exists; the file is then created). Through a symbolic link the file it points
// to is replaced. Under the lock of every profile access in the process, the content
// is read, temporaries of this file left by a killed save are removed (see
// RemoveStrayTemporaries), and the new content is written whole to a temporary file in
// the same folder (with the old file's mode), flushed to disk and renamed over the old
// file, so the file is either wholly old or wholly new. A file that exists but cannot be
// read is never replaced. On failure the old file is untouched. `newContent` runs under
// the lock: it must not touch profile files itself. Names and values are the caller's
// to check first (CheckProfileValues).
Status ReplaceProfileFile(NativePathView path,
                          const std::function<std::string(std::string_view existing)>& newContent);

// Removes the temporaries of the profile file at `path` (NativePath) that a killed save
// left behind; answers how many. Safe while other threads of the process save.
size_t RemoveStrayProfileTemporaries(NativePathView path);

}  // namespace itemsmith
