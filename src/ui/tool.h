#pragma once

// The running tool: the window, the binder between its controls and the form's values,
// the async tasks, the one writer queue for inserts and batches, the record of the last
// write and the insert checks' memory, with every control event wired to its action.
// Each action reads the form once on the GUI thread, hands the values to core (on a
// worker where it touches files) and shows the answer on the GUI thread. The program's
// folder is given, so the whole tool can run in any folder.

#include <memory>
#include <optional>
#include <string>

#include "entries/last_write.h"
#include "platform/status.h"

namespace itemsmith {

class AsyncTasks;
class BatchPage;
class EntryWriter;
class FormBinder;
class LastWriteLog;
class MainWindow;
class WindowNotices;
struct TargetChecks;

class Tool {
 public:
  // `programFolder`: where the default files and the configuration live; `stateFolder`:
  // where the journals of writes under way live (the user's state folder). Both as the
  // file system names them (NativePath), without a trailing "/". GUI thread, with a
  // QApplication.
  Tool(std::string programFolder, std::string stateFolder);
  ~Tool();  // as Shutdown
  Tool(const Tool&) = delete;
  Tool& operator=(const Tool&) = delete;

  // Shows the window and prepares the form before any user input is handled.
  void Start();

  // The closing sequence: notices go to standard error only from now on, the preview,
  // save and load workers finish, and every queued insert is written. Idempotent. GUI
  // thread.
  void Shutdown();

  MainWindow& window() { return *window_; }
  FormBinder& binder() { return *binder_; }
  WindowNotices& notices() { return *notices_; }
  // Completes start-up first if needed (the page is built after the first paint).
  BatchPage& batchPage();

 private:
  void Wire();
  void BuildBatchPage();
  void Insert();
  void Save();
  void Load();
  // On the GUI thread after an undo (of a press or a batch): the notice, and the
  // identifier box put back to what it showed before the write taken back.
  void Undone(const Status& status, const std::optional<LastWrite>& write);

  std::string programFolder_;
  std::string stateFolder_;
  std::unique_ptr<MainWindow> window_;
  std::unique_ptr<AsyncTasks> tasks_;
  std::unique_ptr<WindowNotices> notices_;
  std::unique_ptr<FormBinder> binder_;
  std::unique_ptr<LastWriteLog> log_;     // the last press or batch, for its undo
  std::unique_ptr<TargetChecks> checks_;  // what the insert checks remember between presses
  std::unique_ptr<EntryWriter> writer_;
  std::unique_ptr<BatchPage> batchPage_;  // goes first: it hands work to the others; null
                                          // until start-up completes
  bool shutDown_ = false;
};

}  // namespace itemsmith
