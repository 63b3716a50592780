/*
 * Runs each action on its own jthread, kept in a list that a mutex guards. A thread sets its
 * shared finished flag once its work returns. Finished threads are joined at the next Start, and
 * JoinAll (also called by the destructor) asks the rest to stop and waits for them.
 */
#include "ui/worker_threads.h"

#include <cstdio>
#include <system_error>

namespace itemsmith {

WorkerThreads::~WorkerThreads() { JoinAll(); }

bool WorkerThreads::Start(std::function<void()> work) {
  return Start([work = std::move(work)](std::stop_token) { work(); });
}

bool WorkerThreads::Start(std::function<void(std::stop_token)> work) {
  std::lock_guard lock(mutex_);
  JoinFinished();  // a long session must not pile up finished threads
  auto finished = std::make_shared<std::atomic<bool>>(false);
  try {
    std::jthread thread([work = std::move(work), finished](std::stop_token stop) {
      work(std::move(stop));
      *finished = true;
    });
    workers_.push_back(Worker{std::move(thread), std::move(finished)});
  } catch (const std::system_error& error) {
    std::fprintf(stderr, "itemsmith: no thread for the action: %s\n", error.what());
    return false;
  }
  return true;
}

void WorkerThreads::JoinAll() {
  std::list<Worker> joining;
  {
    std::lock_guard lock(mutex_);
    // The list is swapped out under the lock and joined outside it, so a Start made during the
    // wait is not blocked.
    joining.swap(workers_);
  }
  for (Worker& worker : joining) worker.thread.request_stop();
  for (Worker& worker : joining) worker.thread.join();
}

void WorkerThreads::JoinFinished() {
  for (auto it = workers_.begin(); it != workers_.end();) {
    if (*it->finished) {
      it->thread.join();
      it = workers_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace itemsmith
