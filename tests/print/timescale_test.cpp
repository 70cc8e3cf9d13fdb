/*
 * Checks the printed header bands, the label fitting and the clipping of bars to a page's day
 * range. The first test takes a page from the print plan of the sample project. The later ones
 * build a page by hand, so that a chosen start, day count and day width give sizes that can be
 * worked out on paper.
 */
#include "print/timescale.h"

#include <gtest/gtest.h>

#include "document/sample.h"

namespace bw {
namespace {

IsoDate D(const char* t) { return *IsoDate::parse(t); }

PrintPage pageOf(const char* sliceStart, int days, double dayWidth) {
  PrintPage p;
  p.rangeStart = D(sliceStart);
  p.sliceStart = D(sliceStart);
  p.dayStart = 0;
  p.dayCount = days;
  p.dayWidth = dayWidth;
  p.chartWidth = days * dayWidth;
  // The slice end is inclusive, hence the minus one: 50 days from 25 August 2026 end on 13
  // October.
  p.sliceEnd = addDays(p.sliceStart, days - 1);
  p.headerMode = headerModeFor(dayWidth);
  return p;
}

TEST(Timescale, SampleFirstPage) {
  // Today is pinned while the plan is built and reset straight after, so later tests don't inherit
  // the fixed day.
  setTodaySource([] { return D("2020-01-01"); });
  const PrintPlan plan = buildPrintPlan(sampleProject());
  setTodaySource({});
  const auto bands = printScaleBands(plan.pages[0]);
  ASSERT_GE(bands.size(), 7u);
  EXPECT_EQ(bands[0].label, "Au");
  // A day is 1.638 mm wide here: two days of August give 3.276, the 30 of September 49.14.
  EXPECT_NEAR(bands[0].width, 3.276, 1e-9);
  EXPECT_EQ(bands[1].label, "September 2026");
  EXPECT_NEAR(bands[1].width, 49.14, 1e-9);
  EXPECT_NEAR(bands[1].x, 3.276, 1e-9);
  std::size_t firstBottom = 0;
  while (bands[firstBottom].level == 0) ++firstBottom;
  EXPECT_EQ(firstBottom, 5u);  // Aug, Sep, Oct, Nov, Dec
  // The page opens on Sunday 30 August, so its first week is cut to one day.
  EXPECT_EQ(bands[firstBottom].label, "");
  EXPECT_NEAR(bands[firstBottom].width, 1.638, 1e-9);
  EXPECT_EQ(bands[firstBottom + 1].label, "W36");
  EXPECT_NEAR(bands[firstBottom + 1].width, 11.466, 1e-9);
}

TEST(Timescale, FittingAndModes) {
  // At 1.45 mm a character, 2.9 mm holds two; 2.89 mm holds one, which is dropped.
  EXPECT_EQ(fitLabel("September 2026", 2.9), "Se");
  EXPECT_EQ(fitLabel("September 2026", 2.89), "");
  EXPECT_EQ(fitLabel("Mei", 30), "Mei");
  EXPECT_EQ(fitLabel("Q3 2026", 12.2), "Q3 2026");
  EXPECT_EQ(shortQuarterLabel(D("2026-09-30")), "Q3 2026");

  // Months mode at 0.8 mm per day: whole months spelled out, a short edge cell abbreviated.
  const auto months = printScaleBands(pageOf("2026-08-25", 50, 0.8));
  std::vector<std::string> bottom;
  for (const auto& b : months) {
    if (b.level == 1) bottom.push_back(b.label);
  }
  EXPECT_EQ(bottom, (std::vector<std::string>{"Aug", "September", "Okt"}));
  EXPECT_EQ(months[0].label, "Q3 2026");

  // Quarters mode at 0.134 mm per day.
  const auto quarters = printScaleBands(pageOf("2026-01-01", 365, 0.134));
  EXPECT_EQ(quarters[0].label, "2026");
  EXPECT_EQ(quarters[1].label, "Q1 2026");
  EXPECT_EQ(quarters[1].level, 1);
  EXPECT_EQ(quarters[3].label, "Q3 2026");

  // Days mode: one cell per day labelled with the day number.
  const auto days = printScaleBands(pageOf("2026-09-29", 4, 4));
  EXPECT_EQ(days.size(), 2u + 4u);
  EXPECT_EQ(days[0].label, "Septe");  // two days of 4 mm: floor(8 / 1.45) = 5 characters
  EXPECT_EQ(days[2].label, "29");
  EXPECT_EQ(days[5].label, "2");
}

TEST(Timescale, ClippingToSlices) {
  const IsoDate start = D("2026-09-01");
  // Offset 10 and length 5 cover 11 to 15 September; a slice ending on the 11th keeps one day, one
  // ending on the 10th none.
  EXPECT_EQ(clipToSlice(start, 10, 5, D("2026-09-01"), D("2026-09-11")),
            (DateSpan{D("2026-09-11"), D("2026-09-11")}));
  EXPECT_FALSE(clipToSlice(start, 10, 5, D("2026-09-01"), D("2026-09-10")).has_value());
  EXPECT_EQ(clipToSlice(start, 10, 5, D("2026-09-12"), D("2026-10-30")),
            (DateSpan{D("2026-09-12"), D("2026-09-15")}));
  EXPECT_EQ(clipToSlice(start, 0, 5, D("2026-09-03"), D("2026-09-03")),
            (DateSpan{D("2026-09-03"), D("2026-09-03")}));

  PrintPage p = pageOf("2026-09-01", 30, 0.134);
  // One day is 0.134 mm, widened to the minimum of 0.4 mm.
  EXPECT_EQ(printBarSpan(p, D("2026-09-05"), D("2026-09-05")), (PixelSpan{4 * 0.134, 0.4}));
  const auto last = printBarSpan(p, D("2026-09-30"), D("2026-10-05"));
  ASSERT_TRUE(last);
  EXPECT_NEAR(last->w, 0.134, 1e-9);  // the room left to the right edge
  EXPECT_EQ(printBarSpan(p, D("2026-08-01"), D("2026-09-02"))->x, 0);
  EXPECT_FALSE(printBarSpan(p, D("2026-08-01"), D("2026-08-31")).has_value());
}

}  // namespace
}  // namespace bw
