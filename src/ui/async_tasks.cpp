/*
 * Runs work on jthreads and hands calls back to the GUI thread. The calls go through a
 * mutex-guarded deque, which is drained one call per queued RunNext event. Start records each
 * thread together with a shared finished flag, and later Starts join and drop the finished ones.
 * StopAll first sets stopped_, so no new worker or call is accepted. It then asks every worker to
 * stop and joins each one outside the lock, so a worker that is posting or setting its flag can
 * still take the mutex.
 */
#include "ui/async_tasks.h"

#include <cstdio>
#include <system_error>

namespace itemsmith {

AsyncTasks::~AsyncTasks() { StopAll(); }

bool AsyncTasks::Start(std::function<void(std::stop_token)> work, std::stop_source* stop) {
  std::lock_guard lock(mutex_);
  if (stopped_) return false;
  JoinFinished();  // a long session must not pile up finished threads
  auto finished = std::make_shared<bool>(false);
  try {
    // The flag is set under the mutex only after the work has returned. JoinFinished, which holds
    // the mutex, therefore joins only a thread that has nothing left to do but exit.
    std::jthread thread([this, work = std::move(work), finished](std::stop_token token) {
      work(std::move(token));
      std::lock_guard done(mutex_);
      *finished = true;
    });
    if (stop) *stop = thread.get_stop_source();
    workers_.push_back(Worker{std::move(thread), std::move(finished)});
  } catch (const std::system_error& error) {
    std::fprintf(stderr, "itemsmith: no thread for the action: %s\n", error.what());
    return false;
  }
  return true;
}

void AsyncTasks::StopAll() {
  std::list<Worker> joining;
  {
    std::lock_guard lock(mutex_);
    stopped_ = true;
    joining.swap(workers_);
  }
  for (Worker& worker : joining) worker.thread.request_stop();
  for (Worker& worker : joining) worker.thread.join();
  std::lock_guard lock(mutex_);
  // Calls posted before the stop but not yet run are dropped here. A RunNext event still queued
  // then finds the deque empty and returns.
  calls_.clear();
}

void AsyncTasks::JoinFinished() {
  for (auto it = workers_.begin(); it != workers_.end();) {
    if (*it->finished) {
      it->thread.join();
      it = workers_.erase(it);
    } else {
      ++it;
    }
  }
}

void AsyncTasks::Post(std::function<void()> call) {
  {
    std::lock_guard lock(mutex_);
    if (stopped_) return;
    calls_.push_back(std::move(call));
  }
  // One event per call keeps each call's place among the GUI thread's other events.
  QMetaObject::invokeMethod(this, "RunNext", Qt::QueuedConnection);
}

void AsyncTasks::RunNext() {
  std::function<void()> call;
  {
    std::lock_guard lock(mutex_);
    if (calls_.empty()) return;
    call = std::move(calls_.front());
    calls_.pop_front();
  }
  call();
}

}  // namespace itemsmith
