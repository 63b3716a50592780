#pragma once

// The writer queue: one worker thread that appends each item's built entries in
// submission order, so the entries of two presses never interleave and no press waits
// for the disk.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <stop_token>
#include <thread>

#include "entries/append_entries.h"
#include "model/form_values.h"
#include "model/notice_sink.h"

namespace itemsmith {

class EntryWriter {
 public:
  // Notices go to `notices`, which must outlive the writer.
  explicit EntryWriter(NoticeSink& notices);
  ~EntryWriter();  // finishes every queued append, then stops
  EntryWriter(const EntryWriter&) = delete;
  EntryWriter& operator=(const EntryWriter&) = delete;

  // Builds the item's entries now, from the values of this moment, queues the bytes
  // and returns without waiting for the files.
  void Submit(const FormValues& values);
  void Submit(BuiltEntries entries);
  // Blocks until every item submitted so far has been written.
  void Drain();

 private:
  void Run(std::stop_token stop);
  void Write(const BuiltEntries& entries);

  NoticeSink& notices_;
  std::mutex mutex_;
  std::condition_variable_any wake_;  // the worker: work queued or stop requested
  std::condition_variable done_;      // Drain: an item finished
  std::deque<BuiltEntries> queue_;
  std::uint64_t submitted_ = 0;
  std::uint64_t finished_ = 0;
  bool running_ = false;  // false when the thread could not be started
  std::jthread worker_;   // last: stopped and joined before the rest goes
};

}  // namespace itemsmith
