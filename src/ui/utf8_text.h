#pragma once

// The layout table's and the window's own texts are UTF-8 (the files' texts are code
// page, see code_page_text.h).

#include <QString>
#include <string_view>

namespace itemsmith {

inline QString Utf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace itemsmith
