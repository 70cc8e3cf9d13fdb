#include "interchange/outline.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "document/file_format.h"
#include "document/text.h"
#include "interchange/mspdi_fields.h"
#include "interchange/xml_input.h"
#include "planning/network.h"

namespace bw::interchange {
namespace {

enum class Became { phase, summary, task, milestone };

struct Placed {
  Became kind;
  std::string id;  // the record's id (a summary: its phase's)
  IsoDate finish;  // a task's end
};

// A stored id when it is there and not taken, else a new one.
std::string takeId(const std::string& stored, std::unordered_set<std::string>& taken) {
  if (!stored.empty() && taken.insert(stored).second) return stored;
  std::string id = newId();
  while (!taken.insert(id).second) id = newId();
  return id;
}

// The names of the summary tasks between a task and its phase, as the prefix of its name
// ("Fundering / Heien"): the nearest three levels at most, with "… / " in front when there are
// more, each name cut to 80 bytes. A file of thousands of levels or of names of megabytes makes
// names of a few hundred bytes, not of gigabytes.
constexpr std::size_t kPrefixLevels = 3;
constexpr std::size_t kPrefixNameBytes = 80;

std::string summaryPrefix(const std::vector<OutlineTask>& tasks,
                          const std::vector<std::size_t>& stack) {
  std::string prefix;
  std::size_t from = 1;  // stack[0] is the phase
  if (stack.size() - 1 > kPrefixLevels) {
    from = stack.size() - kPrefixLevels;
    prefix = "… / ";
  }
  for (std::size_t k = from; k < stack.size(); ++k) {
    const std::string_view name = tasks[stack[k]].name;
    prefix += cutAtCharacter(name, kPrefixNameBytes);
    if (name.size() > kPrefixNameBytes) prefix += "…";
    prefix += " / ";
  }
  return prefix;
}

}  // namespace

ImportResult buildDocument(std::optional<Outline> outline, std::string_view fallbackName) {
  ImportResult result;
  if (!outline || outline->tasks.size() > kMaxProjectRecords) {
    result.error = std::string(msg(Msg::invalidProject));
    return result;
  }
  Outline& o = *outline;
  result.report = o.report;
  ProjectFile f;
  f.project.name = trimWhiteSpace(o.name).empty() ? std::string(fallbackName) : o.name;
  f.project.company = o.company;
  f.project.projectNumber = o.projectNumber;
  f.project.address = o.address;
  f.project.description = o.description;
  if (o.print) f.print = *o.print;
  if (o.calendar) f.project.calendar = std::move(*o.calendar);
  f.project.logo = SharedText(std::move(o.logo));

  // Dates: a missing one is the other; a task without any starts with the project.
  std::optional<IsoDate> earliest, latest;
  for (const OutlineTask& t : o.tasks) {
    for (const auto& d : {t.start, t.finish}) {
      if (!d) continue;
      if (!earliest || *d < *earliest) earliest = *d;
      if (!latest || *d > *latest) latest = *d;
    }
  }
  const IsoDate projectStart = o.start ? *o.start : earliest ? *earliest : todayIso();
  IsoDate projectEnd = o.projectEnd ? *o.projectEnd
                       : o.finish   ? *o.finish
                       : latest     ? *latest
                                    : projectStart;
  if (projectEnd < projectStart) projectEnd = projectStart;
  f.project.startDate = projectStart;
  f.project.endDate = projectEnd;
  if (o.contract) {
    f.project.contract = interchange::contractFromText(*o.contract, projectStart);
    if (!f.project.contract) result.report.add(NotFit::unreadable, 1, msg(Msg::unreadableContract));
  }
  f.project.statusDate = o.statusDate;
  // The baseline's dates by the records' ids: tasks and milestones (phases have none).
  std::vector<Baseline::Entry> baseline;
  const auto keepBaseline = [&](const OutlineTask& t, const std::string& id) {
    if (!o.hasBaseline || !t.baselineStart) return;
    const IsoDate start = *t.baselineStart;
    const IsoDate finish = t.milestone ? start : std::max(start, t.baselineFinish.value_or(start));
    baseline.push_back({id, {start, finish}});
  };

  std::unordered_set<std::string> taken;
  std::unordered_map<std::string, Placed> placed;
  std::vector<std::size_t> stack;  // the summary tasks above the current one
  std::unordered_map<std::string, double> countInPhase;
  std::optional<std::string> projectPhase;
  double phaseCount = 0;
  const auto& tasks = o.tasks;
  for (std::size_t i = 0; i < tasks.size(); ++i) {
    const OutlineTask& t = tasks[i];
    while (!stack.empty() && tasks[stack.back()].level >= t.level) stack.pop_back();
    const bool summary =
        (i + 1 < tasks.size() && tasks[i + 1].level > t.level) || (t.emptySummary && stack.empty());
    IsoDate start = t.start ? *t.start : t.finish ? *t.finish : projectStart;
    IsoDate finish = t.finish ? *t.finish : start;
    if (finish < start) finish = start;
    if (summary) {
      if (stack.empty()) {
        const std::string id = takeId(t.id, taken);
        phaseCount += 1;
        // A phase needs a name: without one the project reader would drop it.
        const std::string name =
            trimWhiteSpace(t.name).empty() ? std::string(msg(Msg::newPhase)) : t.name;
        f.phases.push_back(Phase{id, name, t.order.value_or(phaseCount), t.collapsed});
        placed[t.key] = {Became::phase, id, finish};
      } else {
        result.report.add(NotFit::flattened, 1, t.name);
        placed[t.key] = {Became::summary, placed[tasks[stack.front()].key].id, finish};
      }
      stack.push_back(i);
      continue;
    }
    if (t.milestone) {
      const std::string id = takeId(t.id, taken);
      const std::string name =
          trimWhiteSpace(t.name).empty() ? std::string(msg(Msg::newMilestone)) : t.name;
      f.milestones.push_back(Milestone{id, name, start, t.notes});
      placed[t.key] = {Became::milestone, id, start};
      keepBaseline(t, id);
      continue;
    }
    std::string phaseId;
    std::string name = t.name;
    if (stack.empty()) {
      if (!projectPhase) {
        projectPhase = newId();
        taken.insert(*projectPhase);
        phaseCount += 1;
        const std::string phaseName = trimWhiteSpace(f.project.name).empty()
                                          ? std::string(msg(Msg::generalPhase))
                                          : f.project.name;
        f.phases.push_back(Phase{*projectPhase, phaseName, phaseCount, false});
      }
      phaseId = *projectPhase;
    } else {
      phaseId = placed[tasks[stack.front()].key].id;
      name = summaryPrefix(tasks, stack) + name;
    }
    Task task;
    task.id = takeId(t.id, taken);
    task.phaseId = phaseId;
    task.name = std::move(name);
    task.startDate = start;
    task.endDate = finish;
    task.progress = std::clamp(t.progress, 0, 100);
    task.status = t.status               ? *t.status
                  : task.progress == 0   ? TaskStatus::planned
                  : task.progress == 100 ? TaskStatus::completed
                                         : TaskStatus::in_progress;
    task.priority = t.priority.value_or(TaskPriority::normal);
    task.notes = t.notes;
    task.order = t.order ? *t.order : (countInPhase[phaseId] += 1);
    placed[t.key] = {Became::task, task.id, finish};
    keepBaseline(t, task.id);
    f.tasks.push_back(std::move(task));
  }

  // Links of every type between tasks and milestones. Of a task's finish-to-start links from
  // tasks the one that finishes first comes first (the link its form shows), and keeps the
  // link's own id; links with a phase are told.
  std::vector<Dependency> others;
  const auto linkable = [](const Placed& p) {
    return p.kind == Became::task || p.kind == Became::milestone;
  };
  for (const OutlineTask& t : tasks) {
    const auto self = placed.find(t.key);
    if (self == placed.end()) continue;
    const OutlineLink* chosen = nullptr;
    const Placed* chosenFrom = nullptr;
    for (const OutlineLink& link : t.predecessors) {
      const auto from = placed.find(link.predecessor);
      if (from == placed.end()) continue;
      if (!linkable(self->second) || !linkable(from->second)) {
        result.report.add(NotFit::otherLinks, 1, t.name);
        continue;
      }
      if (link.type == LinkType::FS && self->second.kind == Became::task &&
          from->second.kind == Became::task &&
          (!chosen || from->second.finish < chosenFrom->finish)) {
        chosen = &link;
        chosenFrom = &from->second;
      }
    }
    for (const OutlineLink& link : t.predecessors) {
      const auto from = placed.find(link.predecessor);
      if (from == placed.end() || !linkable(self->second) || !linkable(from->second)) continue;
      const bool keptWhole = link.lag >= kMinLag && link.lag <= kMaxLag;
      if (link.lagUnfit || !keptWhole) result.report.add(NotFit::linkLag, 1, t.name);
      const int lag = link.lagUnfit ? 0 : std::clamp(link.lag, kMinLag, kMaxLag);
      if (&link == chosen) {
        f.dependencies.push_back(
            Dependency{takeId(t.linkId, taken), from->second.id, self->second.id, lag});
      } else {
        others.push_back(Dependency{newId(), from->second.id, self->second.id, lag, link.type});
      }
    }
  }
  for (Dependency& d : others) f.dependencies.push_back(std::move(d));

  if (o.hasBaseline) {
    f.project.baseline = Baseline(validMoment(o.baselineTaken) ? o.baselineTaken : std::string(),
                                  std::move(baseline));
  }

  // Through the project reader: every repair rule of a project file holds for an import too.
  ReadResult read = parseProjectText(serializeProject(f));
  if (!read.ok()) {
    result.error = read.error;
    return result;
  }
  result.file = std::move(*read.file);
  return result;
}

ImportResult importedDocument(std::optional<Outline> outline, std::string_view fallbackName,
                              std::string_view format, const std::string& refusal) {
  ImportResult result = buildDocument(std::move(outline), fallbackName);
  if (!result.ok()) {
    result.error = unreadableMessage(
        format, refusal.empty() ? std::string(msg(Msg::importTooLarge)) : refusal);
  }
  return result;
}

}  // namespace bw::interchange
