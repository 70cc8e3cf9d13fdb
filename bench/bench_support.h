#pragma once
// What several benchmarks measure alike: the stalls of the event loop and the memory of the
// process.

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <algorithm>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace bwbench {

// A figure of this process from /proc/self/status, in kilobytes ("VmRSS:", "VmHWM:"); -1 when
// it is not there.
inline long statusKilobytes(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::string(field).size()));
  }
  return -1;
}

// The peak resident size of this process image (VmHWM: unlike the resource usage, it does not
// start from the parent's peak).
inline long peakKilobytes() { return statusKilobytes("VmHWM:"); }

// The gaps between the turns of the event loop, seen by a timer that asks for one every
// millisecond.
class StallWatch {
 public:
  StallWatch() {
    ticker_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker_, &QTimer::timeout, [this] { gaps_.push_back(since_.restart()); });
  }
  void start() {
    since_.start();
    ticker_.start(1);
  }
  // Ends the watch, counting the time since the last turn as a gap too.
  void stop() {
    gaps_.push_back(since_.elapsed());
    ticker_.stop();
  }
  void mark() { mark_ = gaps_.size(); }
  // Longest gap and 99th percentile, in ms, of the gaps from `from` on.
  std::pair<qint64, qint64> figures(std::size_t from = 0) const {
    std::vector<qint64> gaps(gaps_.begin() + static_cast<std::ptrdiff_t>(from), gaps_.end());
    if (gaps.empty()) return {0, 0};
    std::sort(gaps.begin(), gaps.end());
    return {gaps.back(), gaps[gaps.size() * 99 / 100]};
  }
  // The longest gap since the watch started.
  qint64 longest() const { return figures().first; }
  std::size_t marked() const { return mark_; }
  std::size_t size() const { return gaps_.size(); }
  // Forgets the gaps so far (a new round of the same watch).
  void clear() {
    gaps_.clear();
    mark_ = 0;
  }

 private:
  QTimer ticker_;
  QElapsedTimer since_;
  std::vector<qint64> gaps_;
  std::size_t mark_ = 0;
};

}  // namespace bwbench
