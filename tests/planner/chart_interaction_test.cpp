// The chart under the pointer and the keyboard: synthetic mouse events at the painted
// coordinates, on the real ChartView, and what assistive technology reads of its rows.

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <cmath>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include "document/sample.h"
#include "planner/chart/chart_accessible.h"
#include "chart/row_facts.h"
#include "planner/chart_view.h"

namespace bw {
namespace {

// The parse result is dereferenced without a check, so pass only valid dates written as
// year-month-day.
IsoDate D(const char* t) { return *IsoDate::parse(t); }

// Connects a real chart to its own AppState. A test sends mouse or key events to the chart, which
// changes the selection or the document, and the subscription made in SetUp redraws the chart
// after a full change. Positions are computed from the chart's current geometry, so they follow
// the zoom and the scroll position.
class ChartInput : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fixed today keeps the results independent of the day the tests run. The source is shared
    // beyond this object, which is why TearDown puts back an empty one.
    setTodaySource([] { return D("2026-10-14"); });
    tip = std::make_unique<QLabel>();
    chart = std::make_unique<ChartView>(state);
    chart->dragTip = tip.get();
    // The callbacks record which form would have opened, as kind and id, so no dialog appears that
    // would hold up the test.
    chart->openTaskDialog = [this](const std::string& id) { opened.push_back("task:" + id); };
    chart->openMilestoneDialog = [this](const std::string& id) { opened.push_back("milestone:" + id); };
    chart->resize(3200, 1300);  // the whole sample in view at the week zoom
    chart->show();
    chart->activateWindow();
    // The rename and keyboard tests depend on focus, which a widget only really has in an active
    // window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(chart.get()));
    // Each notification is counted, but only a change of kind all redraws. Tests that expect a
    // count of zero rely on this counting the other kinds as well.
    state.subscribe([this](ChangeKind kind) {
      ++notifications;
      if (kind == ChangeKind::all) chart->refreshPlanner();
    });
    render(ZoomLevel::week);
  }
  void TearDown() override { setTodaySource({}); }

  void render(ZoomLevel zoom) {
    state.zoom = zoom;
    chart->renderPlanner();
    // Both scroll bars go back to the start, so a position left over from an earlier zoom cannot
    // move the rows or bars out of reach.
    chart->horizontalScrollBar()->setValue(0);
    chart->verticalScrollBar()->setValue(0);
  }
  // Looks only at rows the chart shows now, so the tasks of a collapsed phase are not found. An
  // unknown id marks the test as failed but lets it run on with row 0.
  std::size_t rowOf(std::string_view id) const {
    const auto& rows = chart->currentGeometry()->rows;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      if (rows[i].ref.id == id) return i;
    }
    ADD_FAILURE() << "no row " << id;
    return 0;
  }
  // Returns a reference into the live document. A test that wants to compare with the old dates
  // must store a copy before it edits, as the tests do with their before variable.
  const Task& task(std::string_view id) const {
    for (const Task& t : state.file.tasks) {
      if (t.id == id) return t;
    }
    throw std::runtime_error("no task");
  }
  int day(IsoDate d) const { return daysBetween(chart->currentGeometry()->rangeStart, d); }
  // A point on a task's bar at `offset` pixels from its left edge (negative: from the right).
  QPointF onBar(std::string_view id, double offset) {
    const Task& t = task(id);
    const double px = chart->currentGeometry()->px;
    const double left = chart->viewportXOfDay(day(t.startDate));
    // The end date counts as a full day, so a task that starts and ends on the same day is one day
    // wide, not zero.
    const double right = left + inclusiveDays(t.startDate, t.endDate) * px;
    return {offset >= 0 ? left + offset : right + offset, chart->viewportYOfRow(rowOf(id)) + 18};
  }
  void send(QEvent::Type type, QPointF pos, Qt::MouseButton button = Qt::LeftButton) {
    // Qt reports the buttons that are down after the event, so a release carries none while a
    // press or move carries the button itself.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent e(type, pos, chart->viewport()->mapToGlobal(pos), button, held, Qt::NoModifier);
    QApplication::sendEvent(chart->viewport(), &e);
  }
  // Moves in two steps, first halfway and then the full distance, so the chart sees an
  // intermediate position as it would from a hand. The shift that counts is dx in total, not the
  // sum of the steps.
  void drag(QPointF from, double dx) {
    send(QEvent::MouseButtonPress, from);
    send(QEvent::MouseMove, from + QPointF(dx / 2, 0));
    send(QEvent::MouseMove, from + QPointF(dx, 0));
    send(QEvent::MouseButtonRelease, from + QPointF(dx, 0));
  }
  void click(QPointF at) {
    send(QEvent::MouseButtonPress, at);
    send(QEvent::MouseButtonRelease, at);
  }
  // Follows the order in which Qt delivers a double-click: press, release, double-click, release.
  // The first pair is a normal click, so the row is selected before the form opens.
  void doubleClick(QPointF at) {
    click(at);
    send(QEvent::MouseButtonDblClick, at);
    send(QEvent::MouseButtonRelease, at);
  }

  // The chart uses the state and the tip, so both are declared before it: members are destroyed in
  // reverse order and the chart goes first.
  AppState state;
  std::unique_ptr<QLabel> tip;
  std::unique_ptr<ChartView> chart;
  std::vector<std::string> opened;
  int notifications = 0;
};

TEST_F(ChartInput, DragDistancesRoundHalvesUpward) {
  // A day is 36 pixels wide at day zoom, 20 at week and 3 at quarter. At day zoom 18 pixels is 0.5
  // and becomes 1, -18 is -0.5 and becomes 0, while -19 is just past the half and becomes -1.
  // Rounding halves away from zero would turn -18 into -1 and fail.
  struct Case {
    ZoomLevel zoom;
    double dx;
    int days;
  } cases[] = {
      {ZoomLevel::day, 18, 1},  {ZoomLevel::day, -18, 0},   {ZoomLevel::day, -19, -1},
      {ZoomLevel::day, 53, 1},  {ZoomLevel::day, 54, 2},    {ZoomLevel::week, 30, 2},
      {ZoomLevel::week, -31, -2}, {ZoomLevel::quarter, 2, 1}, {ZoomLevel::month, -12, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(c.zoom) << " dx " << c.dx);
    render(c.zoom);
    // The document is not reset between cases, so each one starts from the dates the previous drag
    // left and needs a fresh copy.
    const Task before = task("task-planning");
    // Twelve pixels in is clear of the left handle, so the whole bar moves and both dates shift by
    // the same number of days.
    drag(onBar("task-planning", 12), c.dx);
    EXPECT_EQ(task("task-planning").startDate, addDays(before.startDate, c.days));
    EXPECT_EQ(task("task-planning").endDate, addDays(before.endDate, c.days));
    EXPECT_FALSE(chart->dragging());
  }
}

TEST_F(ChartInput, ADragPastTheRightEdgeScrollsAndTheBarFollows) {
  auto* inWindow = new QLabel(chart.get());  // in the window, as in the program
  chart->dragTip = inWindow;
  // The small window makes the planning wider than the view; at the size from SetUp there might be
  // nothing to scroll.
  chart->resize(900, 600);
  render(ZoomLevel::day);
  const Task before = task("task-planning");
  const QPointF from = onBar("task-planning", 40);
  send(QEvent::MouseButtonPress, from);
  // Lies 40 pixels outside the viewport. Only this one move is sent, so any further scrolling has
  // to come from the chart itself.
  const QPointF past(chart->viewport()->width() + 40, from.y());
  send(QEvent::MouseMove, past);
  // Held there: the chart scrolls by itself and the bar goes along.
  ASSERT_TRUE(QTest::qWaitFor([&] { return chart->horizontalScrollBar()->value() > 400; }, 5000));
  const int scrolled = chart->horizontalScrollBar()->value();
  send(QEvent::MouseButtonRelease, past);
  // The bar travels as far as the pointer moved plus as far as the chart scrolled. With 300 pixels
  // of movement and 420 of scrolling that is 720 / 36 = 20 days. The check allows two days either
  // way.
  const int days = static_cast<int>(std::lround((past.x() - from.x() + scrolled) / 36.0));
  EXPECT_NEAR(daysBetween(before.startDate, task("task-planning").startDate), days, 2);
  // However many scroll steps the drag took, it is a single edit to undo.
  EXPECT_EQ(state.undo.size(), 1u);
  // The tip stayed inside its window.
  EXPECT_LE(inWindow->geometry().right(), chart->width());
}

TEST_F(ChartInput, AShortBarMovesFromItsMiddle) {
  render(ZoomLevel::quarter);
  // A five-day bar: 15 pixels at Kwartaal zoom.
  state.applyEdit([](ProjectFile& f) {
    f.tasks.editWhere([](const Task& t) { return t.id == "task-planning"; }, [](Task& t) {
      // Adding 4 gives five days because the end date is included: 5 x 3 = 15 pixels, with the
      // middle at 7.5.
      t.endDate = addDays(t.startDate, 4);
    });
  });
  chart->refreshPlanner();
  const Task before = task("task-planning");
  // At 3 pixels a day, 6 pixels is two days. If a handle claimed the middle of so short a bar,
  // only one of the dates would change.
  drag(onBar("task-planning", 7.5), 6);  // two days to the right, pressed in the middle
  EXPECT_EQ(task("task-planning").startDate, addDays(before.startDate, 2));
  EXPECT_EQ(task("task-planning").endDate, addDays(before.endDate, 2));
}

TEST_F(ChartInput, OneUndoStepPerChangedDragAndNoneForAClick) {
  const Task before = task("task-walls");
  click(onBar("task-walls", 30));
  EXPECT_EQ(state.selection, (Selection{SelectionKind::task, "task-walls"}));
  EXPECT_TRUE(state.undo.empty());
  EXPECT_EQ(notifications, 0);  // selecting rebuilds nothing and changes nothing
  EXPECT_FALSE(state.touched);

  // Live: the chart's bar and the summary move with the pointer, the document waits for the
  // release; one entry then.
  send(QEvent::MouseButtonPress, onBar("task-walls", 30));
  send(QEvent::MouseMove, onBar("task-walls", 30) + QPointF(60, 0));
  EXPECT_TRUE(chart->dragging());
  // The model the chart draws from already has the new date, 60 / 20 = 3 days later, while the
  // task in the document is still equal to the copy.
  EXPECT_EQ(chart->model()->index().tasks.at("task-walls")->startDate, addDays(before.startDate, 3));
  EXPECT_EQ(task("task-walls"), before);
  EXPECT_TRUE(tip->isVisible());
  // The tip counts calendar days and working days separately. The bar keeps its 19 days, but from
  // Thursday 22-10 to Monday 09-11 there are 2 + 5 + 5 + 1 = 13 working days, where the original
  // dates had 15.
  EXPECT_EQ(tip->text(), QStringLiteral("22-10 – 09-11 · 19 d · 13 wd"));
  const auto summary = chart->model()->index().summaries.at("phase-build");
  EXPECT_EQ(summary->start, D("2026-10-22"));
  EXPECT_EQ(notifications, 0);
  send(QEvent::MouseButtonRelease, onBar("task-walls", 30) + QPointF(60, 0));
  EXPECT_FALSE(tip->isVisible());
  EXPECT_EQ(state.undo.size(), 1u);
  EXPECT_TRUE(state.redo.empty());
  // The release is the one moment at which the document changes, so listeners hear of the whole
  // drag once.
  EXPECT_EQ(notifications, 1);
  state.undoEdit();
  EXPECT_EQ(task("task-walls").startDate, before.startDate);
  // A drag that comes back to where it began still counts as a change.
  state.undo.clear();
  send(QEvent::MouseButtonPress, onBar("task-walls", 30));
  send(QEvent::MouseMove, onBar("task-walls", 30) + QPointF(40, 0));
  send(QEvent::MouseMove, onBar("task-walls", 30));
  send(QEvent::MouseButtonRelease, onBar("task-walls", 30));
  EXPECT_EQ(state.undo.size(), 1u);
}

TEST_F(ChartInput, HandlesStopAtTheOtherEnd) {
  const Task before = task("task-walls");  // 19-10 … 06-11
  // 600 pixels is 30 days, which would put the start on 18-11, after the end on 06-11. It stops at
  // the end date and leaves a task of one day.
  drag(onBar("task-walls", 2), 600);       // the left handle far past the end
  EXPECT_EQ(task("task-walls").startDate, before.endDate);
  EXPECT_EQ(task("task-walls").endDate, before.endDate);
  state.undoEdit();
  // A negative offset counts from the right edge, so this takes hold of the right handle. Undoing
  // first gives the bar its full width again; otherwise both handles would share one day.
  drag(onBar("task-walls", -2), -900);  // the right handle far before the start
  EXPECT_EQ(task("task-walls").startDate, before.startDate);
  EXPECT_EQ(task("task-walls").endDate, before.startDate);
  state.undoEdit();
  drag(onBar("task-walls", -2), 40);
  EXPECT_EQ(task("task-walls").startDate, before.startDate);
  EXPECT_EQ(task("task-walls").endDate, addDays(before.endDate, 2));
}

TEST_F(ChartInput, MilestoneDragReSortsOnRelease) {
  // A copy, because the release sorts the milestones and index 0 may then be another one.
  const Milestone first = state.file.milestones[0];
  const std::size_t row = rowOf(first.id);
  // Ten pixels is the middle of a 20 pixel day at week zoom, where the marker is pressed.
  const double x = chart->viewportXOfDay(day(first.date)) + 10;
  const double y = chart->viewportYOfRow(row) + 18;
  send(QEvent::MouseButtonPress, {x, y});
  send(QEvent::MouseMove, {x + 20 * 200, y});  // far past every other milestone
  EXPECT_EQ(tip->text(), QString::fromStdString(formatDate(addDays(first.date, 200))));
  EXPECT_EQ(rowOf(first.id), row);  // stays in place while dragging
  send(QEvent::MouseButtonRelease, {x + 20 * 200, y});
  // The milestones are the last group and are sorted by date, so the latest one ends up in the
  // last row of the chart.
  EXPECT_EQ(rowOf(first.id), chart->currentGeometry()->rows.size() - 1);
  EXPECT_EQ(state.undo.size(), 1u);
}

TEST_F(ChartInput, SecondaryButtonNeitherSelectsNorDrags) {
  const Task before = task("task-walls");
  send(QEvent::MouseButtonPress, onBar("task-walls", 30), Qt::RightButton);
  // With the left button these 60 pixels would move the task three days, so an unchanged task
  // shows that the button is looked at.
  send(QEvent::MouseMove, onBar("task-walls", 90), Qt::RightButton);
  send(QEvent::MouseButtonRelease, onBar("task-walls", 90), Qt::RightButton);
  EXPECT_FALSE(state.selection);
  EXPECT_FALSE(chart->dragging());
  EXPECT_EQ(task("task-walls"), before);
}

TEST_F(ChartInput, DoubleClickAfterADragOnlyClearsTheFlag) {
  doubleClick(onBar("task-walls", 30));
  EXPECT_EQ(opened, std::vector<std::string>{"task:task-walls"});
  drag(onBar("task-walls", 30), 10);  // moved more than 3 pixels: the flag is set
  opened.clear();
  // The flag outlives the drag and swallows the next double-click, even on another task. The plain
  // click at its start does not clear it; the double-click does, so the second attempt opens the
  // form.
  doubleClick(onBar("task-roofing", 30));
  EXPECT_TRUE(opened.empty());
  doubleClick(onBar("task-roofing", 30));
  EXPECT_EQ(opened, std::vector<std::string>{"task:task-roofing"});
  // A small wobble (3 pixels) is no move.
  drag(onBar("task-walls", 30), 3);
  doubleClick(onBar("task-walls", 30));
  EXPECT_EQ(opened.back(), "task:task-walls");
  // Names open their forms; double-clicks elsewhere only select.
  const chart::LabelColumns c = chart::labelColumns(chart::labelWidth);
  const std::string ms = state.file.milestones[0].id;
  doubleClick({c.nameX + 80, chart->viewportYOfRow(rowOf(ms)) + 18});
  EXPECT_EQ(opened.back(), "milestone:" + ms);
  const auto count = opened.size();
  // A point in the start column of the same kind of row: no form opens, but the task is still
  // selected.
  doubleClick({c.startX + 5, chart->viewportYOfRow(rowOf("task-floors")) + 18});
  EXPECT_EQ(opened.size(), count);
  EXPECT_EQ(state.selection, (Selection{SelectionKind::task, "task-floors"}));
}

TEST_F(ChartInput, ChevronFlipsThePhaseAsAnEditWithoutSelecting) {
  // Selects a task outside the phase beforehand, so the check after the click can tell a kept
  // selection from one that moved to the clicked row.
  state.selection = Selection{SelectionKind::task, "task-walls"};
  const chart::LabelColumns c = chart::labelColumns(chart::labelWidth);
  const QPointF chevron(c.nameX + 9, chart->viewportYOfRow(rowOf("phase-prep")) + 17);
  const auto rows = chart->currentGeometry()->rows.size();
  click(chevron);
  EXPECT_TRUE(state.file.phases[0].collapsed);
  // The tasks of a collapsed phase leave the row list, so row numbers found before the click are
  // no longer valid.
  EXPECT_LT(chart->currentGeometry()->rows.size(), rows);
  EXPECT_EQ(state.selection, (Selection{SelectionKind::task, "task-walls"}));
  EXPECT_EQ(state.undo.size(), 1u);
  state.undoEdit();
  EXPECT_FALSE(state.file.phases[0].collapsed);
}

TEST_F(ChartInput, RenameInPlace) {
  // A name that is cancelled, blank or unchanged must leave no undo entry, and a changed one
  // leaves exactly one. The key is ignored in the case that leaves the field.
  struct Case {
    const char* typed;
    int key;
    bool blur;
    const char* name;
    std::size_t undo;
  } cases[] = {
      {"Ruwbouw", Qt::Key_Return, false, "Ruwbouw", 1},
      {"  Casco  ", Qt::Key_unknown, true, "Casco", 1},  // leaving the field commits, trimmed
      {"Anders", Qt::Key_Escape, false, "Bouw", 0},
      {"   ", Qt::Key_Return, false, "Bouw", 0},
      {"Bouw", Qt::Key_Return, false, "Bouw", 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.typed);
    // Reloading gives each case the name Bouw and an empty undo history again, so the expected
    // counts do not add up across cases.
    state.loadDocument(sampleProject(), std::nullopt, false, SaveStatus::unsaved);
    chart->startPhaseRename("phase-build");
    QLineEdit* field = chart->renameField();
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->text(), QStringLiteral("Bouw"));
    // The old name is fully selected, so that typing replaces it.
    EXPECT_EQ(field->selectedText(), QStringLiteral("Bouw"));
    field->setText(QString::fromUtf8(k.typed));
    if (k.blur) {
      field->clearFocus();
      QCoreApplication::sendPostedEvents();
    } else {
      QTest::keyClick(field, static_cast<Qt::Key>(k.key));
    }
    // Lets queued events run before the field is expected to be gone. The field pointer must not
    // be used after this point.
    QTest::qWait(0);
    QCoreApplication::processEvents();
    EXPECT_EQ(chart->renameField(), nullptr);
    EXPECT_EQ(state.file.phases[2].name, k.name);
    EXPECT_EQ(state.undo.size(), k.undo);
  }
}

TEST_F(ChartInput, KeyboardMovesTheSelectionAndSkipsTheSection) {
  chart->setFocus();
  // Nothing is selected yet, so the first Down lands on the first row, and the second goes on to
  // the first task beneath that phase.
  QTest::keyClick(chart.get(), Qt::Key_Down);
  EXPECT_EQ(state.selection, (Selection{SelectionKind::phase, "phase-prep"}));
  QTest::keyClick(chart.get(), Qt::Key_Down);
  EXPECT_EQ(state.selection, (Selection{SelectionKind::task, "task-planning"}));
  QTest::keyClick(chart.get(), Qt::Key_End);
  const auto& rows = chart->currentGeometry()->rows;
  EXPECT_EQ(state.selection->id, rows.back().ref.id);
  // Up from the first milestone passes over the section row.
  const std::size_t section = rowOf("milestones");
  // The neighbours of the section row are the first milestone below it and the last planning row
  // above it. Up has to go from section + 1 to section - 1, because the title between them cannot
  // be selected.
  state.selection = Selection{SelectionKind::milestone, std::string(rows[section + 1].ref.id)};
  QTest::keyClick(chart.get(), Qt::Key_Up);
  EXPECT_EQ(state.selection->id, rows[section - 1].ref.id);
  QTest::keyClick(chart.get(), Qt::Key_Home);
  EXPECT_EQ(state.selection, (Selection{SelectionKind::phase, "phase-prep"}));
  QTest::keyClick(chart.get(), Qt::Key_PageDown);
  EXPECT_GT(rowOf(state.selection->id), 10u);
  // The selected row is scrolled into view.
  QTest::keyClick(chart.get(), Qt::Key_End);
  // The header lies over the top of the viewport, so being in view means the row starts below the
  // header as well as ending above the bottom edge.
  const QRect last = chart->rowRect(rows.size() - 1);
  EXPECT_LE(last.bottom(), chart->viewport()->height());
  EXPECT_GE(last.top(), chart::headerHeight);
  // Moving the selection is no edit, so none of these keys may add an undo entry.
  EXPECT_TRUE(state.undo.empty());
}

TEST_F(ChartInput, RowsReadAsTheLabelColumnShowsThem) {
  // A separate model is built from the same document, so the texts are tested without depending on
  // what the chart has drawn.
  ChartModel model;
  model.build(state.file, ZoomLevel::week, D("2026-10-14"));
  const auto& rows = model.geometry().rows;
  const auto at = [&](std::string_view id) {
    for (std::size_t i = 0; i < rows.size(); ++i) {
      if (rows[i].ref.id == id) return chart::rowAccessibleText(model, i);
    }
    // An unknown id gives an empty text, which fails the comparison instead of reading outside the
    // rows.
    return std::string();
  };
  // Muren starts before Beton storten ends: said after the columns.
  EXPECT_EQ(at("task-walls"),
            "Taak: Muren · Niet gestart · Start 19-10 · Einde 06-11 · Duur 19 d · Voortgang 0% · "
            "begint 2 werkdagen te vroeg");
  EXPECT_EQ(at("task-roof-frame"),
            "Taak: Dakconstructie · Niet gestart · Start 16-11 · Einde 27-11 · Duur 12 d · Voortgang 0%");
  // The duration includes both end dates: 30 days of September and 6 of October make 36.
  EXPECT_EQ(at("phase-prep"),
            "Fase: Voorbereiding · Start 01-09 · Einde 06-10 · Duur 36 d · Voortgang 94%");
  EXPECT_EQ(at("milestones"), "Mijlpalen");
  EXPECT_EQ(at(state.file.milestones[0].id).rfind("Mijlpaal: ", 0), 0u);

  QAccessibleInterface* list = QAccessible::queryAccessibleInterface(chart.get());
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->role(), QAccessible::List);
  EXPECT_EQ(list->text(QAccessible::Name), QStringLiteral("Planning"));
  EXPECT_EQ(list->childCount(), static_cast<int>(chart->currentGeometry()->rows.size()));
  // Children are numbered like the chart's rows, so a row number serves directly as a child index.
  const int walls = static_cast<int>(rowOf("task-walls"));
  // The chart takes the focus before the click, because the item is expected to report focused as
  // well as selected.
  chart->setFocus();
  click(onBar("task-walls", 30));
  QAccessibleInterface* item = list->child(walls);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->role(), QAccessible::ListItem);
  EXPECT_TRUE(item->state().selected);
  EXPECT_TRUE(item->state().focused);
  // Compares pointers, so asking twice for the same row must return the same interface object, not
  // an equal new one.
  EXPECT_EQ(list->focusChild(), item);
  EXPECT_FALSE(list->child(walls + 1)->state().selected);
  EXPECT_TRUE(list->child(static_cast<int>(rowOf("phase-prep")))->state().expanded);
}

}  // namespace
}  // namespace bw
