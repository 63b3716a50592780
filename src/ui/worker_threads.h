#pragma once

// Threads started per action (saving and loading the form) and tracked, so that the
// tool can stop and wait for them when it closes instead of leaving them running into
// the exit. A worker reaches the form only through control access, which carries each
// operation out on the GUI thread.

#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>

namespace itemsmith {

class WorkerThreads {
 public:
  WorkerThreads() = default;
  ~WorkerThreads();  // as JoinAll
  WorkerThreads(const WorkerThreads&) = delete;
  WorkerThreads& operator=(const WorkerThreads&) = delete;

  // Runs `work` on a new thread; false when no thread could be started (nothing runs).
  // Long work checks the token and ends early once a stop is requested.
  bool Start(std::function<void(std::stop_token)> work);
  bool Start(std::function<void()> work);

  // Asks every worker started so far to stop, then waits for each.
  void JoinAll();

 private:
  struct Worker {
    std::jthread thread;
    std::shared_ptr<std::atomic<bool>> finished;
  };
  void JoinFinished();  // with mutex_ held

  std::mutex mutex_;
  std::list<Worker> workers_;
};

}  // namespace itemsmith
