#pragma once

// The insert action's file work: appending the two entries of one item to their
// files, whole or not at all, through one writer thread that serves every press in
// order.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "entries/last_write.h"
#include "model/control_access.h"
#include "model/form_values.h"

namespace itemsmith {

// Appends `bytes` at the end of the existing regular file `path` (never created).
// Whole or nothing: when a write fails part-way, the file is cut back to the length
// it had before this call, removing only what this call added. On failure returns
// false and, when `error` is given, sets it to the reason (code-page text).
bool AppendToFile(std::string_view path, std::string_view bytes, std::string* error);

// Appends the client record, then the server entry, both built from `values`. A file
// that cannot be written gets nothing and a notice "path: reason"; the other file is
// still handled. Success posts nothing.
void AppendEntries(const FormValues& values, ControlAccess& notices);

// One worker thread that runs the queued work in submission order: AppendEntries for
// each submitted record, and whole jobs such as a batch, so the entries of two presses
// never interleave and a press during a batch lands after it. Notices go to
// `notices`, which must outlive the writer; posting one never waits for the GUI thread.
// With a `log`, each press's write is recorded there, so it can be undone.
class EntryWriter {
 public:
  // Presses waiting beyond this are refused: the queue holds bounded work, however long
  // the disk stalls.
  static constexpr size_t kMaxQueued = 256;

  explicit EntryWriter(ControlAccess& notices, LastWriteLog* log = nullptr);
  ~EntryWriter();  // finishes every queued append, then stops
  EntryWriter(const EntryWriter&) = delete;
  EntryWriter& operator=(const EntryWriter&) = delete;

  // Queues one item and returns at once; false (nothing queued) when the queue is full.
  bool Submit(FormValues values);
  // Queues a job that runs on the writer thread in turn; false when the queue is full.
  // The job must not throw.
  bool SubmitJob(std::function<void()> job);
  // Whether Submit would accept one more item now.
  bool HasRoom();
  // Blocks until every item submitted so far has been written.
  void Drain();

 private:
  void Run();
  void Write(const FormValues& values);

  bool Enqueue(std::function<void()> job);

  ControlAccess& notices_;
  LastWriteLog* log_;
  std::mutex mutex_;
  std::condition_variable wake_;  // the worker: work queued or stopping
  std::condition_variable done_;  // Drain: an item finished
  std::deque<std::function<void()>> queue_;
  std::uint64_t submitted_ = 0;
  std::uint64_t finished_ = 0;
  bool stopping_ = false;
  bool running_ = false;  // false when the thread could not be started
  std::thread worker_;
};

}  // namespace itemsmith
