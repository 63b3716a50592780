/*
 * Finds where Lua long brackets and comments end by scanning the text alone. SkipBlanksAndComments
 * loops over blanks and LuaCommentEnd, which asks LongBracketLevel whether a long comment opens
 * and, if so, lets LongBracketEnd find its close.
 */
#include "entries/lua_words.h"

#include <string>

namespace itemsmith {

int LongBracketLevel(std::string_view text, size_t at) {
  if (at >= text.size() || text[at] != '[') return -1;
  size_t i = at + 1;
  while (i < text.size() && text[i] == '=') ++i;
  // Example: for "[==[" the loop stops at i = at + 3, giving level 2; "[=x" or "[" at the text's
  // end gives -1.
  return i < text.size() && text[i] == '[' ? static_cast<int>(i - at - 1) : -1;
}

size_t LongBracketEnd(std::string_view text, size_t from, int level) {
  std::string close = "]";
  close.append(static_cast<size_t>(level), '=');
  close += ']';
  const size_t end = text.find(close, from);
  return end == std::string_view::npos ? text.size() : end + close.size();
}

size_t LuaCommentEnd(std::string_view text, size_t at) {
  if (text.substr(at, 2) != "--") return at;
  const int level = LongBracketLevel(text, at + 2);
  // The body begins after "--", the "[", `level` equals signs and the second "[", hence at + 2 +
  // level + 2.
  if (level >= 0) return LongBracketEnd(text, at + 2 + static_cast<size_t>(level) + 2, level);
  const size_t end = text.find('\n', at);
  return end == std::string_view::npos ? text.size() : end + 1;
}

size_t SkipBlanksAndComments(std::string_view text, size_t at) {
  while (at < text.size()) {
    const char c = text[at];
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f') {
      ++at;
    } else if (const size_t end = LuaCommentEnd(text, at); end != at) {
      at = end;
    } else {
      break;
    }
  }
  return at;
}

}  // namespace itemsmith
