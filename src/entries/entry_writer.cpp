#include "entries/entry_writer.h"

#include <exception>
#include <string>
#include <system_error>
#include <utility>

namespace itemsmith {
namespace {

// Nothing may escape into a thread's top or through the GUI's event handler: an
// exception there would end the process. The user hears of it instead.
template <typename Work>
void ReportingFailures(NoticeSink& notices, Work work) {
  try {
    work();
  } catch (const std::exception& e) {
    try {
      notices.PostNotice(std::string("entries not written: ") + e.what());
    } catch (...) {
    }
  }
}

}  // namespace

EntryWriter::EntryWriter(NoticeSink& notices) : notices_(notices) {
  try {
    worker_ = std::jthread([this](std::stop_token stop) { Run(std::move(stop)); });
    running_ = true;
  } catch (const std::system_error&) {
    running_ = false;  // Submit then writes at once on the caller's thread
  }
}

EntryWriter::~EntryWriter() {
  // The worker sees the stop only once the queue is empty.
  worker_.request_stop();
  if (worker_.joinable()) worker_.join();
}

void EntryWriter::Submit(const FormValues& values) {
  ReportingFailures(notices_, [&] { Submit(BuildEntries(values)); });
}

void EntryWriter::Submit(BuiltEntries entries) {
  if (!running_) {
    Write(entries);
    return;
  }
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(entries));
    ++submitted_;
  }
  wake_.notify_one();
}

void EntryWriter::Drain() {
  std::unique_lock lock(mutex_);
  const std::uint64_t target = submitted_;
  done_.wait(lock, [&] { return finished_ >= target; });
}

void EntryWriter::Run(std::stop_token stop) {
  for (;;) {
    BuiltEntries entries;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, stop, [&] { return !queue_.empty(); });
      if (queue_.empty()) return;  // stop requested, and everything queued is written
      entries = std::move(queue_.front());
      queue_.pop_front();
    }
    Write(entries);
    {
      std::lock_guard lock(mutex_);
      ++finished_;
    }
    done_.notify_all();
  }
}

void EntryWriter::Write(const BuiltEntries& entries) {
  ReportingFailures(notices_, [&] { AppendBuiltEntries(entries, notices_); });
}

}  // namespace itemsmith
