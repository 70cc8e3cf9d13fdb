#include "planner/chart/chart_model.h"

#include <algorithm>
#include <future>
#include <system_error>
#include <utility>

namespace bw {
namespace {

constexpr std::size_t kLinkBlock = 64;
constexpr std::size_t kLongLinkRows = 4096;
// How many keys ahead the table lookups of a build ask for their memory.
constexpr std::size_t kAhead = 8;
// From this many records on, a build shares its work with a second thread.
constexpr std::size_t kParallelRecords = 4000;

}  // namespace

void ChartModel::build(const ProjectFile& file, ZoomLevel zoom, IsoDate today) {
  doc_ = file;
  zoom_ = zoom;
  today_ = today;
  syncCalendar();
  buildAll();
}

void ChartModel::syncCalendar() {
  if (calendar_.settings() != doc_.project.calendar) {
    calendar_ = WorkCalendar(doc_.project.calendar);
  }
}

void ChartModel::setRange(const TimelineRange& range) {
  geometry_.rangeStart = range.start;
  geometry_.rangeEnd = range.end;
  geometry_.dayCount = range.dayCount;
  geometry_.px = zoomPixelsPerDay(zoom_);
  geometry_.labelWidth = chart::labelWidth;
  scale_ = screenScaleBands(range, geometry_.px, zoom_);
  const int t = daysBetween(range.start, today_);
  todayColumn_ = t >= 0 && t < range.dayCount ? std::optional<int>(t) : std::nullopt;
}

void ChartModel::buildAll() {
  const ProjectFile& file = doc_;
  built_ = false;  // until the end: a build that failed half way is not patched later
  unsorted_ = false;
  setRange(computeTimelineRange(file));
  const std::size_t linkCount = file.dependencies.size();
  linkEnds_.resize(linkCount);
  // On a large document a second core makes the index by id (it does not depend on the rows)
  // and, once this one has laid out the rows, looks up the second half of the links' rows.
  // Both only read the document; each writes its own members.
  std::promise<void> rowsReady;
  std::future<void> helper;
  if (file.tasks.size() >= kParallelRecords) {
    try {
      helper = std::async(std::launch::async, [this, rows = rowsReady.get_future(), linkCount]() mutable {
        indexDocument(doc_, index_);
        rows.get();
        resolveLinks(linkCount / 2, linkCount);
      });
    } catch (const std::system_error&) {
      // No thread to be had: all of it on this one.
    }
  }
  if (!helper.valid()) indexDocument(file, index_);
  try {
    layoutRows(buildRowList(file, &rowTasks_), geometry_.rows);
    const auto& rows = geometry_.rows;
    bodyHeight_ = rows.empty() ? 0 : rows.back().top + rows.back().height;
    taskRow_.clear();
    milestoneRow_.clear();
    phaseRow_.clear();
    taskRow_.reserve(file.tasks.size());
    milestoneRow_.reserve(file.milestones.size());
    phaseRow_.reserve(file.phases.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const RowRef& ref = rows[i].ref;
      if (i + kAhead < rows.size() && rows[i + kAhead].ref.kind == RowKind::task) {
        taskRow_.prefetch(rows[i + kAhead].ref.id);
      }
      switch (ref.kind) {
        case RowKind::task: taskRow_.try_emplace(ref.id, i); break;
        case RowKind::milestone: milestoneRow_.try_emplace(ref.id, i); break;
        case RowKind::phase: phaseRow_.try_emplace(ref.id, i); break;
        case RowKind::section: break;
      }
    }
  } catch (...) {
    rowsReady.set_exception(std::current_exception());
    throw;  // the helper sees the failure and ends; its future waits for it
  }
  if (helper.valid()) {
    rowsReady.set_value();
    resolveLinks(0, linkCount / 2);
    helper.get();
  } else {
    resolveLinks(0, linkCount);
  }
  uniqueIds_ = index_.phases.size() == file.phases.size() &&
               index_.tasks.size() == file.tasks.size() &&
               index_.milestones.size() == file.milestones.size();
  buildLinks(true);
  built_ = true;
}

void ChartModel::resolveLinks(std::size_t first, std::size_t last) {
  constexpr std::size_t none = static_cast<std::size_t>(-1);
  const auto& links = doc_.dependencies;
  auto it = links.begin() + static_cast<std::ptrdiff_t>(first);
  // Two steps ahead: the slots 2 * kAhead links ahead, the keys in them kAhead links ahead.
  auto far = links.begin() + static_cast<std::ptrdiff_t>(std::min(first + 2 * kAhead, last));
  auto near = links.begin() + static_cast<std::ptrdiff_t>(std::min(first + kAhead, last));
  const auto stop = links.begin() + static_cast<std::ptrdiff_t>(last);
  for (std::size_t i = first; i < last; ++i, ++it) {
    if (far != stop) {
      taskRow_.prefetch(far->fromTaskId);
      taskRow_.prefetch(far->toTaskId);
      ++far;
    }
    if (near != stop) {
      taskRow_.prefetchKey(near->fromTaskId);
      taskRow_.prefetchKey(near->toTaskId);
      ++near;
    }
    auto from = taskRow_.find(it->fromTaskId);
    auto to = taskRow_.find(it->toTaskId);
    linkEnds_[i] = {from == taskRow_.end() ? none : from->second,
                    to == taskRow_.end() ? none : to->second};
  }
}

void ChartModel::buildLinks(bool resolved) {
  constexpr std::size_t none = static_cast<std::size_t>(-1);
  const auto& links = doc_.dependencies;
  if (!resolved) {
    // The lookups are the costly part: on a large document each core takes half.
    linkEnds_.resize(links.size());
    std::future<void> secondHalf;
    if (links.size() >= kParallelRecords) {
      try {
        secondHalf = std::async(std::launch::async, [this, n = links.size()] { resolveLinks(n / 2, n); });
      } catch (const std::system_error&) {
        // No thread to be had: all of it on this one.
      }
    }
    resolveLinks(0, secondHalf.valid() ? links.size() / 2 : links.size());
    if (secondHalf.valid()) secondHalf.get();
  }

  // Links whose both tasks have a row, indexed by the blocks of rows they span.
  links_.clear();
  longLinks_.clear();
  linkBlocks_.resize(geometry_.rows.size() / kLinkBlock + 1);
  for (auto& block : linkBlocks_) block.clear();
  links_.reserve(links.size());
  auto it = links.begin();
  for (std::size_t i = 0; i < links.size(); ++i, ++it) {
    const auto [fromRow, toRow] = linkEnds_[i];
    if (fromRow == none || toRow == none) continue;
    const std::size_t index = links_.size();
    // With unique ids a row's task is the one the id names; else the first of that id.
    links_.push_back({fromRow, toRow,
                      uniqueIds_ ? rowTasks_[fromRow] : index_.tasks.at(it->fromTaskId),
                      uniqueIds_ ? rowTasks_[toRow] : index_.tasks.at(it->toTaskId)});
    const std::size_t lo = std::min(fromRow, toRow);
    const std::size_t hi = std::max(fromRow, toRow);
    if (hi - lo > kLongLinkRows) {
      longLinks_.push_back(index);
    } else {
      for (std::size_t b = lo / kLinkBlock; b <= hi / kLinkBlock; ++b) linkBlocks_[b].push_back(index);
    }
  }
}

bool ChartModel::update(const ProjectFile& file, ZoomLevel zoom, IsoDate today, bool keepRows) {
  if (!built_ || !uniqueIds_ || zoom != zoom_ || today != today_ || (unsorted_ && !keepRows)) {
    build(file, zoom, today);
    return false;
  }
  // The old copy keeps the records the views point at alive until they are moved over.
  const ProjectFile old = std::exchange(doc_, file);
  syncCalendar();
  if (patch(old, keepRows)) return true;
  buildAll();
  return false;
}

namespace {

// The records of `now` that sit in storage `before` does not share, paired with the record at
// the same position in `before`. Empty optional when records were added or removed.
template <typename Record>
std::optional<std::vector<std::pair<const Record*, const Record*>>> changedRecords(
    const RecordList<Record>& before, const RecordList<Record>& now) {
  std::vector<std::pair<const Record*, const Record*>> changed;
  const bool alike = now.forEachUnsharedRun(before, [&](std::size_t start, std::size_t end) {
    auto a = before.begin() + static_cast<std::ptrdiff_t>(start);
    auto b = now.begin() + static_cast<std::ptrdiff_t>(start);
    for (std::size_t i = start; i < end; ++i, ++a, ++b) changed.emplace_back(&*a, &*b);
  });
  if (!alike) return std::nullopt;
  return changed;
}

// The entry keyed by a view of `from`'s text is keyed by a view of `to`'s (equal) text; its
// value becomes `value` when it was `was`.
template <typename Value>
void rekey(IdMap<Value>& map, std::string_view from, std::string_view to, Value was, Value value) {
  auto it = map.find(from);
  if (it == map.end()) return;
  map.rekey(from, to);
  if (it->second == was) it->second = value;
}

void rekeyRow(IdMap<std::size_t>& map, std::vector<LaidOutRow>& rows, std::string_view from,
              std::string_view to) {
  auto it = map.find(from);
  if (it == map.end()) return;
  map.rekey(from, to);
  rows[it->second].ref.id = to;
}

}  // namespace

bool ChartModel::patch(const ProjectFile& old, bool keepRows) {
  auto phases = changedRecords(old.phases, doc_.phases);
  auto tasks = changedRecords(old.tasks, doc_.tasks);
  auto milestones = changedRecords(old.milestones, doc_.milestones);
  if (!phases || !tasks || !milestones) return false;
  // Only fields that keep every row where it is may change: not an id, a task's phase or
  // order, a phase's order or folding, a milestone's date or name (they sort the milestones).
  for (const auto& [a, b] : *phases) {
    if (a->id != b->id || a->order != b->order || a->collapsed != b->collapsed) return false;
  }
  for (const auto& [a, b] : *tasks) {
    if (a->id != b->id || a->phaseId != b->phaseId || a->order != b->order) return false;
  }
  for (const auto& [a, b] : *milestones) {
    if (a->id != b->id || a->name != b->name) return false;
    if (a->date != b->date) {
      if (!keepRows) return false;
      unsorted_ = true;
    }
  }

  const TimelineRange range = computeTimelineRange(doc_);
  const ChartGeometry& g = geometry_;
  if (!(range == TimelineRange{g.rangeStart, g.rangeEnd, g.dayCount})) setRange(range);

  for (const auto& [a, b] : *phases) {
    rekey(index_.phases, a->id, b->id, a, b);
    rekeyRow(phaseRow_, geometry_.rows, a->id, b->id);
    index_.summaries.rekey(a->id, b->id);
  }
  for (const auto& [a, b] : *milestones) {
    rekey(index_.milestones, a->id, b->id, a, b);
    rekeyRow(milestoneRow_, geometry_.rows, a->id, b->id);
  }
  if (!tasks->empty()) {
    // Old record to new one, sorted for lookups.
    std::vector<std::pair<const Task*, const Task*>> moved = *tasks;
    std::sort(moved.begin(), moved.end());
    const auto movedTo = [&](const Task* t) {
      auto it = std::lower_bound(moved.begin(), moved.end(), std::make_pair(t, (const Task*)nullptr));
      return it != moved.end() && it->first == t ? it->second : t;
    };
    std::vector<std::string_view> phasesTouched;
    for (const auto& [a, b] : *tasks) {
      rekey(index_.tasks, a->id, b->id, a, b);
      if (auto row = taskRow_.find(a->id); row != taskRow_.end()) rowTasks_[row->second] = b;
      rekeyRow(taskRow_, geometry_.rows, a->id, b->id);
      auto group = index_.tasksByPhase.find(a->phaseId);
      if (group != index_.tasksByPhase.end() && group->first.data() == a->phaseId.data()) {
        index_.tasksByPhase.rekey(a->phaseId, b->phaseId);
      }
      phasesTouched.push_back(b->phaseId);
    }
    std::sort(phasesTouched.begin(), phasesTouched.end());
    phasesTouched.erase(std::unique(phasesTouched.begin(), phasesTouched.end()), phasesTouched.end());
    for (std::string_view phaseId : phasesTouched) {
      auto group = index_.tasksByPhase.find(phaseId);
      if (group == index_.tasksByPhase.end()) continue;
      for (const Task*& t : group->second) t = movedTo(t);
      auto summary = index_.summaries.find(phaseId);
      if (summary != index_.summaries.end()) summary->second = summarizePhase(group->second);
    }
    for (ChartLink& link : links_) {
      link.from = movedTo(link.from);
      link.to = movedTo(link.to);
    }
  }
  if (!(old.dependencies == doc_.dependencies)) buildLinks();
  return true;
}

std::optional<std::size_t> ChartModel::rowOf(RowKind kind, std::string_view id) const {
  const auto& map = kind == RowKind::task        ? taskRow_
                    : kind == RowKind::milestone ? milestoneRow_
                                                 : phaseRow_;
  if (kind == RowKind::section) return std::nullopt;
  auto it = map.find(id);
  return it == map.end() ? std::nullopt : std::optional<std::size_t>(it->second);
}

std::vector<std::size_t> ChartModel::linksNear(std::size_t first, std::size_t last) const {
  std::vector<std::size_t> visible;
  if (links_.empty() || first >= last) return visible;
  const std::size_t lastBlock = (last - 1) / kLinkBlock;
  for (std::size_t block = first / kLinkBlock; block <= lastBlock && block < linkBlocks_.size(); ++block) {
    visible.insert(visible.end(), linkBlocks_[block].begin(), linkBlocks_[block].end());
  }
  visible.insert(visible.end(), longLinks_.begin(), longLinks_.end());
  std::sort(visible.begin(), visible.end());
  visible.erase(std::unique(visible.begin(), visible.end()), visible.end());
  return visible;
}

}  // namespace bw
