// The peildatum, the basisplanning and Doorschuiven through the commands: each one undo step,
// undone whole; the vooruitblik's document for the chart.

#include <gtest/gtest.h>

#include "app/commands.h"

namespace bw {
namespace {

IsoDate D(const char* t) {
  return *IsoDate::parse(t);
}

Task task(const char* id, const char* start, const char* end, int progress = 0) {
  Task t;
  t.id = id;
  t.name = std::string("Taak ") + id;
  t.phaseId = "f";
  t.startDate = D(start);
  t.endDate = D(end);
  t.progress = progress;
  return t;
}

// Two linked tasks; at the peildatum 10-03-2027 the first has had 8 of its 10 working days
// and is half done.
ProjectFile twoTasks() {
  ProjectFile f;
  f.project.name = "Twee taken";
  f.project.startDate = D("2027-03-01");
  f.project.endDate = D("2027-04-30");
  f.phases.push_back(Phase{"f", "Ruwbouw", 1, false});
  f.tasks.push_back(task("a", "2027-03-01", "2027-03-12", 50));
  f.tasks.push_back(task("b", "2027-03-15", "2027-03-19"));
  f.tasks.push_back(task("c", "2027-04-12", "2027-04-16"));
  f.milestones.push_back(Milestone{"m", "Oplevering", D("2027-04-30"), ""});
  f.dependencies.push_back(Dependency{"l", "a", "b", 0});
  return f;
}

TEST(ForecastCommands, EachIsOneUndoStep) {
  AppState state;
  state.loadDocument(twoTasks(), std::nullopt, false, SaveStatus::saved);
  const ProjectFile original = state.file;
  const std::size_t steps = state.undo.size();

  setStatusDate(state, D("2027-03-10"));
  EXPECT_EQ(state.file.project.statusDate, D("2027-03-10"));
  setStatusDate(state, D("2027-03-10"));  // the same date: no step
  EXPECT_EQ(state.undo.size(), steps + 1);

  setTodaySource([] { return D("2027-03-10"); });
  takeBaselineNow(state);
  setTodaySource({});
  ASSERT_TRUE(state.file.project.baseline);
  EXPECT_EQ(state.file.project.baseline->taken(), "2027-03-10T00:00:00");
  EXPECT_EQ(state.file.project.baseline->size(), 4u);  // three tasks and the milestone
  EXPECT_EQ(state.undo.size(), steps + 2);

  // a: half done in 8 working days, the other half at that pace takes 8 more → ends 22-03; b
  // follows it past Tweede Paasdag.
  const Forecast forecast = currentForecast(state);
  EXPECT_EQ(forecast.moving.size(), 2u);
  EXPECT_EQ(shiftToForecast(state), 2u);
  EXPECT_EQ(state.undo.size(), steps + 3);
  EXPECT_EQ(state.file.tasks[0].endDate, D("2027-03-22"));
  EXPECT_EQ(state.file.tasks[1].startDate, D("2027-03-23"));
  EXPECT_EQ(state.file.tasks[1].endDate, D("2027-03-30"));
  EXPECT_EQ(state.file.tasks[2], original.tasks[2]);
  // The moved plan against its basisplanning: a ends six working days late; pressed again,
  // Doorschuiven has nothing left to move.
  EXPECT_EQ(currentForecast(state).tasks[0].endVariance, 6);
  EXPECT_EQ(shiftToForecast(state), 0u);
  EXPECT_EQ(state.undo.size(), steps + 3);
  state.undoEdit();
  EXPECT_EQ(state.file.tasks, original.tasks);
  EXPECT_TRUE(state.file.project.baseline);

  clearBaseline(state);
  EXPECT_FALSE(state.file.project.baseline);
  state.undoEdit();
  EXPECT_TRUE(state.file.project.baseline);
  state.undoEdit();
  state.undoEdit();
  EXPECT_EQ(state.file, original);

  // Nothing to move: no step.
  AppState idle;
  idle.loadDocument(twoTasks(), std::nullopt, false, SaveStatus::saved);
  setStatusDate(idle, D("2027-02-01"));
  const std::size_t before = idle.undo.size();
  EXPECT_EQ(shiftToForecast(idle), 0u);
  EXPECT_EQ(idle.undo.size(), before);
}

TEST(ForecastCommands, TheVooruitblikDocumentHoldsItsTasksTheirLinksAndItsMilestones) {
  ProjectFile f = twoTasks();
  // Peildatum Friday 5 March: the weeks from Monday 8 March to Sunday 4 April.
  const ProjectFile shown = lookaheadDocument(f, D("2027-03-05"));
  ASSERT_EQ(shown.tasks.size(), 2u);
  EXPECT_EQ(shown.tasks[0].id, "a");
  EXPECT_EQ(shown.tasks[1].id, "b");
  EXPECT_EQ(shown.dependencies.size(), 1u);
  EXPECT_TRUE(shown.milestones.empty());  // 30 April lies past the weeks
  EXPECT_EQ(shown.project, f.project);
  // Two weeks on, a and b should have ended and are not finished; c runs in the weeks.
  const ProjectFile later = lookaheadDocument(f, D("2027-03-19"), 4);
  std::vector<std::string> ids;
  for (const Task& t : later.tasks) ids.push_back(t.id);
  EXPECT_EQ(ids, (std::vector<std::string>{"a", "b", "c"}));
  // A finished task that should have ended is no longer in it; the milestone's week is.
  f.tasks.edit(0).status = TaskStatus::completed;
  const ProjectFile last = lookaheadDocument(f, D("2027-04-20"), 1);
  ids.clear();
  for (const Task& t : last.tasks) ids.push_back(t.id);
  EXPECT_EQ(ids, (std::vector<std::string>{"b", "c"}));
  EXPECT_EQ(last.milestones.size(), 1u);
  EXPECT_TRUE(last.dependencies.empty());
}

// Planning doorrekenen: one undo step that moves what has not started to where its links
// allow, milestones too; nothing to move is no step.
TEST(ForecastCommands, PlanningDoorrekenenIsOneUndoStep) {
  AppState state;
  ProjectFile f = twoTasks();
  f.dependencies.push_back(Dependency{"l2", "b", "m", 0});
  f.dependencies.push_back(Dependency{"l3", "a", "c", 2, LinkType::SS});
  state.loadDocument(f, std::nullopt, false, SaveStatus::saved);
  const std::size_t steps = state.undo.size();
  EXPECT_EQ(recalculatePlanNow(state), "Planning doorgerekend: 2 taken en mijlpalen verschoven");
  EXPECT_EQ(state.undo.size(), steps + 1);
  EXPECT_EQ(state.file.tasks[2].startDate, D("2027-03-03"));  // c: BB +2 after a
  EXPECT_EQ(state.file.milestones[0].date, D("2027-03-19"));  // m: on b's last day
  EXPECT_EQ(state.file.tasks[1].startDate, D("2027-03-15"));  // b: already where it may be
  EXPECT_EQ(recalculatePlanNow(state), "Planning doorgerekend: niets verschoven");
  EXPECT_EQ(state.undo.size(), steps + 1);
  state.undoEdit();
  EXPECT_EQ(state.file, f);
}

}  // namespace
}  // namespace bw
