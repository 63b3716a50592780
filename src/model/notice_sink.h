#pragma once

// Where short messages to the user go: the window's notice bubble, standard error, a
// test's list. A notice may hold several lines.

#include <string_view>

namespace itemsmith {

class NoticeSink {
 public:
  virtual ~NoticeSink() = default;

  // Text in UTF-8, built like a Status message (platform/status.h). Callable from any thread; never
  // waits for the GUI thread, so a writer that drains while the window closes still gets through.
  virtual void PostNotice(std::string_view text) = 0;
};

}  // namespace itemsmith
