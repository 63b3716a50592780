#pragma once

// The running tool: the window, its control access, the one writer queue for inserts
// and batches, the record of the last write, the insert checks' memory, the tracked workers for
// saving, loading and the batch preview, with every control event wired to its action. The
// program's folder is given, so the whole tool can run in any folder.

#include <memory>
#include <string>

#include "ui/worker_threads.h"

namespace itemsmith {

class BatchPage;
class EntryWriter;
class LastWriteLog;
class MainWindow;
class QtControlAccess;
struct TargetChecks;

class Tool {
 public:
  // `programFolder`: where the default files and the configuration live, in the tool's
  // code page, without a trailing "/". GUI thread, with a QApplication.
  explicit Tool(std::string programFolder);
  ~Tool();  // as Shutdown
  Tool(const Tool&) = delete;
  Tool& operator=(const Tool&) = delete;

  // Shows the window and prepares the form before any user input is handled.
  void Start();

  // The closing sequence: control access answers empty from now on, the save and load
  // workers finish, and every queued insert is written. Idempotent. GUI thread.
  void Shutdown();

  MainWindow& window() { return *window_; }
  QtControlAccess& access() { return *access_; }
  // Completes start-up first if needed (the page is built after the first paint).
  BatchPage& batchPage();
  // For tests: wait for queued inserts.
  void DrainWrites();

 private:
  void Wire();
  void BuildBatchPage();

  std::string programFolder_;
  std::unique_ptr<MainWindow> window_;
  std::unique_ptr<QtControlAccess> access_;
  std::unique_ptr<LastWriteLog> log_;     // the last press or batch, for its undo
  std::unique_ptr<TargetChecks> checks_;  // what the insert checks remember between presses
  std::unique_ptr<EntryWriter> writer_;
  WorkerThreads workers_;
  std::unique_ptr<BatchPage> batchPage_;  // goes first: it hands work to the others; null
                                          // until start-up completes
  bool shutDown_ = false;
};

}  // namespace itemsmith
