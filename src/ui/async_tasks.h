#pragma once

// The window's one way to work off the GUI thread. `RunThenPost` runs `work` on a
// worker thread and hands its answer to `done` on the GUI thread; `Post` hands a call
// from any thread (a worker's progress, the writer queue's result) to the GUI thread.
// Work is cancelled only through its std::stop_token: a stop is requested of every
// worker at `StopAll`, and of one when the caller asks its std::stop_source.
//
// A call travels through a queue under a mutex of ours, and only a named method crosses
// Qt's event queue: ThreadSanitizer, which cannot see Qt's own locks, sees every
// hand-over. Calls still queued when the object goes are dropped, unrun; so are those
// posted after `StopAll`.

#include <QObject>
#include <deque>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>
#include <utility>

namespace itemsmith {

class AsyncTasks : public QObject {
  Q_OBJECT

 public:
  // Create on the GUI thread.
  explicit AsyncTasks(QObject* parent = nullptr) : QObject(parent) {}
  ~AsyncTasks() override;  // as StopAll

  // GUI thread. Runs `work(stop_token)` on a new thread, then `done(answer)` on the GUI
  // thread. False when no thread could be started: then neither runs. With `stop`, the
  // caller can ask this work alone to stop.
  template <typename Work, typename Done>
  bool RunThenPost(Work work, Done done, std::stop_source* stop = nullptr) {
    return Start(
        [this, work = std::move(work), done = std::move(done)](std::stop_token token) mutable {
          auto answer = work(token);
          Post([done = std::move(done), answer = std::move(answer)]() mutable {
            done(std::move(answer));
          });
        },
        stop);
  }

  // Any thread: runs `call` on the GUI thread later, in the order posted.
  void Post(std::function<void()> call);

  // Asks every worker to stop, then waits for each. Answers not yet shown are dropped.
  void StopAll();

 private:
  struct Worker {
    std::jthread thread;
    std::shared_ptr<bool> finished;  // under mutex_
  };
  bool Start(std::function<void(std::stop_token)> work, std::stop_source* stop);
  void JoinFinished();  // with mutex_ held
  Q_INVOKABLE void RunNext();

  std::mutex mutex_;
  std::list<Worker> workers_;
  std::deque<std::function<void()>> calls_;
  bool stopped_ = false;
};

}  // namespace itemsmith
