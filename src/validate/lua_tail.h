#pragma once

// The end of a client table read as Lua, as the client reads it: which tokens come
// last, after blanks and comments. The file is read forward in blocks from a given
// line start, whatever the length of its lines, with memory bounded by a block.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/status.h"
#include "validate/file_reading.h"

namespace itemsmith {

// One token: where it starts in the file, its length, and its first bytes (enough to
// compare with "{", "}" and "," and to quote in a message).
struct LuaToken {
  std::uint64_t offset = 0;
  std::uint64_t length = 0;
  std::string head;
};

// The last token that is neither blank nor comment, and the one before it. Strings
// count as one token.
struct LuaTail {
  std::optional<LuaToken> last;
  std::optional<LuaToken> beforeLast;
};

// The tail of `file` read from a line start: the first line start in the file's last
// 64 KiB, or further back, twice as far each time, while what lies after it holds no
// token (a last line longer than that, or only comments); the file's start at the most
// (after a UTF-8 byte order mark). Reads at most about three times the file's size.
Result<LuaTail> FindLuaTail(const ReadOnlyFile& file);

}  // namespace itemsmith
