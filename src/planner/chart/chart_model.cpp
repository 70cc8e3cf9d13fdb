#include "planner/chart/chart_model.h"

#include <algorithm>

namespace bw {
namespace {

constexpr std::size_t kLinkBlock = 64;
constexpr std::size_t kLongLinkRows = 4096;

}  // namespace

void ChartModel::build(const ProjectFile& file, ZoomLevel zoom, IsoDate today) {
  const double px = zoomPixelsPerDay(zoom);
  const TimelineRange range = computeTimelineRange(file);
  today_ = today;
  ChartGeometry g;
  g.rangeStart = range.start;
  g.rangeEnd = range.end;
  g.dayCount = range.dayCount;
  g.px = px;
  g.labelWidth = chart::labelWidth;
  g.rows = layoutRows(buildRowList(file));
  bodyHeight_ = g.rows.empty() ? 0 : g.rows.back().top + g.rows.back().height;
  scale_ = screenScaleBands(range, px, zoom);
  const int t = daysBetween(range.start, today);
  todayColumn_ = t >= 0 && t < range.dayCount ? std::optional<int>(t) : std::nullopt;

  index_ = indexDocument(file);
  phaseTasks_.clear();
  for (const Task& task : file.tasks) phaseTasks_[task.phaseId].push_back(&task);
  taskRow_.clear();
  milestoneRow_.clear();
  phaseRow_.clear();
  for (std::size_t i = 0; i < g.rows.size(); ++i) {
    const RowRef& ref = g.rows[i].ref;
    switch (ref.kind) {
      case RowKind::task: taskRow_.try_emplace(ref.id, i); break;
      case RowKind::milestone: milestoneRow_.try_emplace(ref.id, i); break;
      case RowKind::phase: phaseRow_.try_emplace(ref.id, i); break;
      case RowKind::section: break;
    }
  }

  // Links whose both tasks have a row, indexed by the blocks of rows they span.
  links_.clear();
  longLinks_.clear();
  linkBlocks_.assign(g.rows.size() / kLinkBlock + 1, {});
  for (const Dependency& d : file.dependencies) {
    auto from = taskRow_.find(d.fromTaskId);
    auto to = taskRow_.find(d.toTaskId);
    if (from == taskRow_.end() || to == taskRow_.end()) continue;
    const std::size_t index = links_.size();
    links_.push_back({from->second, to->second, index_.tasks.at(d.fromTaskId),
                      index_.tasks.at(d.toTaskId)});
    const std::size_t lo = std::min(from->second, to->second);
    const std::size_t hi = std::max(from->second, to->second);
    if (hi - lo > kLongLinkRows) {
      longLinks_.push_back(index);
    } else {
      for (std::size_t b = lo / kLinkBlock; b <= hi / kLinkBlock; ++b) linkBlocks_[b].push_back(index);
    }
  }
  geometry_ = std::move(g);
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

void ChartModel::refreshPhaseSummary(std::string_view phaseId) {
  auto summary = index_.summaries.find(phaseId);
  if (summary == index_.summaries.end()) return;
  auto tasks = phaseTasks_.find(phaseId);
  summary->second = tasks == phaseTasks_.end() ? std::nullopt : summarizePhase(tasks->second);
}

}  // namespace bw
