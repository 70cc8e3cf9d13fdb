/*
 * Lets a test drive timers, background jobs and confirmation questions by hand, without real time
 * or threads.
 */
#include "fake_ui.h"

namespace bwtest {

int ManualScheduler::start(int ms, std::function<void()> fn) {
  const int handle = ++next_;
  timers_.emplace(handle, Timer{now_ + ms, handle, std::move(fn)});
  return handle;
}

void ManualScheduler::cancel(int handle) { timers_.erase(handle); }

void ManualScheduler::advance(int ms) {
  const long long target = now_ + ms;
  while (true) {
    auto next = timers_.end();
    for (auto it = timers_.begin(); it != timers_.end(); ++it) {
      // Searched afresh each round, as a callback may start or cancel timers. A 40 ms timer that
      // restarts itself fires at 40 and 80 within advance(100).
      if (it->second.due <= target && (next == timers_.end() || it->second.due < next->second.due)) {
        next = it;
      }
    }
    if (next == timers_.end()) break;
    now_ = std::max(now_, next->second.due);
    auto fn = std::move(next->second.fn);
    // Removed before it runs, so the callback can cancel its own handle harmlessly.
    timers_.erase(next);
    fn();
  }
  now_ = target;
}

void ManualScheduler::finishBackground() {
  while (!background_.empty()) {
    Job job = std::move(background_.front());
    background_.pop_front();
    job.work();
    job.then();
  }
}

void FakeUi::confirm(const std::string& question, std::function<void(bool)> answer) {
  questions.push_back(question);
  // Without a queued answer the question is accepted.
  bool ok = true;
  if (!answers.empty()) {
    ok = answers.front();
    answers.pop_front();
  }
  answer(ok);
}

}  // namespace bwtest
