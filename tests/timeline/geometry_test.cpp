/*
 * Checks the timeline's calculations against worked-out values: the date range, weekend and month
 * positions, row order, bars, scale bands, link lines and tints. Most tests start from the sample
 * project or a small hand-made range and multiply day offsets by a day width in pixels. The range
 * and the scale also depend on today, which is a process-wide setting, so the fixture fixes it
 * before each of its tests and clears it afterwards.
 */
#include "timeline/geometry.h"

#include <gtest/gtest.h>

#include "document/sample.h"
#include "timeline/palette.h"

namespace bw {
namespace {

IsoDate D(const char* t) { return *IsoDate::parse(t); }

// Today starts in 2020, far from the dates used here, so it affects a result only in tests that
// move it closer. The date is captured by value because the source is called after today() has
// returned.
class Geometry : public ::testing::Test {
 protected:
  void SetUp() override { today("2020-01-01"); }
  void TearDown() override { setTodaySource({}); }
  static void today(const char* date) {
    const IsoDate d = D(date);
    setTodaySource([d] { return d; });
  }
};

// Today counts up to 14 days outside the plan's range, and then gets one day of margin. The range
// starts on 30 August: 16 August is 14 days earlier and moves the start to the 15th, while 15
// August is one day too far and is ignored. At the other end 10 January is 14 days after 27
// December, which adds 15 days to the 120.
TEST_F(Geometry, RangeTakesTodayOnlyWhenNear) {
  const ProjectFile f = sampleProject();
  TimelineRange r = computeTimelineRange(f);
  EXPECT_EQ(r, (TimelineRange{D("2026-08-30"), D("2026-12-27"), 120}));
  today("2026-08-16");
  EXPECT_EQ(computeTimelineRange(f).start, D("2026-08-15"));
  today("2026-08-15");
  EXPECT_EQ(computeTimelineRange(f).start, D("2026-08-30"));
  today("2027-01-10");
  r = computeTimelineRange(f);
  EXPECT_EQ(r.end, D("2027-01-11"));
  EXPECT_EQ(r.dayCount, 135);
  today("2027-01-11");
  EXPECT_EQ(computeTimelineRange(f).end, D("2026-12-27"));
  today("2026-10-01");
  EXPECT_EQ(computeTimelineRange(f), (TimelineRange{D("2026-08-30"), D("2026-12-27"), 120}));
}

// Offsets are whole days from the range's start times the day width. Saturday 5 September is day
// 6, so its run starts at 120; 1 September is day 2 and gives 40. The 18 runs are the lone first
// Sunday and 17 full weekends.
TEST_F(Geometry, WeekendsAndMonthStarts) {
  const TimelineRange r = computeTimelineRange(sampleProject());
  const auto runs = weekendRuns(r, 20);
  ASSERT_FALSE(runs.empty());
  EXPECT_EQ(runs.front(), (PixelSpan{0, 20}));      // starts on a Sunday
  EXPECT_EQ(runs[1], (PixelSpan{120, 40}));        // Saturday 5 and Sunday 6 September
  EXPECT_EQ(runs.back(), (PixelSpan{2360, 40}));
  EXPECT_EQ(runs.size(), 18u);
  EXPECT_EQ(monthStartOffsets(r, 20), (std::vector<double>{40, 640, 1260, 1860}));
  // Ending on a Saturday gives a one-day run at the edge; column 0 counts as a month start.
  const TimelineRange r2{D("2026-09-01"), D("2026-09-05"), 5};
  EXPECT_EQ(weekendRuns(r2, 10), (std::vector<PixelSpan>{{40, 10}}));
  EXPECT_EQ(monthStartOffsets(r2, 10), (std::vector<double>{0}));
}

TEST_F(Geometry, RowListOrderAndLayout) {
  ProjectFile f = sampleProject();
  auto rows = buildRowList(f);
  ASSERT_EQ(rows.size(), 29u);
  EXPECT_EQ(rows[0], (RowRef{RowKind::phase, "phase-prep"}));
  EXPECT_EQ(rows[1], (RowRef{RowKind::task, "task-planning"}));
  EXPECT_EQ(rows[24], (RowRef{RowKind::section, "milestones"}));
  EXPECT_EQ(rows[25].id, "ms-start");
  EXPECT_EQ(rows[28].id, "ms-done");

  // The collapsed phase keeps its own row but loses its four tasks, which takes 29 rows to 25. The
  // orphan's phase id matches no phase, so it adds no row. With order 0 the foundation phase and
  // its three tasks fill rows 0 to 3, and the collapsed phase follows at row 4.
  f.phases.edit(0).collapsed = true;
  f.phases.edit(1).order = 0;  // Fundering first now
  f.tasks.push_back(Task{"orphan", "nowhere", "x", {}, {}, 0, {}, {}, "", 0});
  rows = buildRowList(f);
  ASSERT_EQ(rows.size(), 25u);
  EXPECT_EQ(rows[0].id, "phase-foundation");
  EXPECT_EQ(rows[4], (RowRef{RowKind::phase, "phase-prep"}));
  EXPECT_EQ(rows[5].id, "phase-build");

  const auto laid = layoutRows(rows);
  EXPECT_EQ(laid[0].top, 0);
  EXPECT_EQ(laid[0].height, 34);
  EXPECT_EQ(laid[1].top, 34);
  EXPECT_EQ(laid[1].height, 36);
  EXPECT_EQ(laid[2].top, 70);
  double total = 0;
  for (const auto& r : laid) total += r.height;
  EXPECT_EQ(laid.back().top + laid.back().height, total);

  ProjectFile empty;
  EXPECT_TRUE(buildRowList(empty).empty());
}

// The names share one date, so collation decides. Letters come first ("ábc" before "abd"), then
// accents, then case with the small letter first: "eclair", "Eclair", "éclair". Digits compare one
// by one, so "item 10" precedes "item 9". Equal names come out as m1 before m9. "zzz" leads only
// because its date is a day earlier.
TEST_F(Geometry, MilestonesSortByDateThenDutchCollation) {
  ProjectFile f;
  const char* names[] = {"item 9", "Zand", "éclair", "item 10", "eclair", "Eclair", "zand", "ábc",
                         "abd", "Zand"};
  int i = 0;
  for (const char* n : names) {
    f.milestones.push_back(Milestone{"m" + std::to_string(i++), n, D("2026-05-05"), ""});
  }
  f.milestones.push_back(Milestone{"early", "zzz", D("2026-05-04"), ""});
  std::vector<std::string> order;
  for (const Milestone* m : sortedMilestones(f)) order.push_back(m->name + "/" + m->id);
  EXPECT_EQ(order, (std::vector<std::string>{"zzz/early", "ábc/m7", "abd/m8", "eclair/m4",
                                             "Eclair/m5", "éclair/m2", "item 10/m3", "item 9/m0",
                                             "zand/m6", "Zand/m1", "Zand/m9"}));
}

TEST_F(Geometry, BarsSummariesAndDrags) {
  // Both end days count: 1 to 11 September is 11 days, or 220 pixels, starting 2 days into the
  // range. A one-day bar at 1 pixel a day is widened to 2, and a bar before the range gets a
  // negative position.
  EXPECT_EQ(barGeometry(D("2026-08-30"), D("2026-09-01"), D("2026-09-11"), 20),
            (PixelSpan{40, 220}));
  EXPECT_EQ(barGeometry(D("2026-08-30"), D("2026-09-01"), D("2026-09-01"), 3), (PixelSpan{6, 3}));
  EXPECT_EQ(barGeometry(D("2026-08-30"), D("2026-08-20"), D("2026-08-20"), 1), (PixelSpan{-10, 2}));

  const Task a{"a", "p", "", D("2026-01-01"), D("2026-01-01"), 100, {}, {}, "", 1};
  const Task b{"b", "p", "", D("2026-01-05"), D("2026-01-07"), 0, {}, {}, "", 2};
  // Progress is weighted by length: one day at 100 and three days at 0 give 100 / 4 = 25. Below,
  // 50 and 51 over equal lengths average 50.5, which rounds up to 51.
  EXPECT_EQ(summarizePhase(std::vector<Task>{a, b}),
            (PhaseSummary{D("2026-01-01"), D("2026-01-07"), 25}));
  Task c = a, d = a;
  c.progress = 50;
  d.progress = 51;
  EXPECT_EQ(summarizePhase(std::vector<Task>{c, d})->progress, 51);
  EXPECT_FALSE(summarizePhase(std::vector<Task>{}).has_value());

  const IsoDate s = D("2026-09-10"), e = D("2026-09-14");
  EXPECT_EQ(applyDragDelta(s, e, DragMode::move, 7), (DateSpan{D("2026-09-17"), D("2026-09-21")}));
  // A dragged edge stops at the opposite one: the start, moved 9 days from the 10th, would land on
  // the 19th but halts at the end date, the 14th. The shortest result is a single day.
  EXPECT_EQ(applyDragDelta(s, e, DragMode::start, 9), (DateSpan{e, e}));
  EXPECT_EQ(applyDragDelta(s, e, DragMode::start, -3), (DateSpan{D("2026-09-07"), e}));
  EXPECT_EQ(applyDragDelta(s, e, DragMode::end, -10), (DateSpan{s, s}));
  EXPECT_EQ(applyDragDelta(s, e, DragMode::end, 2), (DateSpan{s, D("2026-09-16")}));
}

TEST_F(Geometry, ScreenScaleRows) {
  today("2026-09-02");
  const TimelineRange r{D("2026-08-30"), D("2026-10-04"), 36};  // starts on a Sunday
  ScreenScale day = screenScaleBands(r, 36, ZoomLevel::day);
  ASSERT_EQ(day.top.size(), 3u);
  EXPECT_EQ(day.top[0].label, "Augustus 2026");
  EXPECT_EQ(day.top[0].width, 72);
  EXPECT_EQ(day.top[1].label, "September 2026");
  EXPECT_EQ(day.top[1].x, 72);
  EXPECT_TRUE(day.top[0].weekStart);
  EXPECT_FALSE(day.top[1].weekStart);  // 1 September 2026 is a Tuesday
  ASSERT_EQ(day.bottom.size(), 36u);
  EXPECT_EQ(day.bottom[0].label, "zo 30");
  EXPECT_TRUE(day.bottom[0].weekend);
  EXPECT_EQ(day.bottom[8].label, "ma 7");
  EXPECT_TRUE(day.bottom[8].weekStart);
  EXPECT_TRUE(day.bottom[2].weekStart);  // first of the month
  EXPECT_TRUE(day.bottom[3].today);
  EXPECT_FALSE(day.bottom[4].today);

  EXPECT_EQ(screenScaleBands(r, 20, ZoomLevel::week).bottom[8].label, "7");

  // At this zoom the lower cells are ISO weeks, cut at the range's edge and labelled with their
  // first day's number. The week from 31 August is 7 x 8 = 56 pixels wide and contains today, 2
  // September, yet is not marked as today.
  const ScreenScale month = screenScaleBands(r, 8, ZoomLevel::month);
  EXPECT_EQ(month.bottom[0].label, "30");
  EXPECT_EQ(month.bottom[0].width, 8);  // the single Sunday of the previous ISO week
  EXPECT_EQ(month.bottom[1].label, "31");
  EXPECT_EQ(month.bottom[1].width, 56);
  EXPECT_TRUE(month.bottom[1].weekStart);
  EXPECT_FALSE(month.bottom[1].today);

  // The lower cells are months here: September starts after two days of August at 2 x 3 = 6 and is
  // 30 x 3 = 90 wide.
  const ScreenScale quarter = screenScaleBands(r, 3, ZoomLevel::quarter);
  ASSERT_EQ(quarter.top.size(), 2u);
  EXPECT_EQ(quarter.top[0].label, "Kwartaal 3 2026");
  EXPECT_EQ(quarter.top[1].label, "Kwartaal 4 2026");
  EXPECT_EQ(quarter.bottom[1].label, "Sep");
  EXPECT_EQ(quarter.bottom[1].x, 6);
  EXPECT_EQ(quarter.bottom[1].width, 90);
}

// With 10 pixels or more between the ends, the line turns once, halfway. With less, it leaves 8
// pixels to the right, crosses back at half height and enters from 8 pixels left of the target,
// giving six points instead of four.
TEST_F(Geometry, ConnectorRoutes) {
  EXPECT_EQ(connectorPath(100, 18, 200, 54), "M100.0 18.0 L150.0 18.0 L150.0 54.0 L200.0 54.0");
  EXPECT_EQ(connectorPath(100, 18, 100, 54),
            "M100.0 18.0 L108.0 18.0 L108.0 36.0 L92.0 36.0 L92.0 54.0 L100.0 54.0");
  EXPECT_EQ(connectorPoints(100, 18, 110, 54).size(), 4u);
  EXPECT_EQ(connectorPoints(100, 18, 109, 54).size(), 6u);
  EXPECT_EQ(connectorPath(-20, 17, 15, 89), "M-20.0 17.0 L-2.5 17.0 L-2.5 89.0 L15.0 89.0");
  // Halves round away from zero; printf-style formatting would give 0.2 for 0.25, which a double
  // holds exactly.
  EXPECT_EQ(formatOneDecimal(0.25), "0.3");
  EXPECT_EQ(formatOneDecimal(-0.25), "-0.3");
  EXPECT_EQ(formatOneDecimal(1234.96), "1235.0");
}

// A link line cut to the visible rectangle: only what crosses it, each piece with the length
// walked before it so that dashes stay where they were on the whole line.
TEST_F(Geometry, LinesAreCutToTheVisiblePart) {
  const ClipRect view{0, 0, 100, 100};
  struct Case {
    const char* what;
    std::vector<Point> line;
    std::vector<LinePiece> pieces;
  };
  // The last number of a piece is the length walked before it. In the second case the trunk starts
  // after 8 pixels and stops at y = 100, and the segment at 40050 disappears. In the third, 500
  // pixels lie above the view, so the next piece starts at 500 + 60 = 560.
  const Case cases[] = {
      {"inside: whole",
       {{10, 10}, {50, 10}, {50, 90}},
       {{{10, 10}, {50, 10}, 0}, {{50, 10}, {50, 90}, 40}}},
      {"a trunk thousands of rows down: cut at the bottom",
       {{20, 50}, {28, 50}, {28, 40050}, {10, 40050}},
       {{{20, 50}, {28, 50}, 0}, {{28, 50}, {28, 100}, 8}}},
      {"coming in from above: the length before it counts",
       {{30, -500}, {30, 60}, {80, 60}},
       {{{30, 0}, {30, 60}, 500}, {{30, 60}, {80, 60}, 560}}},
      {"wholly outside", {{150, 10}, {150, 90}, {300, 90}}, {}},
      {"passing by on the left", {{-50, -10}, {-50, 500}}, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(clipLine(c.line, view), c.pieces) << c.what;
    // Only the first case lies wholly inside, and it is recognised by its text, so renaming that
    // case means changing this string too.
    EXPECT_EQ(lineInside(c.line, view), std::string(c.what) == "inside: whole") << c.what;
  }
}

// The second argument is the share of the way to white: 0 keeps the colour and 1 gives white. The
// expected tints follow from the palette's base colours and change with them.
TEST(Palette, TintsTowardWhite) {
  const std::pair<TaskStatus, const char*> bars[] = {
      {TaskStatus::not_started, "#c5ced8"}, {TaskStatus::planned, "#b6c9d8"},
      {TaskStatus::in_progress, "#9aafc3"}, {TaskStatus::completed, "#a1c5b3"},
      {TaskStatus::delayed, "#d6abab"}};
  for (const auto& [status, tint] : bars) EXPECT_EQ(tintColor(Palette::status(status), 0.55), tint);
  EXPECT_EQ(tintColor(Palette::phase, 0.35), "#b6c1cc");
  EXPECT_EQ(tintColor("#000000", 0), "#000000");
  EXPECT_EQ(tintColor("#000000", 1), "#ffffff");
  EXPECT_EQ(tintColor("#000000", 0.5), "#808080");  // 127.5 rounds up
  EXPECT_EQ(zoomPixelsPerDay(ZoomLevel::day), 36);
  EXPECT_EQ(zoomPixelsPerDay(ZoomLevel::week), 20);
  EXPECT_EQ(zoomPixelsPerDay(ZoomLevel::month), 8);
  EXPECT_EQ(zoomPixelsPerDay(ZoomLevel::quarter), 3);
}

}  // namespace
}  // namespace bw
