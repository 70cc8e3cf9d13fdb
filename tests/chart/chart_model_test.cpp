// The chart's model after an edit is patched where only record fields changed, or where tasks
// came, went or moved and phases folded. Whatever the edit, the patched model must describe the
// document exactly as a model built afresh does.

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <sstream>

#include "app/app_state.h"
#include "app/commands.h"
#include "chart/chart_model.h"
#include "chart/gestures.h"
#include "chart/row_navigation.h"
#include "chart/scroll_rules.h"
#include "document/sample.h"
#include "project_generator.h"

namespace bw {
namespace {

// Everything the painter, the hit test and the screen reader read from a model, as text.
std::string describe(const ChartModel& m) {
  std::ostringstream out;
  const ChartGeometry& g = m.geometry();
  out << g.rangeStart.text() << ' ' << g.rangeEnd.text() << ' ' << g.dayCount << ' '
      << g.px << ' ' << m.bodyHeight() << ' ' << m.todayColumn().value_or(-1) << '\n';
  for (const ScaleCell& c : m.scale().top) out << c.label << '@' << c.x << ' ';
  out << '\n';
  for (const ScaleCell& c : m.scale().bottom) out << c.label << '@' << c.x << ' ';
  out << '\n';
  const DocumentIndex& index = m.index();
  for (std::size_t i = 0; i < g.rows.size(); ++i) {
    const RowRef& ref = g.rows[i].ref;
    out << toText(ref.kind) << ' ' << ref.id << ' ' << g.rows[i].top << ' ' << g.rows[i].height;
    if (ref.kind != RowKind::section) out << " row " << m.rowOf(ref.kind, ref.id).value_or(999999);
    if (ref.kind == RowKind::task) {
      const Task& t = *index.tasks.at(ref.id);
      out << " | " << t.id << ' ' << t.name << ' ' << t.startDate.text() << ' '
          << t.endDate.text() << ' ' << t.progress << ' ' << toText(t.status);
    } else if (ref.kind == RowKind::phase) {
      const Phase& p = *index.phases.at(ref.id);
      out << " | " << p.id << ' ' << p.name << ' ' << p.collapsed;
      if (const auto& s = index.summaries.at(ref.id)) {
        out << ' ' << s->start.text() << ' ' << s->end.text() << ' ' << s->progress;
      }
    } else if (ref.kind == RowKind::milestone) {
      const Milestone& ms = *index.milestones.at(ref.id);
      out << " | " << ms.id << ' ' << ms.name << ' ' << ms.date.text() << ' ' << ms.notes;
    }
    out << '\n';
  }
  out << index.phases.size() << ' ' << index.tasks.size() << ' ' << index.milestones.size() << ' '
      << index.summaries.size() << '\n';
  for (const auto& [id, task] : index.tasks) {
    if (id != task->id) out << "key " << id << " names " << task->id << '\n';
  }
  for (const ChartLink& l : m.links()) {
    out << l.fromRow << '>' << l.toRow << ' ' << l.from->id << ' ' << l.from->endDate.text()
        << ' ' << l.to->id << ' ' << l.to->startDate.text() << " link " << l.dependency
        << " early " << m.linkEarly(l) << '\n';
  }
  // What the planning rules say, as a fresh analysis of the same document would.
  out << "conflicts " << m.planning().conflicts << '\n';
  std::vector<std::string> slacks;  // sorted: the index's own order follows its history
  for (const auto& [id, task] : index.tasks) {
    if (const TaskPlanning* p = m.planningOf(id)) {
      slacks.push_back(std::string(id) + " slack " + std::to_string(p->slack));
    }
  }
  std::sort(slacks.begin(), slacks.end());
  for (const std::string& s : slacks) out << s << ' ';
  out << '\n';
  for (std::size_t first = 0; first < g.rows.size(); first += 50) {
    for (std::size_t link : m.linksNear(first, first + 50)) out << link << ' ';
    out << '\n';
  }
  return out.str();
}

class ChartModelUpdate : public ::testing::TestWithParam<std::pair<int, int>> {
 protected:
  void SetUp() override { setTodaySource([] { return *IsoDate::parse("2026-10-14"); }); }
  void TearDown() override { setTodaySource({}); }
};

// (tasks, steps): a small plan, and one large enough to be built on two threads.
INSTANTIATE_TEST_SUITE_P(Sizes, ChartModelUpdate,
                         ::testing::Values(std::pair{400, 300}, std::pair{4500, 30}));

TEST_P(ChartModelUpdate, PatchedModelEqualsAFreshBuildAfterEveryEdit) {
  const auto [tasks, steps] = GetParam();
  std::mt19937 random(7);
  const auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random); };
  AppState app;
  app.loadDocument(bwtest::generateProject({tasks, 2, 7}), std::nullopt, true, SaveStatus::saved);
  const IsoDate today = todayIso();
  ChartModel model;
  ZoomLevel zoom = ZoomLevel::week;
  model.build(app.file, zoom, today);
  int patched = 0;
  for (int step = 0; step < steps; ++step) {
    const std::size_t task = pick(app.file.tasks.size());
    const std::size_t milestone = pick(app.file.milestones.size());
    const std::size_t phase = pick(app.file.phases.size());
    bool dragLike = false;
    bool rowsMove = false;
    switch (pick(12)) {
      case 0: case 1: case 2:  // fields that keep the rows: the patched path
        app.applyEdit([&](ProjectFile& f) {
          Task& t = f.tasks.edit(task);
          t.progress = step % 101;
          t.name = "Taak " + std::to_string(step);
          t.endDate = addDays(t.endDate, 2);
        });
        break;
      case 3:
        app.applyEdit([&](ProjectFile& f) { f.tasks.edit(task).startDate = addDays(f.tasks[task].startDate, -3); });
        break;
      case 4:
        app.applyEdit([&](ProjectFile& f) { f.phases.edit(phase).name = "Fase " + std::to_string(step); });
        break;
      case 5:
        app.applyEdit([&](ProjectFile& f) { f.milestones.edit(milestone).notes = "n" + std::to_string(step); });
        break;
      case 6:  // project dates: the range moves
        app.applyEdit([&](ProjectFile& f) { f.project.endDate = addDays(f.project.endDate, 20); });
        break;
      case 7: {  // a milestone moved during a drag keeps its row until the drag ends
        chart::DragGesture drag;
        ASSERT_TRUE(drag.begin(app.file, SelectionKind::milestone, app.file.milestones[milestone].id,
                               DragMode::move, 0));
        ASSERT_TRUE(drag.move(40 * 20, 20));  // 40 days
        model.update(*drag.preview(), zoom, today, true);
        auto ended = drag.end(app.file);
        ASSERT_TRUE(ended && ended->command);
        ASSERT_TRUE(setItemDates(app, *ended->command));
        dragLike = true;
        break;
      }
      case 8:  // rows move: patched too, by making the rows of the phases concerned again
        rowsMove = true;
        app.applyEdit([&](ProjectFile& f) {
          switch (step % 6) {
            case 0: f.phases.edit(phase).collapsed = !f.phases[phase].collapsed; break;
            case 1: f.tasks.edit(task).order = -step; break;
            case 2: {
              Task added;
              added.id = "new-" + std::to_string(step);
              added.phaseId = f.phases[phase].id;
              added.name = "Nieuw";
              added.startDate = today;
              added.endDate = addDays(today, 4);
              f.tasks.insert(task, added);
              break;
            }
            case 3: {  // a task deleted with its links
              const std::string id = f.tasks[task].id;
              f.tasks.erase(task);
              f.dependencies.eraseIf(
                  [&](const Dependency& d) { return d.fromTaskId == id || d.toTaskId == id; });
              break;
            }
            case 4: f.tasks.edit(task).phaseId = f.phases[phase].id; break;
            case 5: {  // the same task at another place in the list
              const Task moved = f.tasks[task];
              f.tasks.erase(task);
              f.tasks.insert(pick(f.tasks.size() + 1), moved);
              break;
            }
          }
        });
        break;
      case 9:  // links
        app.applyEdit([&](ProjectFile& f) {
          f.dependencies.push_back({"l" + std::to_string(step), f.tasks[task].id, f.tasks[(task + 9) % f.tasks.size()].id});
        });
        break;
      case 10:
        if (step % 2 == 0) {
          app.undoEdit();
        } else {  // another zoom: the scale changes, nothing else
          zoom = static_cast<ZoomLevel>((static_cast<int>(zoom) + 1 + step % 3) % 4);
        }
        break;
      case 11: app.redoEdit(); break;
    }
    const bool patchedNow = model.update(app.file, zoom, today);
    patched += patchedNow ? 1 : 0;
    if (rowsMove) EXPECT_TRUE(patchedNow) << "step " << step;
    ChartModel fresh;
    fresh.build(app.file, zoom, today);
    ASSERT_EQ(describe(model), describe(fresh)) << "step " << step << (dragLike ? " (drag)" : "");
  }
  EXPECT_GT(patched, steps / 3);  // most edits took the patched path
}

// Edits that keep every record's place in its list but move rows on screen: the model is built
// anew, never patched.
TEST(ChartModelRows, EditsThatMoveRowsMatchAFreshBuild) {
  setTodaySource([] { return *IsoDate::parse("2026-10-14"); });
  struct Case {
    const char* what;
    std::function<void(ProjectFile&)> edit;
  } cases[] = {
      {"a task to another phase", [](ProjectFile& f) { f.tasks.edit(0).phaseId = f.phases[1].id; }},
      {"one of two milestones on one day renamed past the other", [](ProjectFile& f) {
         f.milestones.edit(0).name = "zz laatste";
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AppState app;
    ProjectFile file = bwtest::generateProject({40, 2, 7});
    ASSERT_GE(file.phases.size(), 2u);
    ASSERT_GE(file.milestones.size(), 2u);
    // Two milestones on one day, sorted by their names.
    file.milestones.edit(0).name = "a eerste";
    file.milestones.edit(1).name = "b tweede";
    file.milestones.edit(1).date = file.milestones[0].date;
    app.loadDocument(std::move(file), std::nullopt, true, SaveStatus::saved);
    ChartModel model;
    model.build(app.file, ZoomLevel::week, todayIso());
    app.applyEdit(c.edit);
    model.update(app.file, ZoomLevel::week, todayIso());
    ChartModel fresh;
    fresh.build(app.file, ZoomLevel::week, todayIso());
    EXPECT_EQ(describe(model), describe(fresh));
  }
  setTodaySource({});
}

TEST(RowNavigation, KeysMoveBetweenSelectableRows) {
  // p: phase, t: task, s: the section row of the milestones (never selected), m: milestone.
  const auto rowsOf = [](std::string_view kinds) {
    std::vector<LaidOutRow> rows;
    for (char k : kinds) {
      const RowKind kind = k == 'p'   ? RowKind::phase
                           : k == 't' ? RowKind::task
                           : k == 's' ? RowKind::section
                                      : RowKind::milestone;
      rows.push_back(LaidOutRow{RowRef{kind, "x"}, 0, 36});
    }
    return rows;
  };
  using chart::RowKey;
  struct Case {
    const char* rows;
    std::optional<std::size_t> current;
    RowKey key;
    std::optional<std::size_t> expected;
  };
  const Case cases[] = {
      {"pttsmm", std::nullopt, RowKey::down, 0},   // nothing selected: Down starts at the top
      {"pttsmm", std::nullopt, RowKey::up, 5},     // and Up at the bottom
      {"pttsmm", 2, RowKey::down, 4},              // over the section row
      {"pttsmm", 4, RowKey::up, 2},                // and back over it
      {"pttsmm", 5, RowKey::down, 5},              // the last row stays
      {"pttsmm", 0, RowKey::up, 0},                // the first too
      {"pttsmm", 1, RowKey::pageDown, 4},          // a page of 2 lands on the section: on to 4
      {"pttsmm", 5, RowKey::pageUp, 2},            // 5 - 2 lands on the section: back to 2
      {"pttsmm", 1, RowKey::pageUp, 0},            // a page up from near the top: the top
      {"spt", 2, RowKey::first, 1},                // Home on a section goes forward
      {"pts", 0, RowKey::last, 1},                 // End on a section goes back
      {"s", std::nullopt, RowKey::down, std::nullopt},
      {"", std::nullopt, RowKey::down, std::nullopt},
  };
  for (const Case& c : cases) {
    const std::vector<LaidOutRow> rows = rowsOf(c.rows);
    EXPECT_EQ(chart::rowAfterKey(rows, c.current, c.key, 2), c.expected)
        << c.rows << " from " << c.current.value_or(99) << " key " << static_cast<int>(c.key);
  }
}

TEST(ScrollRules, WhereTheChartScrollsTo) {
  // The sample at week zoom: days of a fixed width from the range start.
  ChartModel model;
  model.build(sampleProject(), ZoomLevel::week, *IsoDate::parse("2026-10-01"));
  const ChartGeometry& g = model.geometry();
  const double px = g.px;
  const auto day = [&](const char* text) { return *IsoDate::parse(text); };
  const auto x = [&](const char* text) { return daysBetween(g.rangeStart, day(text)) * px; };
  const ProjectInfo& project = sampleProject().project;

  EXPECT_EQ(chart::scrollXOfDate(g, g.rangeStart), 0);
  EXPECT_EQ(chart::scrollXOfDate(g, addDays(g.rangeStart, -5)), 0);  // never before the range
  EXPECT_EQ(chart::dateAtScrollX(g, 10 * px + 0.5 * px), addDays(g.rangeStart, 11));  // halves up
  EXPECT_EQ(chart::dateAtScrollX(g, -100), g.rangeStart);
  EXPECT_EQ(chart::dateAtScrollX(g, 1e9), g.rangeEnd);

  // The opening: today inside the project, else its start; 15% of the width to its left.
  EXPECT_EQ(chart::openingScrollX(g, project, day("2026-10-01"), 1000), x("2026-10-01") - 150);
  EXPECT_EQ(chart::openingScrollX(g, project, day("2030-01-01"), 1000),
            std::max(0.0, x(project.startDate.text().c_str()) - 150));
  EXPECT_EQ(chart::todayScrollX(g, day("2026-10-01"), 1000), x("2026-10-01") - 200);
  EXPECT_EQ(chart::todayScrollX(g, addDays(g.rangeEnd, 1), 1000), std::nullopt);

  // Revealing a row: the least vertical move, the bar's start brought in only when it is out.
  const std::size_t row = *model.rowOf(RowKind::task, "task-roofing");
  const LaidOutRow& r = g.rows[row];
  const double barX = x("2026-11-24");
  struct Case {
    const char* what;
    chart::ScrollPosition now;
    chart::ScrollPosition expected;
  };
  const Case cases[] = {
      {"in view", {barX - 10, r.top - 10}, {barX - 10, r.top - 10}},
      {"above", {barX, r.top + 5}, {barX, r.top}},
      {"below", {barX, r.top - 500}, {barX, r.top + r.height - 200}},
      {"bar far left", {barX + 5000, r.top}, {barX - 150, r.top}},
      {"bar far right", {0, r.top}, {barX - 150, r.top}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(chart::revealRow(g, model.index(), row, c.now, 1000, 200), c.expected);
  }
}

TEST(ScrollRules, AutoScrollAndThePointer) {
  const chart::RowsArea area{560, 52, 1200, 700};
  EXPECT_FALSE(chart::inAutoScrollZone(900, 400, area));
  EXPECT_TRUE(chart::inAutoScrollZone(570, 400, area));
  EXPECT_TRUE(chart::inAutoScrollZone(900, 690, area));
  EXPECT_TRUE(chart::inAutoScrollZone(1300, 400, area));  // past the edge
  EXPECT_EQ(chart::autoScrollDelta(900, 400, area), (chart::ScrollPosition{0, 0}));
  const chart::ScrollPosition right = chart::autoScrollDelta(1190, 400, area);
  const chart::ScrollPosition further = chart::autoScrollDelta(1250, 400, area);
  EXPECT_GT(right.h, 0);
  EXPECT_GT(further.h, right.h);  // faster the further past
  EXPECT_EQ(right.v, 0);
  EXPECT_LT(chart::autoScrollDelta(565, 60, area).h, 0);
  EXPECT_LT(chart::autoScrollDelta(565, 60, area).v, 0);

  EXPECT_EQ(chart::cursorFor(chart::HitPart::bar), Qt::OpenHandCursor);
  EXPECT_EQ(chart::cursorFor(chart::HitPart::milestoneMarker), Qt::OpenHandCursor);
  EXPECT_EQ(chart::cursorFor(chart::HitPart::leftHandle), Qt::SizeHorCursor);
  EXPECT_EQ(chart::cursorFor(chart::HitPart::chevron), Qt::PointingHandCursor);
  EXPECT_EQ(chart::cursorFor(chart::HitPart::taskName), Qt::ArrowCursor);
  EXPECT_TRUE(chart::isBarPart(chart::HitPart::rightHandle));
  EXPECT_FALSE(chart::isBarPart(chart::HitPart::milestoneMarker));
}

}  // namespace
}  // namespace bw
