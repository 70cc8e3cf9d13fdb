/*
 * Checks reading and writing of project documents: text goes through parseProjectText, or a parsed
 * JSON value through normalizeProject, and comes out as a repaired ProjectFile that
 * serializeProject turns back into text. Many tests compare that text exactly or read it a second
 * time, so member order, spacing and number form are part of what is checked. Bad parts of a
 * readable document are replaced by defaults, moved to a bound or dropped, while text that is not
 * strict JSON or has no usable project is refused as a whole. Default dates depend on today, so
 * the FileFormat fixture fixes that date before a test and clears it afterwards. The ProjectReader
 * tests at the end run without the fixture and look at limits on depth and record count, at
 * progress and at cancelling.
 */
#include "document/file_format.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "document/messages.h"
#include "document/numbers.h"
#include "document/sample.h"
#include "project_generator.h"

namespace bw {
namespace {

using nlohmann::json;

// Missing or broken dates fall back on today, so the tests need a fixed one. With 2026-12-15 the
// default project end, 90 days later, is 2027-03-15.
class FileFormat : public ::testing::Test {
 protected:
  void SetUp() override { setTodaySource([] { return *IsoDate::parse("2026-12-15"); }); }
  // The date source is set through a free function, not in the fixture object, so the fixed date
  // would otherwise outlive this test and reach others in the same process.
  void TearDown() override { setTodaySource({}); }

  // Uses EXPECT because a function with a return value cannot use ASSERT. On a refused text the
  // failure is recorded with the text, and an empty document comes back instead of an access to a
  // missing one.
  static ProjectFile read(const std::string& text) {
    ReadResult r = parseProjectText(text);
    EXPECT_TRUE(r.ok()) << text;
    return r.file.value_or(ProjectFile{});
  }
  // Dumps the value to text first, so tests built from JSON values still go through the text
  // reader and not through normalizeProject.
  static ProjectFile readProject(const json& value) { return read(value.dump()); }
};

// Dereferences the parse result without a check, so t must be a real date. Impossible dates such
// as 2026-02-30 belong in the JSON input of a test, not here.
IsoDate D(const char* t) { return *IsoDate::parse(t); }

// The exact bytes for a small document with default print settings, down to the two-space indent
// and the final line feed. The optional members "links", "calendar" and "contract" are absent
// because this plan has nothing to put in them. Several tests start from this text or expect to
// return to it.
const char* const kDakText = R"({
  "version": 1,
  "project": {
    "name": "Dak",
    "company": "",
    "projectNumber": "",
    "address": "",
    "description": "",
    "startDate": "2026-09-01",
    "endDate": "2026-09-30",
    "logo": ""
  },
  "phases": [
    {
      "id": "p1",
      "name": "Algemeen",
      "order": 1,
      "collapsed": false
    }
  ],
  "tasks": [],
  "milestones": [],
  "dependencies": [],
  "print": {
    "paperSize": "A4",
    "orientation": "auto",
    "fitMode": "auto",
    "margins": "normal",
    "multiPage": "auto",
    "customScale": 100,
    "fullPage": true,
    "horizontalPages": 2
  }
}
)";

// The print block in the expected text comes from the defaults of ProjectFile, as the test sets no
// print settings. The second input leaves out the empty strings and gives an empty print object,
// so reading has to fill in the same defaults.
TEST_F(FileFormat, WritesTheCanonicalForm) {
  ProjectFile f;
  f.project.name = "Dak";
  f.project.startDate = D("2026-09-01");
  f.project.endDate = D("2026-09-30");
  f.phases = {Phase{"p1", "Algemeen", 1, false}};
  EXPECT_EQ(serializeProject(f), kDakText);
  // Any member order and spacing on input gives the same text back.
  EXPECT_EQ(serializeProject(read(
                R"({"print":{},"phases":[{"collapsed":false,"order":1,"name":"Algemeen","id":"p1"}],
                    "project":{"endDate":"2026-09-30","startDate":"2026-09-01","name":"Dak"}})")),
            kDakText);
}

// The writer applies every repair rule to records that were never read from a file: the text
// itself is compared, since reading it back would repeat the repairs and hide a missing one.
TEST_F(FileFormat, WriterRepairsRecordsOnItsOwn) {
  // Each record below breaks a rule or sits next to one that does, so the expected text shows the
  // repairs working together.
  ProjectFile f;
  f.project.name = "Dak";
  f.project.startDate = D("2026-09-10");
  f.project.endDate = D("2026-09-01");  // before the start
  // The blank name drops p0, which makes p1 the first phase and so the home of tasks without a
  // valid phase. p1 keeps its order of 2: the remaining phases are not renumbered.
  f.phases = {Phase{"p0", "  ", 1, false}, Phase{"p1", " Ruwbouw\t", 2, true}};
  // t1 names an unknown phase and moves to p1, its end moves up to its start, and progress 150
  // becomes 100; t2's -5 becomes 0. Both tasks start before the project's own start of 2026-09-10
  // and keep their dates, so tasks are not clipped to the project's range.
  f.tasks = {Task{"t1", "ghost", "Muren", D("2026-09-05"), D("2026-09-03"), 150,
                  TaskStatus::planned, TaskPriority::high, "", 1},
             Task{"t2", "p1", "Dak", D("2026-09-06"), D("2026-09-08"), -5, TaskStatus::delayed,
                  TaskPriority::low, "n", 2}};
  // The name of m1 is trimmed and stays; m2 has nothing left after trimming and is dropped.
  f.milestones = {Milestone{"m1", " Oplevering ", D("2026-09-09"), ""},
                  Milestone{"m2", "  ", D("2026-09-09"), ""}};
  // d2 links a task to itself, d3 points to an unknown task and d5 repeats d4, so those three go.
  // d1 and d4 together form a cycle, which is not a reason to drop a link.
  f.dependencies = {Dependency{"d1", "t1", "t2"}, Dependency{"d2", "t1", "t1"},
                    Dependency{"d3", "t2", "ghost"}, Dependency{"d4", "t2", "t1"},
                    Dependency{"d5", "t2", "t1"}};
  // Halves round up, so 37.5 is written as 38; the 99 pages below are brought down to the upper
  // bound of 24.
  f.print.customScale = 37.5;
  f.print.horizontalPages = 99;
  EXPECT_EQ(serializeProject(f), R"({
  "version": 1,
  "project": {
    "name": "Dak",
    "company": "",
    "projectNumber": "",
    "address": "",
    "description": "",
    "startDate": "2026-09-10",
    "endDate": "2026-09-10",
    "logo": ""
  },
  "phases": [
    {
      "id": "p1",
      "name": "Ruwbouw",
      "order": 2,
      "collapsed": true
    }
  ],
  "tasks": [
    {
      "id": "t1",
      "phaseId": "p1",
      "name": "Muren",
      "startDate": "2026-09-05",
      "endDate": "2026-09-05",
      "progress": 100,
      "status": "planned",
      "priority": "high",
      "notes": "",
      "order": 1
    },
    {
      "id": "t2",
      "phaseId": "p1",
      "name": "Dak",
      "startDate": "2026-09-06",
      "endDate": "2026-09-08",
      "progress": 0,
      "status": "delayed",
      "priority": "low",
      "notes": "n",
      "order": 2
    }
  ],
  "milestones": [
    {
      "id": "m1",
      "name": "Oplevering",
      "date": "2026-09-09",
      "notes": ""
    }
  ],
  "dependencies": [
    {
      "id": "d1",
      "fromTaskId": "t1",
      "toTaskId": "t2"
    },
    {
      "id": "d4",
      "fromTaskId": "t2",
      "toTaskId": "t1"
    }
  ],
  "print": {
    "paperSize": "A4",
    "orientation": "auto",
    "fitMode": "auto",
    "margins": "normal",
    "multiPage": "auto",
    "customScale": 38,
    "fullPage": true,
    "horizontalPages": 24
  }
}
)");
}

TEST_F(FileFormat, RefusesOnlyNonJsonAndMissingProject) {
  const std::string invalid(msg(Msg::invalidProject));
  // Two kinds of refusal are mixed here: valid JSON whose root or "project" has the wrong type,
  // and text that strict JSON does not allow, such as a trailing comma, a leading zero or single
  // quotes. All of them must give the same message.
  const char* refused[] = {
      "[]", "{}", "{\"project\":null}", "{\"project\":\"x\"}", "{\"project\":1}", "42", "null",
      "", "not json", "{\"project\":{}", "{\"project\":{}} x", "{\"project\":{},}",
      "\xEF\xBB\xBF{\"project\":{}}",        // byte-order mark
      "{\"project\":{}} // comment",          // comments are not JSON
      "{\"project\":{\"name\":\"a\x01\"}}",   // raw control character in a string
      "{\"project\":{\"name\":\"\xff\"}}",    // invalid UTF-8
      "{'project':{}}", "{\"project\":{\"x\":NaN}}", "{\"project\":{\"x\":01}}",
  };
  for (const char* text : refused) {
    const ReadResult r = parseProjectText(text);
    EXPECT_FALSE(r.ok()) << text;
    EXPECT_EQ(r.error, invalid) << text;
  }
  // White space around the root is allowed, and an array passes as a project. It counts as a
  // record without members, so it gets the defaults.
  EXPECT_TRUE(parseProjectText(" \t\r\n{\"project\":[]}\n ").ok());
}

TEST_F(FileFormat, EmptyProjectGetsDefaults) {
  for (const char* text : {R"({"project":{}})", R"({"project":[]})"}) {
    const ProjectFile f = read(text);
    EXPECT_EQ(f.project.name, "");
    EXPECT_EQ(f.project.startDate, D("2026-12-15"));
    // Today plus 90 days: 16 days left in December, 31 in January, 28 in February and 15 in March.
    EXPECT_EQ(f.project.endDate, D("2027-03-15"));
    // A document is never left without a phase here, even when the text has no list of them. The
    // ASSERT stops the test before phases[0] is used on an empty list.
    ASSERT_EQ(f.phases.size(), 1u);
    EXPECT_EQ(f.phases[0].name, "Algemeen");
    EXPECT_EQ(f.phases[0].order, 1);
    // A generated id has no fixed text to compare with, so its length is checked instead. The ids
    // written in these tests are much shorter, which lets 36 characters mark a generated one.
    EXPECT_EQ(f.phases[0].id.size(), 36u);
    EXPECT_TRUE(f.tasks.empty() && f.milestones.empty() && f.dependencies.empty());
    EXPECT_EQ(f.print, defaultPrintSettings());
  }
}

TEST_F(FileFormat, RepairsProjectDates) {
  // An end before the start moves to the start; the start is the date that is trusted to stand.
  ProjectFile f = readProject({{"project", {{"startDate", "2026-10-01"}, {"endDate", "2026-09-01"}}}});
  EXPECT_EQ(f.project.endDate, D("2026-10-01"));
  f = readProject({{"project", {{"startDate", "2030-01-01"}}}});
  EXPECT_EQ(f.project.endDate, D("2030-01-01"));  // today + 90 is earlier
  // A number is no date even when its digits look like one. Counting 90 days from the start would
  // have given 2027-03-01, so the expected date shows that the count begins at today.
  f = readProject({{"project", {{"startDate", "2026-12-01"}, {"endDate", 20261201}}}});
  EXPECT_EQ(f.project.endDate, D("2027-03-15"));  // fallback counts from today
  // Dates are not trimmed, so the leading space makes this one invalid and today takes its place.
  // A number or a boolean is not turned into text either: name and logo become empty.
  f = readProject({{"project", {{"startDate", " 2026-09-01"}, {"name", 12}, {"logo", true}}}});
  EXPECT_EQ(f.project.startDate, D("2026-12-15"));
  EXPECT_EQ(f.project.name, "");
  EXPECT_TRUE(f.project.logo.empty());
}

TEST_F(FileFormat, RepairsTasks) {
  // The phases cover a blank name, an entry that is no record, and text where a number or boolean
  // belongs. The tasks start with an empty record, which is kept and given defaults, and end with
  // the number 17, which is dropped.
  const ProjectFile f = readProject(
      {{"project", json::object()},
       {"phases",
        {{{"id", "b"}, {"name", "Tweede"}, {"order", 0}},
         {{"id", "a"}, {"name", "  Eerste  "}, {"order", "2"}, {"collapsed", "true"}},
         {{"id", "blank"}, {"name", "   "}},
         "not a record"}},
       {"tasks",
        {json::object(),
         {{"id", "t1"}, {"phaseId", "blank"}, {"startDate", "2026-02-30"}, {"endDate", "2027-01-01"}},
         {{"id", "t2"}, {"phaseId", "a"}, {"startDate", "2026-02-30"}, {"endDate", "2026-01-01"},
          {"status", "Completed"}, {"priority", "urgent"}, {"order", "2"}, {"name", " x "}},
         {{"id", "t3"}, {"phaseId", "a"}, {"status", "in_progress"}, {"priority", "critical"},
          {"order", 2.5}, {"notes", "a\nb"}},
         17}}});
  ASSERT_EQ(f.phases.size(), 2u);
  EXPECT_EQ(f.phases[1].name, "Eerste");
  // The order was the text "2", which is not read as a number, and collapsed was the text "true",
  // which is not a boolean. Both fall back: 0 and false.
  EXPECT_EQ(f.phases[1].order, 0);
  EXPECT_FALSE(f.phases[1].collapsed);
  // Five entries went in; the bare number is the one that is lost.
  ASSERT_EQ(f.tasks.size(), 4u);
  const Task& empty = f.tasks[0];
  EXPECT_EQ(empty.id.size(), 36u);
  EXPECT_EQ(empty.phaseId, "b");  // first phase of the list, not the lowest order
  EXPECT_EQ(empty.name, "");
  EXPECT_EQ(empty.startDate, D("2026-12-15"));
  EXPECT_EQ(empty.endDate, D("2026-12-15"));
  EXPECT_EQ(empty.progress, 0);
  EXPECT_EQ(empty.status, TaskStatus::not_started);
  EXPECT_EQ(empty.priority, TaskPriority::normal);
  EXPECT_EQ(empty.order, 0);
  EXPECT_EQ(f.tasks[1].phaseId, "b");  // its phase was dropped
  EXPECT_EQ(f.tasks[1].startDate, D("2026-12-15"));
  // The start was repaired to 2026-12-15 and this end lies after it, so the end stays as given.
  EXPECT_EQ(f.tasks[1].endDate, D("2027-01-01"));
  // The end is compared with the repaired start, not with the impossible date in the input.
  // 2026-01-01 is before 2026-12-15 and so moves to it.
  EXPECT_EQ(f.tasks[2].endDate, D("2026-12-15"));
  // Choices are matched by exact spelling: "Completed" with a capital is unknown and gives the
  // default, as "urgent" does for the priority.
  EXPECT_EQ(f.tasks[2].status, TaskStatus::not_started);
  EXPECT_EQ(f.tasks[2].priority, TaskPriority::normal);
  EXPECT_EQ(f.tasks[2].order, 0);
  EXPECT_EQ(f.tasks[2].name, " x ");  // task names are not trimmed
  EXPECT_EQ(f.tasks[3].status, TaskStatus::in_progress);
  EXPECT_EQ(f.tasks[3].priority, TaskPriority::critical);
  // Order may be a fraction and is not rounded, unlike progress.
  EXPECT_EQ(f.tasks[3].order, 2.5);
  EXPECT_EQ(f.tasks[3].notes, "a\nb");
}

TEST_F(FileFormat, AllPhasesDroppedGivesOneGeneralPhaseHoldingAllTasks) {
  // The one phase has an empty name and is dropped, which leaves the list empty and brings in the
  // general phase. The first task points to the dropped phase, the second to one that never
  // existed; both have to end up in the new phase.
  const ProjectFile f = readProject({{"project", json::object()},
                                     {"phases", {{{"id", "x"}, {"name", ""}}}},
                                     {"tasks", {{{"phaseId", "x"}}, {{"phaseId", "y"}}}}});
  ASSERT_EQ(f.phases.size(), 1u);
  EXPECT_EQ(f.phases[0].name, "Algemeen");
  for (const Task& t : f.tasks) EXPECT_EQ(t.phaseId, f.phases[0].id);
}

TEST_F(FileFormat, ReadsProgress) {
  // Halves round up, so 44.5 gives 45 and 45.5 gives 46, and the result is held between 0 and 100.
  // Text is trimmed, Unicode spaces included, and may be decimal, hexadecimal, octal or binary; a
  // comma or a percent sign makes it no number. An array of one element counts as that element,
  // however often it is wrapped here, but [true] gives 0 while a bare true gives 1. The literal
  // with the no-break space is split because a hexadecimal escape would otherwise swallow the
  // digits 42.
  struct Case {
    json value;
    int expected;
  } cases[] = {
      {45.5, 46}, {44.5, 45}, {-3, 0}, {250, 100}, {" 60 ", 60}, {"12,5", 0}, {true, 1},
      {false, 0}, {nullptr, 0}, {"", 0}, {"  ", 0}, {"0x1F", 31}, {"0o17", 15}, {"0b101", 5},
      {"-0x10", 0}, {"1e1", 10}, {".5", 1}, {"5.", 5}, {"50%", 0}, {"Infinity", 0},
      {json::object(), 0}, {json::array(), 0}, {json::array({70}), 70}, {json::array({"33"}), 33},
      {json::array({json::array({12.5})}), 13}, {json::array({1, 2}), 0}, {json::array({nullptr}), 0},
      {json::array({true}), 0}, {-0.5, 0}, {99.5, 100}, {"\xC2\xA0" "42\xE2\x80\x83", 42},
  };
  // The value itself is added to the failure message, since the row number would say little in a
  // table this long.
  for (const auto& c : cases) {
    const ProjectFile f = readProject({{"project", json::object()}, {"tasks", {{{"progress", c.value}}}}});
    EXPECT_EQ(f.tasks.at(0).progress, c.expected) << c.value.dump();
  }
  // The last of repeated members counts, whatever its type.
  const ProjectFile twice = read(R"({"project":{},"tasks":[{"progress":5,"progress":[[" 7 "]]},
                                                          {"progress":[9],"progress":{}}]})");
  // The second member replaces the 5. Its two array levels are taken off and the text " 7 " is
  // trimmed, which gives 7.
  EXPECT_EQ(twice.tasks.at(0).progress, 7);
  // The object is the last value and is no number, so the result is 0; nothing of the earlier [9]
  // may remain.
  EXPECT_EQ(twice.tasks.at(1).progress, 0);
}

TEST_F(FileFormat, KeepsOnlyValidLinksFirstPerSuccessor) {
  // A dropped link does not use up the place of its successor. Link 1 takes b, so 2 goes; 3 has an
  // unknown source and leaves c free for 4; 5 links d to itself and leaves d free for 6. Link 7
  // takes a, which closes the cycle a, c, d, and the last valid pair, b to a, then comes too late.
  const ProjectFile f = read(R"({"project":{},"tasks":[{"id":"a"},{"id":"b"},{"id":"c"},{"id":"d"}],
    "dependencies":[
      {"id":"1","fromTaskId":"a","toTaskId":"b"},
      {"id":"2","fromTaskId":"c","toTaskId":"b"},
      {"id":"3","fromTaskId":"ghost","toTaskId":"c"},
      {"id":"4","fromTaskId":"a","toTaskId":"c"},
      {"id":"5","fromTaskId":"d","toTaskId":"d"},
      {"id":"6","fromTaskId":"c","toTaskId":"d"},
      {"id":"7","fromTaskId":"d","toTaskId":"a"},
      {"fromTaskId":"","toTaskId":"a"},
      {"fromTaskId":"b","toTaskId":"a"},
      "x", null]})");
  // Flattens each link to one string so that a single comparison covers the ids, the ends and the
  // order of the kept links.
  std::vector<std::string> kept;
  for (const Dependency& d : f.dependencies) kept.push_back(d.id + ":" + d.fromTaskId + ">" + d.toTaskId);
  EXPECT_EQ(kept, (std::vector<std::string>{"1:a>b", "4:a>c", "6:c>d", "7:d>a"}));

  // A two-task cycle survives.
  const ProjectFile cyc = read(R"({"project":{},"tasks":[{"id":"x"},{"id":"y"}],
    "dependencies":[{"fromTaskId":"x","toTaskId":"y"},{"fromTaskId":"y","toTaskId":"x"}]})");
  ASSERT_EQ(cyc.dependencies.size(), 2u);
  // The links had no id in the text and are kept with a generated one.
  EXPECT_EQ(cyc.dependencies[0].id.size(), 36u);
}

// Links beyond the first finish-to-start link from a task into each task go into `links`: of
// every type, to and from milestones, written only when there are any and read back as they
// were; bad entries are dropped and the rest kept.
TEST_F(FileFormat, TheLinksListHoldsEveryOtherLinkAndIsRepairedEntryByEntry) {
  // l1 is the first finish-to-start link between tasks into c and goes into "dependencies". The
  // others go into "links" for different reasons: l2 is the second such link into c, l3 has
  // another type, l4 ends at a milestone and l5 starts at one.
  ProjectFile f = read(kDakText);
  f.tasks.push_back(Task{"a", "p1", "Storten", D("2026-09-01"), D("2026-09-04")});
  f.tasks.push_back(Task{"b", "p1", "Riolering", D("2026-09-01"), D("2026-09-03")});
  f.tasks.push_back(Task{"c", "p1", "Begane grondvloer", D("2026-09-08"), D("2026-09-11")});
  f.milestones.push_back(Milestone{"m", "Oplevering", D("2026-09-11"), ""});
  f.dependencies.push_back(Dependency{"l1", "a", "c", 5});
  f.dependencies.push_back(Dependency{"l2", "b", "c", 0});
  f.dependencies.push_back(Dependency{"l3", "a", "b", -2, LinkType::SS});
  f.dependencies.push_back(Dependency{"l4", "c", "m", 0, LinkType::FF});
  f.dependencies.push_back(Dependency{"l5", "m", "a", 0});
  const std::string text = serializeProject(f);
  // A lag of 0 is left out, as l2 shows, while a negative one is written. The type appears in
  // "links" alone; an entry in "dependencies" is finish-to-start by its place.
  EXPECT_NE(text.find(R"(  "dependencies": [
    {
      "id": "l1",
      "fromTaskId": "a",
      "toTaskId": "c",
      "lag": 5
    }
  ],
  "links": [
    {
      "id": "l2",
      "fromId": "b",
      "toId": "c",
      "type": "FS"
    },
    {
      "id": "l3",
      "fromId": "a",
      "toId": "b",
      "type": "SS",
      "lag": -2
    },)"),
            std::string::npos)
      << text;
  const ProjectFile back = read(text);
  // In memory both lists are one, and reading puts the "dependencies" entries before those from
  // "links". The comparison holds because l1 also comes first in f.
  EXPECT_EQ(back.dependencies, f.dependencies);
  EXPECT_EQ(serializeProject(back), text);
  // A plan with only first links is written as before: no `links` member.
  f.dependencies.eraseIf([](const Dependency& d) { return d.id != "l1"; });
  // Removing all but l1 leaves nothing for the second list, and an empty list is not written.
  EXPECT_EQ(serializeProject(f).find("\"links\""), std::string::npos);

  // Two links are the same when both ends and the type agree, whatever their lag: 3 repeats 2 and
  // is dropped with its lag of 7, and 4 repeats link 1 from the other list. A start-to-start and a
  // finish-to-start link between the same tasks can both stay. An unknown or missing type drops
  // the entry and does not turn it into finish-to-start, while a lag of 5000 is brought down to
  // 999.
  const ProjectFile repaired = read(R"({"project":{},"tasks":[{"id":"a"},{"id":"b"}],
    "milestones":[{"id":"m","name":"Oplevering","date":"2026-09-11"}],
    "dependencies":[{"id":"1","fromTaskId":"a","toTaskId":"b"}],
    "links":[
      {"id":"2","fromId":"a","toId":"b","type":"SS","lag":3},
      {"id":"3","fromId":"a","toId":"b","type":"SS","lag":7},
      {"id":"4","fromId":"a","toId":"b","type":"FS"},
      {"id":"5","fromId":"a","toId":"m","type":"XX"},
      {"id":"6","fromId":"a","toId":"m"},
      {"id":"7","fromId":"ghost","toId":"m","type":"FS"},
      {"id":"8","fromId":"m","toId":"m","type":"FS"},
      {"id":"9","fromId":"b","toId":"m","type":"FF","lag":5000},
      {"fromId":"m","toId":"a","type":"SF"},
      "x", null]})");
  // The id is left out of these strings because the last kept link gets a generated one, checked
  // separately below.
  std::vector<std::string> kept;
  for (const Dependency& d : repaired.dependencies) {
    kept.push_back(d.fromTaskId + ">" + d.toTaskId + " " + std::string(toText(d.type)) + " " +
                   std::to_string(d.lag));
  }
  EXPECT_EQ(kept, (std::vector<std::string>{"a>b FS 0", "a>b SS 3", "b>m FF 999", "m>a SF 0"}));
  EXPECT_EQ(repaired.dependencies[3].id.size(), 36u);
}

TEST_F(FileFormat, RepairsMilestones) {
  // A milestone without a valid date is dropped, where a task would get today. "2026-9-1" lacks
  // the leading zeros and is no date, so m3 goes along with m5, which has none.
  const ProjectFile f = read(R"({"project":{},"milestones":[
      {"id":"m1","name":"  Oplevering ","date":"2026-12-22","notes":"n"},
      {"id":"m2","name":"   ","date":"2026-12-22"},
      {"id":"m3","name":"Kort","date":"2026-9-1"},
      {"name":"Zonder id","date":"2026-10-01"},
      {"id":"m5","name":"Geen datum"}, 5]})");
  ASSERT_EQ(f.milestones.size(), 2u);
  EXPECT_EQ(f.milestones[0].name, "Oplevering");
  EXPECT_EQ(f.milestones[0].notes, "n");
  EXPECT_EQ(f.milestones[1].id.size(), 36u);
}

TEST_F(FileFormat, RepairsPrintSettings) {
  // Calls the print repair directly, without a project around it, so each check depends on one
  // member and the rest take their defaults.
  const auto print = [](const json& value) { return normalizePrintSettings(value); };
  EXPECT_EQ(print(nullptr), defaultPrintSettings());
  EXPECT_EQ(print("A3"), defaultPrintSettings());
  // Numbers are brought to the nearest bound, 25 to 400 for the scale and 1 to 24 for the pages.
  EXPECT_EQ(print({{"customScale", 12.4}}).customScale, 25);
  EXPECT_EQ(print({{"customScale", 401}}).customScale, 400);
  EXPECT_EQ(print({{"customScale", 99.5}}).customScale, 100);
  // Text is not read as a number here, unlike for progress: "150" gives the default of 100.
  EXPECT_EQ(print({{"customScale", "150"}}).customScale, 100);
  EXPECT_EQ(print({{"horizontalPages", 0}}).horizontalPages, 1);
  EXPECT_EQ(print({{"horizontalPages", 30}}).horizontalPages, 24);
  EXPECT_EQ(print({{"horizontalPages", 2.5}}).horizontalPages, 3);
  // Text is not a boolean, so "no" leaves the default of true standing. The next check shows that
  // a real false is taken over.
  EXPECT_TRUE(print({{"fullPage", "no"}}).fullPage);
  EXPECT_FALSE(print({{"fullPage", false}}).fullPage);
  EXPECT_EQ(print({{"paperSize", "a4"}}).paperSize, PaperSize::A4);
  EXPECT_EQ(print({{"paperSize", "A2"}}).paperSize, PaperSize::A2);
  EXPECT_EQ(print({{"orientation", "Landscape"}}).orientation, PageOrientation::automatic);
  // Each member has a value other than its default, so one that was not read, or landed in the
  // wrong field, would show in the comparison.
  const PrintSettings all = print({{"paperSize", "A1"}, {"orientation", "landscape"},
                                   {"fitMode", "custom"}, {"margins", "large"},
                                   {"multiPage", "manual"}, {"customScale", 37.5},
                                   {"fullPage", false}, {"horizontalPages", 5}});
  EXPECT_EQ(all, (PrintSettings{PaperSize::A1, PageOrientation::landscape, FitMode::custom,
                                MarginSize::large, MultiPageMode::manual, 38, false, 5}));
  // A project without a print member gets the same settings as the direct call on null.
  EXPECT_EQ(readProject({{"project", json::object()}}).print, defaultPrintSettings());
}

TEST_F(FileFormat, OverflowingNumbersReadAsInfinite) {
  // Infinite values fail every "finite number" rule and fall back, like missing values.
  const ProjectFile f = read(R"({"project":{"name":"1e999"},
    "phases":[{"id":"p","name":"P","order":1e999}],
    "tasks":[{"progress":1e400,"order":-2e308,"name":"t"},{"progress":[1e999]},{"progress":"1e999"}],
    "print":{"customScale":1e999,"horizontalPages":-1e999}, "extra": 123456789e999})");
  EXPECT_EQ(f.project.name, "1e999");  // text is left alone
  // An infinite value is treated as missing and is not brought to the nearest bound. Progress
  // therefore becomes 0 and not 100, and the print scale further down becomes 100 and not 400.
  EXPECT_EQ(f.phases.at(0).order, 0);
  EXPECT_EQ(f.tasks.at(0).progress, 0);
  EXPECT_EQ(f.tasks.at(0).order, 0);
  EXPECT_EQ(f.tasks.at(1).progress, 0);
  EXPECT_EQ(f.tasks.at(2).progress, 0);
  EXPECT_EQ(f.print.customScale, 100);
  // The default of 2, not the lower bound of 1 that a large negative but finite number would give.
  EXPECT_EQ(f.print.horizontalPages, 2);
  // Large but representable numbers are ordinary numbers.
  const ProjectFile big = read(R"({"project":{},"tasks":[{"progress":18446744073709551616,"order":1e308}]})");
  EXPECT_EQ(big.tasks.at(0).progress, 100);
  EXPECT_EQ(big.tasks.at(0).order, 1e308);
  // The text has both an overflowing number and a trailing comma. Accepting the first must not
  // make the reader accept the second.
  EXPECT_FALSE(parseProjectText(R"({"project":{},"x":1e999,})").ok());  // still strict JSON
}

TEST_F(FileFormat, LoneSurrogateEscapesBecomeReplacementCharacters) {
  // The name holds a high surrogate without its partner and the company a low one. The address
  // holds a proper pair, then an escaped backslash followed by plain letters that look like an
  // escape and must not be treated as one.
  const ProjectFile f = read(
      R"({"project":{"name":"a\ud800b","company":"\udc00","address":"\ud83d\ude00 \\ud800"}})");
  // The replacement character U+FFFD is EF BF BD in UTF-8. The literal is split because b is a
  // hexadecimal digit and would be read as part of the escape.
  EXPECT_EQ(f.project.name, "a\xef\xbf\xbd" "b");
  EXPECT_EQ(f.project.company, "\xef\xbf\xbd");
  EXPECT_EQ(f.project.address, "\xf0\x9f\x98\x80 \\ud800");  // a pair, and an escaped backslash
  EXPECT_FALSE(parseProjectText(R"({"project":{"name":"\ud800"},})").ok());  // still strict JSON
}

TEST_F(FileFormat, LastOfRepeatedMembersCounts) {
  // Members are repeated on two levels, inside a project and as the project itself; the last one
  // counts on both.
  const ProjectFile f = read(R"({"project":{"name":"eerst","name":"laatst"},"project":{"name":"echt"}})");
  EXPECT_EQ(f.project.name, "echt");
}

TEST_F(FileFormat, DropsUnknownMembersAndRewritesVersion) {
  // Version 7 does not stop the read. The writer puts its own number there and writes no member it
  // does not know, at the top level, in the project or inside a task.
  const std::string written = serializeProject(read(
      R"({"version":7,"extra":{"a":1},"project":{"name":"N","colour":"red"},
          "tasks":[{"id":"t","phaseId":"p","bogus":true}],"phases":[{"id":"p","name":"P","x":1}]})"));
  EXPECT_EQ(written.find("extra"), std::string::npos);
  EXPECT_EQ(written.find("colour"), std::string::npos);
  EXPECT_EQ(written.find("bogus"), std::string::npos);
  EXPECT_NE(written.find("\"version\": 1,"), std::string::npos);
}

TEST_F(FileFormat, EscapesStringsAndWritesShortestNumbers) {
  ProjectFile f = read(R"({"project":{"name":"N"},"phases":[{"id":"p","name":"P"}]})");
  f.project.name = "q\"b\\s/\b\f\n\r\t\x01\x1f\x7f é – 😀";
  // The zero byte is appended on its own, because one inside the literal would end the string that
  // is assigned.
  f.project.name += '\0';
  f.tasks.push_back(Task{"t", "p", "T", D("2026-01-01"), D("2026-01-01"), 0,
                         TaskStatus::planned, TaskPriority::low, "", 2.5});
  // The values lie on both sides of the limits where the written form changes: 1e21 and 1e-7 need
  // an exponent, while 123456789012345680000 and 0.000001 are still written out. Negative zero is
  // included because it loses its sign.
  const double orders[] = {1, -3, 0.1, 1e21, 1e-7, 0.000001, 123456789012345680000.0, -0.0, 1e300};
  for (double o : orders) {
    f.tasks.edit(f.tasks.size() - 1).order = o;
    const std::string text = serializeProject(f);
    EXPECT_NE(text.find(R"("name": "q\"b\\s/\b\f\n\r\t\u0001\u001f)" "\x7f é – 😀\\u0000\""),
              std::string::npos);
    const ProjectFile back = read(text);
    EXPECT_EQ(back.project.name, f.project.name);
    EXPECT_EQ(back.tasks.at(0).order, o == 0 ? 0 : o);
    // A second write must give the same text, so a number may not change its form or its digits on
    // the way through.
    EXPECT_EQ(serializeProject(back), text);
  }
  // A positive exponent is written with its plus sign, and no decimals are added to a whole
  // number.
  EXPECT_EQ(formatNumber(1e21), "1e+21");
  EXPECT_EQ(formatNumber(1e-7), "1e-7");
  EXPECT_EQ(formatNumber(1.5e-7), "1.5e-7");
  EXPECT_EQ(formatNumber(0.000001), "0.000001");
  EXPECT_EQ(formatNumber(123456789012345680000.0), "123456789012345680000");
  EXPECT_EQ(formatNumber(-0.0), "0");
  EXPECT_EQ(formatNumber(2.5), "2.5");
  EXPECT_EQ(formatNumber(100), "100");
  EXPECT_EQ(formatNumber(-1234.5678), "-1234.5678");
}

TEST_F(FileFormat, WritingRepairsTheDocumentInMemory) {
  ProjectFile f = sampleProject();
  f.print.customScale = 37.5;
  f.print.horizontalPages = 99;
  f.phases.edit(0).name = "  ";                     // dropped: its tasks go to the next first phase
  // Links that used the old id now point to nothing. They are dropped and not carried over to the
  // new id.
  f.tasks.edit(1).id = "";                          // gets a new id
  f.dependencies.push_back(Dependency{"x", "task-walls", "ghost"});
  f.milestones.edit(0).name = " Start ";
  // The writer makes the repairs, so the text is already valid when it is read. The checks below
  // look at that result and not at f.
  const ProjectFile back = read(serializeProject(f));
  EXPECT_EQ(back.print.customScale, 38);
  EXPECT_EQ(back.print.horizontalPages, 24);
  EXPECT_EQ(back.phases.size(), 5u);
  // The first phase was dropped for its blank name, so the task that was in it now belongs to the
  // phase that has become first.
  EXPECT_EQ(back.tasks[0].phaseId, "phase-foundation");
  EXPECT_EQ(back.tasks[1].id.size(), 36u);
  EXPECT_EQ(back.milestones[0].name, "Start");
  // The link from the renamed task and the dangling link are gone.
  EXPECT_EQ(back.dependencies.size(), 14u);
  // Repairs settle in one pass: writing, reading and writing again changes nothing more.
  EXPECT_EQ(serializeProject(back), serializeProject(read(serializeProject(back))));

  // With no phases at all the writer adds the general phase itself, and no task is lost with the
  // phase it belonged to.
  ProjectFile none = sampleProject();
  none.phases.clear();
  const ProjectFile general = read(serializeProject(none));
  ASSERT_EQ(general.phases.size(), 1u);
  EXPECT_EQ(general.phases[0].name, "Algemeen");
  EXPECT_EQ(general.tasks.size(), 18u);
}

TEST_F(FileFormat, ParsedValueAndTextGiveTheSameDocument) {
  // There are two ways in, the text reader and the repair of a parsed value, and both must follow
  // the same rules. These texts have repeated members, nested progress, and arrays, objects or
  // nulls in places where another type belongs. The JSON library keeps the last of repeated
  // members when it parses, so the text reader has to do so as well.
  const char* texts[] = {
      R"({"project":{"name":"A","name":5,"startDate":"2026-01-01"},"phases":[{"id":"p","name":" P "}],
          "tasks":[{"id":"t","phaseId":"p","progress":[["4"]],"order":"1"},[1,2],{"id":"u","progress":{}}],
          "dependencies":[{"id":"d","fromTaskId":"t","toTaskId":"u"},[]],"print":[],"x":{"y":[{}]}})",
      R"({"project":[],"phases":{},"tasks":[{"id":"t","notes":"n","notes":null}],"milestones":[
          {"id":"m","name":"M","date":"2026-02-02"}],"print":{"fullPage":false,"fitMode":"width"}})",
      R"({"project":{},"project":{"name":"tweede"},"tasks":[{"id":"a"}],"tasks":[{"id":"b"}]})",
  };
  for (const char* text : texts) {
    const ReadResult fromText = parseProjectText(text);
    const ReadResult fromValue = normalizeProject(json::parse(text));
    ASSERT_TRUE(fromText.ok() && fromValue.ok()) << text;
    // Ids may be generated; compare everything else through the written text.
    ProjectFile a = *fromText.file;
    ProjectFile b = *fromValue.file;
    // The loop below uses one index for both lists, so they must have the same length first.
    ASSERT_EQ(a.tasks.size(), b.tasks.size());
    for (std::size_t i = 0; i < a.tasks.size(); ++i) {
      // Each read generates its own ids, which would make equal documents differ. The ids written
      // in these texts are short, so a length of 36 marks a generated one, and b takes over the id
      // of a.
      if (a.tasks[i].id.size() == 36) b.tasks.edit(i).id = a.tasks[i].id;
    }
    // The first phase has a generated id in these texts when the reader had to add the general
    // phase. It then holds all tasks, so each task in b can be pointed to the copied id.
    if (a.phases[0].id.size() == 36) {
      b.phases.edit(0).id = a.phases[0].id;
      b.tasks.editWhere([](const Task&) { return true; }, [&](Task& t) { t.phaseId = a.phases[0].id; });
    }
    EXPECT_EQ(serializeProject(a), serializeProject(b)) << text;
  }
  // The value route refuses the same things as the text route: a root that is no object, and a
  // project that is null.
  EXPECT_FALSE(normalizeProject(json::array()).ok());
  EXPECT_FALSE(normalizeProject(json{{"project", nullptr}}).ok());
}

TEST_F(FileFormat, RoundTripsByteForByte) {
  std::vector<ProjectFile> docs = {sampleProject(),
                                   bwtest::generateProject({300, 2, 3}),
                                   bwtest::generateProject({50, 5, 9})};
  for (const ProjectFile& doc : docs) {
    const std::string text = serializeProject(doc);
    const ProjectFile back = read(text);
    // Equality with the source shows that the generated plans need no repair. The text is compared
    // as well, because equal documents alone would not prove that the written form is stable.
    EXPECT_EQ(back, doc);
    EXPECT_EQ(serializeProject(back), text);
  }
}

// A project's own working calendar: written only when it differs from the default, read back
// whole, repaired part by part.
TEST_F(FileFormat, TheWorkingCalendarRoundTripsAndIsRepairedPartByPart) {
  ProjectFile f = read(kDakText);
  // c refers to the calendar inside f, so it changes when that calendar is reset further down. The
  // comparisons with c have to come before the reset.
  WorkCalendarSettings& c = f.project.calendar;
  c.region = BouwvakRegion::zuid;
  c.holidays = {LiberationDayRule::everyYear, true};
  c.durationInWorkingDays = true;
  c.bouwvak = {{2027, 30, 32}, {2028, 29, 31}};
  c.closingDays = {{"Roostervrije dagen", D("2026-12-28"), D("2026-12-31")}};
  const std::string text = serializeProject(f);
  // The calendar follows the logo inside the project. The "fridayAfterAscension" member is not
  // written while it is false, which is why it does not appear after "goodFriday".
  EXPECT_NE(text.find(R"(    "logo": "",
    "calendar": {
      "region": "zuid",
      "liberationDay": "everyYear",
      "goodFriday": true,
      "durationInWorkingDays": true,
      "bouwvak": [
        {
          "year": 2027,
          "fromWeek": 30,
          "toWeek": 32
        },
        {
          "year": 2028,
          "fromWeek": 29,
          "toWeek": 31
        }
      ],
      "closingDays": [
        {
          "name": "Roostervrije dagen",
          "startDate": "2026-12-28",
          "endDate": "2026-12-31"
        }
      ]
    }
  },
)"),
            std::string::npos)
      << text;
  const ProjectFile back = read(text);
  EXPECT_EQ(back, f);
  EXPECT_EQ(serializeProject(back), text);
  EXPECT_EQ(normalizeProject(json::parse(text)).file->project.calendar, c);

  // A calendar that asks for nothing but the defaults is not written at all.
  f.project.calendar = WorkCalendarSettings{};
  EXPECT_EQ(serializeProject(f), kDakText);
  // The calendar is present in this text but says no more than the defaults do, so the writer
  // leaves it out as if it had never been there.
  EXPECT_EQ(serializeProject(read(R"({"project":{"name":"Dak","startDate":"2026-09-01",
      "endDate":"2026-09-30","calendar":{"region":"geen","bouwvak":[]}},
      "phases":[{"id":"p1","name":"Algemeen","order":1}]})")),
            kDakText);

  struct Case {
    // Raw text that is pasted in after "calendar": and closed with two braces, so a row may end
    // the calendar and the project itself and open another. The row with "tweede" does this: its
    // second project has no calendar, and the first one's region is lost.
    const char* calendar;
    WorkCalendarSettings expected;
  };
  WorkCalendarSettings noord;
  // The rows that expect this also carry a number for durationInWorkingDays, which is no boolean
  // and stays false, or an earlier region that the last one replaces.
  noord.region = BouwvakRegion::noord;
  WorkCalendarSettings weeks;
  // In ISO week numbering 2026 has 53 weeks and 2027 has 52, so week 53 is valid in the first and
  // drops the entry in the second. That dropped entry does not replace weeks 31 to 33, which in
  // turn had replaced 30 to 32. The result is in year order, although 2027 came first in the
  // input.
  weeks.bouwvak = {{2026, 53, 53}, {2027, 31, 33}};
  WorkCalendarSettings closing;
  // Closing ranges keep the order of the input: January 2027 stays ahead of December 2026.
  closing.closingDays = {{"Sluitingsdag", D("2027-01-04"), D("2027-01-04")},
                         {"Kerst", D("2026-12-24"), D("2026-12-31")}};
  const Case cases[] = {
      {R"("noord")", {}},
      {R"([])", {}},
      {R"({"region":"Noord","liberationDay":"altijd","goodFriday":"ja"})", {}},
      {R"({"region":"noord","durationInWorkingDays":1})", noord},
      {R"({"region":"midden","region":"noord"})", noord},
      {R"({"region":"noord"}},"project":{"name":"tweede")", {}},  // the last project counts
      // Entries a year cannot have are dropped; of two entries for one year the last counts.
      {R"({"bouwvak":[{"year":2027,"fromWeek":30,"toWeek":32},{"year":2027,"fromWeek":31,"toWeek":33},
          {"year":2026,"fromWeek":53,"toWeek":53},{"year":2027,"fromWeek":52,"toWeek":53},
          {"year":2028,"fromWeek":30.5,"toWeek":32},{"year":"2028","fromWeek":30,"toWeek":32},
          {"year":2029,"fromWeek":33,"toWeek":31},{"year":2030,"fromWeek":0,"toWeek":2},[2031,1,3],7]})",
       weeks},
      // A range without a start is dropped; an end before the start or none moves to the start;
      // a name is trimmed, and an empty one is "Sluitingsdag".
      {R"({"closingDays":[{"name":"  ","startDate":"2027-01-04"},{"name":"Geen","endDate":"2027-01-05"},
          {"name":" Kerst ","startDate":"2026-12-24","endDate":"2026-12-31"},
          {"name":"Weg","startDate":"2026-02-30","endDate":"2026-03-01"},"2026-12-24"]})",
       closing},
  };
  for (const Case& k : cases) {
    const ProjectFile r = read(std::string(R"({"project":{"calendar":)") + k.calendar + "}}");
    EXPECT_EQ(r.project.calendar, k.expected) << k.calendar;
  }
  // At most a thousand closing ranges are kept, their names cut to 200 bytes at a character.
  std::string many = R"({"project":{"calendar":{"closingDays":[)";
  // These entries end with a comma, so the one added after the loop is needed to make the list
  // valid JSON.
  for (int i = 0; i < 1500; ++i) many += R"({"name":"x","startDate":"2027-01-04"},)";
  many += R"({"name":")" + std::string(199, 'a') + "\u00e9" + R"(","startDate":"2027-01-04"}]}}})";
  const ProjectFile capped = read(many);
  EXPECT_EQ(capped.project.calendar.closingDays.size(), 1000u);
  ProjectFile longName = read(kDakText);
  // The name is 199 letters and a character of two bytes, 201 bytes in all. A cut at exactly 200
  // would leave half a character, so that character goes as a whole and 199 bytes remain.
  longName.project.calendar.closingDays = {
      {std::string(199, 'a') + "\u00e9", D("2027-01-04"), D("2027-01-04")}};
  EXPECT_EQ(read(serializeProject(longName)).project.calendar.closingDays.at(0).name,
            std::string(199, 'a'));
  // Unknown members are dropped and a calendar nested far too deep does not stop the read.
  std::string deep = R"({"project":{"calendar":{"x":)";
  // The open arrays stand before the region, so the reader has to find its way out of all 200
  // levels to read that member.
  for (int i = 0; i < 200; ++i) deep += "[";
  for (int i = 0; i < 200; ++i) deep += "]";
  deep += R"(,"region":"zuid"}}})";
  EXPECT_EQ(read(deep).project.calendar.region, BouwvakRegion::zuid);
}

// The contract term: written only for a plan that keeps one, after the calendar; read back
// whole; repaired member by member, its register entry by entry.
TEST_F(FileFormat, TheContractTermRoundTripsAndIsRepairedPartByPart) {
  ProjectFile f = read(kDakText);
  // One setting that differs from the default is enough to have the whole calendar written, which
  // puts the contract after the calendar in this text.
  f.project.calendar.holidays.fridayAfterAscension = true;
  ContractTerm c;
  c.start = D("2027-03-01");
  c.kind = TermKind::workingDays;
  c.value = 60;
  c.extension = 2;
  c.penaltyPerDay = 125.5;
  c.client = "Gemeente \"Dokkum\"";
  c.reference = "B-2027/14";
  UnworkableDay frost{D("2027-03-03"),           DayPart::whole, WeatherCause::frost, 6.5,
                      EntryStatus::acknowledged, "nachtvorst"};
  UnworkableDay rain{D("2027-03-02"), DayPart::half,         WeatherCause::rain,
                     std::nullopt,    EntryStatus::disputed, ""};
  // The entries are in date order although frost is declared first. Reading sorts the register by
  // date, so another order here would make the comparison with f fail.
  c.register_ = {rain, frost};
  f.project.contract = c;
  const std::string text = serializeProject(f);
  EXPECT_NE(text.find(R"(      "goodFriday": false,
      "fridayAfterAscension": true,
)"),
            std::string::npos);
  // A term in working days writes its value and no date. Missing hours are written as null, so the
  // member is there in each entry.
  EXPECT_NE(text.find(R"(      "closingDays": []
    },
    "contract": {
      "start": "2027-03-01",
      "kind": "workingDays",
      "value": 60,
      "extension": 2,
      "penaltyPerDay": 125.5,
      "client": "Gemeente \"Dokkum\"",
      "reference": "B-2027/14",
      "register": [
        {
          "date": "2027-03-02",
          "part": "half",
          "cause": "rain",
          "hours": null,
          "status": "disputed",
          "remark": ""
        },
        {
          "date": "2027-03-03",
          "part": "whole",
          "cause": "frost",
          "hours": 6.5,
          "status": "acknowledged",
          "remark": "nachtvorst"
        }
      ]
    }
  },
)"),
            std::string::npos)
      << text;
  const ProjectFile back = read(text);
  EXPECT_EQ(back, f);
  EXPECT_EQ(serializeProject(back), text);
  EXPECT_EQ(normalizeProject(json::parse(text)).file->project.contract, c);

  // A fixed date writes its date and no value; without a calendar of its own the contract
  // follows the logo.
  f.project.calendar = {};
  f.project.contract->kind = TermKind::date;
  f.project.contract->date = D("2027-06-30");
  // A date term does not write its value, so reading gives 1 again. With the earlier 60 left in
  // place, the comparison after the read would fail.
  f.project.contract->value = 1;  // what a date term reads back
  f.project.contract->register_.clear();
  const std::string dated = serializeProject(f);
  EXPECT_NE(dated.find(R"(    "logo": "",
    "contract": {
      "start": "2027-03-01",
      "kind": "date",
      "date": "2027-06-30",
      "extension": 2,)"),
            std::string::npos)
      << dated;
  EXPECT_EQ(read(dated), f);
  f.project.contract.reset();
  EXPECT_EQ(serializeProject(f), kDakText);

  // Repairs: the project's start for a start that is no date, defaults for unknown choices,
  // numbers within the limits, entries without a date dropped, the rest in date order.
  const ProjectFile r = read(R"({"project":{"startDate":"2027-02-01","contract":{
      "start":"1-3-2027","kind":"werkdagen","value":99999,"extension":-4,"penaltyPerDay":"veel",
      "client":7,"register":[{"date":"2027-03-09","part":"kwart","cause":"hagel","hours":30,
      "status":"erkend","remark":"r"},{"part":"half"},"2027-03-01",{"date":"2027-03-08",
      "part":"half","cause":"snow","hours":2,"status":"weeklyReport"}]}}})");
  ASSERT_TRUE(r.project.contract);
  const ContractTerm& k = *r.project.contract;
  EXPECT_EQ(k.start, D("2027-02-01"));
  EXPECT_EQ(k.kind, TermKind::workingDays);
  // Numbers outside the limits move to a bound, 99999 to the upper and -4 to 0, but the text
  // "veel" is no number and gives the default penalty of 60.
  EXPECT_EQ(k.value, contractLimits::kMaxTermValue);
  EXPECT_EQ(k.extension, 0);
  EXPECT_EQ(k.penaltyPerDay, 60);
  EXPECT_EQ(k.client, "");
  ASSERT_EQ(k.register_.size(), 2u);
  // This entry came last in the input and stands first now, because the register is sorted by
  // date.
  EXPECT_EQ(k.register_[0], (UnworkableDay{D("2027-03-08"), DayPart::half, WeatherCause::snow, 2.0,
                                           EntryStatus::weeklyReport, ""}));
  EXPECT_EQ(k.register_[1], (UnworkableDay{D("2027-03-09"), DayPart::whole, WeatherCause::other,
                                           std::nullopt, EntryStatus::reported, "r"}));
  // A contract that is no record is none; a date term without its date ends on its start.
  EXPECT_FALSE(read(R"({"project":{"contract":[1,2]}})").project.contract);
  const ProjectFile noDate =
      read(R"({"project":{"contract":{"start":"2027-03-01","kind":"date"}}})");
  // The term could not be worked with without a date, so its start is used.
  EXPECT_EQ(noDate.project.contract->date, D("2027-03-01"));
  // At most ten thousand register entries are kept.
  std::string many = R"({"project":{"contract":{"register":[)";
  for (int i = 0; i < 12000; ++i) many += R"({"date":"2027-03-01"},)";
  many += R"({"date":"2027-03-02"}]}}})";
  EXPECT_EQ(read(many).project.contract->register_.size(), contractLimits::kMaxRegisterEntries);
  // One note covers the whole cut, however many entries were lost; here 2001 of the 12,001 are
  // gone.
  EXPECT_EQ(parseProjectText(many).notes,
            (std::vector<std::string>{std::string(msg(Msg::readContractCut))}));
}

// A count of the contract outside its bounds is the nearest bound, and the read says so; a
// register that uses up what one member may hold leaves the members after it whole.
TEST_F(FileFormat, ContractCountsTakeTheNearestBoundAndCutsAreSaid) {
  // The note ends with the number that was kept, so each row adds its own value and the last word.
  const std::string termNote =
      "De termijn in dit bestand lag buiten 1 tot 5.000 of was geen heel getal; hij is ";
  struct Case {
    const char* value;
    int kept;
    bool said;
  };
  // 1e18 is far beyond an int and still has to end at the upper bound of 5000. A fraction is
  // rounded, 2.5 to 3, and this is reported as well. The text "60" is no number: it counts as
  // missing and gives the default of 1 without a note.
  const Case cases[] = {{"1e18", 5000, true}, {"-5", 1, true},   {"0", 1, true},
                        {"2.5", 3, true},     {"60", 60, false}, {"\"60\"", 1, false}};
  for (const Case& c : cases) {
    const ReadResult r =
        parseProjectText(std::string(R"({"project":{"contract":{"value":)") + c.value + "}}}");
    ASSERT_TRUE(r.ok()) << c.value;
    EXPECT_EQ(r.file->project.contract->value, c.kept) << c.value;
    EXPECT_EQ(r.notes.size(), c.said ? 1u : 0u) << c.value;
    if (c.said) EXPECT_EQ(r.notes[0], termNote + std::to_string(c.kept) + " geworden.");
  }
  const ReadResult longer = parseProjectText(R"({"project":{"contract":{"extension":-4}}})");
  EXPECT_EQ(longer.file->project.contract->extension, 0);
  EXPECT_EQ(longer.notes, (std::vector<std::string>{
                              "De verlenging in dit bestand lag buiten 0 tot 5.000 werkdagen of "
                              "was geen heel getal; ze is 0 geworden."}));

  // 12 000 register days of ten members each, then the term's own members.
  std::string big = R"({"project":{"contract":{"register":[)";
  // Four unknown members bring each day to ten, 120,000 over the whole register. The register
  // stands before the other members of the term, so a limit used up here could otherwise cost
  // those members too.
  for (int i = 0; i < 12000; ++i) {
    big += R"({"date":"2027-03-01","part":"half","cause":"rain","hours":3,"status":"reported",)"
           R"("remark":"r","a":1,"b":2,"c":3,"d":4},)";
  }
  big += R"({"date":"2027-03-02"}],"kind":"weeks","value":7,"extension":2,"penaltyPerDay":100}}})";
  const ReadResult cut = parseProjectText(big);
  ASSERT_TRUE(cut.ok());
  const ContractTerm& term = *cut.file->project.contract;
  // The members after the register must come through with their own values, and the cut is still
  // reported once.
  EXPECT_EQ(term.kind, TermKind::weeks);
  EXPECT_EQ(term.value, 7);
  EXPECT_EQ(term.extension, 2);
  EXPECT_EQ(term.penaltyPerDay, 100);
  EXPECT_EQ(cut.notes, (std::vector<std::string>{std::string(msg(Msg::readContractCut))}));
}

}  // namespace
namespace {

TEST(ProjectReader, DeepNestingIsRefusedWithoutTakingMemory) {
  // A million open arrays: refused as an invalid project (and quickly: no frame per level).
  const ReadResult deep = parseProjectText(std::string(1000000, '['));
  EXPECT_FALSE(deep.ok());
  EXPECT_EQ(deep.error, "Dit bestand is geen geldig Balkwerk-project.");
  // An unknown member nested a hundred deep is still skipped; three hundred deep is no project.
  const auto withExtra = [](int depth) {
    std::string text = serializeProject(sampleProject());
    // The last closing brace belongs to the root, so the extra member is added at the top level of
    // a document that is otherwise complete.
    text.insert(text.rfind('}'), R"(,"extra":)" + std::string(depth, '[') + std::string(depth, ']'));
    return parseProjectText(text);
  };
  const ReadResult read = withExtra(100);
  ASSERT_TRUE(read.ok()) << read.error;
  // The tasks must all be there: skipping the nested member may not lose what was read before it.
  EXPECT_EQ(read.file->tasks.size(), sampleProject().tasks.size());
  EXPECT_FALSE(withExtra(300).ok());
}

TEST(ProjectReader, MoreRecordsThanAPlanCanHaveAreRefused) {
  // Counted over all four lists, and before each record takes its memory.
  const auto withRecords = [](std::size_t phases, std::size_t tasks) {
    // The entries are as small as they can be, so the count decides and not the size of the text.
    // An empty array counts as an entry just as an empty object does.
    std::string text = R"({"project":{"name":"x"},"phases":[)";
    for (std::size_t i = 0; i < phases; ++i) text += i ? ",[]" : "[]";
    text += R"(],"tasks":[)";
    for (std::size_t i = 0; i < tasks; ++i) text += i ? ",{}" : "{}";
    return parseProjectText(text + "]}");
  };
  // The records are split over two lists so that neither passes the limit alone. A count kept
  // separately for each list would let this text through.
  const ReadResult over = withRecords(kMaxProjectRecords / 2, kMaxProjectRecords / 2 + 1);
  EXPECT_FALSE(over.ok());
  EXPECT_EQ(over.error, "Dit bestand is geen geldig Balkwerk-project.");
  const ReadResult many = withRecords(10, 100'000);
  ASSERT_TRUE(many.ok());
  EXPECT_EQ(many.file->tasks.size(), 100'000u);
}

TEST(ProjectReader, AWatchedReadTellsHowFarItGotAndStopsWhenAsked) {
  ProjectFile file = bwtest::generateProject({2000, 2, 5});
  const std::string text = serializeProject(file);
  // The text must be several times longer than the 64 KiB between two looks at the progress.
  // Otherwise the stopped read below could not be told apart from one that reached the end.
  ASSERT_GT(text.size(), 4u * 65536);
  ReadProgress watched;
  const ReadResult read = parseProjectText(text, &watched);
  ASSERT_TRUE(read.ok());
  EXPECT_EQ(*read.file, file);
  EXPECT_EQ(watched.total.load(), text.size());
  // Progress is updated in steps, so after a complete read it may lag behind the end by less than
  // one step, but it never passes the total.
  EXPECT_GT(watched.done.load(), text.size() - 65536);
  EXPECT_LE(watched.done.load(), text.size());

  ReadProgress stopped;
  // The flag is set before the read begins, so the test needs no second thread and the place where
  // the read stops does not depend on timing.
  stopped.cancelled = true;
  EXPECT_FALSE(parseProjectText(text, &stopped).ok());
  // It stopped at the first look, at the first value past 64 KiB.
  EXPECT_GE(stopped.done.load(), 65536u);
  // The look comes at a value and not at an exact byte, so the stop may fall a little past 65536.
  // The margin of 1024 bytes leaves room for that.
  EXPECT_LT(stopped.done.load(), 65536u + 1024);

  // A text that needs the repair pass (a number too large for a double) counts three passes.
  std::string overflowing = text;
  // The number belongs to an unknown member that is dropped later, yet it still has to be dealt
  // with before the text can be read.
  overflowing.insert(overflowing.rfind('}'), R"(,"extra":1e999)");
  ReadProgress repaired;
  ASSERT_TRUE(parseProjectText(overflowing, &repaired).ok());
  // The total covers all passes from the start, so the share that is done does not fall back when
  // the next pass begins.
  EXPECT_EQ(repaired.total.load(), 3 * overflowing.size());
  EXPECT_GT(repaired.done.load(), 3 * overflowing.size() - 65536);
}

}  // namespace
}  // namespace bw
