/*
 * Builds a complete project document from literals, section by section: project details, phases,
 * tasks, milestones, links and print settings. Tasks refer to phases, and links to tasks, by fixed
 * id strings, so a renamed id must change everywhere it is used. The dates are literals too;
 * nothing here works them out from the links.
 */
#include "document/sample.h"

#include "document/logo_text.h"

namespace bw {
namespace {

// The result of the parse is dereferenced unchecked, so the text must be a valid date: use this
// for literals only.
IsoDate d(const char* text) { return *IsoDate::parse(text); }

}  // namespace

// The raw literals join without line breaks, so the blank that ends the third one keeps
// font-family and font-size apart.
std::string sampleLogoSvg() {
  return R"(<svg xmlns="http://www.w3.org/2000/svg" width="96" height="96" viewBox="0 0 96 96">)"
         R"(<rect width="96" height="96" rx="12" fill="#1f4e79"/>)"
         R"(<text x="48" y="62" text-anchor="middle" font-family="Arial, sans-serif" )"
         R"(font-size="36" font-weight="700" fill="#ffffff">VB</text></svg>)";
}

ProjectFile sampleProject() {
  ProjectFile f;
  f.version = 1;
  // Start and end match the tasks: the earliest starts on 2026-09-01 and the last two end on
  // 2026-12-22.
  f.project = ProjectInfo{
      "Voorbeeld bouwproject",
      "Vlotbouw",
      "VB-2026-014",
      "Leeuwarden",
      "Fictief voorbeeld van een vrijstaande woning, zodat de planning direct leesbaar is.",
      d("2026-09-01"),
      d("2026-12-22"),
      SharedText(svgToDataUrl(sampleLogoSvg())),
      {},
      std::nullopt,
      std::nullopt,
      std::nullopt,
  };
  // A task with a phase id missing from this list would move to the first phase under the repair
  // rules.
  f.phases = {
      {"phase-prep", "Voorbereiding", 1, false},  {"phase-foundation", "Fundering", 2, false},
      {"phase-build", "Bouw", 3, false},          {"phase-roof", "Dak", 4, false},
      {"phase-install", "Installatie", 5, false}, {"phase-finish", "Afwerking", 6, false},
  };
  using S = TaskStatus;
  using P = TaskPriority;
  // Takes the order before the notes, the reverse of Task, so that a task without notes can leave
  // them out.
  const auto task = [](const char* id, const char* phase, const char* name, const char* start,
                       const char* end, S status, P priority, int progress, double order,
                       const char* notes = "") {
    return Task{id, phase, name, d(start), d(end), progress, status, priority, notes, order};
  };
  // The order restarts at 1 in each phase. Progress fits the status: 100 when completed, 0 when
  // planned or not started, in between when in progress or delayed.
  f.tasks = {
      task("task-planning", "phase-prep", "Planning", "2026-09-01", "2026-09-11", S::completed,
           P::normal, 100, 1),
      task("task-permits", "phase-prep", "Vergunningen", "2026-09-07", "2026-09-25", S::completed,
           P::high, 100, 2),
      task("task-materials", "phase-prep", "Materialen bestellen", "2026-09-14", "2026-10-02",
           S::completed, P::normal, 100, 3),
      task("task-survey", "phase-prep", "Terrein uitzetten", "2026-09-18", "2026-10-06",
           S::delayed, P::high, 80, 4, "Uitzetwerk loopt achter op de oorspronkelijke datum."),
      task("task-ground", "phase-foundation", "Grondwerk", "2026-09-21", "2026-10-07",
           S::in_progress, P::high, 75, 1, "Inclusief afvoer van grond."),
      task("task-rebar", "phase-foundation", "Wapening", "2026-10-05", "2026-10-14",
           S::in_progress, P::high, 20, 2),
      task("task-concrete", "phase-foundation", "Beton storten", "2026-10-12", "2026-10-20",
           S::planned, P::critical, 0, 3, "Stort inplannen; leverancier bevestigen."),
      task("task-walls", "phase-build", "Muren", "2026-10-19", "2026-11-06", S::not_started,
           P::high, 0, 1),
      task("task-floors", "phase-build", "Vloeren", "2026-11-02", "2026-11-13", S::not_started,
           P::normal, 0, 2),
      task("task-frames", "phase-build", "Kozijnen", "2026-11-09", "2026-11-20", S::not_started,
           P::normal, 0, 3),
      task("task-roof-frame", "phase-roof", "Dakconstructie", "2026-11-16", "2026-11-27",
           S::not_started, P::high, 0, 1),
      task("task-roofing", "phase-roof", "Dakbedekking", "2026-11-24", "2026-12-04",
           S::not_started, P::high, 0, 2),
      task("task-electric", "phase-install", "Elektra", "2026-11-23", "2026-12-11",
           S::not_started, P::high, 0, 1),
      task("task-plumb", "phase-install", "Loodgieterswerk", "2026-11-30", "2026-12-14",
           S::not_started, P::normal, 0, 2),
      task("task-vent", "phase-install", "Ventilatie", "2026-12-07", "2026-12-16", S::not_started,
           P::normal, 0, 3),
      task("task-plaster", "phase-finish", "Stucwerk", "2026-12-07", "2026-12-16", S::not_started,
           P::normal, 0, 1),
      task("task-paint", "phase-finish", "Schilderwerk", "2026-12-14", "2026-12-22",
           S::not_started, P::low, 0, 2),
      task("task-clean", "phase-finish", "Eindschoonmaak", "2026-12-18", "2026-12-22",
           S::not_started, P::low, 0, 3),
  };
  // These dates follow the tasks: 2026-09-21 starts task-ground, 2026-10-20 ends task-concrete and
  // 2026-12-04 ends task-roofing.
  f.milestones = {
      {"ms-start", "Start fundering", d("2026-09-21"), ""},
      {"ms-foundation", "Fundering gereed", d("2026-10-20"), ""},
      {"ms-tight", "Wind- en waterdicht", d("2026-12-04"), ""},
      {"ms-done", "Oplevering", d("2026-12-22"), "Oplevering aan de opdrachtgever."},
  };
  // Predecessor first, then successor. No task is a successor twice, because the repair rules for
  // the dependencies list keep one link per successor; a predecessor may repeat, as task-walls
  // does.
  const char* links[][2] = {
      {"task-planning", "task-permits"},   {"task-permits", "task-materials"},
      {"task-materials", "task-ground"},   {"task-ground", "task-rebar"},
      {"task-rebar", "task-concrete"},     {"task-concrete", "task-walls"},
      {"task-walls", "task-floors"},       {"task-floors", "task-frames"},
      {"task-walls", "task-roof-frame"},   {"task-roof-frame", "task-roofing"},
      {"task-frames", "task-electric"},    {"task-frames", "task-plumb"},
      {"task-electric", "task-vent"},      {"task-roofing", "task-plaster"},
      {"task-plaster", "task-paint"},      {"task-paint", "task-clean"},
  };
  for (const auto& link : links) {
    // The first pair gets the id dep-task-planning-task-permits.
    f.dependencies.push_back(Dependency{std::string("dep-") + link[0] + "-" + link[1], link[0],
                                        link[1]});
  }
  f.print = defaultPrintSettings();
  return f;
}

}  // namespace bw
