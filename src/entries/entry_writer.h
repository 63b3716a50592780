#pragma once

// The writer queue: one worker thread that runs the queued work in submission order:
// each press's built entries, and whole jobs such as a batch. So the entries of two
// presses never interleave, a press during a batch lands after it, and no press waits
// for the disk.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>

#include "entries/append_entries.h"
#include "entries/last_write.h"
#include "model/notice_sink.h"

namespace itemsmith {

class EntryWriter {
 public:
  // Work waiting beyond this is refused: the queue holds bounded work (built bytes, not
  // copies of the form), however long the disk stalls.
  static constexpr size_t kMaxQueued = 256;

  // Notices go to `notices`, which must outlive the writer. With a `log`, each press's
  // write is recorded there, so that it can be undone. With a `journalFolder` (the
  // user's state folder) each press's append is journalled there, so a kill
  // part-way through is taken back at the next start.
  explicit EntryWriter(NoticeSink& notices, LastWriteLog* log = nullptr,
                       NativePath journalFolder = {});
  ~EntryWriter();  // finishes every queued append, then stops
  EntryWriter(const EntryWriter&) = delete;
  EntryWriter& operator=(const EntryWriter&) = delete;

  // Queues an item's built entries and returns without waiting for the files. They are
  // appended as a pair (AppendLockedPair) only when `check`, run on the writer thread
  // in turn right before the append, answers true; so a check sees every earlier
  // submission's write. Both files are locked from before the check to after the
  // append (TargetLocks; a lock held by another program is waited for, with a notice).
  // The check reports its own refusal, and may place the entries inside their files
  // (BuiltEntries::clientPlace, serverPlace). Once the pair is written, `written` (when
  // given) is told what each file received, on the writer thread. False (nothing
  // queued) when full.
  bool Submit(BuiltEntries entries, std::function<bool(BuiltEntries&)> check,
              std::function<void(const LastWrite&)> written = {});
  // Queues a job that runs on the writer thread in turn; false when the queue is full.
  // The job must not throw.
  bool SubmitJob(std::function<void()> job);
  // Whether one more submission would be accepted now.
  bool HasRoom();
  // Blocks until everything submitted so far has been done.
  void Drain();

 private:
  bool Enqueue(std::function<void()> job);
  void Run(std::stop_token stop);
  void Write(const BuiltEntries& entries, const TargetLocks& locks,
             const std::function<void(const LastWrite&)>& written);

  NoticeSink& notices_;
  LastWriteLog* log_;
  const NativePath journalFolder_;
  std::mutex mutex_;
  std::condition_variable wake_;  // the worker: work queued or stop requested
  std::condition_variable done_;  // Drain: a job finished
  std::deque<std::function<void()>> queue_;
  std::uint64_t submitted_ = 0;
  std::uint64_t finished_ = 0;
  bool running_ = false;  // false when the thread could not be started
  std::jthread worker_;   // last: stopped and joined before the rest goes
};

}  // namespace itemsmith
