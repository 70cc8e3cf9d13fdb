// MS Project XML and GanttProject: the mapping rules as tables over small hand-written files,
// the round trip through our own MSPDI, and hostile XML.

#include "interchange/interchange.h"

#include <gtest/gtest.h>

#include <QStringEncoder>
#include <algorithm>
#include <map>

#include "contract_plan.h"
#include "document/file_format.h"
#include "document/messages.h"
#include "document/sample.h"
#include "planning/forecast.h"
#include "project_generator.h"

namespace bw {
namespace {

// ---- small MSPDI files ----

struct T {
  // Links, assignments and resources in the tests refer to a task by this number, so it must be
  // unique within one file. The row with uid 0 and level 0 stands for the project itself.
  int uid;
  // The rows are written flat, one after the other, so this number is the sole carrier of nesting:
  // a row belongs under the nearest earlier row with a lower level.
  int level;
  std::string name;
  // Copied as they stand, so a case can pass a zone offset, a midnight finish or a bare date
  // without a time.
  std::string start, finish;  // dateTime texts
  // Raw XML placed after the Finish element. It must be well formed and already escaped; rows that
  // leave it out get an empty string.
  std::string extra;          // more elements, written as they stand
};

// Builds a complete small file from the rows. The head goes before the tasks (title, calendars,
// field definitions) and the tail after them (resources, assignments). Nothing is escaped here, so
// a name with an ampersand has to be passed as "&amp;". An empty namespace argument writes
// xmlns="", which puts the elements in no namespace at all.
std::string mspdi(const std::vector<T>& tasks, const std::string& head = "<Title>Villa Zon</Title>",
                  const std::string& tail = "",
                  const std::string& ns = "http://schemas.microsoft.com/project") {
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Project xmlns=\"" + ns + "\">" +
                    head + "<Tasks>";
  for (const T& t : tasks) {
    out += "<Task><UID>" + std::to_string(t.uid) + "</UID><Name>" + t.name +
           "</Name><OutlineLevel>" + std::to_string(t.level) + "</OutlineLevel><Start>" + t.start +
           "</Start><Finish>" + t.finish + "</Finish>" + t.extra + "</Task>";
  }
  return out + "</Tasks>" + tail + "</Project>";
}

ImportResult importXml(const std::string& text) {
  return importProject(text, ImportFormat::mspdi, "bestand");
}

// A view of an imported plan by names instead of ids, so that a test can state the expected
// outcome without knowing which ids the import hands out.
struct Shape {
  std::vector<std::string> phases;               // names in display order
  // Keyed by the full name after import, including summary names put in front, such as "Fundering
  // / Heien". Two tasks with the same name would share one entry, so fixtures that use this map
  // give their tasks different names.
  std::map<std::string, std::string> taskPhase;  // task name -> phase name
  std::vector<std::string> milestones;           // "name@date"
  std::vector<std::string> links;                // "from>to"
};

// Collects the names first and resolves links last. An id that is not found does not stop the
// test: the map lookup gives an empty name, so a link to a lost record shows up as "A>" in the
// failed comparison.
Shape shapeOf(const ProjectFile& f) {
  Shape s;
  std::map<std::string, std::string> phaseName, taskName;
  for (const Phase* p : sortedPhases(f)) {
    s.phases.push_back(p->name);
    phaseName[p->id] = p->name;
  }
  for (const Task& t : f.tasks) {
    s.taskPhase[t.name] = phaseName[t.phaseId];
    taskName[t.id] = t.name;
  }
  for (const Milestone& m : f.milestones) {
    // Milestones join the same name map as the tasks because either can be the end of a
    // dependency. This has to happen before the links are walked, or "E>Mijlpaal" would come out
    // without its second name.
    s.milestones.push_back(m.name + "@" + m.date.text());
    taskName[m.id] = m.name;
  }
  // Links as "A>B", with their type when it is not finish-to-start: "A>B SS".
  for (const Dependency& d : f.dependencies) {
    s.links.push_back(taskName[d.fromTaskId] + ">" + taskName[d.toTaskId] +
                      (d.type == LinkType::FS ? "" : " " + std::string(toText(d.type))));
  }
  return s;
}

// Returns a reference into the given file, so the import result must outlive it. When the name is
// missing, the failure is recorded without leaving the test, and a static empty task is returned
// so that the caller still has a valid object to read.
const Task& taskNamed(const ProjectFile& f, const std::string& name) {
  for (const Task& t : f.tasks) {
    if (t.name == name) return t;
  }
  ADD_FAILURE() << "no task " << name;
  static const Task none;
  return none;
}

// A row at level 1 becomes a phase when it is flagged as a summary or has a child. A summary below
// that level disappears into the names of its tasks, and a milestone is taken out at any depth
// without such a prefix. "Sleutel" carries no milestone flag: its zero duration is enough.
// "Opruimen" stands at the top without children, so it lands in a phase that bears the project's
// name.
TEST(MspdiImport, OutlineLevelsBecomePhasesTasksAndMilestones) {
  const std::string d = "2026-09-01T08:00:00";
  const std::string e = "2026-09-04T17:00:00";
  const ImportResult r = importXml(mspdi({
      {0, 0, "Villa Zon", d, e, "<Notes>Project notes</Notes>"},
      {1, 1, "Ruwbouw", d, e, "<Summary>1</Summary>"},
      {2, 2, "Fundering", d, e, "<Summary>1</Summary>"},
      {3, 3, "Heien", d, e, ""},
      {4, 3, "Storten", d, e, ""},
      {10, 3, "Oplevering", d, d, "<Milestone>1</Milestone>"},  // milestones at any level
      {5, 2, "Metselen", d, e, ""},
      {6, 1, "Losse taak", d, e, ""},
      {7, 2, "Onder losse taak", d, e, ""},            // the loose task has a child: it is a phase
      {8, 1, "Afbouw", d, e, "<Summary>1</Summary>"},  // flagged, no tasks: an empty phase
      {9, 1, "Opruimen", d, e, ""},                    // top level without a summary
      {11, 1, "Sleutel", "2026-09-08T08:00:00", "2026-09-08T08:00:00",
       "<Duration>PT0H0M0S</Duration>"},
  }));
  ASSERT_TRUE(r.ok()) << r.error;
  const Shape s = shapeOf(*r.file);
  // The row of level 0 gives no phase of its own. "Villa Zon" is in this list because "Opruimen"
  // needs a phase to live in.
  EXPECT_EQ(s.phases, (std::vector<std::string>{"Ruwbouw", "Losse taak", "Afbouw", "Villa Zon"}));
  EXPECT_EQ(s.taskPhase, (std::map<std::string, std::string>{{"Fundering / Heien", "Ruwbouw"},
                                                             {"Fundering / Storten", "Ruwbouw"},
                                                             {"Metselen", "Ruwbouw"},
                                                             {"Onder losse taak", "Losse taak"},
                                                             {"Opruimen", "Villa Zon"}}));
  EXPECT_EQ(s.milestones,
            (std::vector<std::string>{"Oplevering@2026-09-01", "Sleutel@2026-09-08"}));
  EXPECT_EQ(r.file->project.name, "Villa Zon");
  EXPECT_EQ(r.file->project.description, "Project notes");
  // The count is of dropped summary levels, not of the tasks below them: "Fundering" holds two
  // tasks and counts once.
  EXPECT_EQ(r.report.count(NotFit::flattened), 1);
  // Tasks keep their outline order within the phase.
  EXPECT_LT(taskNamed(*r.file, "Fundering / Heien").order,
            taskNamed(*r.file, "Fundering / Storten").order);
  EXPECT_LT(taskNamed(*r.file, "Fundering / Storten").order, taskNamed(*r.file, "Metselen").order);
}

// A finish at 00:00 is the end of the previous day, so 5 September at midnight becomes the 4th.
// That step never takes the end before the start: a task that starts on the 1st and finishes at
// midnight of the 1st still ends on the 1st. Zone offsets are ignored, so +14:00 and -11:00 leave
// the written days as they are.
TEST(MspdiImport, DatesAreCalendarDaysAndAFinishAtMidnightBelongsToTheDayBefore) {
  struct Case {
    const char* start;
    const char* finish;
    const char* expectStart;
    const char* expectEnd;
  };
  const Case cases[] = {
      {"2026-09-01T08:00:00", "2026-09-04T17:00:00", "2026-09-01", "2026-09-04"},
      {"2026-09-01T00:00:00", "2026-09-05T00:00:00", "2026-09-01", "2026-09-04"},  // midnight
      {"2026-09-01T08:00:00", "2026-09-01T00:00:00", "2026-09-01",
       "2026-09-01"},  // not before start
      {"2026-09-01T23:30:00", "2026-09-02T00:30:00", "2026-09-01", "2026-09-02"},  // no zone shift
      {"2026-09-01T08:00:00+14:00", "2026-09-03T17:00:00-11:00", "2026-09-01", "2026-09-03"},
      {"2026-09-01", "2026-09-03", "2026-09-01", "2026-09-02"},  // a bare date is midnight
      {"2026-09-05T08:00:00", "2026-09-01T17:00:00", "2026-09-05",
       "2026-09-05"},  // end before start
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.start) + " " + c.finish);
    // The phase gets the same odd dates as the task, so each case also shows that a summary with
    // such dates does not make the import fail.
    const ImportResult r =
        importXml(mspdi({{1, 1, "Fase", c.start, c.finish, "<Summary>1</Summary>"},
                         {2, 2, "Taak", c.start, c.finish, ""}}));
    ASSERT_TRUE(r.ok()) << r.error;
    const Task& t = taskNamed(*r.file, "Taak");
    EXPECT_EQ(t.startDate.text(), c.expectStart);
    EXPECT_EQ(t.endDate.text(), c.expectEnd);
  }
}

// Progress decides the status: 0 is planned, 50 is in progress and 100 is completed. A percentage
// of 250 is cut to 100 and then counts as completed. The numeric priorities 100, 500, 700 and 1000
// fall into the four classes from low to critical. "Fase" has no summary flag and becomes the
// phase through the rows of level 2 that follow it.
TEST(MspdiImport, ProgressStatusPriorityNotesAndNames) {
  const std::string d = "2026-09-01T08:00:00";
  const ImportResult r = importXml(mspdi({
      {1, 1, "Fase", d, d, ""},
      {2, 2, "Nul", d, d, "<Priority>100</Priority><PercentComplete>0</PercentComplete>"},
      {3, 2, "Half", d, d, "<Priority>500</Priority><PercentComplete>50</PercentComplete>"},
      {4, 2, "Klaar", d, d, "<Priority>700</Priority><PercentComplete>100</PercentComplete>"},
      {5, 2, "Te veel", d, d, "<Priority>1000</Priority><PercentComplete>250</PercentComplete>"},
      {6, 2, "Tegels &amp; voegen — één café €", d, d, "<Notes>Regel 1\nRegel 2 😀</Notes>"},
  }));
  ASSERT_TRUE(r.ok()) << r.error;
  struct Case {
    const char* name;
    int progress;
    TaskStatus status;
    TaskPriority priority;
  };
  const Case cases[] = {{"Nul", 0, TaskStatus::planned, TaskPriority::low},
                        {"Half", 50, TaskStatus::in_progress, TaskPriority::normal},
                        {"Klaar", 100, TaskStatus::completed, TaskPriority::high},
                        {"Te veel", 100, TaskStatus::completed, TaskPriority::critical}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Task& t = taskNamed(*r.file, c.name);
    EXPECT_EQ(t.progress, c.progress);
    EXPECT_EQ(t.status, c.status);
    EXPECT_EQ(t.priority, c.priority);
  }
  // The escaped ampersand is read back as one character, and the notes keep their line feed and a
  // character outside the basic plane.
  EXPECT_EQ(taskNamed(*r.file, "Tegels & voegen — één café €").notes, "Regel 1\nRegel 2 😀");
}

TEST(MspdiImport, EveryLinkIsTakenOverWithItsTypeAndLag) {
  // Gives a September date with a two-digit day: day 1 becomes "2026-09-01T" plus the time.
  // Without the leading zero the text would not be a valid date.
  const auto day = [](int d, const char* time) {
    return "2026-09-" + std::string(d < 10 ? "0" : "") + std::to_string(d) + "T" + time;
  };
  // Writes one link for the task that follows, naming its predecessor. Type 0 is finish-to-finish,
  // 1 finish-to-start and 3 start-to-start. The lag is in tenths of a minute, so a working day of
  // 8 hours is 8 x 60 x 10 = 4800 and -9600 is two working days of overlap. The format tells which
  // unit the user saw, and elapsed units do not count as working time.
  const auto link = [](int uid, int type, int lag = 0, int format = 7) {
    return "<PredecessorLink><PredecessorUID>" + std::to_string(uid) + "</PredecessorUID><Type>" +
           std::to_string(type) + "</Type><LinkLag>" + std::to_string(lag) + "</LinkLag><LagFormat>" +
           std::to_string(format) + "</LagFormat></PredecessorLink>";
  };
  const ImportResult r = importXml(mspdi({
      {1, 1, "Fase", day(1, "08:00:00"), day(30, "17:00:00"), ""},
      {2, 2, "A", day(1, "08:00:00"), day(8, "17:00:00"), ""},
      {3, 2, "B", day(1, "08:00:00"), day(4, "17:00:00"), ""},
      // Two finish-to-start predecessors: B finishes first and is the first.
      {4, 2, "C", day(9, "08:00:00"), day(10, "17:00:00"), link(2, 1) + link(3, 1)},
      {5, 2, "D", day(11, "08:00:00"), day(12, "17:00:00"), link(4, 3)},        // start-start
      {6, 2, "E", day(11, "08:00:00"), day(12, "17:00:00"), link(4, 1, 4800)},  // 1 wd: kept
      {10, 2, "H", day(11, "08:00:00"), day(12, "17:00:00"),
       link(3, 1, -9600, 5)},  // -2 wd in hours
      {11, 2, "I", day(11, "08:00:00"), day(12, "17:00:00"), link(2, 1, 14400, 8)},  // elapsed days
      {12, 2, "J", day(11, "08:00:00"), day(12, "17:00:00"), link(2, 1, 2400)},      // half a day
      {7, 2, "F", day(11, "08:00:00"), day(12, "17:00:00"), link(1, 1)},             // from a phase
      {8, 2, "G", day(11, "08:00:00"), day(12, "17:00:00"),
       link(2, 0) + link(99, 1)},  // FF, unknown
      {9, 2, "Mijlpaal", day(13, "08:00:00"), day(13, "08:00:00"),
       "<Milestone>1</Milestone>" + link(6, 1)},
  }));
  ASSERT_TRUE(r.ok()) << r.error;
  const Shape s = shapeOf(*r.file);
  // The order is checked too. Task C names A before B, yet B ends on the 4th and A on the 8th, so
  // B>C comes at the front and A>C follows later, after the other tasks' first finish-to-start
  // links. Links of other types and the link to the milestone are in that later part as well.
  EXPECT_EQ(s.links, (std::vector<std::string>{"B>C", "C>E", "B>H", "A>I", "A>J", "A>C", "C>D SS",
                                               "A>G FF", "E>Mijlpaal"}));
  std::vector<int> lags;
  for (const Dependency& d : r.file->dependencies) lags.push_back(d.lag);
  EXPECT_EQ(lags, (std::vector<int>{0, 1, -2, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(r.report.count(NotFit::linkLag), 2);  // I's elapsed days, J's half day
  EXPECT_EQ(r.report.count(NotFit::otherLinks), 1);  // from the phase

  // Written back, every link comes again with its type and lag.
  const ImportResult again = importXml(writeMspdi(*r.file));
  ASSERT_TRUE(again.ok()) << again.error;
  // Equal to the first import in order as well as content, so writing and reading again does not
  // promote another predecessor to first place.
  EXPECT_EQ(shapeOf(*again.file).links, s.links);
  std::vector<int> lagsAgain;
  for (const Dependency& d : again.file->dependencies) lagsAgain.push_back(d.lag);
  EXPECT_EQ(lagsAgain, lags);
}

TEST(MspdiImport, WhatDoesNotFitIsCountedAndListedInDutch) {
  const std::string d = "2026-09-01T08:00:00";
  // Day type 1 is Sunday, which makes 2 to 6 Monday to Friday. A calendar with just this week says
  // nothing that a plan lacks and must stay out of the report.
  const std::string standardWeek = [] {
    std::string w = "<WeekDays>";
    for (int day = 1; day <= 7; ++day) {
      w += "<WeekDay><DayType>" + std::to_string(day) + "</DayType><DayWorking>" +
           (day >= 2 && day <= 6 ? "1" : "0") + "</DayWorking></WeekDay>";
    }
    return w + "</WeekDays>";
  }();
  // Of the three calendars, the first is the plain working week, the second adds an exception and
  // the third makes Saturday, day type 7, a working day. The last two are reported, but the third
  // has no name, so it raises the count without appearing in the list.
  const std::string head =
      "<Title>Villa</Title><Calendars>"
      "<Calendar><UID>1</UID>" +
      standardWeek +
      "</Calendar>"  // standard: not reported
      "<Calendar><UID>2</UID><Name>Bouwrooster</Name>" +
      standardWeek +
      "<Exceptions><Exception><Name>Bouwvak</Name></Exception></Exceptions></Calendar>"
      "<Calendar><UID>3</UID><WeekDays><WeekDay><DayType>7</DayType><DayWorking>1</DayWorking>"
      "</WeekDay></WeekDays></Calendar></Calendars>"
      // The file's own fields: one defined with an alias, one only by its number.
      "<ExtendedAttributes><ExtendedAttribute><FieldID>188743731</FieldID><FieldName>Text1"
      "</FieldName><Alias>Bestek</Alias></ExtendedAttribute></ExtendedAttributes>";
  std::string values;
  // The first number matches the definition in the head and is reported by its alias "Bestek". The
  // second has no definition, so the report falls back on "veld" and the number.
  for (const char* id : {"188743731", "188743734"}) {
    values += std::string("<ExtendedAttribute><FieldID>") + id +
              "</FieldID><Value>waarde</Value></ExtendedAttribute>";
  }
  // The resource with uid 0 is not counted, which leaves 2 of the 3. The assignment to resource
  // -65535 stands for a task without a resource, so 1 assignment remains.
  const std::string tail =
      "<Resources><Resource><UID>0</UID></Resource><Resource><UID>1</UID><Name>Jan</Name></"
      "Resource>"
      "<Resource><UID>2</UID></Resource></Resources>"
      "<Assignments><Assignment><TaskUID>2</TaskUID><ResourceUID>1</ResourceUID></Assignment>"
      "<Assignment><TaskUID>3</TaskUID><ResourceUID>-65535</ResourceUID></Assignment></"
      "Assignments>";
  // Baseline 0 has a place in the plan and baseline 3 has not, so one baseline is reported. The
  // constraint of the last task repeats the task's own start and adds nothing, while the one on
  // "Moet eindigen" would be lost and is therefore counted.
  const ImportResult r = importXml(mspdi(
      {{1, 1, "Fase", d, d, ""},
       {2, 2, "Met basislijn", d, d,
        "<Baseline><Number>0</Number><Start>" + d +
            "</Start></Baseline>"
            "<Baseline><Number>3</Number><Start>" +
            d + "</Start></Baseline>"},
       {3, 2, "Moet eindigen", d, d,
        "<ConstraintType>3</ConstraintType><ConstraintDate>2026-10-01T17:00:00</ConstraintDate>" +
            values},
       {4, 2, "Niet eerder dan de eigen start", d, d,
        "<ConstraintType>4</ConstraintType><ConstraintDate>" + d + "</ConstraintDate>"}},
      head, tail));
  ASSERT_TRUE(r.ok()) << r.error;
  EXPECT_EQ(r.report.count(NotFit::calendars), 2);
  EXPECT_EQ(r.report.count(NotFit::resources), 2);
  EXPECT_EQ(r.report.count(NotFit::assignments), 1);
  EXPECT_EQ(r.report.count(NotFit::baselines), 1);
  EXPECT_EQ(r.report.count(NotFit::constraints), 1);
  // Each kind names what it concerns (a resource without a name is counted, not named).
  EXPECT_EQ(r.report.lines(),
            (std::vector<std::string>{
                "Resources (niet overgenomen): 2 — Jan",
                "Toewijzingen van resources (niet overgenomen): 1",
                "Kalenders met eigen werktijden of vrije dagen (niet overgenomen): 2 — Bouwrooster",
                "Andere basislijnen dan de basisplanning (niet overgenomen): 1 — Met basislijn",
                "Taken met een beperkingsdatum (niet overgenomen): 1 — Moet eindigen",
                "Eigen velden en hun waarden (niet overgenomen): 2 — Bestek, veld 188743734"}));

  // Of many, the first ten are named and the rest counted.
  ImportReport many;
  // Repeated additions of one kind collect in a single line: 13 times 1 gives the total, the names
  // Taak 1 to Taak 10 are written out and 13 - 10 = 3 are left as "en 3 meer".
  for (int i = 1; i <= 13; ++i) many.add(NotFit::constraints, 1, "Taak " + std::to_string(i));
  EXPECT_EQ(many.lines(), std::vector<std::string>{
                              "Taken met een beperkingsdatum (niet overgenomen): 13 — Taak 1, "
                              "Taak 2, Taak 3, Taak 4, Taak 5, Taak 6, Taak 7, Taak 8, Taak 9, "
                              "Taak 10 en 3 meer"});
}

TEST(MspdiImport, Project2003And2019FlavoursAndTheProjectsOwnFields) {
  // Shared by both flavours, so that a difference in outcome can come from the project's own
  // fields alone. The ID and OutlineNumber elements are extra; the outline still follows from the
  // levels.
  const std::string task =
      "<Task><UID>1</UID><ID>1</ID><Name>Fase</Name><OutlineNumber>1</"
      "OutlineNumber><OutlineLevel>1</OutlineLevel>"
      "<Start>2026-09-01T08:00:00</Start><Finish>2026-09-02T17:00:00</Finish><Summary>1</Summary></"
      "Task>"
      "<Task><UID>2</UID><ID>2</ID><Name>Taak</Name><OutlineLevel>2</OutlineLevel>"
      "<Start>2026-09-01T08:00:00</Start><Finish>2026-09-02T17:00:00</Finish>"
      "<Duration>PT16H0M0S</Duration></Task>";
  // 2003: no SaveVersion, the project's name from Name; 2019: SaveVersion 16, a namespace with a
  // version, elements we do not know anywhere, the Title before the Name.
  const std::string p2003 =
      "<?xml version=\"1.0\"?><Project xmlns=\"http://schemas.microsoft.com/project\">"
      "<Name>Kantoor.xml</Name><Company>Bouw BV</Company><StartDate>2026-09-01T08:00:00</StartDate>"
      "<FinishDate>2026-10-01T00:00:00</FinishDate><Tasks>" +
      task + "</Tasks></Project>";
  const std::string p2019 =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
      "<Project xmlns=\"http://schemas.microsoft.com/project/2007\"><SaveVersion>16</SaveVersion>"
      "<Name>x.xml</Name><Title>Kantoor</Title><Subject>P-12</Subject><Category>Dorpsstraat "
      "1</Category>"
      "<StartDate>2026-09-01T08:00:00</StartDate><FinishDate>2026-09-30T17:00:00</FinishDate>"
      "<Views><View><Name>Gantt</Name></View></Views><Tasks>" +
      task + "</Tasks></Project>";
  // Both files must give the same answers by different routes. The older one has just a file name,
  // "Kantoor.xml", which loses its extension; the newer one has a title that wins over its name.
  // The finish of the older one is midnight of 1 October, which is the end of 30 September, the
  // day the newer one names outright.
  for (const std::string& text : {p2003, p2019}) {
    const ImportResult r = importXml(text);
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(r.file->project.name, "Kantoor");
    EXPECT_EQ(r.file->project.startDate.text(), "2026-09-01");
    EXPECT_EQ(r.file->project.endDate.text(), "2026-09-30");
    EXPECT_EQ(shapeOf(*r.file).taskPhase.at("Taak"), "Fase");
  }
  // Fields without a counterpart of the same name are mapped: the subject holds the project number
  // and the category the address.
  EXPECT_EQ(importXml(p2019).file->project.projectNumber, "P-12");
  EXPECT_EQ(importXml(p2019).file->project.address, "Dorpsstraat 1");
  EXPECT_EQ(importXml(p2003).file->project.company, "Bouw BV");
}

// ---- GanttProject ----

TEST(GanttProjectImport, NestedTasksMilestonesWorkingDaysAndDependencies) {
  // In this format a depend element stands inside the predecessor and names the task that follows,
  // the reverse of a link in MS Project XML. Type 2 is finish-to-start and type 1 start-to-start.
  // Task ids are referred to before they are defined, as task 1 does with 2 and 3, so links can be
  // resolved only after the tasks have been read.
  const std::string gan = R"(<?xml version="1.0" encoding="UTF-8"?>
<project name="Schuur" company="Timmerbedrijf" version="3.2">
  <description><![CDATA[Een schuur]]></description>
  <calendars><day-types/><date year="2026" month="12" date="25" type="HOLIDAY"/></calendars>
  <tasks>
    <taskproperties><taskproperty id="tpd0" name="type" type="default"/></taskproperties>
    <task id="0" name="Ruwbouw" start="2026-09-04" duration="3" complete="0" expand="false">
      <task id="1" name="Fundering" start="2026-09-04" duration="3" complete="40" priority="2">
        <notes><![CDATA[Let op: grondwater]]></notes>
        <depend id="2" type="2" difference="0" hardness="Strong"/>
        <depend id="3" type="1" difference="0" hardness="Strong"/>
      </task>
      <task id="4" name="Sub" start="2026-09-09" duration="1" complete="0">
        <task id="5" name="Dieper" start="2026-09-09" duration="6" complete="100"/>
      </task>
      <task id="2" name="Wanden" start="2026-09-09" duration="2" complete="0">
        <depend id="3" type="2" difference="2" hardness="Strong"/>
      </task>
    </task>
    <task id="3" name="Oplevering" meeting="true" start="2026-09-14" duration="0" complete="0"/>
    <task id="6" name="Los" start="2026-09-05" duration="1" complete="0"/>
  </tasks>
  <resources><resource id="0" name="Piet"/></resources>
  <allocations><allocation task-id="1" resource-id="0"/></allocations>
  <previous><previous-tasks name="Plan A"><previous-task id="1" start="2026-09-01" duration="3"/>
    <previous-task id="2" start="2026-09-09" duration="2"/></previous-tasks>
    <previous-tasks name="Plan B"><previous-task id="1" start="2026-09-03" duration="3"/>
    <previous-task id="3" start="2026-09-11" duration="0" meeting="true"/>
    <previous-task id="5" start="2026-09-09" duration="x"/></previous-tasks></previous>
</project>)";
  const ImportResult r = importProject(gan, ImportFormat::ganttProject, "schuur");
  ASSERT_TRUE(r.ok()) << r.error;
  const ProjectFile& f = *r.file;
  const Shape s = shapeOf(f);
  EXPECT_EQ(f.project.name, "Schuur");
  EXPECT_EQ(f.project.company, "Timmerbedrijf");
  EXPECT_EQ(f.project.description, "Een schuur");
  // "Los" stands at the top level without children and goes to a phase named after the project.
  // "Oplevering" is also at the top level but is a milestone, so it needs no phase.
  EXPECT_EQ(s.phases, (std::vector<std::string>{"Ruwbouw", "Schuur"}));
  EXPECT_TRUE(sortedPhases(f).front()->collapsed);
  EXPECT_EQ(s.taskPhase, (std::map<std::string, std::string>{{"Fundering", "Ruwbouw"},
                                                             {"Sub / Dieper", "Ruwbouw"},
                                                             {"Wanden", "Ruwbouw"},
                                                             {"Los", "Schuur"}}));
  EXPECT_EQ(s.milestones, (std::vector<std::string>{"Oplevering@2026-09-14"}));
  EXPECT_EQ(s.links, (std::vector<std::string>{"Fundering>Wanden", "Fundering>Oplevering SS",
                                               "Wanden>Oplevering"}));
  // Working days: Friday 4 September plus 3 ends on Tuesday 8; 6 from Wednesday 9 end on the
  // Wednesday after; a start on a Saturday counts from the Monday.
  const Task& fundering = taskNamed(f, "Fundering");
  EXPECT_EQ(fundering.endDate.text(), "2026-09-08");
  EXPECT_EQ(fundering.progress, 40);
  EXPECT_EQ(fundering.status, TaskStatus::in_progress);
  EXPECT_EQ(fundering.priority, TaskPriority::high);
  EXPECT_EQ(fundering.notes, "Let op: grondwater");
  // Counting from Wednesday the 9th: 9, 10, 11, then over the weekend 14, 15 and 16 make six days.
  EXPECT_EQ(taskNamed(f, "Sub / Dieper").endDate.text(), "2026-09-16");
  EXPECT_EQ(taskNamed(f, "Los").endDate.text(), "2026-09-07");
  EXPECT_EQ(r.report.count(NotFit::otherLinks), 0);  // the links to the milestone are kept
  // "Sub" is the one summary below phase level; its name lives on in "Sub / Dieper".
  EXPECT_EQ(r.report.count(NotFit::flattened), 1);
  EXPECT_EQ(r.report.count(NotFit::resources), 1);
  EXPECT_EQ(r.report.count(NotFit::assignments), 1);
  EXPECT_EQ(r.report.count(NotFit::calendars), 1);
  // The newest baseline (Plan B) is the basisplanning, its durations counted in weekdays; the
  // older one is told. A saved task without a readable duration has no dates in it.
  EXPECT_EQ(r.report.count(NotFit::baselines), 1);
  ASSERT_TRUE(f.project.baseline);
  // Plan B saves three records, and the one for task 5 has the duration "x". That leaves task 1
  // and the milestone. Plan A also has dates for task 2, and they must not be mixed in.
  EXPECT_EQ(f.project.baseline->size(), 2u);
  const BaselineDates* was = f.project.baseline->find(fundering.id);
  ASSERT_NE(was, nullptr);
  // Three weekdays from Thursday the 3rd are the 3rd, the 4th and Monday the 7th. The baseline is
  // looked up by the new id of the task, not by the id in the file.
  EXPECT_EQ(*was, (BaselineDates{*IsoDate::parse("2026-09-03"), *IsoDate::parse("2026-09-07")}));
  ASSERT_EQ(f.milestones.size(), 1u);
  const BaselineDates* milestone = f.project.baseline->find(f.milestones[0].id);
  ASSERT_NE(milestone, nullptr);
  EXPECT_EQ(milestone->start.text(), "2026-09-11");
  EXPECT_EQ(f.project.baseline->find(taskNamed(f, "Sub / Dieper").id), nullptr);
}

// A duration that is no number of days a plan can hold is never taken silently: the task gets
// one day and the report counts it.
TEST(GanttProjectImport, DurationsNoPlanCanHoldAreReported) {
  struct Case {
    const char* duration;
    const char* end;
    // How many durations the report must count. An absent value is an ordinary default and gives
    // 0, though the task ends on the same day as with an unreadable one.
    long long reported;
  } cases[] = {
      {"9223372036854775808", "2026-09-07", 1},  // 2^63
      {"9223372036854775807", "2026-09-07", 1},
      {"-4", "2026-09-07", 1},
      {"vijf", "2026-09-07", 1},
      {"", "2026-09-07", 0},  // no duration given: one day, as always
      {"5", "2026-09-11", 0},
  };
  // The start is a Monday, so one day ends on the 7th and five days on Friday the 11th. The value
  // 2^63 no longer fits a signed 64-bit number, while 2^63 - 1 does fit and still has to be
  // refused: parsing without an error is not enough.
  for (const Case& c : cases) {
    const std::string gan = std::string("<project name=\"P\"><tasks><task id=\"1\" name=\"A\" "
                                        "start=\"2026-09-07\" duration=\"") +
                            c.duration + "\"/></tasks></project>";
    const ImportResult r = importProject(gan, ImportFormat::ganttProject, "p");
    ASSERT_TRUE(r.ok()) << c.duration;
    EXPECT_EQ(taskNamed(*r.file, "A").endDate.text(), c.end) << c.duration;
    EXPECT_EQ(r.report.count(NotFit::durations), c.reported) << c.duration;
  }
}

// A value that cannot be read is named in the import report, never dropped without a word: a
// GanttProject link's difference, Balkwerk's own contract field in MS Project XML.
TEST(ImportReport, UnreadableValuesAreNamed) {
  // The difference "twee" is no number. The import goes on, and the report names the task in which
  // the link was written, so that the user can find it.
  const std::string gan =
      "<project name=\"P\"><tasks>"
      "<task id=\"1\" name=\"Storten\" start=\"2026-09-07\" duration=\"5\">"
      "<depend id=\"2\" type=\"2\" difference=\"twee\"/></task>"
      "<task id=\"2\" name=\"Stellen\" start=\"2026-09-14\" duration=\"5\"/>"
      "</tasks></project>";
  const ImportResult r = importProject(gan, ImportFormat::ganttProject, "p");
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.report.count(NotFit::unreadable), 1);
  EXPECT_EQ(r.report.lines().back(),
            "Onleesbare waarden (niet overgenomen): 1 — wachttijd van een koppeling na Storten");

  std::string xml = writeMspdi(bwtest::contractPlan());
  // The contract travels as escaped text inside the XML, hence the search for &quot; instead of a
  // plain quote.
  const std::size_t kind = xml.find("&quot;kind&quot;");
  ASSERT_NE(kind, std::string::npos);
  // Goes back from the key to the brace that opens its object and replaces that one character. The
  // XML stays well formed, so the import as a whole must succeed and lose just the contract.
  xml[xml.rfind('{', kind)] = '[';
  const ImportResult broken = importXml(xml);
  ASSERT_TRUE(broken.ok());
  EXPECT_FALSE(broken.file->project.contract);
  EXPECT_EQ(broken.report.count(NotFit::unreadable), 1);
  EXPECT_NE(broken.report.lines().back().find("contracttermijn"), std::string::npos);
}

// Summary names in front of a task's name stay short however deep the outline or long the
// names: the nearest three levels, "… / " before them, each name cut to 80 bytes.
TEST(ImportOutline, SummaryPrefixesAreBounded) {
  const std::string d = "2026-09-07T08:00:00";
  std::vector<T> deep;
  // Every row is the child of the one before it. N1 becomes the phase and the other 1999 summaries
  // come before the name of the leaf, which would grow without end if all of them were kept.
  for (int level = 1; level <= 2000; ++level) {
    deep.push_back({level, level, "N" + std::to_string(level), d, d});
  }
  deep.push_back({9999, 2001, "Blad", d, d});
  // Comes after the deep chain but at level 3, so its parent is N2, the last row of level 2. With
  // N1 as the phase, one summary remains in front of the name.
  deep.push_back({10000, 3, "Dichtbij", d, d});
  const ImportResult r = importXml(mspdi(deep));
  ASSERT_TRUE(r.ok()) << r.error;
  // A wrong prefix is reported by taskNamed itself, as the lookup is by the full expected name.
  for (const std::string name : {"… / N1998 / N1999 / N2000 / Blad", "N2 / Dichtbij"}) {
    EXPECT_EQ(taskNamed(*r.file, name).name, name);  // two levels: no ellipsis
  }

  // GanttProject: 200 nested levels of names of 100 kB.
  std::string gan = "<project name=\"P\"><tasks>";
  const std::string longName(100'000, 'x');
  // Stays below the 256 levels at which a file is refused, so the names are what is put to the
  // test here. Together they are about 20 MB.
  for (int level = 0; level < 200; ++level) {
    gan += "<task id=\"" + std::to_string(level) + "\" name=\"" + longName +
           "\" start=\"2026-09-07\" duration=\"1\">";
  }
  gan += "<task id=\"leaf\" name=\"Blad\" start=\"2026-09-07\" duration=\"1\"/>";
  for (int level = 0; level < 200; ++level) gan += "</task>";
  gan += "</tasks></project>";
  const ImportResult g = importProject(gan, ImportFormat::ganttProject, "p");
  ASSERT_TRUE(g.ok()) << g.error;
  // All 200 nested tasks have a child and are therefore summaries; the leaf is the one task left.
  // Its id "leaf" also shows that ids need not be numbers.
  ASSERT_EQ(g.file->tasks.size(), 1u);
  const std::string& name = g.file->tasks[0].name;
  // The first ellipsis marks a name cut to 80 bytes and is followed by the usual separator. The
  // separate "… / " at the very front of the expected name stands for the levels left out.
  const std::string cut = std::string(80, 'x') + "… / ";
  EXPECT_EQ(name, "… / " + cut + cut + cut + "Blad");
}

// A watched import publishes how far it got and stops between records when asked.
TEST(ImportOutline, AWatchedImportStopsWhenAsked) {
  std::vector<T> many;
  for (int i = 1; i <= 500; ++i) {
    many.push_back({i, 1, "T" + std::to_string(i), "2026-09-07T08:00:00", "2026-09-08T17:00:00"});
  }
  const std::string text = mspdi(many);
  ReadProgress watched;
  ASSERT_TRUE(importProject(text, ImportFormat::mspdi, "p", &watched).ok());
  // The total is the size of the input in bytes. The position read is published along the way, so
  // the test asks for more than half and not for the exact end.
  EXPECT_EQ(watched.total.load(), text.size());
  EXPECT_GT(watched.done.load(), text.size() / 2);
  for (const ImportFormat format : {ImportFormat::mspdi, ImportFormat::ganttProject}) {
    ReadProgress stopped;
    // Set before the import starts, so the reader must notice it early. The MS Project text is
    // tens of kilobytes long, and a position below 1000 shows that it was not read through first.
    stopped.cancelled = true;
    const std::string input =
        format == ImportFormat::mspdi
            ? text
            : "<project name=\"P\"><tasks><task id=\"1\" name=\"A\"/></tasks></project>";
    EXPECT_FALSE(importProject(input, format, "p", &stopped).ok());
    EXPECT_LT(stopped.done.load(), 1000u);
  }
}

// Another planner's XML in the encoding it declares (or marks): UTF-16 with or without a byte
// order mark, Latin-1 and Windows-1252 read as the same plan as UTF-8.
TEST(MspdiImport, TheDeclaredEncodingIsRead) {
  // Gives the same small plan under another declared encoding. The declaration that mspdi writes
  // is cut off by its length and replaced, as a file has room for just one. The result is still
  // text; the callers turn it into bytes.
  const auto text = [](const char* encoding) {
    return QString::fromStdString(
        "<?xml version=\"1.0\" encoding=\"" + std::string(encoding) + "\"?>\n" +
        mspdi({{1, 1, "Café Één", "2026-09-01T08:00:00", "2026-09-04T17:00:00"},
               {2, 2, "Metselwerk à €5", "2026-09-01T08:00:00", "2026-09-04T17:00:00"}})
            .substr(std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n").size()));
  };
  // Encoded by hand: Qt knows Windows-1252 only where it was built with ICU.
  const auto windows1252 = [](const QString& xml) {
    // One byte for each character: the euro sign is 0x80 in this code page, and the other
    // characters used here have the same value as in Unicode. The check in the loop catches a
    // fixture with a character for which that does not hold.
    std::string bytes;
    for (const QChar c : xml) {
      EXPECT_TRUE(c.unicode() < 0x100 || c.unicode() == 0x20AC);
      bytes += c.unicode() == 0x20AC ? '\x80' : static_cast<char>(c.unicode());
    }
    return bytes;
  };
  const auto encoded = [](const QString& xml, QStringEncoder encoder, bool mark) {
    // The encoder is a copy, so it can be rebuilt from its own name with the flag that writes the
    // byte order mark. Without the mark, the reader has to recognise the byte order from the
    // content.
    if (mark) encoder = QStringEncoder(encoder.name(), QStringConverter::Flag::WriteBom);
    const QByteArray bytes = encoder(xml);
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
  };
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"UTF-16 with a mark", encoded(text("UTF-16"), QStringEncoder(QStringConverter::Utf16LE), true)},
      {"UTF-16BE without one", encoded(text("UTF-16"), QStringEncoder(QStringConverter::Utf16BE), false)},
      {"Windows-1252", windows1252(text("windows-1252"))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ImportResult r = importXml(c.bytes);
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(taskNamed(*r.file, "Metselwerk à €5").name, "Metselwerk à €5");
    EXPECT_EQ(shapeOf(*r.file).phases, std::vector<std::string>{"Café Één"});
  }
  // Latin-1 has no euro sign: the name without it.
  std::string latin1 = encoded(text("ISO-8859-1").replace(QStringLiteral(" €5"), QString()),
                               QStringEncoder(QStringConverter::Latin1), false);
  const ImportResult r = importXml(latin1);
  ASSERT_TRUE(r.ok()) << r.error;
  EXPECT_EQ(taskNamed(*r.file, "Metselwerk à").name, "Metselwerk à");
  // Bytes that are no UTF-8 in a file that says it is (or says nothing) are refused as such.
  const ImportResult wrong = importXml(encoded(text("UTF-8"), QStringEncoder(QStringConverter::Latin1), false));
  // The é is the single byte 0xE9 here, followed by a space, which cannot continue a UTF-8
  // sequence. Reading it as Latin-1 after all would contradict the declaration.
  EXPECT_FALSE(wrong.ok());
  EXPECT_NE(wrong.error.find("de XML is beschadigd of onvolledig"), std::string::npos) << wrong.error;
}

// ---- our own MSPDI ----

// The documents' records in id order: the order of records inside the lists is no part of the plan.
std::string canonical(ProjectFile f) {
  // Sorts through a vector and then refills the list. The file was passed by value, so the
  // caller's plan is untouched. The display order is still compared, because phases and tasks
  // carry it in their own order field.
  const auto byId = [](auto& list) {
    auto records = std::vector(list.begin(), list.end());
    std::sort(records.begin(), records.end(),
              [](const auto& a, const auto& b) { return a.id < b.id; });
    list = {};
    for (auto& r : records) list.push_back(std::move(r));
  };
  byId(f.phases);
  byId(f.tasks);
  byId(f.milestones);
  byId(f.dependencies);
  return serializeProject(f);
}

TEST(MspdiRoundTrip, OurFileImportsBackIntoTheSameDocument) {
  std::vector<ProjectFile> documents = {sampleProject()};
  // Larger plans from fixed seeds, so a failure can be repeated with the same data.
  for (std::uint64_t seed : {1, 2, 3})
    documents.push_back(bwtest::generateProject({1000, 3, seed}));
  // Sets values that MS Project XML has no plain element for, such as a collapsed phase, an order
  // of 2.5 and the print settings, together with text that needs escaping. They have to come back
  // as well, not just the tasks and dates.
  ProjectFile odd = sampleProject();
  odd.phases.edit(1).collapsed = true;
  odd.phases.edit(2).order = 2.5;
  odd.print.paperSize = PaperSize::A1;
  odd.print.customScale = 37;
  odd.project.description = "Twee\nregels <en> & tekens";
  odd.project.calendar.region = BouwvakRegion::zuid;
  odd.project.calendar.durationInWorkingDays = true;
  odd.project.calendar.bouwvak = {{2027, 29, 31}};
  odd.project.calendar.closingDays = {
      {"Roostervrij \"kerst\" <&>", *IsoDate::parse("2026-12-28"), *IsoDate::parse("2026-12-31")}};
  odd.dependencies.edit(0).lag = 3;
  odd.dependencies.edit(1).lag = -1;
  documents.push_back(odd);
  // A contract term with its register comes back whole; its deadline is the project's.
  ProjectFile contract = bwtest::contractPlan();
  documents.push_back(contract);
  const std::string contractXml = writeMspdi(contract);
  EXPECT_NE(contractXml.find("<UID>0</UID>"), std::string::npos);
  const std::size_t summary = contractXml.find("<UID>0</UID>");
  // The deadline must stand between uid 0 and uid 1, which means inside the project's own row and
  // not at the first task.
  EXPECT_LT(contractXml.find("<Deadline>2027-05-31T17:00:00</Deadline>", summary),
            contractXml.find("<UID>1</UID>", summary));
  // A basisplanning comes back as baseline 0 of each task and milestone, with the moment it was
  // taken; the peildatum as the project's status date. A task added later has none.
  ProjectFile tracked = sampleProject();
  // Taken before the dates below are moved, so the baseline differs from the current plan. If both
  // were equal, an import that confused them would still pass.
  tracked.project.baseline = takeBaseline(tracked, "2026-09-01T07:45:00");
  tracked.tasks.edit(2).startDate = addDays(tracked.tasks[2].startDate, 3);
  tracked.tasks.edit(2).endDate = addDays(tracked.tasks[2].endDate, 5);
  Task later = tracked.tasks[0];
  // A new id after the baseline was taken: this copy has no saved dates, and the import must not
  // invent them.
  later.id = "later";
  later.name = "Later erbij";
  tracked.tasks.push_back(later);
  tracked.project.statusDate = *IsoDate::parse("2026-10-02");
  documents.push_back(tracked);
  // A plan that runs past "Einde": other planners read its last day as the project's finish,
  // and the end date itself comes back.
  ProjectFile past = sampleProject();
  // Puts one task 40 days past the project's end. FinishDate then has to show the task's last day,
  // while the loop below checks that the real end date also survives the trip.
  past.tasks.edit(1).endDate = addDays(past.project.endDate, 40);
  documents.push_back(past);
  const std::string pastXml = writeMspdi(past);
  EXPECT_NE(pastXml.find("<FinishDate>" + past.tasks[1].endDate.text() + "T17:00:00</FinishDate>"),
            std::string::npos);
  const std::string trackedXml = writeMspdi(tracked);
  EXPECT_NE(trackedXml.find("<StatusDate>2026-10-02T17:00:00</StatusDate>"), std::string::npos);
  const std::size_t baseline = trackedXml.find("<Baseline>");
  ASSERT_NE(baseline, std::string::npos);
  EXPECT_LT(trackedXml.find("<Number>0</Number>", baseline),
            trackedXml.find("</Baseline>", baseline));
  for (const ProjectFile& doc : documents) {
    const std::string xml = writeMspdi(doc);
    const ImportResult back = importProject(xml, ImportFormat::mspdi, "x");
    ASSERT_TRUE(back.ok()) << back.error;
    // The first line of the report is asked for only when the check fails, since the macro does
    // not evaluate the message otherwise. On success the list is empty and has no first line.
    EXPECT_TRUE(back.report.empty()) << back.report.lines().front();
    EXPECT_EQ(canonical(*back.file), canonical(doc));
  }
  // The sample comes back byte for byte.
  EXPECT_EQ(
      serializeProject(*importProject(writeMspdi(sampleProject()), ImportFormat::mspdi, "x").file),
      serializeProject(sampleProject()));
}

TEST(MspdiExport, FollowsTheSchemasOrderAndSaysWhatOtherPlannersNeed) {
  const std::string xml = writeMspdi(sampleProject());
  const auto at = [&](const std::string& s) { return xml.find(s); };
  // The project's elements in the schema's order, then the collections.
  const std::vector<std::string> order = {"<SaveVersion>",
                                          "<Name>",
                                          "<Title>",
                                          "<Subject>",
                                          "<Category>",
                                          "<Company>",
                                          "<ScheduleFromStart>",
                                          "<StartDate>",
                                          "<FinishDate>",
                                          "<CalendarUID>",
                                          "<ExtendedAttributes>",
                                          "<Calendars>",
                                          "<Tasks>"};
  // Compares neighbours by the first place where each element occurs. An element that is missing
  // in front of another gives npos, the largest value, and so fails against its follower.
  for (std::size_t i = 1; i < order.size(); ++i)
    EXPECT_LT(at(order[i - 1]), at(order[i])) << order[i];
  // A task's elements in the schema's order.
  const std::vector<std::string> taskOrder = {"<UID>",
                                              "<ID>",
                                              "<Name>",
                                              "<Type>",
                                              "<IsNull>",
                                              "<OutlineNumber>",
                                              "<OutlineLevel>",
                                              "<Priority>",
                                              "<Start>",
                                              "<Finish>",
                                              "<Duration>",
                                              "<DurationFormat>",
                                              "<Milestone>",
                                              "<Summary>",
                                              "<PercentComplete>",
                                              "<ConstraintType>",
                                              "<ConstraintDate>",
                                              "<ExtendedAttribute>"};
  std::size_t last = 0;
  for (const std::string& e : taskOrder) {
    // Each search starts again at the first uid 2 instead of at the last match, so the order of
    // the list is really tested: an element that stands too early gives a smaller position than
    // the one before it.
    const std::size_t p = xml.find(e, at("<UID>2</UID>"));
    EXPECT_GE(p, last) << e;
    last = p;
  }
  EXPECT_NE(at("<Duration>PT72H0M0S</Duration>"), std::string::npos);  // 9 working days of 8 hours
  // The line feed and the indentation are part of the match, so a change in the writer's layout
  // shows up here and in the calendar exceptions of the next test.
  EXPECT_NE(at("<DayType>1</DayType>\n     <DayWorking>0</DayWorking>"), std::string::npos);
  EXPECT_NE(at("<FromTime>08:00:00</FromTime>"), std::string::npos);
  EXPECT_NE(at("<PredecessorUID>"), std::string::npos);
}

// The plan's days off travel as exceptions of the calendar, durations count the working hours
// they leave, and a lag is written in tenths of a minute of working time.
TEST(MspdiExport, DaysOffAreExceptionsAndDurationsAndLagsAgreeWithThem) {
  ProjectFile f = sampleProject();
  // Moves the end of the project into January, so that the closing days and New Year's Day fall
  // within the plan.
  f.project.endDate = *IsoDate::parse("2027-01-08");
  f.project.calendar.closingDays = {{"Kerstsluiting", *IsoDate::parse("2026-12-28"),
                                     *IsoDate::parse("2027-01-01")}};
  f.tasks.editWhere([](const Task& t) { return t.id == "task-clean"; }, [](Task& t) {
    t.endDate = *IsoDate::parse("2027-01-05");  // 18-12 … 05-01: 7 working days are left
  });
  // Two working days of overlap: -2 x 4800 tenths of a minute gives the -9600 that is looked for
  // below.
  f.dependencies.editWhere([](const Dependency& d) { return d.toTaskId == "task-clean"; },
                           [](Dependency& d) { d.lag = -2; });
  const std::string xml = writeMspdi(f);
  // Repeats the writer's exact layout for one exception. The period runs from 00:00 on the first
  // day to 23:59 on the last, so both days are included.
  const auto exception = [](const char* from, const char* to, const char* name) {
    return std::string("<TimePeriod>\n      <FromDate>") + from + "T00:00:00</FromDate>\n      <ToDate>" +
           to + "T23:59:00</ToDate>\n     </TimePeriod>\n     <Occurrences>1</Occurrences>\n     <Name>" +
           name + "</Name>";
  };
  // Christmas on Friday, the closing days from Monday as one, New Year's Day with both names.
  EXPECT_NE(xml.find(exception("2026-12-25", "2026-12-25", "Eerste Kerstdag")), std::string::npos);
  EXPECT_NE(xml.find(exception("2026-12-28", "2026-12-31", "Kerstsluiting")), std::string::npos);
  EXPECT_NE(xml.find(exception("2027-01-01", "2027-01-01", "Nieuwjaarsdag / Kerstsluiting")),
            std::string::npos);
  EXPECT_EQ(xml.find("<Name>Tweede Kerstdag</Name>"), std::string::npos);  // a Saturday
  const std::size_t clean = xml.find("<Name>Eindschoonmaak</Name>");
  ASSERT_NE(clean, std::string::npos);
  // From Friday 18 December there is 1 day, then 4 from Monday to Thursday, none on Christmas Day
  // or in the closing week, and 2 in January: 7 x 8 = 56 hours. The search starts at the task's
  // name so that another task's duration cannot match.
  EXPECT_NE(xml.find("<Duration>PT56H0M0S</Duration>", clean), std::string::npos);
  EXPECT_NE(xml.find("<LinkLag>-9600</LinkLag>", clean), std::string::npos);
  // Back in: the same document, nothing reported.
  const ImportResult back = importProject(xml, ImportFormat::mspdi, "x");
  ASSERT_TRUE(back.ok()) << back.error;
  EXPECT_TRUE(back.report.empty()) << back.report.lines().front();
  EXPECT_EQ(serializeProject(*back.file), serializeProject(f));
  // A foreign calendar whose exception is a working day here is still reported.
  std::string foreign = xml;
  const std::string from = "<FromDate>2026-12-25T00:00:00</FromDate>";
  // Moves the beginning of the Christmas exception one day back. It then also covers Thursday the
  // 24th, which is a working day in this plan, so the calendar no longer agrees.
  foreign.replace(foreign.find(from), from.size(), "<FromDate>2026-12-24T00:00:00</FromDate>");
  EXPECT_EQ(importProject(foreign, ImportFormat::mspdi, "x").report.count(NotFit::calendars), 1);
  // A closed year fits; days off over more than ten years do not.
  ProjectFile closed = f;
  closed.project.endDate = *IsoDate::parse("2027-12-31");
  closed.project.calendar.closingDays = {{"Sluiting", *IsoDate::parse("2027-01-01"),
                                          *IsoDate::parse("2027-12-31")}};
  const std::string year = writeMspdi(closed);
  EXPECT_EQ(importProject(year, ImportFormat::mspdi, "x").report.count(NotFit::calendars), 0);
  std::string decades = year;
  const std::string to = "<ToDate>2027-12-31T23:59:00</ToDate>";
  ASSERT_NE(decades.find(to), std::string::npos);
  // Stretches the closed year to 2099. The calendar is then counted as something that does not fit
  // instead of being taken over as days off.
  decades.replace(decades.find(to), to.size(), "<ToDate>2099-12-31T23:59:00</ToDate>");
  EXPECT_EQ(importProject(decades, ImportFormat::mspdi, "x").report.count(NotFit::calendars), 1);
}

// ---- hostile input ----

// Every trick is refused, and the message says why in Dutch: the format it was read as and the
// reason (a document type, damaged XML with its line, too large, not a plan of the format).
TEST(HostileXml, EveryTrickIsRefusedAndSaysWhy) {
  std::string deep = "<Project xmlns=\"http://schemas.microsoft.com/project\">";
  for (int i = 0; i < 100000; ++i) deep += "<a>";
  // Well formed to the last tag, unlike the text above, so the refusal comes from the depth alone:
  // 300 nested tasks against a limit of 256 levels.
  std::string ganDeep = "<project><tasks>";
  for (int i = 0; i < 300; ++i) ganDeep += "<task id=\"" + std::to_string(i) + "\" name=\"x\">";
  for (int i = 0; i < 300; ++i) ganDeep += "</task>";
  ganDeep += "</tasks></project>";
  // Serves three purposes below: cut in half it is damaged, read as GanttProject it is the wrong
  // kind, and read as itself it must be accepted, which shows that the refusals are not caused by
  // the fixture.
  const std::string valid = mspdi({{1, 1, "Fase", "2026-09-01", "2026-09-02", ""}});
  struct Case {
    const char* what;
    std::string text;
    ImportFormat format;
    const char* why = "";
  };
  // The table keeps pointers into these three strings, so they have to be declared before it and
  // live as long as it does.
  const std::string doctype = "het noemt een documenttype (DOCTYPE), en zo’n bestand wordt niet gelezen";
  const std::string tooLarge = "te groot (meer dan 500 000 taken en koppelingen, of meer dan 256 niveaus diep)";
  const std::string wrongKind = "het is geen plan in dit formaat";
  // In the first case each entity stands for ten of the one before, so lol9 would grow to 10^8
  // copies of three letters. The refusal is for the document type itself, and the two external
  // entities get the same answer, so no entity has to be expanded or fetched to reach it.
  const Case cases[] = {
      {"billion laughs",
       "<?xml version=\"1.0\"?><!DOCTYPE lolz [<!ENTITY lol \"lol\">"
       "<!ENTITY lol2 \"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">"
       "<!ENTITY lol3 \"&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;\">"
       "<!ENTITY lol4 \"&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;\">"
       "<!ENTITY lol5 \"&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;\">"
       "<!ENTITY lol6 \"&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;\">"
       "<!ENTITY lol7 \"&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;\">"
       "<!ENTITY lol8 \"&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;\">"
       "<!ENTITY lol9 \"&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;\">]>"
       "<Project xmlns=\"http://schemas.microsoft.com/project\"><Title>&lol9;</Title></Project>",
       ImportFormat::mspdi, doctype.c_str()},
      {"external entity",
       "<?xml version=\"1.0\"?><!DOCTYPE p [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
       "<Project xmlns=\"http://schemas.microsoft.com/project\"><Title>&x;</Title></Project>",
       ImportFormat::mspdi, doctype.c_str()},
      {"external entity in a .gan",
       "<?xml version=\"1.0\"?><!DOCTYPE p [<!ENTITY x SYSTEM \"http://example.com/x\">]>"
       "<project name=\"&x;\"><tasks/></project>",
       ImportFormat::ganttProject, doctype.c_str()},
      {"an undeclared entity",
       "<Project xmlns=\"http://schemas.microsoft.com/project\"><Title>&x;</Title></Project>",
       ImportFormat::mspdi, "de XML is beschadigd of onvolledig (regel 1)"},
      {"10^5 levels", deep, ImportFormat::mspdi, "de XML is beschadigd of onvolledig (regel 1)"},
      {"300 nested tasks", ganDeep, ImportFormat::ganttProject, tooLarge.c_str()},
      {"truncated", valid.substr(0, valid.size() / 2), ImportFormat::mspdi,
       "de XML is beschadigd of onvolledig (regel 2)"},
      {"wrong namespace", mspdi({}, "", "", "http://example.com/project"), ImportFormat::mspdi,
       wrongKind.c_str()},
      {"no namespace", mspdi({}, "", "", ""), ImportFormat::mspdi, wrongKind.c_str()},
      {"a .gan as MSPDI", "<project name=\"x\"><tasks/></project>", ImportFormat::mspdi,
       wrongKind.c_str()},
      {"MSPDI as a .gan", valid, ImportFormat::ganttProject, wrongKind.c_str()},
      {"not XML", "{\"version\": 1}", ImportFormat::mspdi,
       "de XML is beschadigd of onvolledig (regel 1)"},
      {"empty", "", ImportFormat::ganttProject, "de XML is beschadigd of onvolledig (regel 1)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ImportResult r = importProject(c.text, c.format, "x");
    EXPECT_FALSE(r.ok());
    const std::string format =
        c.format == ImportFormat::mspdi ? "MS Project XML" : "GanttProject";
    // The whole sentence is compared, so a file refused for another reason than the expected one
    // also fails.
    EXPECT_EQ(r.error, "Dit bestand is niet leesbaar als " + format + ": " + c.why + ".");
  }
  EXPECT_TRUE(importProject(valid, ImportFormat::mspdi, "x").ok());  // the fixture itself is fine
}

TEST(HostileXml, MoreRecordsThanAPlanCanHoldAreRefused) {
  std::string links;
  // The links alone equal the limit and the two tasks go past it. They are empty and name no
  // predecessor, which shows that records count as they are read, not once they turn out to be
  // useful.
  for (std::size_t i = 0; i < kMaxProjectRecords; ++i) links += "<PredecessorLink/>";
  const ImportResult mspdiResult =
      importXml(mspdi({{1, 1, "Fase", "2026-09-01", "2026-09-02", ""},
                       {2, 2, "Taak", "2026-09-01", "2026-09-02", links}}));
  EXPECT_FALSE(mspdiResult.ok());
  EXPECT_EQ(mspdiResult.error,
            "Dit bestand is niet leesbaar als MS Project XML: te groot (meer dan 500 000 taken en "
            "koppelingen, of meer dan 256 niveaus diep).");
  std::string depends;
  for (std::size_t i = 0; i < kMaxProjectRecords; ++i) depends += "<depend id=\"2\"/>";
  // The same limit for the other format: here the depend elements in one task fill it, and the
  // task itself is one more.
  const ImportResult ganResult = importProject(
      "<project><tasks><task id=\"1\" name=\"A\">" + depends + "</task></tasks></project>",
      ImportFormat::ganttProject, "x");
  EXPECT_FALSE(ganResult.ok());
}

TEST(MspdiImport, NamelessPhasesAndMilestonesAreKeptUnderADefaultName) {
  const std::string d = "2026-09-01T08:00:00";
  // Names and title are blank or empty, and the import gets an empty name as well. There is then
  // no project name for the phase of loose tasks, which is why "Los" ends up in "Algemeen", where
  // other tests find the project's own name.
  const ImportResult r = importProject(mspdi({{1, 1, " ", d, d, ""},
                                              {2, 2, "Taak", d, d, ""},
                                              {3, 1, "", d, d, "<Milestone>1</Milestone>"},
                                              {4, 1, "Los", d, d, ""}},
                                             "<Title> </Title>"),
                                       ImportFormat::mspdi, "");
  ASSERT_TRUE(r.ok()) << r.error;
  const Shape s = shapeOf(*r.file);
  EXPECT_EQ(s.phases, (std::vector<std::string>{"Nieuwe fase", "Algemeen"}));
  EXPECT_EQ(s.taskPhase.at("Taak"), "Nieuwe fase");
  EXPECT_EQ(s.taskPhase.at("Los"), "Algemeen");
  EXPECT_EQ(s.milestones, std::vector<std::string>{"Nieuwe mijlpaal@2026-09-01"});
}

TEST(ImportFormats, ByExtension) {
  // Upper and lower case are treated alike. A bare "xml" has no dot and so no extension, and the
  // program's own .bwproj is not an import format; both give no value instead of a default.
  EXPECT_EQ(importFormatOfPath("/a/plan.xml"), ImportFormat::mspdi);
  EXPECT_EQ(importFormatOfPath("/a/PLAN.XML"), ImportFormat::mspdi);
  EXPECT_EQ(importFormatOfPath("schuur.gan"), ImportFormat::ganttProject);
  EXPECT_EQ(importFormatOfPath("plan.bwproj"), std::nullopt);
  EXPECT_EQ(importFormatOfPath("xml"), std::nullopt);
}

}  // namespace
}  // namespace bw
