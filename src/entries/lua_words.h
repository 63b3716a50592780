#pragma once

// The few pieces of Lua's lexical rules that the tool's looks into a client table need:
// where long brackets and comments end, without running anything.

#include <cstddef>
#include <string_view>

namespace itemsmith {

// The level of a long bracket opening at `at` ("[[" is 0, "[==[" is 2), or -1.
int LongBracketLevel(std::string_view text, size_t at);

// One past the end of the long bracket of `level` whose body starts at `from`; the
// text's size when it is not closed.
size_t LongBracketEnd(std::string_view text, size_t from, int level);

// One past the comment starting at `at` ("--" to the line's end, or "--[[ ]]" of any
// level); `at` itself when no comment starts there.
size_t LuaCommentEnd(std::string_view text, size_t at);

// The first position from `at` that is neither a blank nor inside a comment.
size_t SkipBlanksAndComments(std::string_view text, size_t at);

}  // namespace itemsmith
