#pragma once

// Work on the writer thread or in the GUI's event handler must not let an exception
// escape: at a thread's top or through Qt's event loop it would end the process. The
// user hears of it instead, as an entry that was not written.

#include <exception>
#include <type_traits>

#include "entries/not_written.h"
#include "model/notice_sink.h"

namespace itemsmith {

// Runs `work`: its answer (true for work without one), or false with a notice when it
// threw.
template <typename Work>
bool ReportingFailures(NoticeSink& notices, Work work) {
  try {
    if constexpr (std::is_void_v<decltype(work())>) {
      work();
      return true;
    } else {
      return work();
    }
  } catch (const std::exception& e) {
    try {
      notices.PostNotice(NotWrittenText(NotWritten::kEntry) + e.what());
    } catch (...) {
    }
  }
  return false;
}

}  // namespace itemsmith
