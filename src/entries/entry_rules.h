#pragma once

// Rules both entry builders share.

#include <algorithm>
#include <string_view>

#include "model/main_type.h"
#include "model/text_helpers.h"
#include "platform/code_page.h"

namespace itemsmith {

// An optional value is written only when set: anything but exactly "0" or empty
// ("00" and " 0" count as set).
inline bool IsSet(std::string_view value) { return !value.empty() && value != "0"; }

// `MainTypeHasLocation` for the code a selected main-type item starts with.
inline bool MainTypeHasLocation(std::string_view typeCode) {
  return MainTypeHasLocation(MainTypeOfCode(typeCode));
}

// `CatalogCode` and `CatalogLabel` as views into `item`: the text before the first bar
// and after the last one, each empty when there is no bar.
inline std::string_view CodeOf(std::string_view item) {
  const size_t bar = FindText(item, "|");
  return bar == std::string_view::npos ? std::string_view() : item.substr(0, bar);
}

inline std::string_view LabelOf(std::string_view item) {
  size_t last = std::string_view::npos;
  for (size_t bar = FindText(item, "|"); bar != std::string_view::npos;
       bar = FindText(item, "|", bar + 1)) {
    last = bar;
  }
  return last == std::string_view::npos ? std::string_view() : item.substr(last + 1);
}

// `TrimBlanks` as a view into `text`: ASCII blanks and full-width blanks (A1 A1, only at
// a character boundary) removed from both ends.
inline std::string_view TrimmedBlanks(std::string_view text) {
  size_t begin = text.size();
  size_t end = 0;  // one past the last character that is not a blank
  for (size_t i = 0; i < text.size();) {
    const size_t length = CharLengthAt(text, i);
    const bool blank =
        text[i] == ' ' || (length == 2 && text[i] == '\xA1' && text[i + 1] == '\xA1');
    if (!blank) {
      begin = std::min(begin, i);
      end = i + length;
    }
    i += length;
  }
  return begin < end ? text.substr(begin, end - begin) : std::string_view();
}

}  // namespace itemsmith
