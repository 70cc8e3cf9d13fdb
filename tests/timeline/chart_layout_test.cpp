// The chart's hit test as a table over the sample at the week zoom: every part of a row, the
// header and the today flag, and points past the timeline's end.

#include "timeline/chart_layout.h"

#include <gtest/gtest.h>

#include "document/sample.h"

namespace bw::chart {

void PrintTo(const Hit& hit, std::ostream* os) {
  *os << "part " << static_cast<int>(hit.part) << " row "
      << (hit.row ? std::to_string(*hit.row) : std::string("none"));
}

namespace {

class HitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rows = layoutRows(buildRowList(file));
    index = indexDocument(file);
    range = computeTimelineRange(file);
    v.width = 4000;  // the whole sample timeline in view
    v.height = 2000;  // and every row
    v.dayWidth = 20;
    v.dayCount = range.dayCount;
  }
  std::size_t rowOf(std::string_view id) const {
    for (std::size_t i = 0; i < rows.size(); ++i) {
      if (rows[i].ref.id == id) return i;
    }
    return rows.size();
  }
  double rowY(std::string_view id, double within) const { return v.yOfContent(rows[rowOf(id)].top) + within; }
  double dayX(const char* date) const { return v.xOfDay(daysBetween(range.start, *IsoDate::parse(date))); }
  Hit at(double x, double y, std::optional<int> today = std::nullopt) const {
    return hitTest(v, rows, index, range.start, today, x, y);
  }

  ProjectFile file = sampleProject();
  std::vector<LaidOutRow> rows;
  DocumentIndex index;
  TimelineRange range;
  Viewport v;
};

TEST_F(HitTest, PartsOfTheChart) {
  const LabelColumns c = labelColumns(labelWidth);
  // "Muren" runs 19-10 … 06-11: 19 days of 20 pixels.
  const double barLeft = dayX("2026-10-19");
  const double barRight = dayX("2026-11-07");
  const double walls = rowY("task-walls", 18);
  const auto walls_ = rowOf("task-walls");
  const auto phase = rowOf("phase-build");
  const auto milestone = rowOf(file.milestones[0].id);
  const double msX = dayX(file.milestones[0].date.text().c_str()) + 10;
  struct Case {
    double x, y;
    HitPart part;
    std::optional<std::size_t> row;
  } cases[] = {
      {barLeft + 40, walls, HitPart::bar, walls_},
      {barLeft + 1, walls, HitPart::leftHandle, walls_},
      {barLeft + 7.9, walls, HitPart::leftHandle, walls_},
      {barLeft + 8, walls, HitPart::bar, walls_},
      {barRight - 1, walls, HitPart::rightHandle, walls_},
      {barRight, walls, HitPart::timeline, walls_},
      {barLeft + 40, rowY("task-walls", 8.9), HitPart::timeline, walls_},  // above the bar
      {barLeft + 40, rowY("task-walls", 27), HitPart::timeline, walls_},   // below it
      {c.nameX + 5, rowY("phase-build", 17), HitPart::chevron, phase},
      {c.nameX + 40, rowY("phase-build", 17), HitPart::phaseName, phase},
      {c.statusX + 4, rowY("phase-build", 17), HitPart::dataCell, phase},
      {dayX("2026-10-25"), rowY("phase-build", 17), HitPart::timeline, phase},  // summary bar: no input
      {c.nameX + 60, walls, HitPart::taskName, walls_},
      {c.nameX + 20, walls, HitPart::priorityDot, walls_},
      {c.startX + 3, walls, HitPart::dataCell, walls_},
      {msX, rowY(file.milestones[0].id, 18), HitPart::milestoneMarker, milestone},
      {msX + 10.9, rowY(file.milestones[0].id, 18), HitPart::milestoneMarker, milestone},
      {msX + 11, rowY(file.milestones[0].id, 18), HitPart::timeline, milestone},
      {msX, rowY(file.milestones[0].id, 5.9), HitPart::timeline, milestone},
      {c.nameX + 60, rowY(file.milestones[0].id, 18), HitPart::milestoneName, milestone},
      {c.nameX + 60, rowY("milestones", 17), HitPart::dataCell, rowOf("milestones")},
      {700, 30, HitPart::header, std::nullopt},
      {-1, 300, HitPart::none, std::nullopt},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(at(k.x, k.y), (Hit{k.part, k.row})) << k.x << "," << k.y;
  }
}

TEST_F(HitTest, TodayFlagScrollingAndTheTimelineEnd) {
  const int today = 45;
  const double line = v.xOfDay(today);
  EXPECT_EQ(at(line - 4, 2, today).part, HitPart::todayFlag);
  EXPECT_EQ(at(line + 5.9, 5.9, today).part, HitPart::todayFlag);
  EXPECT_EQ(at(line + 6, 2, today).part, HitPart::header);
  EXPECT_EQ(at(line, 6, today).part, HitPart::header);
  // Scrolled: the same bar is found at its new window position.
  v.hOffset = 300;
  v.vOffset = 100;
  const auto walls = rowOf("task-walls");
  EXPECT_EQ(at(dayX("2026-10-25"), rowY("task-walls", 18)), (Hit{HitPart::bar, walls}));
  // Under the header a scrolled row does not count; past the timeline nothing does.
  EXPECT_EQ(at(700, headerHeight - 1).part, HitPart::header);
  v.hOffset = 0;
  v.dayWidth = 3;
  EXPECT_EQ(at(v.timelineEnd() + 1, rowY("task-walls", 18)).part, HitPart::none);
  // Below the last row.
  v.height = 5000;
  EXPECT_EQ(at(700, v.yOfContent(rows.back().top + rows.back().height) + 1), Hit{});
}

TEST(ChartBoxes, HandlesOfANarrowBarAndColumns) {
  // Bars narrower than 24 keep their middle third for moving.
  const PixelSpan narrow{100, 6};
  EXPECT_EQ(leftHandleBox(narrow), (Box{100, barTop, 2, barHeight}));
  EXPECT_EQ(rightHandleBox(narrow), (Box{104, barTop, 2, barHeight}));
  const PixelSpan quarterFiveDays{200, 15};
  EXPECT_EQ(leftHandleBox(quarterFiveDays), (Box{200, barTop, 5, barHeight}));
  EXPECT_EQ(rightHandleBox(quarterFiveDays), (Box{210, barTop, 5, barHeight}));
  const PixelSpan wide{300, 24};
  EXPECT_EQ(leftHandleBox(wide), (Box{300, barTop, 8, barHeight}));
  EXPECT_EQ(rightHandleBox(wide), (Box{316, barTop, 8, barHeight}));
  const LabelColumns c = labelColumns(560);
  EXPECT_EQ(c.nameW, 183);  // as the appearance table says for a 560 label column
  EXPECT_EQ(c.progressX + progressWidth + innerRight + 1, 560);
}

TEST(ChartBoxes, AutoScrollGrowsWithTheDepthPastTheEdge) {
  const std::pair<double, double> cases[] = {{-5, 0}, {0, 0}, {1, 2.5}, {24, 14}, {64, 34}, {200, 48}};
  for (const auto& [depth, step] : cases) EXPECT_DOUBLE_EQ(autoScrollStep(depth), step) << depth;
}

// Week numbers stand at the start of their week, past a month's name there: every week of
// 140 px (the week zoom) gets one, also the week in which a month begins (week 30 of 2027, the
// first week of the bouwvak, holds 1 August).
TEST(WeekLabels, EveryWeekGetsItsNumber) {
  // Without a month's name in the way: at the week's start, or the view's for a week begun
  // left of it.
  EXPECT_EQ(weekLabelLeft(410, 140, 30, 100, 1440, {}), 414);
  EXPECT_EQ(weekLabelLeft(60, 140, 30, 100, 1440, {}), 104);
  // Week 30 runs 26 July … 1 August (x 100 … 240) with "Augustus 2027" from 1 August (x 224):
  // its number stands at its start, clear of the name.
  EXPECT_EQ(weekLabelLeft(100, 140, 30, 100, 1440, {{224, 324}}), 104);
  // Week 31 (x 240 …) begins under "Augustus 2027": its number follows the name.
  EXPECT_EQ(weekLabelLeft(240, 140, 30, 100, 1440, {{224, 324}}), 332);
  // No room left in the week after the name, or past the visible timeline: none.
  EXPECT_EQ(weekLabelLeft(240, 140, 30, 100, 1440, {{224, 360}}), std::nullopt);
  EXPECT_EQ(weekLabelLeft(1420, 140, 30, 100, 1440, {}), std::nullopt);
}

}  // namespace
}  // namespace bw::chart
