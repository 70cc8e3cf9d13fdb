// Planning in working days: the link rule with its lag, early starts, speling, durations that
// keep their working days, and pushes along chains.

#include "planning/network.h"

#include <gtest/gtest.h>

#include <random>

#include "document/file_format.h"
#include "document/sample.h"

namespace bw {
namespace {

IsoDate D(const char* text) {
  return *IsoDate::parse(text);
}

// Region Midden, Good Friday a working day, the project's own bouwvak 2027 in weeks 30–32
// (26-07 … 13-08-2027), and a closing week at the year's end.
WorkCalendarSettings midden2027() {
  WorkCalendarSettings s;
  s.region = BouwvakRegion::midden;
  s.bouwvak.push_back({2027, 30, 32});
  s.closingDays.push_back({"Kerstsluiting", D("2027-12-27"), D("2027-12-31")});
  s.durationInWorkingDays = true;
  return s;
}

Task task(const char* id, const char* start, const char* end) {
  Task t;
  t.id = id;
  t.name = std::string("Taak ") + id;
  t.phaseId = "f";
  t.startDate = D(start);
  t.endDate = D(end);
  return t;
}

ProjectFile plan(std::vector<Task> tasks, std::vector<Dependency> links) {
  ProjectFile f;
  f.project.name = "Twaalf woningen";
  f.project.startDate = D("2027-01-04");
  f.project.endDate = D("2027-12-17");
  f.project.calendar = midden2027();
  f.phases.push_back(Phase{"f", "Ruwbouw", 1, false});
  for (Task& t : tasks) f.tasks.push_back(std::move(t));
  for (Dependency& d : links) f.dependencies.push_back(std::move(d));
  return f;
}

class Planning : public ::testing::Test {
 protected:
  WorkCalendar calendar{midden2027()};
  WorkingDayTable days{calendar, D("2027-01-01"), D("2027-12-31")};
};

TEST_F(Planning, TheWorkedExample) {
  // A runs 1-3 … 12-3-2027: 10 working days; B follows with lag 2 and holds 10 working days.
  EXPECT_EQ(days.between(D("2027-03-01"), D("2027-03-12")), 10);
  const IsoDate start = earliestStart(days, D("2027-03-12"), 2);
  EXPECT_EQ(start, D("2027-03-17"));  // Wednesday
  const DateSpan b = movedSpan(days, true, {D("2027-03-01"), D("2027-03-12")}, start);
  EXPECT_EQ(b.end, D("2027-03-31"));  // Tweede Paasdag 29-3 is not counted
}

TEST_F(Planning, TheLinkRuleAcrossDaysOff) {
  struct Case {
    const char* what;
    const char* end;
    int lag;
    const char* earliest;
  } cases[] = {
      {"lag 0: the next working day", "2027-03-10", 0, "2027-03-11"},
      {"over a weekend", "2027-03-12", 0, "2027-03-15"},
      {"over Tweede Paasdag", "2027-03-26", 0, "2027-03-30"},
      {"a lag of 5 over Koningsdag", "2027-04-23", 5, "2027-05-04"},
      {"into the bouwvak: after it", "2027-07-23", 0, "2027-08-16"},
      {"a lag through the bouwvak", "2027-07-21", 3, "2027-08-17"},
      {"an end on a Saturday", "2027-03-13", 0, "2027-03-15"},
      {"−1: the predecessor's last working day", "2027-03-12", -1, "2027-03-12"},
      {"−1 with an end on a Sunday", "2027-03-14", -1, "2027-03-12"},
      {"−2: the working day before that", "2027-03-30", -2, "2027-03-26"},
      {"the closing week", "2027-12-24", 0, "2028-01-03"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(earliestStart(days, D(c.end), c.lag), D(c.earliest));
  }
}

TEST_F(Planning, EarlyStartsCountWorkingDays) {
  // Predecessor ends Friday 12-3, lag 0: the successor may start Monday 15-3.
  EXPECT_EQ(workingDaysEarly(days, D("2027-03-12"), 0, D("2027-03-15")), 0);
  EXPECT_EQ(workingDaysEarly(days, D("2027-03-12"), 0, D("2027-03-20")), 0);  // late is fine
  EXPECT_EQ(workingDaysEarly(days, D("2027-03-12"), 0, D("2027-03-13")), 0);  // works Monday
  EXPECT_EQ(workingDaysEarly(days, D("2027-03-12"), 0, D("2027-03-10")), 3);  // We, Th, Fr
  EXPECT_EQ(workingDaysEarly(days, D("2027-03-12"), 2, D("2027-03-15")), 2);
  EXPECT_EQ(workingDaysEarly(days, D("2027-03-12"), -1, D("2027-03-12")), 0);
  EXPECT_EQ(workingDaysEarly(days, D("2027-03-12"), -1, D("2027-03-11")), 1);
}

// The latest end is the last day that keeps the rule: ending then is in time, a day later is
// not (where that day is a working day).
TEST_F(Planning, TheLatestEndIsTheLastEndThatKeepsTheRule) {
  std::mt19937 random(5);
  std::uniform_int_distribution<int> day(0, 330), lag(-5, 12);
  for (int i = 0; i < 2000; ++i) {
    const IsoDate start = addDays(D("2027-01-10"), day(random));
    const int l = lag(random);
    const IsoDate latest = latestEnd(days, start, l);
    SCOPED_TRACE(testing::Message() << start.text() << " lag " << l << " latest " << latest.text());
    EXPECT_EQ(workingDaysEarly(days, latest, l, start), 0);
    IsoDate later = addDays(latest, 1);
    while (!days.isWorkingDay(later)) later = addDays(later, 1);
    EXPECT_GT(workingDaysEarly(days, later, l, start), 0);
  }
}

TEST_F(Planning, TheTableAgreesWithTheCalendar) {
  std::mt19937 random(11);
  std::uniform_int_distribution<int> day(-400, 900), count(1, 60);
  for (int i = 0; i < 3000; ++i) {
    const IsoDate a = addDays(D("2027-01-01"), day(random));
    const IsoDate b = addDays(a, count(random));
    const long long n = count(random);
    SCOPED_TRACE(testing::Message() << a.text() << " " << b.text() << " " << n);
    EXPECT_EQ(days.between(a, b), calendar.workingDaysBetween(a, b));
    EXPECT_EQ(days.forward(a, n), calendar.endAfterWorkingDays(a, n));
    EXPECT_EQ(days.back(b, n), calendar.workingDayBack(b, n));
    EXPECT_EQ(days.isWorkingDay(a), calendar.isWorkingDay(a));
  }
}

TEST_F(Planning, MovedTasksKeepTheirWorkingDays) {
  struct Case {
    const char* what;
    bool inWorkingDays;
    const char* start;
    const char* end;
    const char* to;
    const char* movedEnd;
  } cases[] = {
      // Dakbedekking, 10 wd, one week earlier into the bouwvak: it ends when ten are done.
      {"into the bouwvak", true, "2027-08-16", "2027-08-27", "2027-08-09", "2027-08-27"},
      {"a start on a day off counts from the next", true, "2027-03-01", "2027-03-05", "2027-03-27",
       "2027-04-05"},
      {"calendar days when the option is off", false, "2027-08-16", "2027-08-27", "2027-08-09",
       "2027-08-20"},
      {"0 working days keep their calendar days", true, "2027-07-26", "2027-07-30", "2027-03-01",
       "2027-03-05"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const DateSpan moved = movedSpan(days, c.inWorkingDays, {D(c.start), D(c.end)}, D(c.to));
    EXPECT_EQ(moved.start, D(c.to));
    EXPECT_EQ(moved.end, D(c.movedEnd));
  }
}

TEST(PlanAnalysis, ConflictsSpelingAndTheCriticalTasks) {
  // a → b (lag 2, starts 2 wd too early), a → c (in time, 3 wd to spare), c ends the plan;
  // d stands alone and ends a week before it.
  ProjectFile f =
      plan({task("a", "2027-03-01", "2027-03-12"), task("b", "2027-03-15", "2027-03-26"),
            task("c", "2027-03-18", "2027-12-17"), task("d", "2027-11-29", "2027-12-10")},
           {{"l1", "a", "b", 2}, {"l2", "a", "c", 0}});
  const PlanAnalysis p = analysePlan(f, WorkCalendar(f.project.calendar));
  EXPECT_EQ(p.conflicts, 1u);
  EXPECT_EQ(p.linkEarly, (std::vector<long long>{2, 0}));
  EXPECT_EQ(p.tasks[1].early, 2);
  EXPECT_EQ(p.tasks[0].workingDays, 10);
  // The speling is total float against the plan's end (c's, 17-12): b's conflict is no
  // speling of a's; a may end three working days later before c has to move.
  EXPECT_EQ(p.tasks[0].slack, 3);
  EXPECT_FALSE(p.tasks[0].critical);
  EXPECT_EQ(p.tasks[2].slack, 0);  // ends the plan
  EXPECT_TRUE(p.tasks[2].critical);
  EXPECT_EQ(p.tasks[3].slack, 5);
  EXPECT_FALSE(p.tasks[3].critical);
  // b, without successors, may run to the plan's end.
  EXPECT_GT(p.tasks[1].slack, 100);
}

TEST(PlanIndex, FollowsEditsAndFindsLinksAgainOnlyWhenTheirTasksChange) {
  ProjectFile f =
      plan({task("a", "2027-03-01", "2027-03-12"), task("b", "2027-03-15", "2027-03-26"),
            task("c", "2027-03-29", "2027-04-09")},
           {{"l1", "a", "b", 0}, {"l2", "b", "c", 0}, {"l3", "a", "gone", 0}});
  PlanIndex index(f);
  using Ends = PlanIndex::Ends;
  const auto endsOf = [&] {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> out;
    for (const Ends& e : index.ends()) out.emplace_back(e.from, e.to);
    return out;
  };
  constexpr auto none = PlanIndex::none;
  EXPECT_EQ(endsOf(),
            (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{0, 1}, {1, 2}, {none, none}}));
  const auto [first, last] = index.linksFrom(0);
  EXPECT_EQ(std::vector<std::uint32_t>(first, last), std::vector<std::uint32_t>{0});
  // Dates and lags change no link's tasks: nothing is looked up again, and the analysis reads
  // the new values.
  f.tasks.edit(0).endDate = D("2027-03-16");
  f.dependencies.edit(1).lag = 3;
  EXPECT_FALSE(index.follow(f));
  PlanAnalysis p = analysePlan(f, WorkCalendar(f.project.calendar), index);
  EXPECT_EQ(p.linkEarly, (std::vector<long long>{2, 3, 0}));
  // A link that now names another task, a renamed task, a task that went: found again.
  f.dependencies.edit(1).toTaskId = "a";
  EXPECT_TRUE(index.follow(f));
  EXPECT_EQ(endsOf()[1], std::make_pair(std::uint32_t{1}, std::uint32_t{0}));
  f.tasks.edit(2).id = "gone";
  EXPECT_TRUE(index.follow(f));
  EXPECT_EQ(endsOf()[2], std::make_pair(std::uint32_t{0}, std::uint32_t{2}));
  f.tasks.erase(0);
  EXPECT_TRUE(index.follow(f));
  EXPECT_EQ(endsOf()[0], std::make_pair(none, none));
  EXPECT_EQ(analysePlan(f, WorkCalendar(f.project.calendar), index).linkEarly,
            analysePlan(f, WorkCalendar(f.project.calendar)).linkEarly);
  // An index of another plan is not used for its places.
  const PlanIndex other(plan({task("x", "2027-03-01", "2027-03-12")}, {}));
  EXPECT_EQ(analysePlan(f, WorkCalendar(f.project.calendar), other).linkEarly,
            analysePlan(f, WorkCalendar(f.project.calendar)).linkEarly);
  EXPECT_TRUE(pushSuccessors(f, WorkCalendar(f.project.calendar), other, {"b"}).cycle.empty());
}

// An index that follows a plan through random edits — tasks added at the end (with repeated
// ids too), removed, renamed, links added and removed — always says what an index made anew
// says.
TEST(PlanIndex, FollowingEditsEqualsMakingItAnew) {
  std::mt19937 random(4242);
  ProjectFile f = plan({task("a", "2027-03-01", "2027-03-12")}, {});
  PlanIndex index(f);
  int next = 0;
  for (int step = 0; step < 500; ++step) {
    const auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
    switch (random() % 7) {
      case 0:
      case 1: {
        const int count = 1 + static_cast<int>(random() % 8);
        for (int k = 0; k < count; ++k) {
          const std::string id = random() % 10 == 0 && !f.tasks.empty()
                                     ? f.tasks[pick(f.tasks.size())].id
                                     : "t" + std::to_string(next++);
          f.tasks.push_back(task(id.c_str(), "2027-03-01", "2027-03-05"));
        }
        break;
      }
      case 2:
        if (f.tasks.size() > 1) f.tasks.erase(pick(f.tasks.size()));
        break;
      case 3:
        if (!f.tasks.empty()) f.tasks.edit(pick(f.tasks.size())).id = "t" + std::to_string(next++);
        break;
      case 4:
        if (!f.tasks.empty()) {
          f.dependencies.push_back({"l" + std::to_string(next++), f.tasks[pick(f.tasks.size())].id,
                                    f.tasks[pick(f.tasks.size())].id, 0});
        }
        break;
      case 5:
        if (!f.dependencies.empty() && !f.tasks.empty()) {
          f.dependencies.edit(pick(f.dependencies.size())).fromTaskId =
              f.tasks[pick(f.tasks.size())].id;
        }
        break;
      default:
        if (!f.dependencies.empty()) f.dependencies.erase(pick(f.dependencies.size()));
        break;
    }
    index.follow(f);
    const PlanIndex fresh(f);
    // The links' order it keeps is the one of the plan as it now stands.
    ASSERT_EQ(index.groups().order, fresh.groups().order) << step;
    ASSERT_EQ(index.groups().start, fresh.groups().start) << step;
    ASSERT_TRUE(index.fits(f)) << step;
    ASSERT_EQ(index.ends().size(), fresh.ends().size()) << step;
    for (std::size_t l = 0; l < fresh.ends().size(); ++l) {
      ASSERT_EQ(index.ends()[l].from, fresh.ends()[l].from) << step;
      ASSERT_EQ(index.ends()[l].to, fresh.ends()[l].to) << step;
    }
    for (std::size_t t = 0; t < f.tasks.size(); ++t) {
      const auto [a, b] = index.linksFrom(t);
      const auto [c, d] = fresh.linksFrom(t);
      ASSERT_EQ(std::vector<std::uint32_t>(a, b), std::vector<std::uint32_t>(c, d)) << step;
      ASSERT_EQ(index.placeOf(f.tasks[t].id), fresh.placeOf(f.tasks[t].id)) << step;
    }
  }
}

TEST(Push, ChainsFollowJustEnoughAndNeverEarlier) {
  ProjectFile f =
      plan({task("a", "2027-03-01", "2027-03-12"), task("b", "2027-03-15", "2027-03-19"),
            task("c", "2027-03-22", "2027-03-26"), task("d", "2027-06-01", "2027-06-04")},
           {{"l1", "a", "b", 0}, {"l2", "b", "c", 1}, {"l3", "c", "d", 0}});
  f.tasks.edit(0).endDate = D("2027-03-16");  // a ends two working days later
  const Push push = pushSuccessors(f, WorkCalendar(f.project.calendar), {"a"});
  ASSERT_TRUE(push.cycle.empty());
  ASSERT_EQ(push.moved.size(), 2u);  // d starts late enough already
  EXPECT_EQ(push.moved[0].first, 1u);
  EXPECT_EQ(push.moved[0].second, (DateSpan{D("2027-03-17"), D("2027-03-23")}));  // 5 wd kept
  EXPECT_EQ(push.moved[1].first, 2u);
  // c waits one working day after b's new end (Tue 23-3): Thursday 25-3, five working days
  // over Tweede Paasdag.
  EXPECT_EQ(push.moved[1].second, (DateSpan{D("2027-03-25"), D("2027-04-01")}));
}

TEST(Push, ACycleStopsThePushAndIsNamed) {
  ProjectFile f =
      plan({task("a", "2027-03-01", "2027-03-12"), task("b", "2027-03-15", "2027-03-19"),
            task("c", "2027-03-22", "2027-03-26")},
           {{"l1", "a", "b", 0}, {"l2", "b", "c", 0}, {"l3", "c", "b", 0}});
  f.tasks.edit(0).endDate = D("2027-03-18");
  const Push push = pushSuccessors(f, WorkCalendar(f.project.calendar), {"a"});
  EXPECT_TRUE(push.moved.empty());
  EXPECT_EQ(push.cycle, (std::vector<std::string>{"Taak b", "Taak c"}));
}

TEST(Shift, MovesByWorkingDaysWithTheProjectsChoices) {
  ProjectFile f =
      plan({task("a", "2027-03-01", "2027-03-12"), task("b", "2027-03-15", "2027-03-19")},
           {{"l1", "a", "b", 0}});
  // Successors stay where they are unless the project says they follow.
  auto shifted = shiftTask(f, "a", 3);
  ASSERT_TRUE(shifted);
  EXPECT_EQ(shifted->file.tasks[0].startDate, D("2027-03-04"));
  EXPECT_EQ(shifted->file.tasks[0].endDate, D("2027-03-17"));  // ten working days
  EXPECT_EQ(shifted->file.tasks[1].startDate, D("2027-03-15"));
  f.project.calendar.successorsFollow = true;
  shifted = shiftTask(f, "a", 3);
  ASSERT_TRUE(shifted);
  EXPECT_EQ(shifted->file.tasks[1].startDate, D("2027-03-18"));
  EXPECT_EQ(shifted->file.tasks[1].endDate, D("2027-03-24"));
  // Earlier: nothing is pulled along.
  shifted = shiftTask(f, "a", -2);
  ASSERT_TRUE(shifted);
  EXPECT_EQ(shifted->file.tasks[0].startDate, D("2027-02-25"));
  EXPECT_EQ(shifted->file.tasks[1].startDate, D("2027-03-15"));
  EXPECT_FALSE(shiftTask(f, "gone", 1));
}

TEST_F(Planning, WhatTheRulesSayInWords) {
  // A span without a working day names where it fell.
  struct Case {
    const char* start;
    const char* end;
    const char* text;
  } cases[] = {
      {"2027-07-26", "2027-08-06", "0 werkdagen — valt in de bouwvak"},
      {"2027-12-27", "2027-12-31", "0 werkdagen — valt in Kerstsluiting"},
      {"2027-03-29", "2027-03-29", "0 werkdagen — valt in Tweede Paasdag"},
      {"2027-03-06", "2027-03-07", "0 werkdagen — valt in het weekend"},
      {"2027-03-05", "2027-03-07", ""},  // a Friday in it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    EXPECT_EQ(noWorkingDaysText(calendar, D(c.start), D(c.end)), c.text);
  }
  EXPECT_EQ(conflictCountText(0), "");
  EXPECT_EQ(conflictCountText(1), "1 koppeling in conflict");
  EXPECT_EQ(conflictCountText(2), "2 koppelingen in conflict");
  EXPECT_EQ(successorsMovingText(0), "");
  EXPECT_EQ(successorsMovingText(1), "+1 opvolger");
  EXPECT_EQ(successorsMovingText(4), "+4 opvolgers");
  EXPECT_EQ(lagText(0), "");
  EXPECT_EQ(lagText(5), "+5 wd");
  EXPECT_EQ(lagText(-2), "-2 wd");
  EXPECT_EQ(slackText(-3), "Speling: -3 wd");
  Task storten = task("s", "2027-03-01", "2027-03-12");
  storten.name = "Storten";
  EXPECT_EQ(startsEarlyText(3, storten),
            "Begint 3 werkdagen te vroeg: voorganger Storten eindigt vr 12-03-2027");
  EXPECT_EQ(startsEarlyText(1, storten),
            "Begint 1 werkdag te vroeg: voorganger Storten eindigt vr 12-03-2027");
}

TEST(PlanningFormat, LagsAndTheFollowChoiceAreStoredOnlyWhenUsed) {
  const ProjectFile sample = sampleProject();
  const std::string plain = serializeProject(sample);
  EXPECT_EQ(plain.find("\"lag\""), std::string::npos);
  EXPECT_EQ(plain.find("successorsFollow"), std::string::npos);

  ProjectFile f = sample;
  f.dependencies.edit(0).lag = 5;
  f.project.calendar.successorsFollow = true;
  const std::string text = serializeProject(f);
  EXPECT_NE(text.find("\"lag\": 5"), std::string::npos);
  EXPECT_NE(text.find("\"successorsFollow\": true"), std::string::npos);
  const ReadResult back = parseProjectText(text);
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(back.file->dependencies[0].lag, 5);
  EXPECT_TRUE(back.file->project.calendar.successorsFollow);
  EXPECT_EQ(serializeProject(*back.file), text);

  // Repaired as the rest: rounded, kept within −99 … 999, anything else none.
  for (const auto& [written, read] : std::vector<std::pair<std::string, int>>{
           {"2.5", 3}, {"-400", -99}, {"1e9", 999}, {"\"5\"", 0}, {"null", 0}}) {
    std::string changed = text;
    changed.replace(changed.find("\"lag\": 5"), 8, "\"lag\": " + written);
    const ReadResult r = parseProjectText(changed);
    ASSERT_TRUE(r.ok()) << written;
    EXPECT_EQ(r.file->dependencies[0].lag, read) << written;
  }
}

// What lies after the project's end date, and how it is said.
TEST_F(Planning, WhatRunsPastTheProjectPeriodIsCountedAndSaid) {
  ProjectFile f =
      plan({task("a", "2027-03-01", "2027-12-17"), task("b", "2027-12-20", "2027-12-22")}, {});
  EXPECT_EQ(pastProjectPeriod(plan({task("a", "2027-03-01", "2027-12-17")}, {})), std::nullopt);
  ASSERT_TRUE(pastProjectPeriod(f));
  EXPECT_EQ(pastPeriodText(*pastProjectPeriod(f)),
            "1 taak loopt door tot 22-12-2027, na de einddatum van het project");
  f.tasks.push_back(task("c", "2027-12-01", "2028-01-07"));
  EXPECT_EQ(*pastProjectPeriod(f), (PastPeriod{2, 0, D("2028-01-07")}));
  EXPECT_EQ(pastPeriodText(*pastProjectPeriod(f)),
            "2 taken lopen door tot 07-01-2028, na de einddatum van het project");
  EXPECT_EQ(pastPeriodNotice(*pastProjectPeriod(f), f.project.endDate),
            "2 taken lopen door tot 07-01-2028, na de einddatum van het project: buiten de "
            "projectperiode, die eindigt op 17-12-2027.");
  f.milestones.push_back(Milestone{"m", "Oplevering", D("2028-01-14"), ""});
  EXPECT_EQ(pastPeriodText(*pastProjectPeriod(f)),
            "3 taken en mijlpalen lopen door tot 14-01-2028, na de einddatum van het project");
  ProjectFile only = plan({}, {});
  only.milestones.push_back(Milestone{"m", "Oplevering", D("2027-12-20"), ""});
  EXPECT_EQ(pastPeriodText(*pastProjectPeriod(only)),
            "1 mijlpaal ligt op 20-12-2027, na de einddatum van het project");
}

}  // namespace
}  // namespace bw

namespace bw {
namespace {

void expectSameAnalysis(const PlanAnalysis& got, const PlanAnalysis& want, int step) {
  ASSERT_EQ(got.linkEarly, want.linkEarly) << step;
  ASSERT_EQ(got.conflicts, want.conflicts) << step;
  ASSERT_EQ(got.cycle, want.cycle) << step;
  const auto same = [&](const std::vector<TaskPlanning>& a, const std::vector<TaskPlanning>& b) {
    ASSERT_EQ(a.size(), b.size()) << step;
    for (std::size_t i = 0; i < a.size(); ++i) {
      ASSERT_EQ(a[i].workingDays, b[i].workingDays) << step << " item " << i;
      ASSERT_EQ(a[i].early, b[i].early) << step << " item " << i;
      ASSERT_EQ(a[i].slack, b[i].slack) << step << " item " << i;
      ASSERT_EQ(a[i].critical, b[i].critical) << step << " item " << i;
      ASSERT_EQ(a[i].inCycle, b[i].inCycle) << step << " item " << i;
      ASSERT_EQ(a[i].driving, b[i].driving) << step << " item " << i;
    }
  };
  same(got.tasks, want.tasks);
  same(got.milestones, want.milestones);
}

// The followed analysis equals a fresh one after every kind of edit: moves that keep the
// working days (worked in), resizes, lags, types, links added and removed, milestones, the
// calendar, a cycle.
TEST(PlanAnalyser, FollowingEditsEqualsAnalysingAnew) {
  std::mt19937 random(46);
  std::vector<Task> tasks;
  for (int i = 0; i < 60; ++i) {
    Task t = task(("t" + std::to_string(i)).c_str(), "2027-03-01", "2027-03-05");
    t.startDate = addDays(t.startDate, static_cast<int>(random() % 200));
    t.endDate = addDays(t.startDate, static_cast<int>(random() % 20));
    tasks.push_back(t);
  }
  ProjectFile f = plan(std::move(tasks), {});
  for (int m = 0; m < 6; ++m) {
    f.milestones.push_back(Milestone{"m" + std::to_string(m), "Mijlpaal " + std::to_string(m),
                                     addDays(D("2027-04-01"), 30 * m), ""});
  }
  // Links run from an item to one further on (tasks, then milestones): no cycle but the one the
  // test makes.
  const auto itemId = [&](std::size_t k) {
    k = std::min(k, f.tasks.size() + f.milestones.size() - 1);
    return k < f.tasks.size() ? f.tasks[k].id : f.milestones[k - f.tasks.size()].id;
  };
  std::string cycleLink;
  int next = 0;
  for (int k = 0; k < 90; ++k) {
    const std::size_t a = random() % 66, b = a + 1 + random() % 12;
    f.dependencies.push_back(Dependency{"l" + std::to_string(next++), itemId(a), itemId(b),
                                        static_cast<int>(random() % 12) - 3,
                                        linkTypes[random() % 4]});
  }
  PlanIndex index(f);
  PlanAnalyser analyser;
  int worked = 0;
  for (int step = 0; step < 400; ++step) {
    const auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
    const int kind = static_cast<int>(random() % 20);
    WorkCalendar calendar(f.project.calendar);
    WorkingDayTable days(calendar, D("2026-01-01"), D("2029-12-31"));
    if (kind < 12) {  // a move that keeps the working days, a task or a milestone
      const std::size_t t = pick(f.tasks.size() + 2);
      if (t < f.tasks.size()) {
        Task& moved = f.tasks.edit(t);
        const DateSpan span = movedSpan(days, true, {moved.startDate, moved.endDate},
                                        addDays(moved.startDate, static_cast<int>(pick(21)) - 10));
        moved.startDate = span.start;
        moved.endDate = span.end;
      } else {
        Milestone& m = f.milestones.edit(pick(f.milestones.size()));
        m.date = addDays(m.date, static_cast<int>(pick(15)) - 7);
      }
    } else if (kind < 14) {  // a resize
      Task& t = f.tasks.edit(pick(f.tasks.size()));
      t.endDate = std::max(t.startDate, addDays(t.endDate, static_cast<int>(pick(7)) - 3));
    } else if (kind == 14) {
      f.dependencies.edit(pick(f.dependencies.size())).lag = static_cast<int>(pick(10)) - 2;
    } else if (kind == 15) {
      f.dependencies.edit(pick(f.dependencies.size())).type = linkTypes[pick(4)];
    } else if (kind == 16) {
      const std::size_t a = pick(66);
      f.dependencies.push_back(
          Dependency{"l" + std::to_string(next++), itemId(a), itemId(a + 1 + pick(12)), 0});
    } else if (kind == 17) {
      f.dependencies.erase(pick(f.dependencies.size()));
    } else if (kind == 18) {
      f.project.calendar.holidays.goodFriday = !f.project.calendar.holidays.goodFriday;
    } else if (cycleLink.empty()) {  // a cycle, taken away again the next time
      cycleLink = "c" + std::to_string(next++);
      f.dependencies.push_back(Dependency{cycleLink, itemId(pick(60) + 6), itemId(0), 0});
    } else {
      f.dependencies.eraseIf([&](const Dependency& d) { return d.id == cycleLink; });
      cycleLink.clear();
    }
    index.follow(f);
    const WorkCalendar now(f.project.calendar);
    const std::size_t whole = analyser.wholeAnalyses();
    const PlanAnalysis& got = analyser.follow(f, now, index);
    worked += analyser.wholeAnalyses() == whole;
    expectSameAnalysis(got, analysePlan(f, now, PlanIndex(f)), step);
  }
  // Most moves were worked in, not analysed whole.
  EXPECT_GT(worked, 100);
}

}  // namespace
}  // namespace bw
