#include "chart/chart_model.h"

#include <algorithm>
#include <cmath>
#include <future>
#include <system_error>
#include <utility>

#include "planning/contract_term.h"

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
  const bool calendarChanged = calendar_.settings() != doc_.project.calendar;
  if (calendarChanged) calendar_ = WorkCalendar(doc_.project.calendar);
  const auto& contract = doc_.project.contract;
  if (!calendarChanged && markedTerm_ == contract) return;
  markedTerm_ = contract;
  termMarks_.reset();
  if (!contract) return;
  const TermDeadlines outcome = termDeadlines(*contract, calendar_);
  TermMarks marks;
  marks.deadline = outcome.deadline;
  if (outcome.expectedDeadline != outcome.deadline) marks.expected = outcome.expectedDeadline;
  marks.days = contract->register_;
  std::stable_sort(marks.days.begin(), marks.days.end(),
                   [](const UnworkableDay& a, const UnworkableDay& b) { return a.date < b.date; });
  termMarks_ = std::move(marks);
}

std::vector<const UnworkableDay*> ChartModel::unworkableOn(IsoDate day) const {
  std::vector<const UnworkableDay*> out;
  if (!termMarks_) return out;
  const auto& days = termMarks_->days;
  auto it = std::lower_bound(days.begin(), days.end(), day,
                             [](const UnworkableDay& e, IsoDate d) { return e.date < d; });
  for (; it != days.end() && it->date == day; ++it) out.push_back(&*it);
  return out;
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
  analyse();
  built_ = true;
}

void ChartModel::analyse() {
  geometry_.labelWidth = doc_.project.baseline ? chart::varianceLabelWidth : chart::labelWidth;
  planIndex_.follow(doc_);
  analyser_.follow(doc_, calendar_, planIndex_);
  forecast_.reset();
  milestonePlace_.clear();
  if (doc_.project.statusDate || doc_.project.baseline) {
    forecast_ = forecastPlan(doc_, calendar_, statusDate(), planIndex_);
    milestonePlace_.reserve(doc_.milestones.size());
    std::size_t place = 0;
    for (const Milestone& m : doc_.milestones) milestonePlace_.try_emplace(m.id, place++);
  }
}

const TaskForecast* ChartModel::forecastOf(std::string_view taskId) const {
  if (!forecast_) return nullptr;
  const auto place = planIndex_.placeOf(taskId);
  return place && *place < forecast_->tasks.size() ? &forecast_->tasks[*place] : nullptr;
}

const MilestoneForecast* ChartModel::milestoneForecastOf(std::string_view milestoneId) const {
  if (!forecast_) return nullptr;
  const auto it = milestonePlace_.find(milestoneId);
  return it == milestonePlace_.end() || it->second >= forecast_->milestones.size()
             ? nullptr
             : &forecast_->milestones[it->second];
}

long long ChartModel::linkEarly(const ChartLink& link) const {
  const PlanAnalysis& a = analyser_.analysis();
  return link.dependency < a.linkEarly.size() ? a.linkEarly[link.dependency] : 0;
}

const TaskPlanning* ChartModel::planningOf(std::string_view itemId) const {
  const auto place = planIndex_.placeOf(itemId);
  if (!place || !planIndex_.fits(doc_)) return nullptr;
  return &analyser_.analysis().item(planIndex_, *place);
}

std::size_t ChartModel::itemRow(std::string_view id) const {
  constexpr std::size_t none = static_cast<std::size_t>(-1);
  if (auto task = taskRow_.find(id); task != taskRow_.end()) return task->second;
  if (auto milestone = milestoneRow_.find(id); milestone != milestoneRow_.end()) {
    return milestone->second;
  }
  return none;
}

const std::string& ChartModel::itemName(std::string_view id) const {
  static const std::string none;
  if (auto t = index_.tasks.find(id); t != index_.tasks.end()) return t->second->name;
  if (auto m = index_.milestones.find(id); m != index_.milestones.end()) return m->second->name;
  return none;
}

const std::string& ChartModel::linkEndName(const ChartLink& link, bool from) const {
  if (const Task* t = from ? link.from : link.to) return t->name;
  const Dependency& d = doc_.dependencies[link.dependency];
  return index_.milestones.at(from ? d.fromTaskId : d.toTaskId)->name;
}

DateSpan ChartModel::linkEndSpan(const ChartLink& link, bool from) const {
  if (const Task* t = from ? link.from : link.to) return {t->startDate, t->endDate};
  const Dependency& d = doc_.dependencies[link.dependency];
  const IsoDate date = index_.milestones.at(from ? d.fromTaskId : d.toTaskId)->date;
  return {date, date};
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
    linkEnds_[i] = {itemRow(it->fromTaskId), itemRow(it->toTaskId)};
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
    // With unique ids a row's task is the one the id names; else the first of that id. A
    // milestone's end has no task.
    const auto taskOf = [&](std::size_t row, const std::string& id) -> const Task* {
      if (geometry_.rows[row].ref.kind != RowKind::task) return nullptr;
      return uniqueIds_ ? rowTasks_[row] : index_.tasks.at(id);
    };
    links_.push_back(
        {fromRow, toRow, taskOf(fromRow, it->fromTaskId), taskOf(toRow, it->toTaskId), i});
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
  if (!built_ || !uniqueIds_ || today != today_ || (unsorted_ && !keepRows)) {
    build(file, zoom, today);
    return false;
  }
  // Another zoom changes the scale and nothing of the rows, the index or the links.
  const bool rezoomed = zoom != zoom_;
  zoom_ = zoom;
  // The old copy keeps the records the views point at alive until they are moved over.
  const ProjectFile old = std::exchange(doc_, file);
  syncCalendar();
  if (patch(old, keepRows) || (!keepRows && patchRows(old))) {
    if (rezoomed) setRange(computeTimelineRange(doc_));
    analyse();
    return true;
  }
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

void ChartModel::followRange() {
  const TimelineRange range = computeTimelineRange(doc_);
  const ChartGeometry& g = geometry_;
  if (!(range == TimelineRange{g.rangeStart, g.rangeEnd, g.dayCount})) setRange(range);
}

void ChartModel::followMovedRecords(
    const std::vector<std::pair<const Phase*, const Phase*>>& phases,
    const std::vector<std::pair<const Milestone*, const Milestone*>>& milestones) {
  for (const auto& [a, b] : phases) {
    rekey(index_.phases, a->id, b->id, a, b);
    rekeyRow(phaseRow_, geometry_.rows, a->id, b->id);
    index_.summaries.rekey(a->id, b->id);
  }
  for (const auto& [a, b] : milestones) {
    rekey(index_.milestones, a->id, b->id, a, b);
    rekeyRow(milestoneRow_, geometry_.rows, a->id, b->id);
  }
}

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

  followRange();

  followMovedRecords(*phases, *milestones);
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
      if (link.from) link.from = movedTo(link.from);
      if (link.to) link.to = movedTo(link.to);
    }
  }
  if (!(old.dependencies == doc_.dependencies)) {
    carryLinkRows(old.dependencies, nullptr, false);
    buildLinks(true);
  }
  return true;
}

void ChartModel::carryLinkRows(const RecordList<Dependency>& old,
                               const std::vector<std::size_t>* remap, bool rowsGained) {
  constexpr std::size_t none = static_cast<std::size_t>(-1);
  // Where each leaf of the old list started: a leaf both lists hold has the same records.
  std::vector<std::pair<const Dependency*, std::size_t>> oldLeaves;
  oldLeaves.reserve(old.size() / RecordList<Dependency>::leafCapacity + 1);
  old.forEachLeaf([&](const Dependency* first, std::size_t, std::size_t start) {
    oldLeaves.emplace_back(first, start);
  });
  const auto before = [](const auto& a, const auto& b) {
    return std::less<const Dependency*>()(a.first, b.first);
  };
  std::sort(oldLeaves.begin(), oldLeaves.end(), before);
  const auto moved = [&](std::size_t row) { return row == none || !remap ? row : (*remap)[row]; };
  const auto lookUp = [&](std::string_view id) { return itemRow(id); };
  std::vector<std::pair<std::size_t, std::size_t>> ends(doc_.dependencies.size(), {none, none});
  doc_.dependencies.forEachLeaf([&](const Dependency* first, std::size_t count, std::size_t start) {
    const auto leaf = std::lower_bound(oldLeaves.begin(), oldLeaves.end(),
                                       std::make_pair(first, std::size_t{0}), before);
    const bool shared = leaf != oldLeaves.end() && leaf->first == first;
    for (std::size_t j = 0; j < count; ++j) {
      auto& [fromRow, toRow] = ends[start + j];
      // A link of its own, or a task in a row made again, is looked up; so is a task without a
      // row before when some task gained one (a folded phase opened).
      bool lookFrom = true, lookTo = true;
      if (shared) {
        const auto [oldFrom, oldTo] = linkEnds_[leaf->second + j];
        fromRow = moved(oldFrom);
        toRow = moved(oldTo);
        lookFrom = fromRow == none && (oldFrom != none || rowsGained);
        lookTo = toRow == none && (oldTo != none || rowsGained);
      }
      if (lookFrom) fromRow = lookUp(first[j].fromTaskId);
      if (lookTo) toRow = lookUp(first[j].toTaskId);
    }
  });
  linkEnds_ = std::move(ends);
}

std::optional<ChartModel::RowPatch> ChartModel::checkRowPatch(const ProjectFile& old) const {
  // More changed records than this: building afresh costs about the same.
  constexpr std::size_t kMostChanged = 4096;
  auto phases = changedRecords(old.phases, doc_.phases);
  auto milestones = changedRecords(old.milestones, doc_.milestones);
  if (!phases || !milestones) return std::nullopt;
  for (const auto& [a, b] : *phases) {
    if (a->id != b->id || a->order != b->order) return std::nullopt;
  }
  for (const auto& [a, b] : *milestones) {
    if (a->id != b->id || a->name != b->name || a->date != b->date) return std::nullopt;
  }
  // The tasks this copy holds in storage of its own (with their places in the list), and those
  // only the old one held.
  RowPatch patch;
  std::vector<const Task*>& came = patch.came;
  std::vector<const Task*>& gone = patch.gone;
  std::vector<std::size_t>& cameAt = patch.cameAt;
  doc_.tasks.forEachLeafNotIn(old.tasks, [&](const Task* first, std::size_t count, std::size_t at) {
    for (std::size_t i = 0; i < count; ++i) {
      came.push_back(first + i);
      cameAt.push_back(at + i);
    }
  });
  old.tasks.forEachLeafNotIn(doc_.tasks, [&](const Task* first, std::size_t count, std::size_t) {
    for (std::size_t i = 0; i < count; ++i) gone.push_back(first + i);
  });
  if (came.size() + gone.size() > kMostChanged) return std::nullopt;
  // Ids stay unique: a task that came has an id no other task has.
  IdMap<const Task*> goneById;
  goneById.reserve(gone.size());
  for (const Task* t : gone) goneById.try_emplace(t->id, t);
  IdMap<const Task*> cameById;
  cameById.reserve(came.size());
  for (const Task* t : came) {
    if (!cameById.try_emplace(t->id, t).second) return std::nullopt;
    if (index_.tasks.contains(t->id) && !goneById.contains(t->id)) return std::nullopt;
  }
  // The phases whose rows are made again: those of every task that came or went (a task that
  // only moved in storage keeps its phase, and its rows are made again all the same) and those
  // folded or unfolded.
  std::vector<std::string_view>& touched = patch.touched;
  for (const Task* t : came) touched.push_back(t->phaseId);
  for (const Task* t : gone) touched.push_back(t->phaseId);
  for (const auto& [a, b] : *phases) {
    if (a->collapsed != b->collapsed) touched.push_back(b->id);
  }
  std::sort(touched.begin(), touched.end());
  touched.erase(std::unique(touched.begin(), touched.end()), touched.end());
  if (touched.size() > 64) return std::nullopt;

  patch.phases = std::move(*phases);
  patch.milestones = std::move(*milestones);
  return patch;
}

void ChartModel::patchTaskIndex(RowPatch& patch) {
  followMovedRecords(patch.phases, patch.milestones);
  const std::vector<const Task*>& came = patch.came;
  const std::vector<const Task*>& gone = patch.gone;
  const std::vector<std::string_view>& touched = patch.touched;
  for (const Task* t : gone) index_.tasks.erase(t->id);
  for (const Task* t : came) index_.tasks.try_emplace(t->id, t);
  // The tasks of the touched phases, in document order: those of the old lists that stay, and
  // those that came, ordered by their places in the list. A task that stays sits in a leaf both
  // copies share; its place is its leaf's start plus its offset in the leaf.
  struct LeafPlace {
    const Task* first;
    std::size_t count, start;
  };
  std::vector<LeafPlace> leaves;
  leaves.reserve(doc_.tasks.size() / RecordList<Task>::leafCapacity + 1);
  doc_.tasks.forEachLeaf([&](const Task* first, std::size_t count, std::size_t start) {
    leaves.push_back({first, count, start});
  });
  std::sort(leaves.begin(), leaves.end(), [](const LeafPlace& a, const LeafPlace& b) {
    return std::less<const Task*>()(a.first, b.first);
  });
  const auto placeOf = [&](const Task* t) {
    auto leaf = std::upper_bound(leaves.begin(), leaves.end(), t,
                                 [](const Task* p, const LeafPlace& l) {
                                   return std::less<const Task*>()(p, l.first);
                                 });
    --leaf;  // the task lies in the last leaf that starts at or before it
    return leaf->start + static_cast<std::size_t>(t - leaf->first);
  };
  std::vector<const Task*> goneSorted = gone;
  std::sort(goneSorted.begin(), goneSorted.end(), std::less<const Task*>());
  std::vector<std::vector<const Task*>>& groups = patch.groups;
  groups.assign(touched.size(), {});
  {
    std::vector<std::vector<std::pair<std::size_t, const Task*>>> placed(touched.size());
    for (std::size_t k = 0; k < touched.size(); ++k) {
      auto group = index_.tasksByPhase.find(touched[k]);
      if (group == index_.tasksByPhase.end()) continue;
      for (const Task* t : group->second) {
        if (std::binary_search(goneSorted.begin(), goneSorted.end(), t, std::less<const Task*>())) {
          continue;
        }
        placed[k].emplace_back(placeOf(t), t);
      }
    }
    for (std::size_t c = 0; c < came.size(); ++c) {
      const auto k = static_cast<std::size_t>(
          std::lower_bound(touched.begin(), touched.end(), std::string_view(came[c]->phaseId)) -
          touched.begin());
      placed[k].emplace_back(patch.cameAt[c], came[c]);
    }
    for (std::size_t k = 0; k < touched.size(); ++k) {
      std::sort(placed[k].begin(), placed[k].end());
      groups[k].reserve(placed[k].size());
      for (const auto& [at, t] : placed[k]) groups[k].push_back(t);
    }
  }
  for (std::size_t k = 0; k < touched.size(); ++k) {
    auto group = index_.tasksByPhase.find(touched[k]);
    if (groups[k].empty()) {
      if (group != index_.tasksByPhase.end()) index_.tasksByPhase.erase(touched[k]);
    } else if (group == index_.tasksByPhase.end()) {
      index_.tasksByPhase.try_emplace(groups[k].front()->phaseId, groups[k]);
    } else {
      // Its key may view a task that went: it views one that stays.
      index_.tasksByPhase.rekey(touched[k], groups[k].front()->phaseId);
      group->second = groups[k];
    }
    if (auto summary = index_.summaries.find(touched[k]); summary != index_.summaries.end()) {
      summary->second = groups[k].empty() ? std::nullopt : summarizePhase(groups[k]);
    }
  }

}

void ChartModel::patchRowBlocks(RowPatch& patch) {
  constexpr std::size_t none = static_cast<std::size_t>(-1);
  const std::vector<std::string_view>& touched = patch.touched;
  const std::vector<std::vector<const Task*>>& groups = patch.groups;
  const std::size_t cameCount = patch.came.size();
  // The old blocks of the touched phases that have a row: the phase's row and its tasks' rows.
  struct Block {
    std::size_t first, last;  // old rows [first, last)
    std::size_t group;        // into touched / groups
  };
  std::vector<Block> blocks;
  const std::vector<LaidOutRow>& rows = geometry_.rows;
  for (std::size_t k = 0; k < touched.size(); ++k) {
    auto row = phaseRow_.find(touched[k]);
    if (row == phaseRow_.end()) continue;
    std::size_t last = row->second + 1;
    while (last < rows.size() && rows[last].ref.kind == RowKind::task) ++last;
    blocks.push_back({row->second, last, k});
  }
  std::sort(blocks.begin(), blocks.end(),
            [](const Block& a, const Block& b) { return a.first < b.first; });
  // The tasks of the old blocks lose their rows; those of the new blocks get theirs below.
  IdMap<bool> hadRow;
  for (const Block& b : blocks) {
    for (std::size_t r = b.first + 1; r < b.last; ++r) {
      hadRow.try_emplace(rows[r].ref.id, true);
      taskRow_.erase(rows[r].ref.id);
    }
  }
  std::vector<LaidOutRow> next;
  std::vector<const Task*> nextTasks;
  next.reserve(rows.size() + cameCount);
  nextTasks.reserve(rows.size() + cameCount);
  std::vector<std::size_t>& remap = patch.remap;
  remap.assign(rows.size(), none);  // old row to new row, outside the blocks
  std::size_t from = 0;
  std::size_t firstChanged = rows.size();
  const auto keep = [&](std::size_t last) {
    for (; from < last; ++from) {
      remap[from] = next.size();
      next.push_back(rows[from]);
      nextTasks.push_back(rowTasks_[from]);
    }
  };
  // The rows of the new blocks, and the rows of the rest moved in the row tables: one pass over
  // each table, with no lookups.
  std::vector<std::pair<const Phase*, std::size_t>> phaseRows;
  std::vector<std::pair<std::string_view, std::size_t>> taskRows;
  const auto byOrder = [](const Task* a, const Task* b) { return a->order < b->order; };
  for (const Block& b : blocks) {
    keep(b.first);
    firstChanged = std::min(firstChanged, next.size());
    const Phase* phase = index_.phases.at(touched[b.group]);
    phaseRows.emplace_back(phase, next.size());
    next.push_back({{RowKind::phase, phase->id}, 0, 0});
    nextTasks.push_back(nullptr);
    if (!phase->collapsed) {
      std::vector<const Task*> sorted = groups[b.group];
      if (!std::is_sorted(sorted.begin(), sorted.end(), byOrder)) {
        std::stable_sort(sorted.begin(), sorted.end(), byOrder);
      }
      for (const Task* t : sorted) {
        taskRows.emplace_back(t->id, next.size());
        next.push_back({{RowKind::task, t->id}, 0, 0});
        nextTasks.push_back(t);
      }
    }
    from = b.last;
  }
  keep(rows.size());
  if (firstChanged < rows.size()) {
    for (auto* map : {&taskRow_, &milestoneRow_, &phaseRow_}) {
      for (auto& [id, row] : *map) {
        if (row >= firstChanged && remap[row] != none) row = remap[row];
      }
    }
  }
  for (const auto& [phase, row] : phaseRows) phaseRow_.find(phase->id)->second = row;
  bool& rowsGained = patch.rowsGained;
  for (const auto& [id, row] : taskRows) {
    taskRow_.try_emplace(id, row);
    rowsGained = rowsGained || !hadRow.contains(id);
  }
  // Heights and tops from the first row made again on.
  double top = firstChanged == 0 ? 0 : next[firstChanged - 1].top + next[firstChanged - 1].height;
  for (std::size_t i = firstChanged; i < next.size(); ++i) {
    next[i].height = rowHeightOf(next[i].ref.kind);
    next[i].top = top;
    top += next[i].height;
  }
  geometry_.rows = std::move(next);
  rowTasks_ = std::move(nextTasks);
  const auto& laid = geometry_.rows;
  bodyHeight_ = laid.empty() ? 0 : laid.back().top + laid.back().height;

}

bool ChartModel::patchRows(const ProjectFile& old) {
  // Nothing changes until every check has passed.
  std::optional<RowPatch> patch = checkRowPatch(old);
  if (!patch) return false;
  patchTaskIndex(*patch);
  patchRowBlocks(*patch);
  followRange();
  carryLinkRows(old.dependencies, &patch->remap, patch->rowsGained);
  buildLinks(true);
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

std::vector<Point> ChartModel::linkLine(const chart::Viewport& v, const ChartLink& link) const {
  const ChartGeometry& g = geometry_;
  const LaidOutRow& from = g.rows[link.fromRow];
  const LaidOutRow& to = g.rows[link.toRow];
  const double x0 = v.xOfDay(0);
  // The link's own route between the ends its type ties; a milestone is the middle of its day.
  const LinkType type = doc_.dependencies[link.dependency].type;
  const bool fromEnd = leavesPredecessorEnd(type);
  const bool toStart = reachesSuccessorStart(type);
  const auto xOf = [&](bool isFrom, bool atEnd) {
    const DateSpan span = linkEndSpan(link, isFrom);
    if (!(isFrom ? link.from : link.to)) {
      return x0 + chart::markerCentreX(daysBetween(g.rangeStart, span.start), v.dayWidth);
    }
    return x0 + (atEnd ? daysBetween(g.rangeStart, span.end) + 1
                       : daysBetween(g.rangeStart, span.start)) *
                    v.dayWidth;
  };
  return connectorPoints(xOf(true, fromEnd), v.yOfContent(from.top) + from.height / 2,
                         xOf(false, !toStart), v.yOfContent(to.top) + to.height / 2);
}

std::optional<std::size_t> ChartModel::linkAt(const chart::Viewport& v, double x, double y) const {
  constexpr double reach = 4;  // pixels either side of the line
  const auto row = rowAtY(v, geometry_.rows, y);
  if (!row) return std::nullopt;
  std::optional<std::size_t> best;
  double bestDistance = reach;
  for (std::size_t k : linksNear(*row, *row + 1)) {
    const std::vector<Point> line = linkLine(v, links_[k]);
    for (std::size_t n = 1; n < line.size(); ++n) {
      const Point a = line[n - 1], b = line[n];
      // Segments are horizontal or vertical: the distance to the nearest point on them.
      const double nx = std::clamp(x, std::min(a.x, b.x), std::max(a.x, b.x));
      const double ny = std::clamp(y, std::min(a.y, b.y), std::max(a.y, b.y));
      const double d = std::hypot(x - nx, y - ny);
      if (d <= bestDistance) {
        bestDistance = d;
        best = k;
      }
    }
  }
  return best;
}

}  // namespace bw
