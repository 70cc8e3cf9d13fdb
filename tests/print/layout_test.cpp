/*
 * Checks how a project's timeline and rows are cut into printed pages, mostly against exact
 * millimetres worked out by hand for A4. Most tests take the sample project, stretch or trim it,
 * and pass it to buildPrintPlan, which settles the orientation and recommends a paper, or to
 * layoutPrint with the orientation given. Pages come in band-then-column order, so a page's index
 * is its band times the number of columns plus its column. The last tests call the row and day
 * splitting helpers directly. Many expected numbers follow from the sample's 29 rows and 120 days,
 * so a change to the sample shifts them.
 */
#include "print/layout.h"

#include <gtest/gtest.h>

#include "document/sample.h"

namespace bw {
namespace {

// The parse result is dereferenced unchecked, so the text must be a valid date literal.
IsoDate D(const char* t) { return *IsoDate::parse(t); }

class Layout : public ::testing::Test {
 protected:
  // The source of today's date lives outside the fixture. It is set to a fixed day so that no
  // result depends on when the tests run, and replaced in TearDown so that this day does not carry
  // over into other tests.
  void SetUp() override { setTodaySource([] { return *IsoDate::parse("2020-01-01"); }); }
  void TearDown() override { setTodaySource({}); }

  // The sample's 29 rows over a timeline range of `days` days.
  static ProjectFile sampleOver(int days) {
    ProjectFile f = sampleProject();
    // The project's last day is itself counted, hence 8 and not 7: for 400 days the end is start +
    // 392, and 2 + 392 + 5 + 1 = 400.
    f.project.endDate = addDays(f.project.startDate, days - 8);  // range adds 2 + 5 days
    return f;
  }
  static std::vector<int> sliceDays(const PrintLayout& l) {
    std::vector<int> out;
    for (const PrintPage& p : l.pages) {
      // Each band repeats the same day slices, so band 0 alone gives every slice once.
      if (p.band == 0) out.push_back(p.dayCount);
    }
    return out;
  }
};

// A period of nine thousand years gives tens of thousands of pages (millions for a large
// project); each is made when asked for and is the page the bands and slices say, in
// band-then-column order.
TEST_F(Layout, PagesOfAHugePeriodAreMadeOnDemand) {
  ProjectFile f = sampleProject();
  f.project.startDate = D("1000-01-01");
  f.project.endDate = D("9999-12-31");
  f.print.fitMode = FitMode::actual;
  f.print.orientation = PageOrientation::landscape;
  const PrintPlan plan = buildPrintPlan(f);
  const std::size_t count = plan.pages.size();
  ASSERT_GT(count, 20'000u);
  ASSERT_GE(plan.rowBands, 2);
  EXPECT_EQ(count, static_cast<std::size_t>(plan.columns) * static_cast<std::size_t>(plan.rowBands));
  const PrintPage first = plan.pages.front();
  const PrintPage last = plan.pages.back();
  EXPECT_EQ(first.number, 1);
  EXPECT_TRUE(first.showLogo);
  // The outer days are compared with computeTimelineRange and not with the project's own dates,
  // because the range can add days around the project.
  EXPECT_EQ(first.sliceStart, computeTimelineRange(f).start);
  EXPECT_EQ(last.number, static_cast<int>(count));
  EXPECT_EQ(last.pageCount, static_cast<int>(count));
  EXPECT_FALSE(last.showLogo);
  EXPECT_EQ(last.band, plan.rowBands - 1);
  EXPECT_EQ(last.column, plan.columns - 1);
  EXPECT_EQ(last.sliceEnd, computeTimelineRange(f).end);
  // Neighbouring columns meet without a gap; the next band starts again at the first day.
  const PrintPage a = plan.pages[4];
  // Pages 4 and 5 are neighbours only while band 0 has more than five columns. That holds here: 29
  // rows give at most 29 bands, and over 20,000 pages then need hundreds of columns.
  const PrintPage b = plan.pages[5];
  EXPECT_EQ(addDays(a.sliceEnd, 1), b.sliceStart);
  const PrintPage nextBand = plan.pages[static_cast<std::size_t>(plan.columns)];
  EXPECT_EQ(nextBand.band, 1);
  EXPECT_EQ(nextBand.column, 0);
  EXPECT_EQ(nextBand.sliceStart, first.sliceStart);
  // Valid indexes run from 0 to count - 1, so count is the first one that must be refused.
  EXPECT_THROW(plan.pages.at(count), std::out_of_range);
}

TEST_F(Layout, SampleUnderDefaults) {
  const ProjectFile f = sampleProject();
  const PrintPlan plan = buildPrintPlan(f);
  EXPECT_EQ(plan.orientation, PageOrientation::landscape);
  EXPECT_EQ(plan.paperWidth, 297);
  EXPECT_EQ(plan.paperHeight, 210);
  ASSERT_EQ(plan.pages.size(), 2u);
  const PrintPage& p1 = plan.pages[0];
  // The printable width is 297 - 2 × 12 = 273 mm. The labels take 28 percent of it, 76.44, and the
  // chart the other 196.56, starting at 12 + 76.44 = 88.44. Spread over 120 days that gives 1.638
  // mm a day.
  EXPECT_NEAR(p1.labelWidth, 76.44, 1e-9);
  EXPECT_NEAR(p1.chartWidth, 196.56, 1e-9);
  EXPECT_NEAR(p1.chartLeft, 88.44, 1e-9);
  EXPECT_NEAR(p1.dayWidth, 1.638, 1e-9);
  EXPECT_EQ(p1.headerMode, HeaderMode::weeks);
  // The body is 154 mm high. 22 rows of the unstretched 6.8 mm fit in it and are stretched to 154
  // / 22 = 7.0; the other 7 of the 29 rows go to the second page.
  EXPECT_NEAR(p1.rowHeight, 7.0, 1e-9);
  EXPECT_EQ(p1.rows.size(), 22u);
  EXPECT_EQ(plan.pages[1].rows.size(), 7u);
  EXPECT_EQ(plan.pages[1].rows.front().id, "task-paint");
  EXPECT_TRUE(p1.showLogo);
  EXPECT_FALSE(plan.pages[1].showLogo);
  EXPECT_EQ(p1.sliceStart, D("2026-08-30"));
  EXPECT_EQ(p1.sliceEnd, D("2026-12-27"));
  EXPECT_EQ(plan.pages[1].number, 2);
  EXPECT_EQ(plan.pages[1].pageCount, 2);
  EXPECT_EQ(plan.pages[1].band, 1);
  // The percentage is measured against a day of 2.6 mm: 1.638 / 2.6 = 0.63.
  EXPECT_EQ(plan.scalePercent, 63);
  EXPECT_EQ(plan.dayCount, 120);
  EXPECT_EQ(plan.rowCount, 29);
  EXPECT_EQ(plan.monthSpan, 4);
  EXPECT_EQ(plan.columns, 1);
  EXPECT_EQ(plan.rowBands, 2);
  EXPECT_TRUE(plan.readable);
  EXPECT_EQ(plan.warning, "");
  EXPECT_EQ(plan.settings.orientation, PageOrientation::automatic);
  EXPECT_EQ(plan.recommendation.paperSize, PaperSize::A4);
  EXPECT_EQ(plan.recommendation.orientation, PageOrientation::landscape);
  EXPECT_EQ(plan.recommendation.reason,
            "De planning beslaat ongeveer 4 maanden. Dit formaat houdt de tijdlijn leesbaar.");

  // Portrait on its own: one page, no full-page shrink needed.
  const PrintLayout portrait = layoutPrint(f, f.print, PageOrientation::portrait);
  // Portrait needs one page where the plan above chose landscape with two, so the number of pages
  // alone does not decide the orientation.
  EXPECT_EQ(portrait.pages.size(), 1u);
  EXPECT_NEAR(portrait.pages[0].labelWidth, 52.08, 1e-9);
}

TEST_F(Layout, OnePhaseOfFourteenTasksFillsOnePage) {
  ProjectFile f = sampleProject();
  // Milestones would add rows of their own; without them the count is one phase row plus its
  // tasks.
  f.milestones.clear();
  f.phases.resize(1);
  f.tasks.resize(4);
  while (f.tasks.size() < 14) {
    // Copying the first task keeps the new ones in the same phase. Each needs its own id and
    // order: the first copy becomes "extra4" with order 5, the last "extra13" with order 14.
    Task t = f.tasks[0];
    t.id = "extra" + std::to_string(f.tasks.size());
    t.order = static_cast<double>(f.tasks.size() + 1);
    f.tasks.push_back(t);
  }
  const PrintPlan plan = buildPrintPlan(f);
  ASSERT_EQ(plan.pages.size(), 1u);
  // One phase row and 14 tasks share the 154 mm body, about 10.27 mm each.
  EXPECT_NEAR(plan.pages[0].rowHeight, 154.0 / 15, 1e-9);
  EXPECT_EQ(plan.pages[0].rows.size(), 15u);
}

TEST_F(Layout, LongRangesSliceAndChooseOrientation) {
  const PrintPlan p400 = buildPrintPlan(sampleOver(400));
  EXPECT_EQ(p400.dayCount, 400);
  EXPECT_EQ(p400.orientation, PageOrientation::landscape);
  // A day is at least 1.15 mm wide here, so 196.56 mm holds 170 days and 400 days need three
  // slices. Each slice is then stretched by itself: 196.56 / 170 = 1.156 for the full ones, 196.56
  // / 60 = 3.276 for the last. That is why pages of one plan can have different header modes.
  EXPECT_EQ(sliceDays(p400), (std::vector<int>{170, 170, 60}));
  ASSERT_EQ(p400.pages.size(), 6u);
  EXPECT_NEAR(p400.pages[0].dayWidth, 1.15624, 1e-5);
  EXPECT_NEAR(p400.pages[2].dayWidth, 3.276, 1e-9);
  EXPECT_EQ(p400.pages[0].headerMode, HeaderMode::months);
  EXPECT_EQ(p400.pages[2].headerMode, HeaderMode::weeks);
  EXPECT_EQ(p400.pages[3].band, 1);
  EXPECT_EQ(p400.pages[3].column, 0);
  // The narrowest day counts, not the wide last slice: 1.15624 / 2.6 = 0.44.
  EXPECT_EQ(p400.scalePercent, 44);
  EXPECT_EQ(p400.recommendation.paperSize, PaperSize::A2);
  EXPECT_EQ(p400.recommendation.reason,
            "De planning van ongeveer 13 maanden past leesbaar op één pagina.");

  const PrintPlan p800 = buildPrintPlan(sampleOver(800));
  // Portrait leaves 133.92 mm of chart, or 116 days a slice: seven slices in a single band.
  // Landscape needs five slices of at most 170 days in two bands, so ten pages.
  EXPECT_EQ(p800.orientation, PageOrientation::portrait);
  EXPECT_EQ(p800.pages.size(), 7u);
  EXPECT_EQ(layoutPrint(sampleOver(800), defaultPrintSettings(), PageOrientation::landscape)
                .pages.size(),
            10u);
  // A1 landscape holds 800 days at 0.911 mm per day on one page.
  EXPECT_EQ(p800.recommendation.paperSize, PaperSize::A1);
  EXPECT_EQ(p800.recommendation.reason,
            "De planning van ongeveer 26 maanden past leesbaar op één pagina.");

  // Nothing fits: the fallback sentence.
  const PrintPlan p3000 = buildPrintPlan(sampleOver(3000));
  EXPECT_EQ(p3000.recommendation.paperSize, PaperSize::A1);
  EXPECT_EQ(p3000.recommendation.reason,
            "Beter leesbaar voor een planning van ongeveer 99 maanden.");
}

TEST_F(Layout, SplitModes) {
  PrintSettings s = defaultPrintSettings();
  s.orientation = PageOrientation::landscape;
  s.multiPage = MultiPageMode::manual;
  s.horizontalPages = 3;
  const ProjectFile f100 = sampleOver(100);
  // The day left over from 100 / 3 goes to the first slice, so the slices start at days 0, 34 and
  // 67.
  EXPECT_EQ(sliceDays(layoutPrint(f100, s, PageOrientation::landscape)),
            (std::vector<int>{34, 33, 33}));
  const auto slices = splitEvenly(100, 3, 196.56, true);
  EXPECT_EQ(slices[1].start, 34);
  EXPECT_EQ(slices[2].start, 67);
  EXPECT_EQ(splitEvenly(5, 24, 100, true).size(), 5u);  // one day per slice
  EXPECT_EQ(sliceTimeline(5, 100, PrintSettings{PaperSize::A4, PageOrientation::landscape,
                                                 FitMode::automatic, MarginSize::normal,
                                                 MultiPageMode::manual, 100, true, 24})
                .size(),
            5u);
  // Without full page the days keep their 1.15 mm and the rest of the chart width stays empty.
  s.fullPage = false;
  for (const PrintPage& p : layoutPrint(f100, s, PageOrientation::landscape).pages) {
    EXPECT_EQ(p.dayWidth, 1.15);
  }

  PrintSettings width = defaultPrintSettings();
  width.fitMode = FitMode::width;
  width.multiPage = MultiPageMode::manual;
  // The same 400 days take three columns under the default settings; fitting the width forces them
  // into one.
  EXPECT_EQ(layoutPrint(sampleOver(400), width, PageOrientation::landscape).columns, 1);

  PrintSettings off = defaultPrintSettings();
  off.multiPage = MultiPageMode::off;
  off.fitMode = FitMode::actual;
  off.paperSize = PaperSize::A4;
  const PrintLayout squeezed = layoutPrint(sampleOver(1000), off, PageOrientation::portrait);
  EXPECT_EQ(squeezed.columns, 1);
  // With splitting off, all 1000 days share the 133.92 mm of portrait chart. At 0.134 mm a day
  // this is under the 0.28 mm limit for readable days, hence the warning.
  EXPECT_NEAR(squeezed.pages[0].dayWidth, 0.13392, 1e-9);
  EXPECT_FALSE(squeezed.readable);
  EXPECT_EQ(squeezed.warning,
            "De planning wordt te klein voor dit papier. Kies een groter formaat, liggend, of "
            "splits de tijdlijn.");
}

TEST_F(Layout, FitModes) {
  const ProjectFile f = sampleOver(400);
  PrintSettings autoFit = defaultPrintSettings();
  PrintSettings height = autoFit;
  height.fitMode = FitMode::height;
  const PrintPlan a = buildPrintPlan(f, autoFit);
  const PrintPlan h = buildPrintPlan(f, height);
  // Checked first because the loop indexes both plans by the same number.
  ASSERT_EQ(a.pages.size(), h.pages.size());
  for (std::size_t i = 0; i < a.pages.size(); ++i) {
    EXPECT_EQ(a.pages[i].dayWidth, h.pages[i].dayWidth);
    EXPECT_EQ(a.pages[i].rowHeight, h.pages[i].rowHeight);
    EXPECT_EQ(a.pages[i].rows, h.pages[i].rows);
  }

  // Actual scale with full page still stretches rows and days.
  PrintSettings actual = defaultPrintSettings();
  actual.fitMode = FitMode::actual;
  const PrintLayout act = layoutPrint(sampleProject(), actual, PageOrientation::landscape);
  // 21 rows of 7.2 mm fit; the band gives back its closing phase row, and its 20 rows are
  // stretched to fill the body.
  EXPECT_EQ(act.pages[0].rows.size(), 20u);
  EXPECT_NEAR(act.pages[0].rowHeight, 154.0 / 20, 1e-9);
  EXPECT_NEAR(act.pages[0].dayWidth * act.pages[0].dayCount, act.pages[0].chartWidth, 1e-9);

  PrintSettings tiny = defaultPrintSettings();
  tiny.fitMode = FitMode::custom;
  tiny.customScale = 25;
  tiny.fullPage = false;
  const PrintLayout small = layoutPrint(sampleProject(), tiny, PageOrientation::landscape);
  // A quarter of the 7.2 mm row of actual scale, left unstretched because full page is off.
  EXPECT_NEAR(small.pages[0].rowHeight, 1.8, 1e-9);
  EXPECT_FALSE(small.readable);
}

TEST_F(Layout, RowBandsAvoidEndingOnHeadings) {
  std::vector<RowRef> rows;
  const RowKind kinds[] = {RowKind::phase, RowKind::task, RowKind::phase, RowKind::task,
                           RowKind::task,  RowKind::phase, RowKind::phase, RowKind::task,
                           RowKind::section, RowKind::milestone};
  for (RowKind k : kinds) rows.push_back({k, "x"});
  // With room for 3, the first band would end on the phase at index 2, so it gives that row back
  // and keeps 2. The next bands start at indexes 2, 5 and 8 and end on a task, a task and the
  // milestone, so they give nothing back.
  EXPECT_EQ(splitRowBands(rows, 3), (std::vector<int>{2, 3, 3, 2}));
  EXPECT_EQ(splitRowBands(rows, 4), (std::vector<int>{4, 4, 2}));
  EXPECT_EQ(splitRowBands(rows, 6), (std::vector<int>{5, 5}));
  // A band of one row cannot give it back without becoming empty, so phases stand alone here.
  EXPECT_EQ(splitRowBands(rows, 1), std::vector<int>(10, 1));
  // No rows still make one empty band; without it a document without rows would have no pages.
  EXPECT_EQ(splitRowBands({}, 5), (std::vector<int>{0}));
  // A band ends on a phase row when the row before the given-back one is a phase row too.
  std::vector<RowRef> collapsed = {{RowKind::phase, "a"}, {RowKind::phase, "b"},
                                   {RowKind::phase, "c"}, {RowKind::task, "t"}};
  EXPECT_EQ(splitRowBands(collapsed, 3), (std::vector<int>{2, 2}));
}

TEST_F(Layout, DocumentWithoutRows) {
  ProjectFile f = sampleProject();
  f.phases.clear();
  f.tasks.clear();
  f.milestones.clear();
  f.dependencies.clear();
  PrintSettings s = defaultPrintSettings();
  s.multiPage = MultiPageMode::manual;
  s.horizontalPages = 3;
  const PrintPlan plan = buildPrintPlan(f, s);
  // Three day slices times the one empty band.
  ASSERT_EQ(plan.pages.size(), 3u);
  EXPECT_TRUE(plan.pages[0].rows.empty());
  // There are no rows to divide the body over, so the height is a fixed number, with full page and
  // without.
  EXPECT_EQ(plan.pages[0].rowHeight, 11);
  EXPECT_TRUE(plan.readable);
  s.fullPage = false;
  EXPECT_EQ(buildPrintPlan(f, s).pages[0].rowHeight, 6.8);
}

TEST_F(Layout, SmallPieces) {
  EXPECT_NEAR(labelWidthFor(186), 52.08, 1e-9);
  EXPECT_NEAR(labelWidthFor(273), 76.44, 1e-9);
  EXPECT_EQ(labelWidthFor(570), 88);
  EXPECT_EQ(labelWidthFor(60), 28);  // leaves 36 for the chart, never below 28
  // The limits belong to the wider mode: exactly 3.4 still shows days and exactly 0.7 still shows
  // months.
  EXPECT_EQ(headerModeFor(3.4), HeaderMode::days);
  EXPECT_EQ(headerModeFor(3.39), HeaderMode::weeks);
  EXPECT_EQ(headerModeFor(1.5), HeaderMode::weeks);
  EXPECT_EQ(headerModeFor(0.7), HeaderMode::months);
  EXPECT_EQ(headerModeFor(0.69), HeaderMode::quarters);
  EXPECT_TRUE(isReadableDayWidth(0.28));
  EXPECT_FALSE(isReadableDayWidth(0.279));
  EXPECT_TRUE(isReadableDayWidth(1.5));
  EXPECT_EQ(smallestDayWidth({}), 2.6);
  const auto cut = sliceByDayWidth(10, 30, 100, false);
  // 100 / 30 leaves room for three whole days a slice. Without full page the last slice's single
  // day stays 30 wide; with it, that day fills all 100.
  EXPECT_EQ(cut.size(), 4u);  // 3 + 3 + 3 + 1
  EXPECT_EQ(cut.back().count, 1);
  EXPECT_EQ(cut.back().dayWidth, 30);
  EXPECT_EQ(sliceByDayWidth(10, 30, 100, true).back().dayWidth, 100);
  EXPECT_EQ(sliceByDayWidth(3, 0.01, 100, true).size(), 1u);  // never below 0.2 mm
}

}  // namespace
}  // namespace bw
