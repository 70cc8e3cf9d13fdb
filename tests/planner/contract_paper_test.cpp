// The contract's deadline where a werkvoorbereider looks for it: the chart, the print page, the
// PDF (drawn and as text), and the weekrapport's text.

#include <gtest/gtest.h>
#include <unistd.h>

#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <filesystem>
#include <fstream>

#include "contract_plan.h"
#include "planner/chart_view.h"
#include "print/layout.h"
#include "print/pdf_renderer.h"
#include "print/print_pages.h"
#include "qt_test_main.h"
#include "run_command.h"
#include "timeline/palette.h"

namespace fs = std::filesystem;

namespace bw {
namespace {

IsoDate D(const char* t) {
  return *IsoDate::parse(t);
}

bool nearDeadline(QColor c) {
  const QColor d(QString::fromLatin1(Palette::deadline.data(), Palette::deadline.size()));
  return std::abs(c.red() - d.red()) + std::abs(c.green() - d.green()) +
             std::abs(c.blue() - d.blue()) <
         60;
}

class ContractPaper : public ::testing::Test {
 protected:
  void SetUp() override {
    setTodaySource([] { return D("2027-03-19"); });
    dir = fs::temp_directory_path() /
          ("bw-contract-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
  }
  void TearDown() override {
    setTodaySource({});
    fs::remove_all(dir);
  }
  std::string write(const std::string& bytes, const std::string& name) {
    const std::string path = (dir / name).string();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  fs::path dir;
};

// The chart: a solid line at the end of Monday 31 May, a dashed one at the end of 1 June, in
// every row; the day before the deadline has none.
TEST_F(ContractPaper, TheChartDrawsTheDeadlineAndTheExpectedOne) {
  AppState state;
  state.loadDocument(bwtest::contractPlan(), std::nullopt, false, SaveStatus::saved);
  state.zoom = ZoomLevel::week;
  ChartView chart(state);
  chart.resize(1440, 600);
  chart.show();
  chart.renderPlanner();
  chart.scrollToDate(D("2027-05-17"));
  chart.verticalScrollBar()->setValue(0);
  const QImage image = chart.viewport()->grab().toImage();
  const double dpr = image.devicePixelRatio();
  const ChartGeometry& g = *chart.currentGeometry();
  const auto at = [&](double x, double y) {
    return image.pixelColor(static_cast<int>(x * dpr), static_cast<int>(y * dpr));
  };
  const double deadlineX = chart.viewportXOfDay(daysBetween(g.rangeStart, D("2027-06-01"))) - 0.5;
  const double dayBefore = chart.viewportXOfDay(daysBetween(g.rangeStart, D("2027-05-31")));
  int solid = 0;
  for (double y = 70; y < 180; y += 1) solid += nearDeadline(at(deadlineX, y)) ? 1 : 0;
  EXPECT_GT(solid, 100) << at(deadlineX, 120).name().toStdString();
  EXPECT_FALSE(nearDeadline(at(dayBefore, 120)));
  // Dashed: some of the rows' height in the colour, some not.
  const double expectedX = chart.viewportXOfDay(daysBetween(g.rangeStart, D("2027-06-02"))) - 0.5;
  int dashes = 0;
  for (double y = 70; y < 180; y += 1) dashes += nearDeadline(at(expectedX, y)) ? 1 : 0;
  EXPECT_GT(dashes, 30);
  EXPECT_LT(dashes, 100);
  // The header's flag carries the date.
  bool flag = false;
  for (double x = deadlineX - 40; x < deadlineX; x += 1) flag = flag || nearDeadline(at(x, 10));
  EXPECT_TRUE(flag);
}

TEST_F(ContractPaper, PrintPageAndPdfDrawTheDeadlineWithItsLabel) {
  const ProjectFile file = bwtest::contractPlan();
  const PrintPlan plan = buildPrintPlan(file);
  const PrintPage& page = plan.pages.at(0);
  const double lineX =
      page.chartLeft + (daysBetween(page.sliceStart, D("2027-05-31")) + 1) * page.dayWidth;
  const double bodyTop = page.margin + page.headerHeight + page.scaleHeight;
  const double lastRowY = bodyTop + (static_cast<double>(page.rows.size()) - 0.5) * page.rowHeight;

  // The print page, as the printer and the preview draw it.
  constexpr double k = 8;  // pixels per millimetre
  QImage sheet(static_cast<int>(page.paperWidth * k), static_cast<int>(page.paperHeight * k),
               QImage::Format_RGB32);
  sheet.fill(Qt::white);
  {
    QPainter painter(&sheet);
    renderPrintPage(painter, makePrintContext(file), page, k);
  }
  const auto inkAt = [&](const QImage& image, double perMm, double x, double y) {
    // Within a pixel either side: the line is a fraction of a millimetre wide.
    for (int dx = -1; dx <= 1; ++dx) {
      if (nearDeadline(
              image.pixelColor(static_cast<int>(x * perMm) + dx, static_cast<int>(y * perMm)))) {
        return true;
      }
    }
    return false;
  };
  EXPECT_TRUE(inkAt(sheet, k, lineX, lastRowY));
  EXPECT_FALSE(inkAt(sheet, k, lineX - 2 * page.dayWidth, lastRowY));

  // The PDF: the same line, and its label as text.
  const std::string path = write(renderPdf(file), "plan.pdf");
  constexpr int dpi = 300;
  bwtest::runCommand("pdftoppm -r 300 -f 1 -l 1 -png " + path + " " + (dir / "p").string());
  const QImage pdfPage(QString::fromStdString((dir / "p-1.png").string()));
  ASSERT_FALSE(pdfPage.isNull());
  EXPECT_TRUE(inkAt(pdfPage, dpi / 25.4, lineX, lastRowY));
  EXPECT_FALSE(inkAt(pdfPage, dpi / 25.4, lineX - 2 * page.dayWidth, lastRowY));
  const std::string text = bwtest::runCommand("pdftotext -f 1 -l 1 -raw " + path + " -");
  EXPECT_NE(text.find("Uiterlijke oplevering 31-05-2027"), std::string::npos) << text;
  EXPECT_NE(text.find("Verwachte oplevering 01-06-2027"), std::string::npos) << text;

  // A plan without a term draws neither.
  ProjectFile plain = file;
  plain.project.contract.reset();
  const std::string plainText =
      bwtest::runCommand("pdftotext -raw " + write(renderPdf(plain), "plain.pdf") + " -");
  EXPECT_EQ(plainText.find("oplevering"), std::string::npos);
}

// The register as the PDF's last section, on pages of the plan's paper with its column titles
// on each; without the choice, or without a term, the PDF has the plan's pages only.
TEST_F(ContractPaper, TheRegisterSectionIsPaginatedAfterThePlan) {
  ProjectFile file = bwtest::contractPlan();
  const std::size_t planPages = buildPrintPlan(file).pages.size();
  for (int i = 0; i < 60; ++i) {
    file.project.contract->register_.push_back(
        {addDays(D("2027-04-01"), i), DayPart::whole, WeatherCause::rain, std::nullopt,
         EntryStatus::reported, "regel " + std::to_string(i)});
  }
  const std::string path = write(*renderPdf(file, file.print, {}, true), "register.pdf");
  const std::string info = bwtest::runCommand("pdfinfo " + path);
  const auto pagesIn = [&](const std::string& text) {
    const std::size_t at = text.find("Pages:");
    return at == std::string::npos ? 0 : std::stoul(text.substr(at + 6));
  };
  const std::size_t pages = pagesIn(info);
  ASSERT_GT(pages, planPages + 1) << info;  // 63 rows do not fit one page
  std::size_t rows = 0;
  for (std::size_t p = planPages + 1; p <= pages; ++p) {
    const std::string text = bwtest::runCommand("pdftotext -f " + std::to_string(p) + " -l " +
                                                std::to_string(p) + " -layout " + path + " -");
    EXPECT_NE(text.find("Register onwerkbare dagen"), std::string::npos) << p;
    EXPECT_NE(text.find("Telt niet mee"), std::string::npos) << p;
    EXPECT_NE(text.find("Pagina " + std::to_string(p - planPages) + " van " +
                        std::to_string(pages - planPages)),
              std::string::npos)
        << text;
    for (std::size_t at = text.find("Regen"); at != std::string::npos;
         at = text.find("Regen", at + 1)) {
      ++rows;
    }
  }
  EXPECT_EQ(rows, 62u);  // every rain day once (4 March among them), and the first page's totals
  EXPECT_EQ(pagesIn(bwtest::runCommand("pdfinfo " + write(renderPdf(file), "plain.pdf"))),
            planPages);
  file.project.contract.reset();
  EXPECT_EQ(pagesIn(bwtest::runCommand(
                "pdfinfo " + write(*renderPdf(file, file.print, {}, true), "none.pdf"))),
            planPages);
}

TEST_F(ContractPaper, TheWeekrapportListsTheWeeksWeatherTotalsAndDeadlines) {
  const std::string path = write(renderWeekReport(bwtest::contractPlan(), {2027, 9}), "wk.pdf");
  const std::string info = bwtest::runCommand("pdfinfo " + path);
  EXPECT_NE(info.find("Pages:           1"), std::string::npos) << info;
  EXPECT_NE(info.find("(A4)"), std::string::npos) << info;
  const std::string text = bwtest::runCommand("pdftotext -layout " + path + " -");
  for (const char* line : {
           "Weekrapport week 9 2027",
           "Opdrachtgever: Gemeente Utrecht",
           "Bestek: B-2027/14",
           "Vorst · Hele dag · Erkend",
           "Regen · Halve dag · Gemeld",
           "Wind · Hele dag · Gemeld (geen werkdag)",
           "Termijn: 60 werkbare werkdagen vanaf ma 01-03-2027",
           "Verbruikt t/m zo 07-03-2027: 4 werkbare werkdagen · resterend: 56",
           "Uiterlijke oplevering (contractueel): ma 31-05-2027",
           "Verwachte oplevering (alle dagen behalve betwiste): di 01-06-2027",
           "Verlenging schriftelijk aanvragen uiterlijk: ma 17-05-2027",
           "Korting bij de huidige planning: 4 werkdagen × € 250,00 = € 1.000,00",
       }) {
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
  }
}

}  // namespace
}  // namespace bw
