#include "entries/entry_writer.h"

#include <string>
#include <system_error>
#include <utility>

#include "entries/append_journal.h"
#include "entries/not_written.h"
#include "entries/reporting_failures.h"
#include "platform/posix_file.h"

namespace itemsmith {
EntryWriter::EntryWriter(NoticeSink& notices, LastWriteLog* log, NativePath journalFolder)
    : notices_(notices), log_(log), journalFolder_(std::move(journalFolder)) {
  // Every press's append goes through here, with or without the program's main: a write
  // over the file size limit must fail and be cut back, not end the process.
  IgnoreFileSizeSignal();
  try {
    worker_ = std::jthread([this](std::stop_token stop) { Run(std::move(stop)); });
    running_ = true;
  } catch (const std::system_error&) {
    running_ = false;  // submissions then run at once on the caller's thread
  }
}

EntryWriter::~EntryWriter() {
  // The worker sees the stop only once the queue is empty. The stop is told through the
  // mutex and a plain notify, not a stop callback: with libstdc++ 12 on Windows, a
  // callback that runs while the worker leaves its wait makes the worker wait forever
  // on a semaphore, and this join with it.
  worker_.request_stop();
  { std::lock_guard lock(mutex_); }
  wake_.notify_all();
  if (worker_.joinable()) worker_.join();
}

bool EntryWriter::Submit(BuiltEntries entries, std::function<bool(BuiltEntries&)> check,
                         std::function<void(const LastWrite&)> written) {
  return Enqueue([this, entries = std::move(entries), check = std::move(check),
                  written = std::move(written)]() mutable {
    ReportingFailures(notices_, [&] {
      // Locked before the checks and held to the last byte: another copy of the tool
      // writing the same files waits, and what it wrote meanwhile is checked against.
      LockWait wait;
      wait.waiting = [this](const Utf8Text& notice) { notices_.PostNotice(notice); };
      const Result<TargetLocks> locks =
          TargetLocks::Take({entries.clientPath, entries.serverPath}, wait);
      if (!locks.ok()) {
        notices_.PostNotice(locks.status.message());
        return;
      }
      bool passed = false;
      ReportingFailures(notices_, [&] { passed = check(entries); });
      if (passed) Write(entries, locks.value, written);
    });
  });
}

bool EntryWriter::SubmitJob(std::function<void()> job) { return Enqueue(std::move(job)); }

bool EntryWriter::HasRoom() {
  std::lock_guard lock(mutex_);
  return queue_.size() < kMaxQueued;
}

bool EntryWriter::Enqueue(std::function<void()> job) {
  if (!running_) {
    job();
    return true;
  }
  {
    std::lock_guard lock(mutex_);
    if (queue_.size() >= kMaxQueued) return false;
    queue_.push_back(std::move(job));
    ++submitted_;
  }
  wake_.notify_one();
  return true;
}

void EntryWriter::Drain() {
  std::unique_lock lock(mutex_);
  const std::uint64_t target = submitted_;
  done_.wait(lock, [&] { return finished_ >= target; });
}

void EntryWriter::Run(std::stop_token stop) {
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [&] { return stop.stop_requested() || !queue_.empty(); });
      if (queue_.empty()) return;  // stop requested, and everything queued is done
      job = std::move(queue_.front());
      queue_.pop_front();
    }
    job();
    {
      std::lock_guard lock(mutex_);
      ++finished_;
    }
    done_.notify_all();
  }
}

void EntryWriter::Write(const BuiltEntries& entries, const TargetLocks& locks,
                        const std::function<void(const LastWrite&)>& written) {
  std::optional<LastWrite> made;
  ReportingFailures(notices_, [&] {
    const auto append = [&] { made = AppendLockedPair(entries, locks, notices_, log_); };
    if (journalFolder_.empty()) {
      append();
      return;
    }
    const Status journal = AppendWithJournal(journalFolder_, PlannedPair(entries), append);
    // Left behind, the journal would take this press back at the next start.
    if (!journal.ok()) notices_.PostNotice(journal.message());
  });
  // Last, after every notice of the write: it tells how the press ended.
  // The write stands whatever happens to its news.
  try {
    if (made && written) written(*made);
  } catch (...) {
  }
}

}  // namespace itemsmith
