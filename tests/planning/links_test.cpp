// The network: links of four types between tasks and milestones, their conflicts, the total
// float and the critical path, the driving link, pushes over every type and "Planning
// doorrekenen".

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "document/file_format.h"
#include "planning/network.h"

namespace bw {
namespace {

IsoDate D(const char* text) {
  return *IsoDate::parse(text);
}

// Region Midden (Good Friday a working day, Tweede Paasdag 29-3-2027 off), the project's own
// bouwvak 2027 in weeks 30–32 (26-07 … 13-08-2027).
ProjectFile emptyPlan() {
  ProjectFile f;
  f.project.name = "Rijwoningen";
  f.project.startDate = D("2027-01-04");
  f.project.endDate = D("2027-12-17");
  f.project.calendar.region = BouwvakRegion::midden;
  f.project.calendar.bouwvak.push_back({2027, 30, 32});
  f.project.calendar.durationInWorkingDays = true;
  f.phases.push_back(Phase{"f", "Ruwbouw", 1, false});
  return f;
}

void addTask(ProjectFile& f, const char* id, const char* name, const char* start, const char* end) {
  Task t;
  t.id = id;
  t.name = name;
  t.phaseId = "f";
  t.startDate = D(start);
  t.endDate = D(end);
  t.order = static_cast<double>(f.tasks.size() + 1);
  f.tasks.push_back(std::move(t));
}

void addMilestone(ProjectFile& f, const char* id, const char* name, const char* date) {
  f.milestones.push_back(Milestone{id, name, D(date), ""});
}

void link(ProjectFile& f, const char* from, const char* to, LinkType type, int lag) {
  f.dependencies.push_back(
      Dependency{"l" + std::to_string(f.dependencies.size() + 1), from, to, lag, type});
}

// Fundering 1-3 … 12-3-2027 (10 wd); Metselwerk EB +2 after it, 17-3 … 31-3 (10 wd over Tweede
// Paasdag); Steigers BB +2 after Fundering, 3-3 … 5-3; the milestone "Ruwbouw gereed" on 31-3
// after Metselwerk (EB 0) and after Steigers (EE 0).
ProjectFile workedExample() {
  ProjectFile f = emptyPlan();
  addTask(f, "fund", "Fundering", "2027-03-01", "2027-03-12");
  addTask(f, "mets", "Metselwerk", "2027-03-17", "2027-03-31");
  addTask(f, "steig", "Steigers", "2027-03-03", "2027-03-05");
  addMilestone(f, "ruw", "Ruwbouw gereed", "2027-03-31");
  link(f, "fund", "mets", LinkType::FS, 2);
  link(f, "fund", "steig", LinkType::SS, 2);
  link(f, "mets", "ruw", LinkType::FS, 0);
  link(f, "steig", "ruw", LinkType::FF, 0);
  return f;
}

PlanAnalysis analyse(const ProjectFile& f) {
  return analysePlan(f, WorkCalendar(f.project.calendar));
}

TEST(Network, TheWorkedExample) {
  const ProjectFile f = workedExample();
  const PlanAnalysis p = analyse(f);
  EXPECT_EQ(p.conflicts, 0u);
  EXPECT_EQ(p.tasks[1].workingDays, 10);  // Metselwerk, over Tweede Paasdag
  // Fundering, Metselwerk and the milestone are critical; Steigers has 17 werkdagen.
  EXPECT_EQ(p.tasks[0].slack, 0);
  EXPECT_TRUE(p.tasks[0].critical);
  EXPECT_EQ(p.tasks[1].slack, 0);
  EXPECT_TRUE(p.tasks[1].critical);
  EXPECT_EQ(p.milestones[0].slack, 0);
  EXPECT_TRUE(p.milestones[0].critical);
  EXPECT_EQ(p.tasks[2].slack, 17);
  EXPECT_FALSE(p.tasks[2].critical);
  // What drives each: Metselwerk its EB link, the milestone the tighter of its two (Metselwerk).
  EXPECT_EQ(p.tasks[1].driving, 0u);
  EXPECT_EQ(p.tasks[2].driving, 1u);
  EXPECT_EQ(p.milestones[0].driving, 2u);
  EXPECT_EQ(p.tasks[0].driving, PlanIndex::none);

  // Steigers moved to start on Tuesday 2-3: one werkdag too early for BB +2.
  ProjectFile moved = f;
  moved.tasks.edit(2).startDate = D("2027-03-02");
  moved.tasks.edit(2).endDate = D("2027-03-04");
  const PlanAnalysis q = analyse(moved);
  EXPECT_EQ(q.conflicts, 1u);
  EXPECT_EQ(q.linkEarly[1], 1);
  EXPECT_EQ(q.tasks[2].early, 1);
}

// Each type's rule, with lags across holidays and the bouwvak, negative lags, milestones at
// either end and a task without a working day.
TEST(Network, EachLinkTypesRuleAndConflict) {
  struct Case {
    const char* what;
    bool fromMilestone;
    const char* fromStart;
    const char* fromEnd;
    bool toMilestone;
    const char* toStart;
    const char* toEnd;
    LinkType type;
    int lag;
    long long early;
  } cases[] = {
      {"EB 0: the next werkdag", false, "2027-03-01", "2027-03-12", false, "2027-03-15",
       "2027-03-19", LinkType::FS, 0, 0},
      {"EB 0: on the predecessor's last day", false, "2027-03-01", "2027-03-12", false,
       "2027-03-12", "2027-03-19", LinkType::FS, 0, 1},
      {"EB -1: the predecessor's last werkdag", false, "2027-03-01", "2027-03-12", false,
       "2027-03-12", "2027-03-19", LinkType::FS, -1, 0},
      {"EB -2: one before it", false, "2027-03-01", "2027-03-12", false, "2027-03-10", "2027-03-19",
       LinkType::FS, -2, 1},
      {"EB +2 over Tweede Paasdag", false, "2027-03-22", "2027-03-26", false, "2027-03-31",
       "2027-04-02", LinkType::FS, 2, 1},
      {"EB 0 over the bouwvak", false, "2027-07-19", "2027-07-23", false, "2027-08-16",
       "2027-08-20", LinkType::FS, 0, 0},
      {"EB +1 over the bouwvak", false, "2027-07-19", "2027-07-23", false, "2027-08-16",
       "2027-08-20", LinkType::FS, 1, 1},
      {"BB +5", false, "2027-03-01", "2027-03-12", false, "2027-03-05", "2027-03-19", LinkType::SS,
       5, 1},
      {"BB +5 in time", false, "2027-03-01", "2027-03-12", false, "2027-03-08", "2027-03-19",
       LinkType::SS, 5, 0},
      {"BB from a start on a Saturday", false, "2027-03-06", "2027-03-12", false, "2027-03-08",
       "2027-03-12", LinkType::SS, 0, 0},
      {"EE 0", false, "2027-03-01", "2027-03-12", false, "2027-03-01", "2027-03-11", LinkType::FF,
       0, 1},
      {"EE 0 in time", false, "2027-03-01", "2027-03-12", false, "2027-03-01", "2027-03-12",
       LinkType::FF, 0, 0},
      {"BE +3", false, "2027-03-01", "2027-03-12", false, "2027-02-22", "2027-03-02", LinkType::SF,
       3, 1},
      {"BE +3 in time", false, "2027-03-01", "2027-03-12", false, "2027-02-22", "2027-03-03",
       LinkType::SF, 3, 0},
      {"a milestone after a task lies on its last day", false, "2027-03-01", "2027-03-12", true,
       "2027-03-12", "2027-03-12", LinkType::FS, 0, 0},
      {"a milestone a day before it", false, "2027-03-01", "2027-03-12", true, "2027-03-11",
       "2027-03-11", LinkType::FS, 0, 1},
      {"a task after a milestone starts the next werkdag", true, "2027-03-12", "2027-03-12", false,
       "2027-03-15", "2027-03-19", LinkType::FS, 0, 0},
      {"not on the milestone's day", true, "2027-03-12", "2027-03-12", false, "2027-03-12",
       "2027-03-19", LinkType::FS, 0, 1},
      {"a milestone on a Saturday", true, "2027-03-13", "2027-03-13", false, "2027-03-15",
       "2027-03-19", LinkType::FS, 0, 0},
      {"milestone to milestone, EE +1", true, "2027-03-12", "2027-03-12", true, "2027-03-12",
       "2027-03-12", LinkType::FF, 1, 1},
      {"a task without a werkdag (bouwvak) as predecessor", false, "2027-07-26", "2027-07-30",
       false, "2027-07-23", "2027-08-20", LinkType::FS, 0, 1},
      {"… its successor in time inside the bouwvak", false, "2027-07-26", "2027-07-30", false,
       "2027-08-02", "2027-08-20", LinkType::FS, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProjectFile f = emptyPlan();
    if (c.fromMilestone) {
      addMilestone(f, "p", "Voor", c.fromStart);
    } else {
      addTask(f, "p", "Voor", c.fromStart, c.fromEnd);
    }
    if (c.toMilestone) {
      addMilestone(f, "s", "Na", c.toStart);
    } else {
      addTask(f, "s", "Na", c.toStart, c.toEnd);
    }
    link(f, "p", "s", c.type, c.lag);
    const PlanAnalysis p = analyse(f);
    EXPECT_EQ(p.linkEarly[0], c.early);
    EXPECT_EQ(p.conflicts, c.early > 0 ? 1u : 0u);
    // Planning doorrekenen puts the successor where the link holds, with its werkdagen kept.
    const PlanIndex index(f);
    const Push done = recalculatePlan(f, WorkCalendar(f.project.calendar), index);
    ProjectFile after = f;
    applyMoves(after, index, done.moved);
    const PlanAnalysis q = analyse(after);
    EXPECT_EQ(q.conflicts, 0u);
    const auto& before = c.toMilestone ? p.milestones[0] : p.tasks[c.fromMilestone ? 0 : 1];
    const auto& now = c.toMilestone ? q.milestones[0] : q.tasks[c.fromMilestone ? 0 : 1];
    if (!c.toMilestone && before.workingDays > 0) EXPECT_EQ(now.workingDays, before.workingDays);
  }
}

TEST(Network, ACycleHasNoSpelingAndIsNamed) {
  ProjectFile f = emptyPlan();
  addTask(f, "a", "Taak a", "2027-03-01", "2027-03-05");
  addTask(f, "b", "Taak b", "2027-03-08", "2027-03-12");
  addTask(f, "c", "Taak c", "2027-03-15", "2027-03-19");
  addTask(f, "d", "Taak d", "2027-03-01", "2027-03-02");
  link(f, "a", "b", LinkType::FS, 0);
  link(f, "b", "c", LinkType::SS, 0);
  link(f, "c", "b", LinkType::FF, 0);
  link(f, "c", "d", LinkType::FS, 0);
  const PlanAnalysis p = analyse(f);
  EXPECT_EQ(p.cycle, (std::vector<std::string>{"Taak b", "Taak c"}));
  EXPECT_TRUE(p.tasks[1].inCycle);
  EXPECT_FALSE(p.tasks[1].critical);
  EXPECT_FALSE(p.tasks[0].inCycle);
  // Doorrekenen leaves the cycle where it is and places what follows it.
  const PlanIndex index(f);
  const Push done = recalculatePlan(f, WorkCalendar(f.project.calendar), index);
  EXPECT_EQ(done.cycle, p.cycle);
  ASSERT_EQ(done.moved.size(), 1u);
  EXPECT_EQ(done.moved[0].first, 3u);
  EXPECT_EQ(done.moved[0].second, (DateSpan{D("2027-03-22"), D("2027-03-23")}));
}

TEST(Network, DoorrekenenMovesWhatHasNotStartedEarlierOrLater) {
  ProjectFile f = workedExample();
  // Metselwerk planned late, the milestone left behind on 11-3, Steigers started early.
  f.tasks.edit(1).startDate = D("2027-03-22");
  f.tasks.edit(1).endDate = D("2027-04-05");
  f.milestones.edit(0).date = D("2027-03-11");
  f.tasks.edit(2).startDate = D("2027-03-01");
  f.tasks.edit(2).endDate = D("2027-03-03");
  f.tasks.edit(2).progress = 50;
  const PlanIndex index(f);
  const Push done = recalculatePlan(f, WorkCalendar(f.project.calendar), index);
  EXPECT_TRUE(done.cycle.empty());
  ProjectFile after = f;
  applyMoves(after, index, done.moved);
  EXPECT_EQ(after.tasks[0].startDate, D("2027-03-01"));  // no predecessors: stays
  EXPECT_EQ(after.tasks[1].startDate, D("2027-03-17"));  // earlier, to what its link allows
  EXPECT_EQ(after.tasks[1].endDate, D("2027-03-31"));    // its 10 werkdagen kept
  EXPECT_EQ(after.tasks[2].startDate, D("2027-03-01"));  // started: stays, in conflict
  EXPECT_EQ(after.milestones[0].date, D("2027-03-31"));  // the milestone follows
  EXPECT_EQ(done.moved.size(), 2u);
  EXPECT_EQ(recalculatedText(done.moved.size()),
            "Planning doorgerekend: 2 taken en mijlpalen verschoven");
  // Once done, nothing more moves.
  const PlanIndex again(after);
  EXPECT_TRUE(recalculatePlan(after, WorkCalendar(after.project.calendar), again).moved.empty());
}

TEST(Network, PushesFollowEveryTypeAndMoveMilestones) {
  ProjectFile f = workedExample();
  f.project.calendar.successorsFollow = true;
  // Fundering three werkdagen later, to 4-3 … 17-3.
  f.tasks.edit(0).startDate = D("2027-03-04");
  f.tasks.edit(0).endDate = D("2027-03-17");
  const PlanIndex index(f);
  const Push push = pushSuccessors(f, WorkCalendar(f.project.calendar), index, {"fund"});
  EXPECT_TRUE(push.cycle.empty());
  ProjectFile after = f;
  applyMoves(after, index, push.moved);
  // Metselwerk EB +2: from 22-3, ten werkdagen over Tweede Paasdag to 5-4; Steigers BB +2 from
  // 8-3; the milestone after Metselwerk to 5-4.
  EXPECT_EQ(after.tasks[1].startDate, D("2027-03-22"));
  EXPECT_EQ(after.tasks[1].endDate, D("2027-04-05"));
  EXPECT_EQ(after.tasks[2].startDate, D("2027-03-08"));
  EXPECT_EQ(after.tasks[2].endDate, D("2027-03-10"));
  EXPECT_EQ(after.milestones[0].date, D("2027-04-05"));
  EXPECT_EQ(analyse(after).conflicts, 0u);
  // Never pulled: moved back, nothing follows.
  const Push back = pushSuccessors(f, WorkCalendar(f.project.calendar), index, {"ruw"});
  EXPECT_TRUE(back.moved.empty());
}

// On random plans without cycles: Planning doorrekenen leaves no conflict and (with every task
// holding a working day) moves nothing a second time; then no item has negative speling, and the
// longest path (from an item that ends the plan back along links that hold exactly) has none at
// all.
TEST(Network, DoorrekenenLeavesNoConflictAndTheLongestPathHasNoSpeling) {
  std::mt19937 random(46);
  for (int round = 0; round < 60; ++round) {
    SCOPED_TRACE(round);
    ProjectFile f = emptyPlan();
    const int items = 3 + static_cast<int>(random() % 25);
    std::vector<std::string> ids;
    for (int i = 0; i < items; ++i) {
      const std::string id = "i" + std::to_string(i);
      const IsoDate start = addDays(D("2027-02-01"), static_cast<int>(random() % 300));
      if (random() % 5 == 0) {
        f.milestones.push_back(Milestone{id, "Mijlpaal " + id, start, ""});
      } else {
        Task t;
        t.id = id;
        t.name = "Taak " + id;
        t.phaseId = "f";
        t.startDate = start;
        t.endDate = addDays(start, static_cast<int>(random() % 30));
        f.tasks.push_back(std::move(t));
      }
      ids.push_back(id);
    }
    const int links = static_cast<int>(random() % (2 * items));
    for (int l = 0; l < links; ++l) {
      const int a = static_cast<int>(random() % items);
      const int b = static_cast<int>(random() % items);
      if (a == b) continue;
      const LinkType type = linkTypes[random() % 4];
      const int lag = static_cast<int>(random() % 12) - 3;
      // From the lower number to the higher: no cycle.
      link(f, ids[std::min(a, b)].c_str(), ids[std::max(a, b)].c_str(), type, lag);
    }
    const WorkCalendar calendar(f.project.calendar);
    const bool withoutWorkingDays = std::any_of(f.tasks.begin(), f.tasks.end(), [&](const Task& t) {
      return calendar.workingDaysBetween(t.startDate, t.endDate) == 0;
    });
    const PlanIndex index(f);
    const Push done = recalculatePlan(f, calendar, index);
    ASSERT_TRUE(done.cycle.empty());
    applyMoves(f, index, done.moved);
    const PlanIndex after(f);
    // A task without a working day where it stood gains some where it goes, and links that
    // tie its end may then let it start earlier: only plans without one move nothing again.
    if (!withoutWorkingDays) {
      EXPECT_TRUE(recalculatePlan(f, calendar, after).moved.empty());
    }
    const PlanAnalysis p = analysePlan(f, calendar, after);
    EXPECT_EQ(p.conflicts, 0u);
    std::vector<long long> slack;
    for (const TaskPlanning& t : p.tasks) slack.push_back(t.slack);
    for (const TaskPlanning& m : p.milestones) slack.push_back(m.slack);
    for (long long s : slack) EXPECT_GE(s, 0);
    // The longest path: from each item with no speling, back along the links that hold
    // exactly, every item has none.
    std::vector<std::uint32_t> walk;
    for (std::uint32_t i = 0; i < slack.size(); ++i) {
      if (slack[i] == 0) walk.push_back(i);
    }
    ASSERT_FALSE(walk.empty());
    const DateSpan range = planDates(f);
    const WorkingDayTable days(calendar, range.start, range.end);
    const auto slotsOf = [&](std::uint32_t place) {
      if (after.isMilestone(place)) {
        return milestoneSlots(days, f.milestones[place - after.taskCount()].date);
      }
      return taskSlots(days, f.tasks[place].startDate, f.tasks[place].endDate);
    };
    std::vector<bool> seen(slack.size(), false);
    while (!walk.empty()) {
      const std::uint32_t s = walk.back();
      walk.pop_back();
      if (seen[s]) continue;
      seen[s] = true;
      EXPECT_EQ(slack[s], 0);
      const auto [b, e] = after.linksInto(s);
      for (const std::uint32_t* l = b; l != e; ++l) {
        const std::uint32_t from = after.ends()[*l].from;
        const Dependency& d = f.dependencies[*l];
        const Slots to = slotsOf(s);
        if (requiredFirst(d.type, d.lag, slotsOf(from), to.length()) == to.first) {
          walk.push_back(from);
        }
      }
    }
  }
}

TEST(Network, WhereThePlansEndStands) {
  ProjectFile f = workedExample();  // ends Wednesday 31-3-2027
  const WorkCalendar calendar(f.project.calendar);
  struct Case {
    const char* limit;
    bool contract;
    const char* text;
  } cases[] = {
      {"2027-03-24", true, "Planning eindigt 4 werkdagen na de uiterlijke oplevering"},
      {"2027-03-30", false, "Planning eindigt 1 werkdag na de einddatum van het project"},
      {"2027-03-31", true, "Planning eindigt op de uiterlijke oplevering"},
      {"2027-04-02", false, "Planning eindigt 2 werkdagen vóór de einddatum van het project"},
  };
  for (const Case& c : cases) {
    f.project.endDate = D(c.limit);
    EXPECT_EQ(planEndText(f, calendar, c.contract ? std::optional(D(c.limit)) : std::nullopt),
              c.text);
  }
  EXPECT_EQ(planEndText(emptyPlan(), calendar, std::nullopt), "");
}

}  // namespace
}  // namespace bw
