// The chart's gestures as plain decisions: event sequences in, what should happen out.

#include <gtest/gtest.h>

#include <Qt>

#include "app/commands.h"
#include "chart/chart_tooltips.h"
#include "chart/gestures.h"
#include "document/sample.h"

namespace bw::chart {
namespace {

IsoDate D(const char* text) { return *IsoDate::parse(text); }

const Task* taskById(const ProjectFile& f, std::string_view id) {
  for (const Task& t : f.tasks) {
    if (t.id == id) return &t;
  }
  return nullptr;
}

class Gestures : public ::testing::Test {
 protected:
  void SetUp() override { model.build(sampleProject(), ZoomLevel::week, D("2026-10-14")); }
  std::size_t row(RowKind kind, std::string_view id) const {
    if (kind != RowKind::section) return *model.rowOf(kind, id);
    const auto& rows = model.geometry().rows;
    for (std::size_t r = 0; r < rows.size(); ++r) {
      if (rows[r].ref.kind == RowKind::section) return r;
    }
    return rows.size();
  }
  Hit hit(HitPart part, RowKind kind, std::string_view id) const { return {part, row(kind, id)}; }
  ChartModel model;
};

TEST(DragGesture, APressMoveReleaseIsOneUndoStepOnlyWhenSomethingChanged) {
  // Day width 20: a pointer 30 px right of the press is 1.5 days, rounded up to 2.
  struct Case {
    const char* what;
    SelectionKind kind;
    const char* id;
    DragMode mode;
    std::vector<double> moves;  // pointer x after the press at x = 100
    const char* start;
    const char* end;
    bool moved;
    bool changed;
  };
  const Case cases[] = {
      {"move a task", SelectionKind::task, "task-roofing", DragMode::move, {130}, "2026-11-26",
       "2026-12-06", true, true},
      {"its start", SelectionKind::task, "task-roofing", DragMode::start, {60}, "2026-11-22",
       "2026-12-04", true, true},
      // Out and back is still a change: one step equal to the document as it is.
      {"its end, and back", SelectionKind::task, "task-roofing", DragMode::end, {160, 100},
       "2026-11-24", "2026-12-04", true, true},
      {"a twitch", SelectionKind::task, "task-roofing", DragMode::move, {102}, "2026-11-24",
       "2026-12-04", false, false},
      {"a milestone", SelectionKind::milestone, "ms-tight", DragMode::move, {70}, "2026-12-03",
       "2026-12-03", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AppState state;
    DragGesture drag;
    ASSERT_TRUE(drag.begin(state.file, c.kind, c.id, c.mode, 100));
    EXPECT_FALSE(drag.begin(state.file, c.kind, c.id, c.mode, 100));  // one drag at a time
    for (double x : c.moves) ASSERT_TRUE(drag.move(x, 20));
    EXPECT_EQ(state.file, sampleProject());  // nothing changes before the release
    const auto ended = drag.end(state.file);
    ASSERT_TRUE(ended);
    EXPECT_EQ(ended->pointerMoved, c.moved);
    EXPECT_EQ(ended->command.has_value(), c.changed);
    EXPECT_FALSE(drag.end(state.file));  // the release counts once
    EXPECT_FALSE(drag.active() || drag.preview());
    if (ended->command) {
      ASSERT_TRUE(setItemDates(state, *ended->command));
    }
    EXPECT_EQ(state.undo.size(), c.changed ? 1u : 0u);
    if (c.kind == SelectionKind::task) {
      const Task* t = taskById(state.file, c.id);
      ASSERT_NE(t, nullptr);
      EXPECT_EQ(t->startDate.text(), c.start);
      EXPECT_EQ(t->endDate.text(), c.end);
    } else {
      EXPECT_EQ(state.file.milestones[2].date.text(), c.start);
    }
    if (c.changed) {
      state.undoEdit();
      EXPECT_EQ(state.file.tasks, sampleProject().tasks);
      EXPECT_EQ(state.file.milestones, sampleProject().milestones);
    }
  }
}

TEST(DragGesture, AnItemThatIsNotThereStartsNoDrag) {
  AppState state;
  DragGesture drag;
  EXPECT_FALSE(drag.begin(state.file, SelectionKind::task, "gone", DragMode::move, 0));
  EXPECT_FALSE(drag.begin(state.file, SelectionKind::phase, "phase-roof", DragMode::move, 0));
  EXPECT_FALSE(drag.active());
  EXPECT_FALSE(drag.move(50, 20));
  EXPECT_FALSE(drag.end(state.file));
  // Its command, for an item that went away during the drag, stores nothing.
  EXPECT_FALSE(setItemDates(state, {SelectionKind::task, "gone", D("2026-01-01"), D("2026-01-02"), 0}));
  EXPECT_TRUE(state.undo.empty());
}


// The document changes under a drag (an autosave's notification, an edit from elsewhere): the
// preview follows it and keeps the dragged dates.
TEST(DragGesture, ThePreviewFollowsTheDocumentAndKeepsTheDraggedDates) {
  AppState state;
  DragGesture drag;
  ASSERT_TRUE(drag.begin(state.file, SelectionKind::task, "task-roofing", DragMode::move, 0));
  ASSERT_TRUE(drag.move(40, 20));  // two days
  state.applyEdit([](ProjectFile& f) { f.project.name = "Elders"; });
  drag.rebase(state.file);
  ASSERT_TRUE(drag.preview());
  EXPECT_EQ(drag.preview()->project.name, "Elders");
  EXPECT_EQ(taskById(*drag.preview(), "task-roofing")->startDate, D("2026-11-26"));
  EXPECT_EQ(taskById(state.file, "task-roofing")->startDate, D("2026-11-24"));
  // The release on the document the preview follows: the preview is the document it makes.
  auto ended = drag.end(state.file);
  ASSERT_TRUE(ended && ended->command && ended->made);
  ASSERT_TRUE(setItemDates(state, *ended->command, &*ended->made));
  EXPECT_EQ(state.file.project.name, "Elders");
  EXPECT_EQ(taskById(state.file, "task-roofing")->startDate, D("2026-11-26"));
  EXPECT_EQ(taskById(state.file, "task-roofing")->endDate, D("2026-12-06"));

  // A document that changed without the preview following it is never replaced by the preview:
  // the dates are stored into it.
  ASSERT_TRUE(drag.begin(state.file, SelectionKind::task, "task-roofing", DragMode::move, 0));
  ASSERT_TRUE(drag.move(20, 20));
  state.file.project.name = "Ongezien";
  ended = drag.end(state.file);
  ASSERT_TRUE(ended && ended->command);
  EXPECT_FALSE(ended->made);
  ASSERT_TRUE(setItemDates(state, *ended->command));
  EXPECT_EQ(state.file.project.name, "Ongezien");
  EXPECT_EQ(taskById(state.file, "task-roofing")->startDate, D("2026-11-27"));
}

// With durations in working days a moved bar keeps them (over Eerste Kerstdag here); a dragged
// end changes them; without the choice the calendar days stay.
TEST(DragGesture, AMovedBarKeepsItsWorkingDays) {
  for (const bool inWorkingDays : {true, false}) {
    SCOPED_TRACE(inWorkingDays);
    AppState state;
    state.applyEdit([&](ProjectFile& f) {
      f.project.calendar.durationInWorkingDays = inWorkingDays;
      f.tasks.editWhere([](const Task& t) { return t.id == "task-roofing"; }, [](Task& t) {
        t.startDate = D("2026-12-14");  // Monday: nine working days through Thursday 24-12
        t.endDate = D("2026-12-24");
      });
    });
    DragGesture drag;
    ASSERT_TRUE(drag.begin(state.file, SelectionKind::task, "task-roofing", DragMode::move, 0));
    const auto step = drag.move(20, 20);  // one day later: Tuesday 15-12
    ASSERT_TRUE(step);
    EXPECT_EQ(step->start, D("2026-12-15"));
    EXPECT_EQ(step->end, inWorkingDays ? D("2026-12-28") : D("2026-12-25"));
    drag.end(state.file);
    ASSERT_TRUE(drag.begin(state.file, SelectionKind::task, "task-roofing", DragMode::end, 0));
    // An end dragged onto Boxing Day: in working days back to the working day before.
    EXPECT_EQ(drag.move(40, 20)->end, inWorkingDays ? D("2026-12-24") : D("2026-12-26"));
  }
}

// With "Duur in werkdagen" on no start or end is left on a day off; a drag of no days changes
// nothing, also for a bar that ends on a day off.
TEST(DragGesture, DraggedDatesKeepToWorkingDays) {
  WorkCalendarSettings settings;
  settings.region = BouwvakRegion::midden;
  settings.bouwvak.push_back({2027, 30, 32});  // 26-07 … 13-08-2027
  const WorkCalendar calendar(settings);
  struct Case {
    const char* what;
    const char* start;
    const char* end;
    DragMode mode;
    int delta;
    const char* nowStart;
    const char* nowEnd;
  };
  const Case cases[] = {
      {"moved onto a Saturday: on to Monday, its 5 days kept", "2027-03-01", "2027-03-05",
       DragMode::move, 5, "2027-03-08", "2027-03-12"},
      {"moved back onto a Sunday: back to Friday", "2027-03-08", "2027-03-12", DragMode::move, -1,
       "2027-03-05", "2027-03-11"},
      {"moved into the bouwvak: after it", "2027-07-19", "2027-07-23", DragMode::move, 7,
       "2027-08-16", "2027-08-20"},
      {"the start dragged onto Tweede Paasdag: on to Tuesday", "2027-03-22", "2027-04-09",
       DragMode::start, 7, "2027-03-30", "2027-04-09"},
      {"the start dragged back onto a Sunday: back to Friday", "2027-03-22", "2027-04-09",
       DragMode::start, -1, "2027-03-19", "2027-04-09"},
      {"the end dragged onto a Saturday: back to Friday", "2027-03-01", "2027-03-05", DragMode::end,
       1, "2027-03-01", "2027-03-05"},
      {"the end dragged onto Koningsdag: back to Monday", "2027-04-19", "2027-04-23", DragMode::end,
       4, "2027-04-19", "2027-04-26"},
      {"no days, a bar ending on a Saturday: unchanged", "2027-03-01", "2027-03-06", DragMode::move,
       0, "2027-03-01", "2027-03-06"},
  };
  for (const Case& c : cases) {
    const DateSpan span = draggedSpan({D(c.start), D(c.end)}, c.mode, c.delta, &calendar);
    EXPECT_EQ(span, (DateSpan{D(c.nowStart), D(c.nowEnd)})) << c.what;
  }
  // Without working days the calendar days are taken as dragged.
  EXPECT_EQ(draggedSpan({D("2027-03-01"), D("2027-03-05")}, DragMode::move, 5, nullptr),
            (DateSpan{D("2027-03-06"), D("2027-03-10")}));

  // Press, a move of two pixels, release on a bar that ends on a Saturday: no undo step.
  AppState state;
  state.applyEdit([&](ProjectFile& f) {
    f.project.calendar.durationInWorkingDays = true;
    f.tasks.editWhere([](const Task& t) { return t.id == "task-roofing"; },
                      [](Task& t) {
                        t.startDate = D("2026-12-14");
                        t.endDate = D("2026-12-19");
                      });
  });
  DragGesture drag;
  ASSERT_TRUE(drag.begin(state.file, SelectionKind::task, "task-roofing", DragMode::move, 100));
  EXPECT_FALSE(drag.move(102, 20)->changed);
  EXPECT_FALSE(drag.end(state.file)->command);
}

TEST_F(Gestures, APressDecidesByThePartUnderThePointer) {
  using Kind = PressOutcome::Kind;
  struct Case {
    const char* what;
    Hit hit;
    Kind kind;
    Selection item;
    DragMode mode;
  };
  const Case cases[] = {
      {"a bar", hit(HitPart::bar, RowKind::task, "task-walls"), Kind::drag,
       {SelectionKind::task, "task-walls"}, DragMode::move},
      {"its start", hit(HitPart::leftHandle, RowKind::task, "task-walls"), Kind::drag,
       {SelectionKind::task, "task-walls"}, DragMode::start},
      {"its end", hit(HitPart::rightHandle, RowKind::task, "task-walls"), Kind::drag,
       {SelectionKind::task, "task-walls"}, DragMode::end},
      {"a milestone", hit(HitPart::milestoneMarker, RowKind::milestone, "ms-tight"), Kind::drag,
       {SelectionKind::milestone, "ms-tight"}, DragMode::move},
      {"a chevron", hit(HitPart::chevron, RowKind::phase, "phase-build"), Kind::toggle,
       {SelectionKind::phase, "phase-build"}, DragMode::move},
      {"a task's name", hit(HitPart::taskName, RowKind::task, "task-walls"), Kind::select,
       {SelectionKind::task, "task-walls"}, DragMode::move},
      {"empty timeline of a phase", hit(HitPart::timeline, RowKind::phase, "phase-build"),
       Kind::select, {SelectionKind::phase, "phase-build"}, DragMode::move},
      {"the header", Hit{HitPart::header, std::nullopt}, Kind::none, {}, DragMode::move},
      {"the milestones' title", hit(HitPart::dataCell, RowKind::section, ""), Kind::none, {},
       DragMode::move},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const PressOutcome out = pressAt(model, c.hit);
    EXPECT_EQ(out.kind, c.kind);
    if (c.kind != Kind::none) {
      EXPECT_EQ(out.item, c.item);
    }
    if (c.kind == Kind::drag) {
      EXPECT_EQ(out.mode, c.mode);
    }
  }
}

TEST_F(Gestures, ADoubleClickOpensRenamesOrCountsAsAPress) {
  using Kind = DoubleClickOutcome::Kind;
  ClickGesture clicks;
  struct Step {
    const char* what;
    bool dragBefore;  // a drag that moved the pointer ended just before
    Hit hit;
    Kind kind;
  };
  const Step steps[] = {
      {"a bar", false, hit(HitPart::bar, RowKind::task, "task-walls"), Kind::openTask},
      {"a bar after a drag", true, hit(HitPart::bar, RowKind::task, "task-walls"), Kind::press},
      {"the same bar again", false, hit(HitPart::bar, RowKind::task, "task-walls"), Kind::openTask},
      {"a name after a drag keeps the flag", true, hit(HitPart::taskName, RowKind::task, "task-walls"),
       Kind::openTask},
      {"then a milestone", false, hit(HitPart::milestoneMarker, RowKind::milestone, "ms-tight"),
       Kind::press},
      {"a milestone's name", false, hit(HitPart::milestoneName, RowKind::milestone, "ms-tight"),
       Kind::openMilestone},
      {"a phase's name", false, hit(HitPart::phaseName, RowKind::phase, "phase-build"),
       Kind::renamePhase},
      {"a data cell", false, hit(HitPart::dataCell, RowKind::task, "task-walls"), Kind::press},
      {"nothing", false, Hit{HitPart::none, std::nullopt}, Kind::none},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    if (s.dragBefore) clicks.dragEnded(true);
    clicks.dragEnded(false);  // a drag that did not move the pointer sets nothing
    EXPECT_EQ(clicks.doubleClick(model, s.hit).kind, s.kind);
  }
}

TEST(DragTip, StaysBesideThePointerAndInsideTheArea) {
  struct Case {
    const char* what;
    Place pointer;
    Place at;
  } cases[] = {
      {"below right", {100, 100}, {114, 116}},
      {"left near the right edge", {950, 100}, {836, 116}},
      {"above near the bottom", {100, 590}, {114, 552}},
      {"both", {950, 590}, {836, 552}},
      {"kept inside at the top left", {-50, -50}, {4, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(placeDragTip(c.pointer, 100, 30, 1000, 600), c.at);
  }
  // A tip wider than the area starts at its margin.
  EXPECT_EQ(placeDragTip({10, 10}, 2000, 30, 1000, 600).x, 4);
}

TEST_F(Gestures, KeysMoveTheSelectionAndLeaveShortcutsAlone) {
  EXPECT_EQ(rowKeyOf(Qt::Key_Down, false, false, false), RowKey::down);
  EXPECT_EQ(rowKeyOf(Qt::Key_PageUp, false, false, false), RowKey::pageUp);
  EXPECT_FALSE(rowKeyOf(Qt::Key_Down, true, false, false));
  EXPECT_FALSE(rowKeyOf(Qt::Key_Home, false, true, false));
  EXPECT_FALSE(rowKeyOf(Qt::Key_A, false, false, false));

  const auto first = navigate(model, std::nullopt, RowKey::down, 600);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->row, 0u);
  EXPECT_EQ(first->item.kind, SelectionKind::phase);
  // The milestones' title is skipped on the way down.
  const std::size_t title = row(RowKind::section, "");
  const auto past = navigate(model, title - 1, RowKey::down, 600);
  ASSERT_TRUE(past);
  EXPECT_EQ(past->row, title + 1);
  EXPECT_EQ(past->item.kind, SelectionKind::milestone);
}

TEST_F(Gestures, ARenameFinishesOnceAndLiesOverThePhaseName) {
  PhaseRename rename;
  EXPECT_FALSE(rename.start(model, "no-such-phase"));
  ASSERT_TRUE(rename.start(model, "phase-build"));
  EXPECT_FALSE(rename.start(model, "phase-build"));  // one at a time
  EXPECT_EQ(rename.original(), model.index().phases.at("phase-build")->name);

  Viewport v;
  v.width = 1200;
  v.height = 700;
  const PhaseRename::Field field = rename.place(model, v);
  EXPECT_TRUE(field.visible);
  EXPECT_EQ(field.height, 24);
  EXPECT_GT(field.x, labelColumns(v.labelWidth).nameX);
  v.vOffset = 100000;  // the row scrolled away under the header
  EXPECT_FALSE(rename.place(model, v).visible);

  const auto done = rename.finish(true, "Ruwbouw");
  ASSERT_TRUE(done);
  EXPECT_TRUE(done->commit);
  EXPECT_EQ(done->phaseId, "phase-build");
  EXPECT_EQ(done->name, "Ruwbouw");
  EXPECT_FALSE(rename.finish(false, "x"));  // Escape after Enter: nothing more
  EXPECT_FALSE(rename.active());
}

}  // namespace
}  // namespace bw::chart

namespace bw::chart {
namespace {

// The tasks whose dates differ between two copies of a document.
std::vector<std::string> movedTasks(const ProjectFile& before, const ProjectFile& after) {
  std::vector<std::string> ids;
  for (std::size_t i = 0; i < after.tasks.size(); ++i) {
    const Task& a = before.tasks[i];
    const Task& b = after.tasks[i];
    if (a.startDate != b.startDate || a.endDate != b.endDate) ids.push_back(b.id);
  }
  return ids;
}

TEST(DragGesture, SuccessorsFollowInThePreviewAndTheReleaseIsOneUndoStep) {
  for (const bool follow : {false, true}) {
    SCOPED_TRACE(follow);
    AppState state;
    state.applyEdit([&](ProjectFile& f) {
      f.project.calendar.durationInWorkingDays = true;
      f.project.calendar.successorsFollow = follow;
    });
    const ProjectFile before = state.file;
    DragGesture drag;
    ASSERT_TRUE(drag.begin(state.file, SelectionKind::task, "task-roof-frame", DragMode::move, 0));
    auto step = drag.move(7 * 20, 20);  // a week later
    ASSERT_TRUE(step);
    const std::vector<std::string> moved = movedTasks(before, *drag.preview());
    if (!follow) {
      EXPECT_EQ(step->successorsMoving, 0u);
      EXPECT_EQ(moved, std::vector<std::string>{"task-roof-frame"});
    } else {
      // Its chain through to the final clean-up follows, and nothing starts too early on it.
      EXPECT_EQ(moved, (std::vector<std::string>{"task-roof-frame", "task-roofing", "task-plaster",
                                                 "task-paint", "task-clean"}));
      EXPECT_EQ(step->successorsMoving, moved.size() - 1);
      const PlanAnalysis plan = analysePlan(*drag.preview(), WorkCalendar(before.project.calendar));
      const auto place = [&](std::string_view id) {
        std::size_t i = 0;
        while (drag.preview()->tasks[i].id != id) ++i;
        return i;
      };
      for (const char* id : {"task-roofing", "task-plaster", "task-paint", "task-clean"}) {
        EXPECT_EQ(plan.tasks[place(id)].early, 0) << id;
      }
      // Back where it was: the successors are back too, and nothing is counted.
      step = drag.move(0, 20);
      EXPECT_EQ(step->successorsMoving, 0u);
      EXPECT_TRUE(movedTasks(before, *drag.preview()).empty());
      step = drag.move(7 * 20, 20);
    }
    const ProjectFile shown = *drag.preview();
    auto end = drag.end(state.file);
    ASSERT_TRUE(end && end->command);
    const std::size_t undoBefore = state.undo.size();
    ASSERT_TRUE(setItemDates(state, *end->command, end->made ? &*end->made : nullptr));
    EXPECT_EQ(state.undo.size(), undoBefore + 1);
    EXPECT_EQ(movedTasks(before, state.file), movedTasks(before, shown));
    state.undoEdit();
    EXPECT_TRUE(movedTasks(before, state.file).empty());
  }
}

TEST_F(Gestures, HoverTextsTellConflictsLagsAndSpeling) {
  Viewport v;
  v.width = 3000;
  v.height = 2000;
  v.dayWidth = model.geometry().px;
  v.dayCount = model.geometry().dayCount;
  // The link Planning → Vergunningen: Vergunningen starts a week before Planning ends.
  const auto& links = model.links();
  const auto link = std::find_if(links.begin(), links.end(), [](const ChartLink& l) {
    return l.from->id == "task-planning" && l.to->id == "task-permits";
  });
  ASSERT_NE(link, links.end());
  const std::vector<Point> line = model.linkLine(v, *link);
  // The middle of its vertical stretch.
  const Point a = line[2], b = line[3];
  const double x = (a.x + b.x) / 2, y = (a.y + b.y) / 2;
  ASSERT_EQ(model.linkAt(v, x, y), static_cast<std::size_t>(link - links.begin()));
  const double away = v.xOfDay(v.dayCount - 1);  // the timeline's last day: no link there
  EXPECT_FALSE(model.linkAt(v, away, y));
  const Hit timeline{HitPart::timeline, rowAtY(v, model.geometry().rows, y)};
  EXPECT_EQ(tooltipFor(model, timeline, v, x, y),
            "Planning → Vergunningen\n"
            "Begint 5 werkdagen te vroeg: voorganger Planning eindigt vr 11-09-2026");
  EXPECT_EQ(tooltipFor(model, timeline, v, away, y), "");

  // Speling only with the critical path shown.
  const Hit bar = hit(HitPart::bar, RowKind::task, "task-planning");
  EXPECT_EQ(tooltipFor(model, bar, v, 0, 0).find("Speling"), std::string::npos);
  EXPECT_NE(tooltipFor(model, bar, v, 0, 0, {true}).find(" · Speling: -44 wd"), std::string::npos);

  // A lag is part of the link's text.
  ProjectFile f = sampleProject();
  f.dependencies.editWhere([](const Dependency& d) { return d.toTaskId == "task-permits"; },
                           [](Dependency& d) { d.lag = -5; });
  model.update(f, ZoomLevel::week, D("2026-10-14"));
  EXPECT_EQ(tooltipFor(model, timeline, v, x, y), "Planning → Vergunningen · -5 wd");
}

}  // namespace
}  // namespace bw::chart
