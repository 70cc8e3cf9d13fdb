// balkwerk-cli: headless tool for users and scripts.
//
//   balkwerk-cli sample OUT              write the sample project
//   balkwerk-cli normalize IN OUT        repair a project file and write its canonical form
//   balkwerk-cli plan IN                 print the print plan as JSON (IN may be "sample")
//   balkwerk-cli pdf IN OUT              write the schedule as PDF
//   balkwerk-cli csv IN OUT              write the task list as CSV
//   balkwerk-cli import IN.xml|IN.gan OUT.bwproj
//                                        bring in an MS Project XML or GanttProject plan;
//                                        what did not fit is listed on standard error
//   balkwerk-cli mspdi IN OUT.xml        write the plan as MS Project XML
//   balkwerk-cli kalender YEAR [--regio R] [--project FILE]
//                                        the year's non-working weekdays as JSON lines
//   balkwerk-cli planning FILE          each task and milestone with its links, conflicts,
//                                        speling and driving link, as JSON lines
//   balkwerk-cli verschuif FILE TASK N OUT.bwproj
//                                        moves a task N working days; successors follow when
//                                        the plan says so
//   balkwerk-cli doorrekenen FILE OUT.bwproj
//                                        moves what has not started to the earliest day its
//                                        links allow ("Planning doorrekenen")
//   balkwerk-cli termijn FILE [--peildatum YYYY-MM-DD]
//                                        the contract term at the peildatum as one JSON object
//   balkwerk-cli register FILE OUT.csv   the register of onwerkbare dagen as CSV
//   balkwerk-cli weekrapport FILE --week YYYY-Www OUT.pdf
//                                        the week's report of weather and term on one A4 page
//   balkwerk-cli voorspelling FILE [--peildatum YYYY-MM-DD]
//                                        each task against the basisplanning and its
//                                        voorspelling at the peildatum, as JSON lines
//   balkwerk-cli basisplanning FILE OUT.bwproj
//                                        takes a basisplanning of the plan as it stands
//   balkwerk-cli doorschuiven FILE OUT.bwproj [--peildatum YYYY-MM-DD]
//                                        moves the tasks to their voorspelling
//   balkwerk-cli vooruitblik FILE [--peildatum D] [--weken N] [--paper A4|A3] OUT.pdf
//                                        the coming weeks' tasks for the crew
//   --today YYYY-MM-DD                   fixes today's date (any command)
//   --register on|off                    the PDF ends with the register of onwerkbare dagen
//   --paper, --orientation, --fit, --margins, --split, --pages, --scale, --full-page
//                                        override the project's print settings (plan)

#include <QGuiApplication>
#include <algorithm>
#include <cmath>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "document/calendar.h"
#include "document/file_format.h"
#include "document/messages.h"
#include "document/numbers.h"
#include "document/sample.h"
#include "host/file_ops.h"
#include "host/system.h"
#include "interchange/interchange.h"
#include "plan_json.h"
#include "planning/contract_report.h"
#include "planning/forecast.h"
#include "planning/network.h"
#include "planning/work_calendar.h"
#include "print/csv_export.h"
#include "print/layout.h"
#include "print/pdf_renderer.h"
#include "timeline/geometry.h"

namespace {

// A task's JSON line up to its dates: {"id": …, "name": …, "start": …, "end": …
std::string taskLineStart(const bw::Task& t) {
  std::string line = "{\"id\": ";
  bw::appendJsonString(line, t.id);
  line += ", \"name\": ";
  bw::appendJsonString(line, t.name);
  line += ", \"start\": ";
  bw::appendJsonString(line, t.startDate.text());
  line += ", \"end\": ";
  bw::appendJsonString(line, t.endDate.text());
  return line;
}

// One JSON line per task and milestone in chart order: its dates, working days, its links from
// predecessors (and the first finish-to-start one from a task, as the form shows it), how many
// working days too early it lies, its speling (null on a cycle), whether it is critical, and
// the predecessor whose link drives it.
void writePlanningLines(const bw::ProjectFile& file, std::ostream& out) {
  const bw::PlanIndex index(file);
  const bw::PlanAnalysis analysis =
      bw::analysePlan(file, bw::WorkCalendar(file.project.calendar), index);
  const auto idOf = [&](std::size_t place) -> const std::string& {
    return index.isMilestone(place) ? file.milestones[place - index.taskCount()].id
                                    : file.tasks[place].id;
  };
  const auto line = [&](std::size_t place, std::string_view kind, const std::string& name,
                        bw::IsoDate start, bw::IsoDate end) {
    const bw::TaskPlanning& p = analysis.item(index, place);
    std::string text = "{\"id\": ";
    bw::appendJsonString(text, idOf(place));
    text += ", \"kind\": ";
    bw::appendJsonString(text, kind);
    text += ", \"name\": ";
    bw::appendJsonString(text, name);
    text += ", \"start\": ";
    bw::appendJsonString(text, start.text());
    text += ", \"end\": ";
    bw::appendJsonString(text, end.text());
    text += ", \"workingDays\": " + std::to_string(p.workingDays) + ", \"predecessors\": [";
    const bw::Dependency* first = nullptr;
    const auto [b, e] = index.linksInto(place);
    for (const std::uint32_t* l = b; l != e; ++l) {
      const bw::Dependency& d = file.dependencies[*l];
      const std::uint32_t from = index.ends()[*l].from;
      if (from == place) continue;
      if (l != b) text += ", ";
      text += "{\"id\": ";
      bw::appendJsonString(text, d.fromTaskId);
      text += ", \"type\": ";
      bw::appendJsonString(text, bw::toText(d.type));
      text += ", \"lag\": " + std::to_string(d.lag) + "}";
      if (!first && d.type == bw::LinkType::FS && !index.isMilestone(from)) first = &d;
    }
    text += "], \"predecessor\": ";
    if (first) {
      bw::appendJsonString(text, first->fromTaskId);
    } else {
      text += "null";
    }
    text += ", \"lag\": " + std::to_string(first ? first->lag : 0);
    text += ", \"conflict\": " + std::to_string(p.early) + ", \"float\": ";
    text += p.inCycle ? std::string("null") : std::to_string(p.slack);
    text += std::string(", \"critical\": ") + (p.critical ? "true" : "false") + ", \"driving\": ";
    if (p.driving != bw::PlanIndex::none) {
      bw::appendJsonString(text, idOf(index.ends()[p.driving].from));
    } else {
      text += "null";
    }
    out << text << "}\n";
  };
  std::unordered_map<const bw::Task*, std::size_t> places;
  std::size_t at = 0;
  for (const bw::Task& t : file.tasks) places.emplace(&t, at++);
  const bw::PhaseGroups groups = bw::groupTasksByPhase(file);
  for (const bw::Task* t : groups.tasks) {
    line(places.at(t), "task", t->name, t->startDate, t->endDate);
  }
  std::unordered_map<const bw::Milestone*, std::size_t> milestonePlaces;
  at = index.taskCount();
  for (const bw::Milestone& m : file.milestones) milestonePlaces.emplace(&m, at++);
  for (const bw::Milestone* m : bw::sortedMilestones(file)) {
    line(milestonePlaces.at(m), "milestone", m->name, m->date, m->date);
  }
}

void appendDateOrNull(std::string& line, const bw::BaselineDates* dates, bool start) {
  if (dates) {
    bw::appendJsonString(line, (start ? dates->start : dates->end).text());
  } else {
    line += "null";
  }
}

std::string numberOrNull(const std::optional<long long>& n) {
  return n ? std::to_string(*n) : "null";
}

// One JSON line per task in chart order: its dates against the basisplanning, its progress
// against what the peildatum expects, and its voorspelling.
void writeForecastLines(const bw::ProjectFile& file, bw::IsoDate statusDate, std::ostream& out) {
  const bw::Forecast forecast =
      bw::forecastPlan(file, bw::WorkCalendar(file.project.calendar), statusDate);
  std::unordered_map<const bw::Task*, std::size_t> places;
  std::size_t at = 0;
  for (const bw::Task& t : file.tasks) places.emplace(&t, at++);
  const bw::Baseline* baseline = file.project.baseline ? &*file.project.baseline : nullptr;
  for (const bw::Task* t : bw::tasksInDisplayOrder(file)) {
    const bw::TaskForecast& f = forecast.tasks[places.at(t)];
    const bw::BaselineDates* base = baseline ? baseline->find(t->id) : nullptr;
    std::string line = taskLineStart(*t);
    line += ", \"baselineStart\": ";
    appendDateOrNull(line, base, true);
    line += ", \"baselineEnd\": ";
    appendDateOrNull(line, base, false);
    line += ", \"startVariance\": " + numberOrNull(f.startVariance);
    line += ", \"endVariance\": " + numberOrNull(f.endVariance);
    line += ", \"expected\": " + std::to_string(f.expected);
    line += ", \"progress\": " + std::to_string(t->progress);
    line += std::string(", \"behind\": ") + (f.behind ? "true" : "false");
    line += ", \"forecastStart\": ";
    bw::appendJsonString(line, f.forecast.start.text());
    line += ", \"forecastEnd\": ";
    bw::appendJsonString(line, f.forecast.end.text());
    out << line << "}\n";
  }
}

struct UsageError {
  std::string problem;
};

int usage(const std::string& problem = {}) {
  if (!problem.empty()) std::cerr << "balkwerk-cli: " << problem << "\n";
  std::cerr << bw::msg(bw::Msg::cliUsage);
  return 2;
}

// The Dutch message first; what the system said, when there is something, on the line below it.
int fail(bw::Msg message, const std::string& detail = {}) {
  std::cerr << bw::msg(message) << "\n";
  if (!detail.empty()) std::cerr << "  (" << detail << ")\n";
  return 1;
}

int writeProject(const std::string& path, const bw::ProjectFile& file) {
  const auto written = bw::host::writeTextFileNow(path, bw::serializeProject(file));
  if (!written.ok()) {
    return fail(bw::Msg::fileWrite, written.error);
  }
  return 0;
}

// Reads IN (or the built-in sample); on failure prints the Dutch message and returns nothing.
std::optional<bw::ProjectFile> readProject(const std::string& path, bool allowSample) {
  if (allowSample && path == "sample") return bw::sampleProject();
  const auto text = bw::host::readTextFileNow(path);
  if (!text.ok()) {
    fail(bw::Msg::fileRead, text.error);
    return std::nullopt;
  }
  bw::ReadResult result = bw::parseProjectText(*text.value);
  if (!result.ok()) {
    std::cerr << result.error << "\n";
    return std::nullopt;
  }
  for (const std::string& note : result.notes) std::cerr << note << "\n";
  return std::move(*result.file);
}

// Paper shows the project's period: what runs past its end is said on standard error.
void tellPastPeriod(const bw::ProjectFile& file) {
  if (const auto past = bw::pastProjectPeriod(file)) {
    std::cerr << bw::pastPeriodNotice(*past, file.project.endDate) << "\n";
  }
}

template <typename T>
T choice(const std::string& option, const std::string& value,
         std::optional<T> (*fromText)(std::string_view)) {
  if (auto v = fromText(value)) return *v;
  throw UsageError{bw::msgWith(bw::Msg::cliBadValue, {{"optie", option}, {"waarde", value}})};
}

double numberOption(const std::string& option, const std::string& value) {
  const double n = bw::parseNumericText(value);
  if (value.empty() || !std::isfinite(n)) {
    throw UsageError{bw::msgWith(bw::Msg::cliBadValue, {{"optie", option}, {"waarde", value}})};
  }
  return n;
}

using PrintOverride = std::function<void(bw::PrintSettings&)>;

PrintOverride printOption(const std::string& option, const std::string& value) {
  if (option == "--paper") {
    const auto v = choice<bw::PaperSize>(option, value, bw::paperSizeFromText);
    return [v](bw::PrintSettings& s) { s.paperSize = v; };
  }
  if (option == "--orientation") {
    const auto v = choice<bw::PageOrientation>(option, value, bw::orientationFromText);
    return [v](bw::PrintSettings& s) { s.orientation = v; };
  }
  if (option == "--fit") {
    const auto v = choice<bw::FitMode>(option, value, bw::fitModeFromText);
    return [v](bw::PrintSettings& s) { s.fitMode = v; };
  }
  if (option == "--margins") {
    const auto v = choice<bw::MarginSize>(option, value, bw::marginSizeFromText);
    return [v](bw::PrintSettings& s) { s.margins = v; };
  }
  if (option == "--split") {
    const auto v = choice<bw::MultiPageMode>(option, value, bw::multiPageFromText);
    return [v](bw::PrintSettings& s) { s.multiPage = v; };
  }
  if (option == "--pages") {
    // As the export dialog takes it: rounded to a whole number, 1 to 24.
    const double n = numberOption(option, value);
    const int pages = static_cast<int>(std::clamp(
        bw::roundHalfUp(n), double{bw::printLimits::minPages}, double{bw::printLimits::maxPages}));
    return [pages](bw::PrintSettings& s) { s.horizontalPages = pages; };
  }
  if (option == "--scale") {
    // As the export dialog takes it: a fraction is kept, 25 to 400 percent.
    const double scale = std::clamp(numberOption(option, value), bw::printLimits::minScale,
                                    bw::printLimits::maxScale);
    return [scale](bw::PrintSettings& s) { s.customScale = scale; };
  }
  if (option == "--full-page") {
    if (value != "on" && value != "off") {
      throw UsageError{bw::msgWith(bw::Msg::cliBadValue, {{"optie", "--full-page"}, {"waarde", value}})};
    }
    const bool on = value == "on";
    return [on](bw::PrintSettings& s) { s.fullPage = on; };
  }
  return nullptr;
}

// The options as given on the command line, for the command that takes them.
struct Options {
  std::vector<PrintOverride> overrides;         // plan, pdf, vooruitblik: the print settings
  std::optional<bw::BouwvakRegion> region;      // kalender --regio
  std::optional<std::string> calendarProject;   // kalender --project
  std::optional<bw::IsoDate> peildatum;         // termijn, voorspelling, doorschuiven, vooruitblik
  std::optional<bw::IsoWeek> week;              // weekrapport --week
  std::optional<bool> registerSection;          // pdf --register on|off
  std::optional<int> weeks;                     // vooruitblik --weken
};

using Args = std::vector<std::string>;  // the command and its operands

bw::IsoDate peildatumOf(const Options& o, const bw::ProjectFile& file) {
  return o.peildatum.value_or(bw::statusDateOf(file));
}

// Replaces the file at `path` with `bytes`: 0, or 1 with the Dutch message.
int writeBytes(const std::string& path, const std::string& bytes) {
  const auto written = bw::host::replaceFile(path, bytes);
  return written.ok() ? 0 : fail(bw::Msg::fileWrite, written.error);
}

int printed() { return std::cout.good() ? 0 : 1; }

int sampleCommand(const Args& args, const Options&) {
  return writeProject(args[1], bw::sampleProject());
}

int normalizeCommand(const Args& args, const Options&) {
  const auto file = readProject(args[1], false);
  if (!file) return 1;
  return writeProject(args[2], *file);
}

int importCommand(const Args& args, const Options&) {
  const auto format = bw::importFormatOfPath(args[1]);
  if (!format) throw UsageError{std::string(bw::msg(bw::Msg::cliImportFormats))};
  // Another planner's XML says its own encoding: its bytes as they are.
  const auto text = bw::host::readBytesFileNow(args[1]);
  if (!text.ok()) return fail(bw::Msg::fileRead, text.error);
  std::string name = args[1].substr(args[1].find_last_of('/') + 1);
  name = name.substr(0, name.size() - 4);
  const bw::ImportResult imported = bw::importProject(*text.value, *format, name);
  if (!imported.ok()) {
    std::cerr << imported.error << "\n";
    return 1;
  }
  if (!imported.report.empty()) {
    std::cerr << bw::msg(bw::Msg::importNotFitted) << "\n";
    for (const std::string& line : imported.report.lines()) std::cerr << "  " << line << "\n";
  }
  return writeProject(args[2], *imported.file);
}

int mspdiCommand(const Args& args, const Options&) {
  const auto file = readProject(args[1], true);
  if (!file) return 1;
  return writeBytes(args[2], bw::writeMspdi(*file));
}

int calendarCommand(const Args& args, const Options& o) {
  const std::string& text = args[1];
  const bool digits = text.size() == 4 && std::all_of(text.begin(), text.end(), [](char c) {
    return c >= '0' && c <= '9';
  });
  if (!digits || text[0] == '0') {
    throw UsageError{bw::msgWith(bw::Msg::cliBadYear, {{"waarde", text}})};
  }
  const int year = std::stoi(text);
  // The project's own calendar, if one is given; a region given here replaces its region.
  bw::WorkCalendarSettings settings;
  if (o.calendarProject) {
    const auto file = readProject(*o.calendarProject, true);
    if (!file) return 1;
    settings = file->project.calendar;
  }
  if (o.region) settings.region = *o.region;
  // A year whose bouwvak for the region is not built in: said, as the window says it.
  if (!bw::unknownBouwvakYears(year, year, settings).empty()) {
    std::cerr << bw::unknownBouwvakLine(year, settings.region) << "\n";
  }
  const bw::IsoDate from = bw::IsoDate::fromCivil(year, 1, 1);
  const bw::IsoDate to = bw::IsoDate::fromCivil(year, 12, 31);
  for (const bw::NamedDay& d : bw::nonWorkingWeekdays(from, to, settings)) {
    std::string line = "{\"date\": ";
    bw::appendJsonString(line, d.date.text());
    line += ", \"name\": ";
    bw::appendJsonString(line, d.name);
    std::cout << line << "}\n";
  }
  return printed();
}

int termCommand(const Args& args, const Options& o) {
  const auto file = readProject(args[1], false);
  if (!file) return 1;
  if (!file->project.contract) return fail(bw::Msg::noContractTerm);
  const bw::TermOutcome outcome =
      bw::evaluateTerm(*file->project.contract, bw::WorkCalendar(file->project.calendar),
                       peildatumOf(o, *file), bw::planLastDay(*file));
  std::cout << bw::termJson(*file->project.contract, outcome);
  return printed();
}

int registerCommand(const Args& args, const Options&) {
  const auto file = readProject(args[1], false);
  if (!file) return 1;
  if (!file->project.contract) return fail(bw::Msg::noContractTerm);
  return writeBytes(args[2], bw::buildRegisterCsv(*file->project.contract,
                                                  bw::WorkCalendar(file->project.calendar)));
}

int forecastCommand(const Args& args, const Options& o) {
  const auto file = readProject(args[1], true);
  if (!file) return 1;
  writeForecastLines(*file, peildatumOf(o, *file), std::cout);
  return printed();
}

int baselineCommand(const Args& args, const Options&) {
  auto file = readProject(args[1], false);
  if (!file) return 1;
  file->project.baseline = bw::takeBaseline(*file, bw::nowMoment());
  return writeProject(args[2], *file);
}

int shiftForecastCommand(const Args& args, const Options& o) {
  const auto file = readProject(args[1], false);
  if (!file) return 1;
  const bw::Forecast forecast =
      bw::forecastPlan(*file, bw::WorkCalendar(file->project.calendar), peildatumOf(o, *file));
  if (!forecast.cycle.empty()) std::cerr << bw::forecastCycleMessage(forecast.cycle) << "\n";
  return writeProject(args[2], bw::applyForecast(*file, forecast));
}

int planningCommand(const Args& args, const Options&) {
  const auto file = readProject(args[1], true);
  if (!file) return 1;
  writePlanningLines(*file, std::cout);
  return printed();
}

int recalculateCommand(const Args& args, const Options&) {
  auto file = readProject(args[1], false);
  if (!file) return 1;
  const bw::PlanIndex index(*file);
  const bw::Push done = bw::recalculatePlan(*file, bw::WorkCalendar(file->project.calendar), index);
  if (done.beyondCalendar) {
    std::cerr << bw::pushBeyondCalendarMessage() << "\n";
    return 1;
  }
  if (!done.cycle.empty()) std::cerr << bw::recalculateCycleText(done.cycle) << "\n";
  bw::applyMoves(*file, index, done.moved);
  std::cerr << bw::recalculatedText(done.moved.size()) << "\n";
  return writeProject(args[2], *file);
}

int shiftCommand(const Args& args, const Options&) {
  const auto file = readProject(args[1], false);
  if (!file) return 1;
  const auto n = bw::typedWholeNumber(args[3], -100000, 100000);
  if (!n) {
    throw UsageError{bw::msgWith(bw::Msg::cliBadValue, {{"optie", "N"}, {"waarde", args[3]}})};
  }
  const auto shifted = bw::shiftTask(*file, args[2], *n);
  if (!shifted) return fail(bw::Msg::cliUnknownTask);
  if (shifted->push.beyondCalendar) {
    std::cerr << bw::pushBeyondCalendarMessage() << "\n";
    return 1;
  }
  if (!shifted->push.cycle.empty()) std::cerr << bw::cycleMessage(shifted->push.cycle) << "\n";
  return writeProject(args[4], shifted->file);
}

bw::PrintSettings printSettings(const bw::ProjectFile& file, const Options& o) {
  bw::PrintSettings settings = file.print;
  for (const PrintOverride& override : o.overrides) override(settings);
  return settings;
}

int planCommand(const Args& args, const Options& o) {
  const auto file = readProject(args[1], true);
  if (!file) return 1;
  tellPastPeriod(*file);
  bwcli::writePrintPlanJson(bw::buildPrintPlan(*file, printSettings(*file, o)), std::cout);
  return printed();
}

int weekReportCommand(const Args& args, const Options& o) {
  if (!o.week) return usage();
  const auto file = readProject(args[1], false);
  if (!file) return 1;
  if (!file->project.contract) return fail(bw::Msg::noContractTerm);
  std::string bytes;
  try {
    bytes = bw::renderWeekReport(*file, *o.week);
  } catch (const std::exception& e) {
    return fail(bw::Msg::fileWrite, e.what());
  }
  return writeBytes(args[2], bytes);
}

int lookaheadCommand(const Args& args, const Options& o) {
  const auto file = readProject(args[1], true);
  if (!file) return 1;
  std::string bytes;
  try {
    bytes = bw::renderLookahead(*file, peildatumOf(o, *file),
                                o.weeks.value_or(bw::kDefaultLookaheadWeeks),
                                printSettings(*file, o).paperSize);
  } catch (const std::exception& e) {
    return fail(bw::Msg::fileWrite, e.what());
  }
  return writeBytes(args[2], bytes);
}

int pdfCommand(const Args& args, const Options& o) {
  const auto file = readProject(args[1], true);
  if (!file) return 1;
  tellPastPeriod(*file);
  // Logos are drawn with Qt's image facilities; no screen is needed.
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  int qtArgc = 1;
  char name[] = "balkwerk-cli";
  char* qtArgv[] = {name, nullptr};
  QGuiApplication app(qtArgc, qtArgv);
  std::string bytes;
  try {
    bytes = *bw::renderPdf(*file, printSettings(*file, o), {}, o.registerSection.value_or(false));
  } catch (const std::exception& e) {
    return fail(bw::Msg::fileWrite, e.what());
  }
  return writeBytes(args[2], bytes);
}

int csvCommand(const Args& args, const Options&) {
  const auto file = readProject(args[1], true);
  if (!file) return 1;
  return writeBytes(args[2], bw::buildCsv(*file));
}

// The options a command takes besides --today.
enum Takes : unsigned {
  none = 0,
  print = 1,      // the print overrides and --register
  calendar = 2,   // --regio, --project
  peildatum = 4,  // --peildatum
  week = 8,       // --week
  weeks = 16,     // --weken
};

struct Command {
  std::string_view name;
  std::size_t operands;  // the words after the command
  unsigned takes;
  int (*run)(const Args&, const Options&);
};

constexpr Command kCommands[] = {
    {"sample", 1, none, sampleCommand},
    {"normalize", 2, none, normalizeCommand},
    {"import", 2, none, importCommand},
    {"mspdi", 2, none, mspdiCommand},
    {"kalender", 1, calendar, calendarCommand},
    {"termijn", 1, peildatum, termCommand},
    {"register", 2, none, registerCommand},
    {"voorspelling", 1, peildatum, forecastCommand},
    {"basisplanning", 2, none, baselineCommand},
    {"doorschuiven", 2, peildatum, shiftForecastCommand},
    {"planning", 1, none, planningCommand},
    {"doorrekenen", 2, none, recalculateCommand},
    {"verschuif", 4, none, shiftCommand},
    {"plan", 1, print, planCommand},
    {"weekrapport", 2, week, weekReportCommand},
    {"vooruitblik", 2, print | peildatum | weeks, lookaheadCommand},
    {"pdf", 2, print, pdfCommand},
    {"csv", 2, none, csvCommand},
};

// Reads one option's value into `o`; false for an option no command knows.
bool readOption(const std::string& a, const std::string& value, Options& o) {
  const auto bad = [&] {
    return UsageError{bw::msgWith(bw::Msg::cliBadValue, {{"optie", a}, {"waarde", value}})};
  };
  if (a == "--today") {
    const auto date = bw::IsoDate::parse(value);
    if (!date) throw UsageError{bw::msgWith(bw::Msg::cliBadDate, {{"waarde", value}})};
    bw::setTodaySource([d = *date] { return d; });
  } else if (a == "--regio") {
    o.region = choice<bw::BouwvakRegion>(a, value, bw::bouwvakRegionFromText);
  } else if (a == "--project") {
    o.calendarProject = value;
  } else if (a == "--register") {
    if (value != "on" && value != "off") throw bad();
    o.registerSection = value == "on";
  } else if (a == "--peildatum") {
    o.peildatum = bw::IsoDate::parse(value);
    if (!o.peildatum) throw UsageError{bw::msgWith(bw::Msg::cliBadDate, {{"waarde", value}})};
  } else if (a == "--weken") {
    const auto n = bw::typedWholeNumber(value, 1, bw::kMaxLookaheadWeeks);
    if (!n) throw bad();
    o.weeks = static_cast<int>(*n);
  } else if (a == "--week") {
    o.week = bw::parseIsoWeek(value);
    if (!o.week) throw bad();
  } else if (PrintOverride override = printOption(a, value)) {
    o.overrides.push_back(std::move(override));
  } else {
    return false;
  }
  return true;
}

int run(const std::vector<std::string>& argv) {
  const int argc = static_cast<int>(argv.size());
  Args args;
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "-h" || a == "--help") {
      std::cout << bw::msg(bw::Msg::cliUsage);
      return 0;
    }
    if (a.size() > 2 && a.rfind("--", 0) == 0) {
      if (i + 1 >= argc) throw UsageError{bw::msgWith(bw::Msg::cliNeedsValue, {{"optie", a}})};
      if (!readOption(a, argv[++i], o)) {
        throw UsageError{bw::msgWith(bw::Msg::cliUnknownOption, {{"optie", a}})};
      }
      continue;
    }
    args.push_back(a);
  }
  if (args.empty()) return usage();
  const auto found = std::find_if(std::begin(kCommands), std::end(kCommands),
                                  [&](const Command& c) { return c.name == args[0]; });
  const Command* command = found == std::end(kCommands) ? nullptr : found;
  // An option given to a command that does not take it is said before anything is read.
  const unsigned takes = command ? command->takes : none;
  if ((!o.overrides.empty() || o.registerSection) && !(takes & print)) {
    throw UsageError{std::string(bw::msg(bw::Msg::cliPrintOptionsOnly))};
  }
  if ((o.region || o.calendarProject) && !(takes & calendar)) {
    throw UsageError{std::string(bw::msg(bw::Msg::cliCalendarOptionsOnly))};
  }
  if ((o.peildatum && !(takes & peildatum)) || (o.week && !(takes & week))) {
    throw UsageError{std::string(bw::msg(bw::Msg::cliTermOptionsOnly))};
  }
  if (o.weeks && !(takes & weeks)) {
    throw UsageError{std::string(bw::msg(bw::Msg::cliForecastOptionsOnly))};
  }
  if (!command) {
    return usage(bw::msgWith(bw::Msg::cliUnknownCommand, {{"opdracht", args[0]}}));
  }
  if (args.size() != command->operands + 1) return usage();
  return command->run(args, o);
}

}  // namespace

int main(int argc, char** argv) {
  // What a user reads is the Dutch line and, below it, the system's own words: the libraries'
  // notes and warnings (in English) stay out of it. Only a critical message still shows.
  qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type == QtCriticalMsg || type == QtFatalMsg) std::cerr << text.toStdString() << "\n";
  });
  bw::host::ensureRuntimeFolder();
  bw::host::prepareConsole();
  try {
    return run(bw::host::programArguments(argc, argv));
  } catch (const UsageError& e) {
    return usage(e.problem);
  }
}
