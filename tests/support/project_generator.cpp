/*
 * Builds a whole project document from three numbers: the seed starts one random stream, and
 * phases, tasks, links and milestones are drawn from it in that order. Since they share the
 * stream, adding, dropping or moving a single draw changes what is generated after it, and with it
 * the documents that benchmarks and tests compare. Tasks refer to phases, and links to tasks, by
 * id, so each group is built after the one it refers to. A separate function lengthens an existing
 * plan with a chain of linked tasks and uses no random numbers.
 */
#include "project_generator.h"

#include <algorithm>
#include <string>

#include "planning/work_calendar.h"

namespace bwtest {
namespace {

// The SplitMix64 generator: the state moves on by a fixed odd step and the output is a mix of it,
// so the same start value gives the same stream on every platform.
struct SplitMix64 {
  std::uint64_t state;
  std::uint64_t next() {
    std::uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
  }
  // Gives 0 to n - 1; n must be above zero, because it is the divisor.
  int below(int n) { return static_cast<int>(next() % static_cast<std::uint64_t>(n)); }
  // The top 53 bits, as many as a double holds exactly, become a fraction from 0 up to but not
  // including 1. So p = 0 never succeeds and p = 1 always does.
  bool chance(double p) { return static_cast<double>(next() >> 11) * 0x1.0p-53 < p; }
};

constexpr const char* kPhaseNames[] = {"Voorbereiding", "Fundering", "Ruwbouw", "Dak",
                                       "Installatie", "Afbouw", "Terreinwerk", "Oplevering"};
// The draw for a task's name uses the literal 15, the length of this table; change both together.
// The same holds for the 8 phase names and the 4 notes.
constexpr const char* kTaskWords[] = {"Grondwerk", "Wapening", "Beton storten", "Metselwerk",
                                      "Kozijnen plaatsen", "Dakbedekking", "Elektra",
                                      "Loodgieterswerk", "Stucwerk", "Schilderwerk", "Tegelwerk",
                                      "Isolatie", "Ventilatie", "Bestrating", "Coördinatie"};
constexpr const char* kNotes[] = {
    "Overleg met de constructeur – tekening rev. B is leidend.",
    "Café-opdrachtgever wil een tussentijdse controle; ideeën graag vooraf.",
    "Levering via de achterzijde; let op de geëgaliseerde vloer.",
    "Materiaal ‘op afroep’ – bevestiging nodig vóór de start.",
};

}  // namespace

bw::ProjectFile generateProject(const GeneratorOptions& options) {
  // Multiplying by an odd number keeps different seeds apart, and the 7 keeps seed 0 from starting
  // at state zero.
  SplitMix64 rng{options.seed * 0x2545f4914f6cdd1dULL + 7};
  const int years = std::clamp(options.years, 1, 5);
  const bw::IsoDate start = *bw::IsoDate::parse("2026-01-05");
  const int spanDays = 365 * years;

  bw::ProjectFile f;
  f.project.name = "Gegenereerd project – " + std::to_string(options.taskCount) + " taken";
  f.project.company = "Bouwbedrijf Één";
  f.project.projectNumber = "GEN-" + std::to_string(options.seed);
  f.project.address = "Stationsweg 1, Zwolle";
  f.project.description = "Een gegenereerd project voor metingen.\nTweede regel – met é en ë.";
  f.project.startDate = start;
  f.project.endDate = bw::addDays(start, spanDays - 1);

  // Rounds up to phases of 20: 1000 tasks give 50 phases, 21 give 2. Without tasks there is still
  // one phase.
  const int phaseCount = std::max(1, (options.taskCount + 19) / 20);
  f.phases.reserve(static_cast<std::size_t>(phaseCount));
  for (int p = 0; p < phaseCount; ++p) {
    f.phases.push_back(bw::Phase{"phase-" + std::to_string(p + 1),
                                 std::string(kPhaseNames[p % 8]) + " " + std::to_string(p / 8 + 1),
                                 static_cast<double>(p + 1), rng.chance(0.05)});
  }

  f.tasks.reserve(static_cast<std::size_t>(options.taskCount));
  for (int i = 0; i < options.taskCount; ++i) {
    const int phase = std::min(phaseCount - 1, i / 20);
    // Phases advance through the span; tasks spread around their phase's slot.
    const int slot = phaseCount > 1 ? phase * (spanDays - 30) / (phaseCount - 1) : 0;
    // A task starts 10 days before to 19 days after its phase's slot, kept within the span. With
    // 50 phases in one year the last slot is day 335, so its tasks start on days 325 to 354.
    const int offset = std::clamp(slot + rng.below(30) - 10, 0, spanDays - 1);
    const int length = 1 + rng.below(25);
    bw::Task t;
    t.id = "task-" + std::to_string(i + 1);
    t.phaseId = f.phases[static_cast<std::size_t>(phase)].id;
    t.name = std::string(kTaskWords[rng.below(15)]) + " " + std::to_string(i + 1);
    t.startDate = bw::addDays(start, offset);
    // The length is cut at the project's end: from day 354 of 365 only 11 days remain, so a drawn
    // length of 25 becomes 11 and the task ends on day 364, the last one.
    t.endDate = bw::addDays(t.startDate, std::min(length, spanDays - offset) - 1);
    t.progress = rng.below(101);
    t.status = bw::taskStatuses[static_cast<std::size_t>(rng.below(5))];
    t.priority = bw::taskPriorities[static_cast<std::size_t>(rng.below(4))];
    // The note is drawn only when the chance succeeds, so tasks use different numbers of draws.
    if (rng.chance(0.25)) t.notes = kNotes[rng.below(4)];
    t.order = static_cast<double>(i % 20 + 1);
    f.tasks.push_back(std::move(t));
  }

  // Each task but the first gets a predecessor among the earlier tasks with chance 0.8: at
  // most one predecessor per task and no cycles.
  for (int i = 1; i < options.taskCount; ++i) {
    if (!rng.chance(0.8)) continue;
    // Looks back over at most 30 tasks: task 100 gets one of 70 to 99, and task 1 can only get
    // task 0. Starting the loop at 1 keeps the argument of below() above zero.
    const int from = std::max(0, i - 1 - rng.below(std::min(i, 30)));
    const auto& a = f.tasks[static_cast<std::size_t>(from)];
    const auto& b = f.tasks[static_cast<std::size_t>(i)];
    f.dependencies.push_back(bw::Dependency{"dep-" + a.id + "-" + b.id, a.id, b.id});
  }

  // Whole-number division: 1000 tasks give 70 milestones, while 10 would give 0 and are raised to
  // 1.
  const int milestoneCount = std::max(1, options.taskCount * 7 / 100);
  for (int m = 0; m < milestoneCount; ++m) {
    f.milestones.push_back(bw::Milestone{"ms-" + std::to_string(m + 1),
                                         "Mijlpaal " + std::to_string(m + 1) + " – gereed",
                                         bw::addDays(start, rng.below(spanDays)),
                                         m % 4 == 0 ? "Controle door de opdrachtgever." : ""});
  }
  return f;
}

// Needs a file with at least one phase. The ids restart at "chain-0", so a second call on the same
// file would repeat them.
void appendChain(bw::ProjectFile& file, int length) {
  const bw::WorkCalendar calendar(file.project.calendar);
  bw::IsoDate day = file.project.startDate;
  for (int i = 0; i < length; ++i) {
    bw::Task t;
    t.id = "chain-" + std::to_string(i);
    t.phaseId = file.phases[0].id;
    t.name = "Keten " + std::to_string(i);
    // The end of a one-working-day span serves as the start, which carries a link over free days.
    // With Monday to Friday worked, a task ending on Friday is followed by one that starts on
    // Monday.
    t.startDate = calendar.endAfterWorkingDays(day, 1);
    t.endDate = calendar.endAfterWorkingDays(t.startDate, 3);
    t.order = 100 + i;
    day = bw::addDays(t.endDate, 1);
    // Copied, not moved, because t.id is still read for the link below.
    file.tasks.push_back(t);
    if (i > 0) {
      file.dependencies.push_back(bw::Dependency{"chain-link-" + std::to_string(i),
                                                 "chain-" + std::to_string(i - 1), t.id});
    }
  }
}

}  // namespace bwtest
