/*
 * Runs callbacks later on Qt's event loop and moves slow work to the global thread pool. A pending
 * timer sits in a map under its handle until it fires, is cancelled or the scheduler is destroyed.
 */
#include <QCoreApplication>
#include <QDateTime>
#include <QMetaObject>
#include <QThreadPool>
#include <QTimer>
#include <map>
#include <memory>

#include "app/ports.h"

namespace bw {
namespace {

class QtScheduler : public Scheduler {
 public:
  LocalTime localTime() const override {
    // Read once for all six fields, so date and time cannot fall on either side of midnight.
    const QDateTime now = QDateTime::currentDateTime();
    return {now.date().year(), now.date().month(), now.date().day(),
            now.time().hour(), now.time().minute(), now.time().second()};
  }
  int start(int ms, std::function<void()> fn) override {
    const int handle = ++next_;
    auto* timer = new QTimer;
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer, &QTimer::timeout, [this, handle, fn = std::move(fn)] {
      auto it = timers_.find(handle);
      if (it == timers_.end()) return;
      // deleteLater, because the timer is still emitting and its connection owns this lambda and
      // fn. The entry goes first, so fn cancelling its own handle does nothing.
      it->second->deleteLater();
      timers_.erase(it);
      fn();
    });
    timers_.emplace(handle, timer);
    timer->start(ms);
    return handle;
  }
  void cancel(int handle) override {
    auto it = timers_.find(handle);
    if (it == timers_.end()) return;
    it->second->stop();
    it->second->deleteLater();
    timers_.erase(it);
  }
  void runInBackground(std::function<void()> work, std::function<void()> then) override {
    std::weak_ptr<bool> alive = alive_;
    QThreadPool::globalInstance()->start([work = std::move(work), then = std::move(then),
                                          alive]() mutable {
      work();
      // The application outlives the pool's jobs (it waits for them when it ends); a
      // scheduler that is gone by the time the answer arrives drops it.
      QMetaObject::invokeMethod(
          QCoreApplication::instance(),
          [then = std::move(then), alive] {
            if (alive.lock()) then();
          },
          Qt::QueuedConnection);
    });
  }
  ~QtScheduler() override {
    // Deleting a timer drops its callback, so none runs with a dangling `this`.
    for (auto& [handle, timer] : timers_) delete timer;
  }

 private:
  // Only its lifetime counts: background jobs hold weak references that expire with the scheduler.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  int next_ = 0;
  std::map<int, QTimer*> timers_;
};

}  // namespace

std::unique_ptr<Scheduler> makeQtScheduler() { return std::make_unique<QtScheduler>(); }

}  // namespace bw
