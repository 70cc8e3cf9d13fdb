#include <QTimer>
#include <map>

#include "app/ports.h"

namespace bw {
namespace {

class QtScheduler : public Scheduler {
 public:
  int start(int ms, std::function<void()> fn) override {
    const int handle = ++next_;
    auto* timer = new QTimer;
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer, &QTimer::timeout, [this, handle, fn = std::move(fn)] {
      auto it = timers_.find(handle);
      if (it == timers_.end()) return;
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
  ~QtScheduler() override {
    for (auto& [handle, timer] : timers_) delete timer;
  }

 private:
  int next_ = 0;
  std::map<int, QTimer*> timers_;
};

}  // namespace

std::unique_ptr<Scheduler> makeQtScheduler() { return std::make_unique<QtScheduler>(); }

}  // namespace bw
