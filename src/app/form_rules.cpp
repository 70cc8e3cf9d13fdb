#include "app/form_rules.h"

#include "document/edits.h"
#include "document/file_format.h"
#include "document/messages.h"
#include "document/numbers.h"
#include "document/text.h"

namespace bw {

Choices predecessorChoices(const ProjectFile& file, const std::optional<std::string>& taskId) {
  Choices choices;
  choices.reserve(file.tasks.size() + 1);
  choices.emplace_back(std::string(), std::string(msg(Msg::none)));
  const PhaseGroups groups = groupTasksByPhase(file);
  for (std::size_t i = 0; i < groups.phases.size(); ++i) {
    const std::string& phase = groups.phases[i]->name;
    const std::size_t end = i + 1 < groups.start.size() ? groups.start[i + 1] : groups.tasks.size();
    for (std::size_t k = groups.start[i]; k < end; ++k) {
      const Task& t = *groups.tasks[k];
      if (taskId && t.id == *taskId) continue;
      choices.emplace_back(t.id, phase + " — " + t.name);
    }
  }
  return choices;
}

IsoDate defaultItemDate(const ProjectInfo& project) {
  const IsoDate today = todayIso();
  return project.startDate <= today && today <= project.endDate ? today : project.startDate;
}

IsoDate newTaskEnd(IsoDate start) { return addDays(start, 4); }

std::string durationText(const std::string& startIso, const std::string& endIso,
                         const WorkCalendar& calendar) {
  const auto start = IsoDate::parse(startIso);
  const auto end = IsoDate::parse(endIso);
  if (!start || !end || *end < *start) return "—";
  return calendar.spanLabel(*start, *end, WorkCalendar::SpanWording::form);
}

double readScaleField(const std::string& text) {
  const double v = parseNumericText(text);
  if (v == 0) return 100;
  return boundedPrintScale(v);
}

int readPagesField(const std::string& text) {
  const double v = parseNumericText(text);
  if (v == 0) return printLimits::minPages;
  return boundedPagesWide(v, printLimits::minPages);
}

bool LogoImportGate::begin() {
  if (running_) return false;
  running_ = true;
  return true;
}

bool LogoImportGate::trySave() {
  if (!running_) return true;
  saveWhenDone_ = true;
  return false;
}

bool LogoImportGate::end(Ending ending) {
  running_ = false;
  const bool save = saveWhenDone_ && ending != Ending::refused;
  saveWhenDone_ = false;
  return save;
}

}  // namespace bw
