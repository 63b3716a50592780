#pragma once

// A notice sink that keeps what it is told, for tests that check what the user hears.
// The writer thread posts while the test thread reads, so both go through a lock.

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "model/notice_sink.h"

namespace itemsmith {

class NoticeRecorder : public NoticeSink {
 public:
  void PostNotice(std::string_view text) override {
    std::lock_guard lock(mutex_);
    notices_.emplace_back(text);
  }
  std::vector<std::string> notices() const {
    std::lock_guard lock(mutex_);
    return notices_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> notices_;
};

}  // namespace itemsmith
