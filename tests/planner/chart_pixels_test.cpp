// The chart painted into an image and checked at computed positions.

#include "qt_test_main.h"
#include <QApplication>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include "document/sample.h"
#include "chart/chart_painter.h"
#include "planner/chart_view.h"
#include "print/layout.h"
#include "print/print_pages.h"
#include "timeline/palette.h"

namespace bw {
namespace {

IsoDate D(const char* t) { return *IsoDate::parse(t); }

QColor hex(const char* h) { return QColor(QString::fromLatin1(h)); }

// Colour a painted white background gets under a translucent fill.
QColor over(QColor base, QColor fill, double alpha) {
  const auto mix = [&](int b, int f) { return static_cast<int>(std::lround(b + (f - b) * alpha)); };
  return QColor(mix(base.red(), fill.red()), mix(base.green(), fill.green()), mix(base.blue(), fill.blue()));
}

bool near(QColor a, QColor b, int tolerance = 3) {
  return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
         std::abs(a.blue() - b.blue()) <= tolerance;
}

class ChartPixels : public ::testing::Test {
 protected:
  void SetUp() override {
    setTodaySource([] { return D("2026-10-14"); });
    chart = std::make_unique<ChartView>(state);
    chart->resize(1440, 800);
    chart->show();
  }
  void TearDown() override { setTodaySource({}); }

  void render(ZoomLevel zoom, IsoDate leftEdge) {
    state.zoom = zoom;
    chart->renderPlanner();
    chart->scrollToDate(leftEdge);
    chart->verticalScrollBar()->setValue(0);
    image = chart->viewport()->grab().toImage();
    dpr = image.devicePixelRatio();
  }
  // Colour at a logical position of the viewport.
  QColor at(double x, double y) const {
    return image.pixelColor(static_cast<int>(x * dpr), static_cast<int>(y * dpr));
  }
  std::size_t rowOf(std::string_view id) const {
    const auto& rows = chart->currentGeometry()->rows;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      if (rows[i].ref.id == id) return i;
    }
    ADD_FAILURE() << "no row " << id;
    return 0;
  }
  int day(IsoDate d) const { return daysBetween(chart->currentGeometry()->rangeStart, d); }
  const Task& task(std::string_view id) const {
    for (const Task& t : state.file.tasks) {
      if (t.id == id) return t;
    }
    throw std::runtime_error("no task");
  }
  // Logical x of a fraction of a task's bar, and the y of its middle.
  QPointF inBar(std::string_view id, double fraction) const {
    const Task& t = task(id);
    const double px = chart->currentGeometry()->px;
    const double left = chart->viewportXOfDay(day(t.startDate));
    const double width = inclusiveDays(t.startDate, t.endDate) * px;
    return {left + width * fraction, chart->viewportYOfRow(rowOf(id)) + 18};
  }

  AppState state;
  std::unique_ptr<ChartView> chart;
  QImage image;
  double dpr = 1;
};

TEST_F(ChartPixels, BarsShadesLinesAndConnectorsAtWeekZoom) {
  render(ZoomLevel::week, D("2026-09-20"));
  const double px = 20;
  // A task without progress shows its tint; one in progress shows the status colour on the
  // done part.
  const QPointF walls = inBar("task-walls", 0.5);
  EXPECT_EQ(at(walls.x(), walls.y()), hex("#c5ced8"));
  const QPointF groundDone = inBar("task-ground", 0.3);
  const QPointF groundLeft = inBar("task-ground", 0.9);
  EXPECT_EQ(at(groundDone.x(), groundDone.y()), hex("#1f4e79"));
  EXPECT_EQ(at(groundLeft.x(), groundLeft.y()), hex("#9aafc3"));

  // Weekend shading in a task row, away from bars: Saturday 2026-10-24 in the row of "Planning".
  const double planningY = chart->viewportYOfRow(rowOf("task-planning")) + 18;
  const QColor shade = at(chart->viewportXOfDay(day(D("2026-10-24"))) + px / 2, planningY);
  EXPECT_TRUE(near(shade, over(Qt::white, hex("#1f4e79"), 15.0 / 255))) << shade.name().toStdString();
  // No shade on a weekday, but the day grid in the last pixel of each column.
  EXPECT_EQ(at(chart->viewportXOfDay(day(D("2026-10-21"))) + px / 2, planningY), QColor(Qt::white));
  EXPECT_EQ(at(chart->viewportXOfDay(day(D("2026-10-21"))) + px - 0.5, planningY), hex("#e6e9ed"));
  // The month line at 1 October.
  EXPECT_EQ(at(chart->viewportXOfDay(day(D("2026-10-01"))) + 0.5, planningY), hex("#c5ccd4"));
  // The today line (14 October), 2 pixels wide at its day's left edge.
  const QColor todayLine = at(chart->viewportXOfDay(day(D("2026-10-14"))) + 1, planningY);
  EXPECT_TRUE(near(todayLine, over(Qt::white, hex("#c4554e"), 230.0 / 255), 4)) << todayLine.name().toStdString();
  // The header shows it too, with its flag.
  EXPECT_TRUE(near(at(chart->viewportXOfDay(day(D("2026-10-14"))) + 1, 40),
                   over(hex("#f7f8fa"), hex("#c4554e"), 230.0 / 255), 4));
  // A Monday cell of the bottom band starts with the week border.
  EXPECT_EQ(at(chart->viewportXOfDay(day(D("2026-10-19"))) + 0.5, 40), hex("#c5ccd4"));
  EXPECT_EQ(at(chart->viewportXOfDay(day(D("2026-10-20"))) + 0.5, 40), hex("#e6e9ed"));

  // The connector from "Muren" to "Dakconstructie": vertical leg half-way between the ends.
  const double x1 = chart->viewportXOfDay(day(D("2026-11-06")) + 1);
  const double x2 = chart->viewportXOfDay(day(D("2026-11-16")));
  const double y1 = chart->viewportYOfRow(rowOf("task-walls")) + 18;
  const double y2 = chart->viewportYOfRow(rowOf("task-roof-frame")) + 18;
  render(ZoomLevel::week, D("2026-10-25"));
  const double shift = 0;  // positions below are recomputed after the scroll
  (void)shift;
  const double mx = (chart->viewportXOfDay(day(D("2026-11-06")) + 1) +
                     chart->viewportXOfDay(day(D("2026-11-16")))) / 2;
  const double midY = (y1 + y2) / 2;
  const QColor leg = at(mx, midY);
  EXPECT_LT(std::max({leg.red(), leg.green(), leg.blue()}), 190) << leg.name().toStdString();
  EXPECT_EQ(at(mx + 6, midY).lightness() > 200, true);  // beside the line: background
  (void)x1;
  (void)x2;
}

// Weekdays off have their own tint behind the rows and in the day cells of the timescale, and
// name themselves there; weekends keep theirs.
TEST_F(ChartPixels, DaysOffOfTheWorkingCalendarAreShadedAndNamed) {
  state.file.project.startDate = D("2026-07-20");
  state.file.project.calendar.region = BouwvakRegion::midden;  // 2026: 3 to 21 August
  render(ZoomLevel::week, D("2026-08-01"));
  const double px = 20;
  const double planningY = chart->viewportYOfRow(rowOf("task-planning")) + 18;
  const auto body = [&](const char* date) {
    return at(chart->viewportXOfDay(day(D(date))) + px / 2, planningY);
  };
  const QColor dayOff = hex("#fbe3cc");
  EXPECT_EQ(body("2026-08-03"), dayOff);
  EXPECT_EQ(body("2026-08-21"), dayOff);
  EXPECT_TRUE(near(body("2026-08-08"), over(Qt::white, hex("#1f4e79"), 15.0 / 255)));
  EXPECT_EQ(body("2026-07-31"), QColor(Qt::white));
  EXPECT_EQ(body("2026-08-24"), QColor(Qt::white));
  const QPoint header(static_cast<int>(chart->viewportXOfDay(day(D("2026-08-04"))) + px / 2), 40);
  EXPECT_EQ(chart->tooltipAt(header), "04-08-2026 · week 32 · Bouwvak");
  EXPECT_EQ(chart->tooltipAt(header + QPoint(static_cast<int>(4 * px), 0)),
            "08-08-2026 · week 32");  // a Saturday
  EXPECT_EQ(at(header.x(), 40), dayOff);  // the day's own cell in the timescale

  // Without a region only the holidays are off: Eerste Kerstdag, a Friday.
  state.file.project.calendar = {};
  render(ZoomLevel::week, D("2026-12-13"));
  EXPECT_EQ(at(chart->viewportXOfDay(day(D("2026-12-25"))) + px / 2, planningY), dayOff);
  EXPECT_EQ(at(chart->viewportXOfDay(day(D("2026-12-24"))) + px / 2, planningY), QColor(Qt::white));
  EXPECT_EQ(chart->tooltipAt(QPoint(static_cast<int>(chart->viewportXOfDay(day(D("2026-12-25"))) + px / 2), 40)),
            "25-12-2026 · week 52 · Eerste Kerstdag");

  // Region Midden in 2027, a year whose bouwvak is not built in: the summer days say so.
  state.file.project.calendar.region = BouwvakRegion::midden;
  state.file.project.endDate = D("2027-09-30");
  render(ZoomLevel::week, D("2027-07-25"));
  const auto tipOf = [&](const char* date) {
    return chart->tooltipAt(QPoint(static_cast<int>(chart->viewportXOfDay(day(D(date))) + px / 2), 40));
  };
  EXPECT_EQ(tipOf("2027-08-03"),
            "03-08-2027 · week 31 · Bouwvak 2027 (Midden): nog niet bekend — vul de weken in");
  EXPECT_EQ(tipOf("2027-08-07"), "07-08-2027 · week 31");  // a Saturday
}

// The print page shades the same days, behind the rows.
TEST_F(ChartPixels, PrintPagesShadeTheDaysOff) {
  ProjectFile file = sampleProject();
  file.project.startDate = D("2026-07-20");
  file.project.calendar.region = BouwvakRegion::midden;
  const PrintPlan plan = buildPrintPlan(file);
  const PrintContext context = makePrintContext(file);
  const PrintPage& page = plan.pages.at(0);
  constexpr double k = 4;  // pixels per millimetre
  QImage sheet(static_cast<int>(page.paperWidth * k), static_cast<int>(page.paperHeight * k),
               QImage::Format_RGB32);
  sheet.fill(Qt::white);
  QPainter painter(&sheet);
  renderPrintPage(painter, context, page, k);
  painter.end();
  const double top = page.margin + page.headerHeight + page.scaleHeight;
  std::size_t planningRow = 0;
  while (planningRow < page.rows.size() && page.rows[planningRow].id != "task-planning") ++planningRow;
  ASSERT_LT(planningRow, page.rows.size());
  const double y = top + (static_cast<double>(planningRow) + 0.25) * page.rowHeight;
  const auto colourOn = [&](const char* date) {
    const double x = page.chartLeft + (daysBetween(page.sliceStart, D(date)) + 0.5) * page.dayWidth;
    return sheet.pixelColor(static_cast<int>(x * k), static_cast<int>(y * k));
  };
  EXPECT_TRUE(near(colourOn("2026-08-05"), hex("#fbe3cc"))) << colourOn("2026-08-05").name().toStdString();
  EXPECT_TRUE(near(colourOn("2026-07-29"), QColor(Qt::white)));
  EXPECT_FALSE(near(colourOn("2026-08-08"), hex("#fbe3cc")));  // a Saturday: the weekend tint
}

// Rightmost column with dark ink (text) between two x positions at the given height band.
int rightmostInk(const QImage& image, double dpr, double x0, double x1, double y0, double y1) {
  int found = -1;
  for (int x = static_cast<int>(x0 * dpr); x < static_cast<int>(x1 * dpr); ++x) {
    for (int y = static_cast<int>(y0 * dpr); y < static_cast<int>(y1 * dpr); ++y) {
      if (image.pixelColor(x, y).lightness() < 170) found = x;
    }
  }
  return found;
}

TEST_F(ChartPixels, DayNumbersAreCutOnlyAtTheCellEdge) {
  render(ZoomLevel::week, D("2026-10-05"));
  // The bottom band: "1" of 1 November and "10" of 10 November, cells 20 wide. The two-digit
  // number reaches further right than the one-digit one by about a digit's width.
  const double one = chart->viewportXOfDay(day(D("2026-11-01")));
  const double ten = chart->viewportXOfDay(day(D("2026-11-10")));
  const int inkOne = rightmostInk(image, dpr, one + 2, one + 20, 30, 50) - static_cast<int>(one * dpr);
  const int inkTen = rightmostInk(image, dpr, ten + 2, ten + 20, 30, 50) - static_cast<int>(ten * dpr);
  ASSERT_GT(inkOne, 0);
  QFont font(interfaceFontFamily());
  font.setPixelSize(11);
  const double textEnd = 4 + QFontMetricsF(font).horizontalAdvance(QStringLiteral("10"));
  ASSERT_LT(textEnd, 20);
  // Text that reaches into the cell's last 4 pixels is drawn there, not cut 4 before the edge.
  if (textEnd > 16.5) {
    EXPECT_GE(inkTen, static_cast<int>(16 * dpr));
  }
  EXPECT_LT(inkTen, static_cast<int>(20 * dpr));  // but never into the next cell
}

TEST(ChartFont, EveryDayZoomLabelFitsItsCell) {
  // The chart's own font: every "ma 28" of the Dag zoom, today's bold one too, fits its 36-pixel
  // cell after the 4 pixels of inner space.
  const std::pair<const char*, QFont> fonts[] = {{"normal", ChartPainter::uiFont(11)},
                                                 {"today", ChartPainter::uiFont(11, 700)}};
  for (const auto& [what, font] : fonts) {
    EXPECT_EQ(font.family(), interfaceFontFamily());
    const QFontMetricsF metrics(font);
    for (const char* weekday : {"ma", "di", "wo", "do", "vr", "za", "zo"}) {
      for (int day = 1; day <= 31; ++day) {
        const QString label = QString::fromLatin1(weekday) + u' ' + QString::number(day);
        EXPECT_LE(4 + metrics.horizontalAdvance(label), 36.0) << what << " " << label.toStdString();
      }
    }
  }
}

TEST_F(ChartPixels, ChartEndsWithTheTimeline) {
  render(ZoomLevel::quarter, D("2026-08-30"));
  const ChartGeometry& g = *chart->currentGeometry();
  const double end = g.labelWidth + g.dayCount * g.px;
  ASSERT_LT(end + 20, 1440);
  const double phaseY = chart->viewportYOfRow(rowOf("phase-build")) + 10;
  // Inside the timeline: header fill and the phase row's background; beyond it: white.
  EXPECT_EQ(at(end - 3, 40), hex("#f7f8fa"));
  EXPECT_EQ(at(end - 3, phaseY), hex("#f4f6f8"));
  for (double y : {10.0, 40.0, 51.5, phaseY}) {
    EXPECT_EQ(at(end + 10, y), QColor(Qt::white)) << y;
  }
  const double border = chart->viewportYOfRow(rowOf("task-planning")) + 35.5;
  EXPECT_EQ(at(end - 3, border), hex("#e6e9ed"));
  EXPECT_EQ(at(end + 10, border), QColor(Qt::white));
}

// A shortened project period leaves later tasks outside the timeline: their bars and links are
// cut at its last day, never drawn on the blank canvas beyond it.
TEST_F(ChartPixels, BarsAndLinksPastTheTimelinesEndAreCut) {
  state.file.project.endDate = D("2026-10-20");
  render(ZoomLevel::quarter, D("2026-08-30"));
  const ChartGeometry& g = *chart->currentGeometry();
  const double end = g.labelWidth + g.dayCount * g.px;
  ASSERT_LT(end + 20, 1440);
  const double top = chart->viewportYOfRow(rowOf("task-roofing"));
  ASSERT_GT(task("task-roofing").startDate, addDays(g.rangeStart, g.dayCount));
  int coloured = 0;
  for (double x = end + 1; x < 1440; x += 1) {
    for (double y = top; y < top + 36; y += 2) coloured += at(x, y) != QColor(Qt::white);
  }
  EXPECT_EQ(coloured, 0);
}

TEST_F(ChartPixels, FocusFrameLiesOnTheHeaderEdgeAndEndsWithTheTimeline) {
  chart->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([&] { return chart->hasFocus(); }, 2000));
  render(ZoomLevel::quarter, D("2026-08-30"));
  const ChartGeometry& g = *chart->currentGeometry();
  const double end = g.labelWidth + g.dayCount * g.px;
  ASSERT_LT(end + 20, 1440);
  const QColor accent = hex("#1f4e79");
  const double top = chart::headerHeight;
  // The top line lies on the header's lower edge; the first row keeps its top pixels.
  EXPECT_EQ(at(300, top - 1), accent);
  EXPECT_NE(at(300, top), accent);
  EXPECT_NE(at(300, top + 1), accent);
  // The right line at the timeline's end, nothing beyond it.
  EXPECT_EQ(at(end - 1, 300), accent);
  EXPECT_EQ(at(end + 10, 300), QColor(Qt::white));
  EXPECT_NE(at(end + 10, top - 1), accent);
}

TEST_F(ChartPixels, PartlyVisibleTopRowIsPaintedAfterAVerticalScroll) {
  render(ZoomLevel::week, D("2026-09-01"));
  const auto& rows = chart->currentGeometry()->rows;
  ASSERT_EQ(rows[0].ref.kind, RowKind::phase);
  chart->verticalScrollBar()->setValue(20);  // 16 of the first row's 36 pixels stay in view
  image = chart->viewport()->grab().toImage();
  EXPECT_EQ(at(700, 52 + 8), hex("#f4f6f8"));
  EXPECT_EQ(at(300, 52 + 8), hex("#f4f6f8"));
}

// Drawn at the device's own resolution (this test also runs at a scale factor of 2): a bar's
// edge goes from background to bar within one device pixel, and text reaches its full colour.
TEST_F(ChartPixels, BarEdgesAndTextAreSharp) {
  render(ZoomLevel::week, D("2026-08-30"));
  // "Planning" has no predecessor: nothing arrives at its left edge. Completed, 100 %.
  const int y = static_cast<int>((chart->viewportYOfRow(rowOf("task-planning")) + 18) * dpr);
  const int edge = static_cast<int>(std::lround(chart->viewportXOfDay(day(D("2026-09-01"))) * dpr));
  const QColor tint = image.pixelColor(edge + 6, y);
  ASSERT_FALSE(near(tint, Qt::white, 40));
  EXPECT_EQ(image.pixelColor(edge, y), tint);
  EXPECT_EQ(image.pixelColor(edge + 1, y), tint);
  EXPECT_FALSE(near(image.pixelColor(edge - 1, y), tint, 8));
  // The name "Muren" in the label column: some of its pixels carry the text colour itself.
  const double rowTop = chart->viewportYOfRow(rowOf("task-walls"));
  int darkest = 255;
  for (int x = static_cast<int>(40 * dpr); x < static_cast<int>(120 * dpr); ++x) {
    for (int yy = static_cast<int>((rowTop + 8) * dpr); yy < static_cast<int>((rowTop + 28) * dpr); ++yy) {
      darkest = std::min(darkest, image.pixelColor(x, yy).lightness());
    }
  }
  EXPECT_LE(darkest, hex("#1c2128").lightness() + 12);
}

TEST_F(ChartPixels, NoDayGridAtMonthZoomAndBarsStillPlaced) {
  render(ZoomLevel::month, D("2026-08-30"));
  const double px = 8;
  EXPECT_EQ(chart->currentGeometry()->px, px);
  const double planningY = chart->viewportYOfRow(rowOf("task-planning")) + 30;  // below the bar
  EXPECT_EQ(at(chart->viewportXOfDay(day(D("2026-10-21"))) + px - 0.5, planningY), QColor(Qt::white));
  const QPointF walls = inBar("task-walls", 0.5);
  EXPECT_EQ(at(walls.x(), walls.y()), hex("#c5ced8"));
  // Label column and its selection mark.
  state.selection = Selection{SelectionKind::task, "task-walls"};
  render(ZoomLevel::month, D("2026-08-30"));
  const double wallsY = chart->viewportYOfRow(rowOf("task-walls"));
  EXPECT_EQ(at(1, wallsY + 18), hex("#1f4e79"));      // the 3-pixel stripe
  EXPECT_EQ(at(400, wallsY + 3), hex("#e7f0f8"));     // the selected label column
  EXPECT_EQ(at(400, chart->viewportYOfRow(rowOf("phase-build")) + 3), hex("#f4f6f8"));
}

TEST_F(ChartPixels, TodayOutsideTheRangeDrawsNoLine) {
  setTodaySource([] { return D("2030-01-01"); });
  render(ZoomLevel::day, D("2026-08-30"));
  const double y = chart->viewportYOfRow(rowOf("task-planning")) + 30;
  for (int x = 560; x < 1440; x += 3) {
    const QColor c = at(x, y);
    EXPECT_FALSE(c.red() > 150 && c.green() < 120) << x;
  }
}

}  // namespace
}  // namespace bw


namespace bw {
namespace {

class ChartScroll : public ::testing::Test {
 protected:
  void SetUp() override {
    chart = std::make_unique<ChartView>(state);
    chart->resize(1440, 800);
    chart->show();
    chart->toast = [this](const std::string& text) { toasts.push_back(text); };
  }
  void TearDown() override { setTodaySource({}); }
  int offset() const { return chart->horizontalScrollBar()->value(); }

  AppState state;
  std::unique_ptr<ChartView> chart;
  std::vector<std::string> toasts;
};

TEST_F(ChartScroll, OpeningTodayAnchorsAndKeptOffsets) {
  setTodaySource([] { return *IsoDate::parse("2026-10-14"); });
  state.pendingScrollOpening = true;
  chart->refreshPlanner();
  const double visible = chart->visibleChartWidth();
  // Today (inside the project) stands at 15 % of the visible chart width.
  EXPECT_EQ(offset(), static_cast<int>(45 * 20 - 0.15 * visible));
  EXPECT_FALSE(state.pendingScrollOpening);
  EXPECT_EQ(chart->leftEdgeDate()->text(), addDays(*IsoDate::parse("2026-08-30"),
                                                   static_cast<int>(roundHalfUp(offset() / 20.0))).text());
  // A plain re-render keeps the offsets.
  chart->horizontalScrollBar()->setValue(300);
  chart->verticalScrollBar()->setValue(40);
  chart->refreshPlanner();
  EXPECT_EQ(offset(), 300);
  EXPECT_EQ(chart->verticalScrollBar()->value(), 40);
  // A zoom change keeps the date at the left edge.
  state.scrollAnchor = chart->leftEdgeDate();
  state.zoom = ZoomLevel::day;
  chart->refreshPlanner();
  EXPECT_EQ(offset(), 15 * 36);
  EXPECT_EQ(chart->verticalScrollBar()->value(), 40);
  EXPECT_FALSE(state.scrollAnchor);
  // "Vandaag" puts today at 20 %.
  EXPECT_TRUE(chart->scrollToToday());
  EXPECT_EQ(offset(), static_cast<int>(45 * 36 - 0.2 * chart->visibleChartWidth()));
  EXPECT_TRUE(toasts.empty());
  // A drag in progress keeps the scale until it ends.
  const Task walls = *std::find_if(state.file.tasks.begin(), state.file.tasks.end(),
                                   [](const Task& t) { return t.id == "task-walls"; });
  chart->scrollToDate(walls.startDate);
  const auto row = chart->model()->rowOf(RowKind::task, "task-walls");
  ASSERT_TRUE(row);
  const int startDay = daysBetween(chart->currentGeometry()->rangeStart, walls.startDate);
  const QPoint onBar(static_cast<int>(chart->viewportXOfDay(startDay) + 20),
                     static_cast<int>(chart->viewportYOfRow(*row) + 18));
  QTest::mousePress(chart->viewport(), Qt::LeftButton, {}, onBar);
  ASSERT_TRUE(chart->dragging());
  state.zoom = ZoomLevel::quarter;
  chart->refreshPlanner();
  EXPECT_EQ(chart->currentGeometry()->px, 36);
  QTest::mouseRelease(chart->viewport(), Qt::LeftButton, {}, onBar);
  EXPECT_FALSE(chart->dragging());
}

TEST_F(ChartScroll, TodayOutsideTheTimelineShowsAToast) {
  setTodaySource([] { return *IsoDate::parse("2027-01-20"); });  // well after the range end
  chart->refreshPlanner();
  chart->horizontalScrollBar()->setValue(100);
  EXPECT_FALSE(chart->scrollToToday());
  EXPECT_EQ(toasts, std::vector<std::string>{"Vandaag valt buiten de zichtbare planning."});
  EXPECT_EQ(offset(), 100);
  // Opening on a project that does not include today: its start date at 15 %.
  state.pendingScrollOpening = true;
  chart->refreshPlanner();
  EXPECT_EQ(offset(), 0);  // 2 days x 20 px - 15 % is below zero
}

}  // namespace
}  // namespace bw

BW_QT_TEST_MAIN(QApplication)
