// The peildatum's questions: variance against the basisplanning, expected progress, the
// voorspelling along the links, Doorschuiven and the vooruitblik; the basisplanning and the
// peildatum in the file.

#include "planning/forecast.h"

#include <gtest/gtest.h>

#include <random>
#include <tuple>

#include "document/file_format.h"

namespace bw {
namespace {

IsoDate D(const char* text) {
  return *IsoDate::parse(text);
}

Task task(const char* id, const char* start, const char* end, int progress = 0,
          TaskStatus status = TaskStatus::not_started) {
  Task t;
  t.status = status;
  t.id = id;
  t.name = std::string("Taak ") + id;
  t.phaseId = "f";
  t.startDate = D(start);
  t.endDate = D(end);
  t.progress = progress;
  return t;
}

// Region Midden with its published bouwvak 2027 (weeks 30–32: 26-07 … 13-08-2027).
ProjectFile plan(std::vector<Task> tasks, std::vector<Dependency> links = {}) {
  ProjectFile f;
  f.project.name = "Zes woningen";
  f.project.startDate = D("2027-03-01");
  f.project.endDate = D("2027-09-30");
  f.project.calendar.region = BouwvakRegion::midden;
  f.project.calendar.bouwvak.push_back({2027, 30, 32});
  f.phases.push_back(Phase{"f", "Ruwbouw", 1, false});
  for (Task& t : tasks) f.tasks.push_back(std::move(t));
  for (Dependency& d : links) f.dependencies.push_back(std::move(d));
  return f;
}

Dependency link(const char* from, const char* to, int lag = 0) {
  return Dependency{std::string("l-") + from + to, from, to, lag};
}

class Forecasting : public ::testing::Test {
 protected:
  WorkCalendar calendar{plan({}).project.calendar};
  WorkingDayTable days{calendar, D("2027-01-01"), D("2027-12-31")};
};

TEST_F(Forecasting, VarianceCountsWorkingDaysBetweenTheBaselineAndTheCurrentDate) {
  struct Case {
    const char* baseline;
    const char* current;
    long long variance;
  };
  const Case cases[] = {
      {"2027-03-15", "2027-03-15", 0},
      {"2027-03-15", "2027-03-17", 2},   // Monday to Wednesday: two days late
      {"2027-03-17", "2027-03-15", -2},  // two days early
      {"2027-03-26", "2027-03-30", 1},   // over the weekend and Tweede Paasdag
      {"2027-03-30", "2027-03-26", -1},
      {"2027-04-26", "2027-04-28", 1},  // Koningsdag is no working day
      {"2027-07-23", "2027-08-16", 1},  // the whole bouwvak between them
      {"2027-03-13", "2027-03-14", 0},  // Saturday to Sunday
  };
  for (const Case& c : cases) {
    EXPECT_EQ(varianceDays(days, D(c.baseline), D(c.current)), c.variance)
        << c.baseline << " → " << c.current;
  }
  EXPECT_EQ(varianceText(2), "+2 wd");
  EXPECT_EQ(varianceText(-1), "\u22121 wd");
  EXPECT_EQ(varianceText(0), "0 wd");
}

TEST_F(Forecasting, ExpectedProgressIsTheShareOfWorkingDaysThroughThePeildatum) {
  struct Case {
    const char* start;
    const char* end;
    const char* statusDate;
    int expected;
  };
  const Case cases[] = {
      {"2027-03-15", "2027-03-26", "2027-03-12", 0},    // not begun
      {"2027-03-15", "2027-03-26", "2027-03-15", 10},   // its first of ten days
      {"2027-03-15", "2027-03-26", "2027-03-20", 50},   // a Saturday: five of ten
      {"2027-03-15", "2027-03-26", "2027-04-30", 100},  // at most all of them
      {"2027-03-22", "2027-04-02", "2027-03-29", 56},   // Tweede Paasdag: 5 of 9
      {"2027-07-26", "2027-08-13", "2027-08-02", 0},    // wholly in the bouwvak, not past
      {"2027-07-26", "2027-08-13", "2027-08-13", 100},  // …and past its end
  };
  for (const Case& c : cases) {
    EXPECT_EQ(expectedProgress(days, {D(c.start), D(c.end)}, D(c.statusDate)), c.expected)
        << c.start << " … " << c.end << " at " << c.statusDate;
  }
}

// Three linked tasks in March–April 2027. The basisplanning was taken with B on 15-03 … 02-04;
// then B was dragged two working days later. At the peildatum, Friday 19 March, B has had three
// of its fourteen working days and nothing is done.
ProjectFile workedExample() {
  ProjectFile f =
      plan({task("a", "2027-03-01", "2027-03-12", 100), task("b", "2027-03-15", "2027-04-02"),
            task("c", "2027-04-07", "2027-04-23")},
           {link("a", "b"), link("b", "c", 2)});
  f.milestones.push_back(Milestone{"m", "Wind- en waterdicht", D("2027-04-26"), ""});
  f.project.baseline = takeBaseline(f, "2027-03-01T09:30:00");
  Task& b = f.tasks.edit(1);
  b.startDate = D("2027-03-17");
  b.endDate = D("2027-04-06");  // still fourteen working days: Tweede Paasdag is off
  f.project.statusDate = D("2027-03-19");
  return f;
}

TEST_F(Forecasting, TheWorkedExampleAcrossTweedePaasdagAndKoningsdag) {
  const ProjectFile f = workedExample();
  const Forecast fc = forecastPlan(f, calendar, statusDateOf(f));
  ASSERT_EQ(fc.tasks.size(), 3u);
  const TaskForecast& a = fc.tasks[0];
  const TaskForecast& b = fc.tasks[1];
  const TaskForecast& c = fc.tasks[2];
  // A is done: it keeps its dates and is never behind.
  EXPECT_EQ(a.forecast, (DateSpan{D("2027-03-01"), D("2027-03-12")}));
  EXPECT_FALSE(a.behind);
  EXPECT_EQ(a.startVariance, 0);
  // B: two working days later than agreed; 3 of 14 days → 21 % expected, 0 done: behind by
  // 21 points. Nothing is done, so it has not begun: it starts on the first working day after
  // the peildatum, Monday 22 March, and with its fourteen working days ends Friday 9 April.
  EXPECT_EQ(b.startVariance, 2);
  EXPECT_EQ(b.endVariance, 2);
  EXPECT_EQ(b.expected, 21);
  EXPECT_TRUE(b.behind);
  EXPECT_EQ(b.behindBy, 21);
  EXPECT_EQ(b.forecast, (DateSpan{D("2027-03-22"), D("2027-04-09")}));
  // C (lag 2) may start on the third working day after 9 April, Wednesday 14 April, and keeps
  // its thirteen working days past Koningsdag: it ends Monday 3 May.
  EXPECT_EQ(c.forecast, (DateSpan{D("2027-04-14"), D("2027-05-03")}));
  EXPECT_FALSE(c.behind);
  EXPECT_EQ(c.endVariance, 0);
  // The milestone after C's current end lies before C's forecast end.
  ASSERT_EQ(fc.milestones.size(), 1u);
  EXPECT_TRUE(fc.milestones[0].atRisk);
  EXPECT_EQ(fc.milestones[0].variance, 0);
  EXPECT_EQ(fc.moving, (std::vector<std::size_t>{1, 2}));
  EXPECT_EQ(fc.end, D("2027-05-03"));
  EXPECT_EQ(fc.behind, 1u);
  EXPECT_EQ(fc.atRisk, 1u);
  EXPECT_TRUE(fc.cycle.empty());

  EXPECT_FALSE(fc.milestones[0].pushedTo);  // it has no predecessors of its own

  // Linked after C (EB 0), the milestone is at risk by its own link: its predecessors'
  // voorspelling puts it on C's forecast end. A link of another type counts by its own rule.
  for (const auto& [type, lag, date] :
       {std::tuple{LinkType::FS, 0, "2027-05-03"}, std::tuple{LinkType::SS, 12, "2027-04-30"}}) {
    ProjectFile linked = f;
    linked.dependencies.push_back(Dependency{"lm", "c", linked.milestones[0].id, lag, type});
    const Forecast lf = forecastPlan(linked, calendar, statusDateOf(linked));
    ASSERT_TRUE(lf.milestones[0].pushedTo);
    EXPECT_EQ(*lf.milestones[0].pushedTo, D(date));
    EXPECT_TRUE(lf.milestones[0].atRisk);
    EXPECT_EQ(lf.atRisk, 1u);
  }

  // Doorschuiven writes exactly those dates and nothing else.
  const ProjectFile moved = applyForecast(f, fc);
  EXPECT_EQ(moved.tasks[0], f.tasks[0]);
  EXPECT_EQ(moved.tasks[1].startDate, D("2027-03-22"));
  EXPECT_EQ(moved.tasks[1].endDate, D("2027-04-09"));
  EXPECT_EQ(moved.tasks[2].startDate, D("2027-04-14"));
  EXPECT_EQ(moved.tasks[2].endDate, D("2027-05-03"));
  EXPECT_EQ(moved.project, f.project);
  // At the same peildatum the moved plan's voorspelling moves nothing: B now starts after it.
  const Forecast again = forecastPlan(moved, calendar, statusDateOf(moved));
  EXPECT_TRUE(again.moving.empty());
  EXPECT_FALSE(again.tasks[1].behind);
  EXPECT_EQ(again.tasks[1].expected, 0);
}

TEST_F(Forecasting, ChainsAlongTheLinks) {
  struct Case {
    const char* what;
    std::vector<Task> tasks;
    std::vector<Dependency> links;
    const char* statusDate;
    std::vector<DateSpan> forecast;
  };
  const Case cases[] = {
      {"a completed predecessor keeps even its late dates; its successor starts after it",
       {task("a", "2027-03-01", "2027-03-19", 100), task("b", "2027-03-15", "2027-03-26")},
       {link("a", "b")},
       "2027-03-10",
       {{D("2027-03-01"), D("2027-03-19")}, {D("2027-03-22"), D("2027-04-05")}}},
      {"a successor that starts late enough stays put",
       {task("a", "2027-03-01", "2027-03-05"), task("b", "2027-03-22", "2027-03-26")},
       {link("a", "b")},
       "2027-03-03",
       // a has not begun: from the first working day after the peildatum, its five days
       {{D("2027-03-04"), D("2027-03-10")}, {D("2027-03-22"), D("2027-03-26")}}},
      {"the bouwvak between two tasks: the successor starts after it, keeping its days",
       {task("a", "2027-07-12", "2027-07-23"), task("b", "2027-07-26", "2027-08-20")},
       {link("a", "b")},
       "2027-07-20",
       // a has not begun: its ten working days from Wednesday 21 July run into the bouwvak and
       // end 2027-08-24; b's five working days follow it
       {{D("2027-07-21"), D("2027-08-24")}, {D("2027-08-25"), D("2027-08-31")}}},
      {"a started task on schedule keeps its end",
       {task("a", "2027-03-01", "2027-03-12", 50)},
       {},
       "2027-03-05",
       {{D("2027-03-01"), D("2027-03-12")}}},
      {"a negative lag lets the successor overlap",
       {task("a", "2027-03-01", "2027-03-12", 0), task("b", "2027-03-12", "2027-03-19")},
       {link("a", "b", -2)},
       "2027-03-02",
       // a has not begun: from Wednesday 3 March its ten days end 16-03; b may start on a's
       // one-but-last day
       {{D("2027-03-03"), D("2027-03-16")}, {D("2027-03-15"), D("2027-03-22")}}},
      {"under way and behind: the rest at the pace so far, its successor after it",
       {task("a", "2027-03-01", "2027-03-12", 40), task("b", "2027-03-15", "2027-03-19")},
       {link("a", "b")},
       "2027-03-05",
       // 40 % in five working days: the other 60 % takes 7.5, so 8, from Monday 8 March on
       {{D("2027-03-01"), D("2027-03-17")}, {D("2027-03-18"), D("2027-03-24")}}},
      {"past its end and half done: the other half after the peildatum at the same pace",
       {task("a", "2027-03-01", "2027-03-12", 50), task("b", "2027-04-05", "2027-04-09")},
       {link("a", "b")},
       "2027-03-31",
       // half in the 22 working days through 31 March (Tweede Paasdag off): 22 more from
       // Thursday 1 April, past Koningsdag, to Monday 3 May; b after it, Hemelvaartsdag off
       {{D("2027-03-01"), D("2027-05-03")}, {D("2027-05-04"), D("2027-05-11")}}},
      {"in progress by its status but nothing reported: not begun",
       {task("a", "2027-03-01", "2027-03-05", 0, TaskStatus::in_progress)},
       {},
       "2027-03-03",
       {{D("2027-03-04"), D("2027-03-10")}}},
      {"two predecessors: the later one decides",
       {task("a", "2027-03-01", "2027-03-05"), task("b", "2027-03-01", "2027-03-10", 100),
        task("c", "2027-03-08", "2027-03-12")},
       {link("a", "c"), link("b", "c")},
       "2027-02-26",
       {{D("2027-03-01"), D("2027-03-05")},
        {D("2027-03-01"), D("2027-03-10")},
        {D("2027-03-11"), D("2027-03-17")}}},
  };
  for (const Case& c : cases) {
    const ProjectFile f = plan(c.tasks, c.links);
    const Forecast fc = forecastPlan(f, calendar, D(c.statusDate));
    ASSERT_EQ(fc.tasks.size(), c.forecast.size()) << c.what;
    for (std::size_t i = 0; i < c.forecast.size(); ++i) {
      EXPECT_EQ(fc.tasks[i].forecast.start, c.forecast[i].start) << c.what << ", task " << i;
      EXPECT_EQ(fc.tasks[i].forecast.end, c.forecast[i].end) << c.what << ", task " << i;
    }
  }
}

// Doorschuiven twice is Doorschuiven once, and right after it the voorspelling moves nothing;
// on a plan without cycles it leaves no link in conflict whose successor has yet to begin (one
// under way or finished keeps the start it had). Random plans across the bouwvak and holidays,
// with every kind of progress and status, at random peildata.
TEST_F(Forecasting, DoorschuivenTwiceIsOnceAndLeavesNoConflict) {
  std::mt19937 random(20271015);
  const TaskStatus statuses[] = {TaskStatus::not_started, TaskStatus::planned,
                                 TaskStatus::in_progress, TaskStatus::completed,
                                 TaskStatus::delayed};
  const int progresses[] = {0, 0, 0, 5, 20, 50, 80, 99, 100};
  for (int round = 0; round < 300; ++round) {
    std::vector<Task> tasks;
    std::vector<Dependency> links;
    const int n = 1 + static_cast<int>(random() % 12);
    std::vector<std::string> ids;
    for (int i = 0; i < n; ++i) ids.push_back("t" + std::to_string(i));
    for (int i = 0; i < n; ++i) {
      const IsoDate start = addDays(D("2027-03-01"), static_cast<int>(random() % 180));
      Task t = task(ids[i].c_str(), "2027-03-01", "2027-03-01",
                    progresses[random() % std::size(progresses)], statuses[random() % 5]);
      t.startDate = start;
      t.endDate = addDays(start, static_cast<int>(random() % 30));
      tasks.push_back(t);
      // Links only to later tasks: no cycles.
      for (int j = 0; j < i; ++j) {
        if (random() % 4 == 0) {
          links.push_back(Dependency{"l" + std::to_string(links.size()), ids[j], ids[i],
                                     static_cast<int>(random() % 7) - 2});
        }
      }
    }
    const ProjectFile f = plan(tasks, links);
    const IsoDate statusDate = addDays(D("2027-03-01"), static_cast<int>(random() % 220));
    const ProjectFile once = applyForecast(f, forecastPlan(f, calendar, statusDate));
    const Forecast after = forecastPlan(once, calendar, statusDate);
    EXPECT_TRUE(after.moving.empty()) << "round " << round;
    EXPECT_EQ(applyForecast(once, after), once) << "round " << round;
    const PlanAnalysis analysis = analysePlan(once, calendar);
    for (std::size_t l = 0; l < once.dependencies.size(); ++l) {
      const Task* successor = nullptr;
      for (const Task& t : once.tasks) {
        if (t.id == once.dependencies[l].toTaskId) successor = &t;
      }
      ASSERT_NE(successor, nullptr);
      const bool begun =
          isFinished(*successor) || (successor->progress > 0 && successor->startDate <= statusDate);
      if (!begun) EXPECT_EQ(analysis.linkEarly[l], 0) << "round " << round << ", link " << l;
    }
  }
}

TEST_F(Forecasting, ACycleFromAFileIsLeftAloneAndNamedWhileTheRestIsForecast) {
  // b and c link to each other; d follows c; a and e are on their own.
  ProjectFile f =
      plan({task("a", "2027-03-01", "2027-03-05"), task("b", "2027-03-08", "2027-03-12"),
            task("c", "2027-03-15", "2027-03-19"), task("d", "2027-03-22", "2027-03-26"),
            task("e", "2027-03-01", "2027-03-05", 20)},
           {link("a", "b"), link("b", "c"), link("c", "b"), link("c", "d")});
  const Forecast fc = forecastPlan(f, calendar, D("2027-03-05"));
  EXPECT_EQ(fc.cycle, (std::vector<std::string>{"Taak b", "Taak c"}));
  EXPECT_EQ(forecastCycleMessage(fc.cycle),
            "Voorspelling laat in een kring staan: Taak b, Taak c.");
  EXPECT_TRUE(fc.tasks[1].inCycle);
  EXPECT_TRUE(fc.tasks[2].inCycle);
  // a has not begun and would run 08-03 … 12-03: b and c keep their dates all the same, and d
  // follows c as c stands.
  EXPECT_EQ(fc.tasks[0].forecast, (DateSpan{D("2027-03-08"), D("2027-03-12")}));
  EXPECT_EQ(fc.tasks[1].forecast, (DateSpan{D("2027-03-08"), D("2027-03-12")}));
  EXPECT_EQ(fc.tasks[2].forecast, (DateSpan{D("2027-03-15"), D("2027-03-19")}));
  EXPECT_EQ(fc.tasks[3].forecast, (DateSpan{D("2027-03-22"), D("2027-03-26")}));
  // e: 20 % in its five days: the other 80 % at that pace takes twenty more working days,
  // past Tweede Paasdag, to Monday 5 April.
  EXPECT_EQ(fc.tasks[4].forecast.end, D("2027-04-05"));
  EXPECT_EQ(fc.moving, (std::vector<std::size_t>{0, 4}));
}

TEST_F(Forecasting, BehindOnlyWhenStartedUnfinishedAndMoreThanTenPointsBehind) {
  struct Case {
    int progress;
    TaskStatus status;
    const char* statusDate;
    bool behind;
  };
  // 10 working days 15-03 … 26-03-2027.
  const Case cases[] = {
      {40, TaskStatus::in_progress, "2027-03-19", false},  // 50 expected: exactly 10 behind
      {39, TaskStatus::in_progress, "2027-03-19", true},   // 11 behind
      {0, TaskStatus::completed, "2027-03-26", false},     // finished by its status
      {100, TaskStatus::planned, "2027-04-30", false},     // finished by its progress
      {0, TaskStatus::planned, "2027-03-12", false},       // not yet due
  };
  for (const Case& c : cases) {
    Task t = task("a", "2027-03-15", "2027-03-26", c.progress);
    t.status = c.status;
    const Forecast fc = forecastPlan(plan({t}), calendar, D(c.statusDate));
    EXPECT_EQ(fc.tasks[0].behind, c.behind) << c.progress << " at " << c.statusDate;
  }
  Task t = task("a", "2027-03-15", "2027-03-26", 25);
  const Forecast fc = forecastPlan(plan({t}), calendar, D("2027-03-19"));
  EXPECT_EQ(behindText(fc.tasks[0], t.progress),
            "Achter: 25 procentpunt (verwacht 50%, gereed 25%)");
}

TEST_F(Forecasting, TheVooruitblikHoldsTheComingWeeksAndWhatIsOverdue) {
  ProjectFile f = plan(
      {task("done", "2027-03-01", "2027-03-05", 100),
       task("overdue", "2027-03-01", "2027-03-12", 60), task("now", "2027-03-15", "2027-03-26"),
       task("week4", "2027-04-16", "2027-04-30"), task("later", "2027-04-19", "2027-04-30")});
  // Peildatum Wednesday 17 March: the four weeks are Monday 22 March … Sunday 18 April.
  const Lookahead l = lookahead(f, D("2027-03-17"), 4);
  EXPECT_EQ(l.from, D("2027-03-22"));
  EXPECT_EQ(l.to, D("2027-04-18"));
  std::vector<std::string> ids;
  for (const Task* t : l.tasks) ids.push_back(t->id);
  EXPECT_EQ(ids, (std::vector<std::string>{"overdue", "now", "week4"}));
  EXPECT_EQ(lookaheadStart(D("2027-03-22")), D("2027-03-29"));  // a Monday's next Monday
  EXPECT_EQ(lookaheadStart(D("2027-03-21")), D("2027-03-22"));  // from a Sunday
}

TEST(ForecastFile, BaselineAndPeildatumRoundTripAndAreRepaired) {
  ProjectFile f;
  f.project.name = "P";
  f.project.startDate = D("2027-03-01");
  f.project.endDate = D("2027-04-30");
  f.phases.push_back(Phase{"f", "Ruwbouw", 1, false});
  f.tasks.push_back(task("a", "2027-03-01", "2027-03-12"));
  f.milestones.push_back(Milestone{"m", "Oplevering", D("2027-04-30"), ""});
  const std::string plain = serializeProject(f);
  EXPECT_EQ(plain.find("baseline"), std::string::npos);
  EXPECT_EQ(plain.find("statusDate"), std::string::npos);

  f.project.statusDate = D("2027-03-19");
  f.project.baseline = takeBaseline(f, "2027-03-01T09:30:00");
  const std::string text = serializeProject(f);
  EXPECT_NE(text.find("    \"statusDate\": \"2027-03-19\",\n    \"baseline\": {\n"
                      "      \"taken\": \"2027-03-01T09:30:00\",\n      \"dates\": {\n"
                      "        \"a\": {\"start\": \"2027-03-01\", \"end\": \"2027-03-12\"},\n"
                      "        \"m\": {\"start\": \"2027-04-30\", \"end\": \"2027-04-30\"}\n"),
            std::string::npos)
      << text;
  const ReadResult back = parseProjectText(text);
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(back.file->project, f.project);
  EXPECT_EQ(serializeProject(*back.file), text);
  EXPECT_EQ(baselineLabel(*back.file->project.baseline), "Basisplanning van 01-03-2027 09:30");

  // Repairs: a record without a start or without an id is dropped, a missing end is the start,
  // an end before the start moves to it, of a repeated id the last counts, a moment that
  // cannot be read is not known, a peildatum that is no date is none.
  const ReadResult repaired = parseProjectText(R"({"project": {"name": "P",
      "statusDate": "19-03-2027",
      "baseline": {"taken": "gisteren", "dates": {
        "a": {"start": "2027-03-01", "end": "2027-02-01"},
        "b": {"end": "2027-03-05"},
        "": {"start": "2027-03-01"},
        "c": {"start": "2027-03-08"},
        "c": {"start": "2027-03-09", "end": "2027-03-10"},
        "d": 7}}},
      "tasks": []})");
  ASSERT_TRUE(repaired.ok());
  const ProjectInfo& p = repaired.file->project;
  EXPECT_FALSE(p.statusDate);
  ASSERT_TRUE(p.baseline);
  EXPECT_EQ(p.baseline->taken(), "");
  EXPECT_EQ(baselineLabel(*p.baseline), "Basisplanning");
  ASSERT_EQ(p.baseline->size(), 2u);
  EXPECT_EQ(*p.baseline->find("a"), (BaselineDates{D("2027-03-01"), D("2027-03-01")}));
  EXPECT_EQ(*p.baseline->find("c"), (BaselineDates{D("2027-03-09"), D("2027-03-10")}));
  EXPECT_EQ(p.baseline->find("b"), nullptr);
  // Anything but a record is no basisplanning.
  EXPECT_FALSE(parseProjectText(R"({"project": {"baseline": [1, 2]}})").file->project.baseline);
}

}  // namespace
}  // namespace bw
