// The PDF checked from the outside: parsed back with poppler's tools and qpdf.

#include "qt_test_main.h"
#include "print/pdf_renderer.h"

#include <QGuiApplication>
#include <QImage>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "document/base64.h"
#include "document/file_format.h"
#include "document/sample.h"
#include "run_command.h"
#include "print/csv_export.h"
#include "print/layout.h"

namespace fs = std::filesystem;

namespace bw {
namespace {

// Each test runs with a directory of its own and a fixed today. The tests render a project, put
// the bytes there with write() and let outside tools read the result, so the checks are on the
// file itself rather than on the renderer's own data.
class Pdf : public ::testing::Test {
 protected:
  void SetUp() override {
    // The footer date and the today line depend on the current day. This one lies inside the
    // sample's span, 1 September to 22 December 2026.
    setTodaySource([] { return *IsoDate::parse("2026-12-15"); });
    // Process id plus test name keeps test processes that run at the same time out of each other's
    // files.
    dir = fs::temp_directory_path() / ("bw-pdf-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
  }
  void TearDown() override {
    // Also undoes a date that a test set over the one from SetUp, so the next test starts without
    // an override.
    setTodaySource({});
    fs::remove_all(dir);
  }
  // The stream is a temporary: it is flushed and closed at the end of its statement, before the
  // path goes to a tool. A second call with the same name replaces the file.
  std::string write(const std::string& bytes, const std::string& name = "out.pdf") {
    const std::string path = (dir / name).string();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  fs::path dir;
};

TEST_F(Pdf, SampleSchedule) {
  const std::string path = write(renderPdf(sampleProject()));
  int status = 0;
  const std::string check = bwtest::runCommand("qpdf --check " + path + " 2>&1", &status);
  EXPECT_EQ(status, 0) << check;
  const std::string info = bwtest::runCommand("pdfinfo " + path);
  EXPECT_NE(info.find("Title:           Voorbeeld bouwproject"), std::string::npos) << info;
  EXPECT_NE(info.find("Subject:         VB-2026-014"), std::string::npos);
  EXPECT_NE(info.find("Creator:         Balkwerk"), std::string::npos);
  EXPECT_NE(info.find("Pages:           2"), std::string::npos);
  // A4 on its side: 297 mm / 25.4 * 72 = 841.89 points, and 210 mm gives 595.276.
  EXPECT_NE(info.find("841.89 x 595.276 pts (A4)"), std::string::npos);

  const std::string fonts = bwtest::runCommand("pdffonts " + path);
  // The spaces are pdffonts' column padding and part of the match. The "no" is the column for
  // embedding: the font is named in the PDF, not included.
  EXPECT_NE(fonts.find("Helvetica                            Type 1            WinAnsi          no"),
            std::string::npos) << fonts;
  EXPECT_NE(fonts.find("Helvetica-Bold                       Type 1            WinAnsi          no"),
            std::string::npos);

  const std::string page1 = bwtest::runCommand("pdftotext -f 1 -l 1 -raw " + path + " -");
  // The details line keeps its three-space gap (text extraction would fold it).
  const std::string plain = (dir / "plain.pdf").string();
  // The QDF form leaves the page streams uncompressed, so the text operator can be found with a
  // plain search.
  bwtest::runCommand("qpdf --qdf --object-streams=disable " + path + " " + plain);
  EXPECT_NE(bwtest::runCommand("cat " + plain).find("(Project: VB-2026-014   Leeuwarden) Tj"), std::string::npos);
  for (const char* text : {"Vlotbouw", "Voorbeeld bouwproject", "Project: VB-2026-014 Leeuwarden",
                           "01-09-2026 - 22-12-2026", "30-08-2026 - 27-12-2026", "Taak", "W36",
                           "September 2026", "VOORBEREIDING", "Materialen bestellen", "AFWERKING",
                           "Stucwerk", "Vlotbouw / Balkwerk", "15-12-2026",
                           "Planning - Pagina 1 van 2"}) {
    EXPECT_NE(page1.find(text), std::string::npos) << text << "\n" << page1;
  }
  // The page break falls inside the last phase: Stucwerk is still on page 1, Schilderwerk has to
  // wait for page 2.
  EXPECT_EQ(page1.find("Schilderwerk"), std::string::npos);
  const std::string page2 = bwtest::runCommand("pdftotext -f 2 -l 2 -raw " + path + " -");
  for (const char* text : {"Voorbeeld bouwproject", "30-08-2026 - 27-12-2026", "Schilderwerk",
                           "Eindschoonmaak", "MIJLPALEN", "Start fundering", "21-09", "Oplevering",
                           "22-12", "Planning - Pagina 2 van 2"}) {
    EXPECT_NE(page2.find(text), std::string::npos) << text << "\n" << page2;
  }
  // The line break in the search matters: the company name followed by " / Balkwerk" in a footer
  // does not match.
  EXPECT_EQ(page2.find("Vlotbouw\n"), std::string::npos);  // no company line after page 1

  // The logo is on page 1 only.
  const std::string images = bwtest::runCommand("pdfimages -list " + path);
  // The columns are page, image number, type, width and height. The leading line break ties the 1
  // to the page column.
  EXPECT_NE(images.find("\n   1     0 image      96    96"), std::string::npos) << images;
  EXPECT_EQ(images.find("\n   2 "), std::string::npos) << images;
}

// Positions checked on the rendered page: the today line at the left edge of today's day, and a
// connector's vertical leg half-way between the predecessor's end and the successor's start.
TEST_F(Pdf, TodayLineAndConnectorLegSitWhereThePlanPutsThem) {
  // Replaces the date from SetUp: by 14 October the bar of Planning, which ends on 11 September,
  // is long past, so the line crosses an empty part of that row.
  setTodaySource([] { return *IsoDate::parse("2026-10-14"); });
  const ProjectFile file = sampleProject();
  const PrintPlan plan = buildPrintPlan(file);
  const std::string path = write(renderPdf(file));
  constexpr int dpi = 300;
  // pdftoppm adds the page number to the prefix, which gives p-1.png as long as the document has
  // fewer than ten pages.
  bwtest::runCommand("pdftoppm -r " + std::to_string(dpi) + " -f 1 -l 1 -png " + path + " " + (dir / "p").string());
  QImage image(QString::fromStdString((dir / "p-1.png").string()));
  ASSERT_FALSE(image.isNull());
  const PrintPage& page = plan.pages.at(0);
  // The plan measures in millimetres. At 300 dpi one millimetre is about 11.8 pixels, enough to
  // tell a thin line from what lies beside it.
  const auto px = [&](double mm) { return static_cast<int>(std::lround(mm * dpi / 25.4)); };
  const auto colourAt = [&](double xMm, double yMm) { return image.pixelColor(px(xMm), px(yMm)); };
  // The differences of the three channels are added up; the margin leaves room for the smoothing
  // of thin lines.
  const auto near = [](QColor a, const char* hex) {
    const QColor b(QString::fromLatin1(hex));
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
               std::abs(a.blue() - b.blue()) < 40;
  };
  const double top = page.margin + page.headerHeight + page.scaleHeight;
  // Rows share one height, so the index gives the position. ADD_FAILURE is used because the ASSERT
  // macros cannot return from a function that has a result.
  const auto rowTop = [&](std::string_view id) {
    for (std::size_t i = 0; i < page.rows.size(); ++i) {
      if (page.rows[i].id == id) return top + static_cast<double>(i) * page.rowHeight;
    }
    ADD_FAILURE() << "no row " << id;
    return 0.0;
  };
  // The left edge of a day. End dates are inclusive, so a bar's right edge is found with the day
  // after: ending 6 November means dayX of 7 November. With a successor on 16 November the leg
  // stands 4.5 days past that edge.
  const auto dayX = [&](const char* date) {
    return page.chartLeft + daysBetween(page.sliceStart, *IsoDate::parse(date)) * page.dayWidth;
  };

  // Today, in the row of "Planning" (its bar ends in September): on the line, and beside it.
  const double todayX = dayX("2026-10-14");
  // A quarter down the row stays clear of its middle, where connectors leave and arrive.
  const double planningY = rowTop("task-planning") + page.rowHeight * 0.25;
  EXPECT_TRUE(near(colourAt(todayX + 0.1, planningY), "#c4554e"));
  EXPECT_FALSE(near(colourAt(todayX + 1.0, planningY), "#c4554e"));
  EXPECT_FALSE(near(colourAt(todayX - 1.0, planningY), "#c4554e"));

  // "Muren" (ends 06-11) to "Dakconstructie" (starts 16-11).
  const double legX = (dayX("2026-11-07") + dayX("2026-11-16")) / 2;
  const double fromY = rowTop("task-walls") + page.rowHeight / 2;
  const double toY = rowTop("task-roof-frame") + page.rowHeight / 2;
  // Between two row centres, where no horizontal connector runs.
  const double midY = fromY + (toY - fromY) * 0.35;
  EXPECT_TRUE(near(colourAt(legX, midY), "#60707e")) << colourAt(legX, midY).name().toStdString();
  EXPECT_FALSE(near(colourAt(legX + 1.0, midY), "#60707e"));
  EXPECT_FALSE(near(colourAt(legX - 1.0, midY), "#60707e"));

  // "Planning" (ends 11-09) to "Vergunningen" (starts 07-09, five working days too early): the
  // leg in the warning colour, dashed, nowhere in the plain one.
  const double conflictX = (dayX("2026-09-12") + dayX("2026-09-07")) / 2;
  // The successor starts before the predecessor's end, so the midpoint lies to the left of that
  // end: between the edges of 12 and 7 September, 2.5 days back.
  const double planningMid = rowTop("task-planning") + page.rowHeight / 2;
  const double permitsMid = rowTop("task-permits") + page.rowHeight / 2;
  // Nineteen samples between the two row centres, the ends left out. Whatever has neither
  // connector colour counts as a gap.
  int warned = 0, plain = 0, gaps = 0;
  for (int step = 1; step < 20; ++step) {
    const QColor c = colourAt(conflictX, planningMid + (permitsMid - planningMid) * step / 20.0);
    if (near(c, "#c2410c")) ++warned;
    else if (near(c, "#60707e")) ++plain;
    else ++gaps;
  }
  EXPECT_GT(warned, 5);
  EXPECT_GT(gaps, 1);  // dashed
  EXPECT_EQ(plain, 0);
}

// The bouwvak of the plan's region is shaded in the PDF as on screen, behind the rows.
TEST_F(Pdf, DaysOffAreShadedBehindTheRows) {
  ProjectFile file = sampleProject();
  // Brings the summer onto the first page. The tasks keep their dates, so the row of Planning is
  // still empty on the August days sampled below.
  file.project.startDate = *IsoDate::parse("2026-07-20");
  file.project.calendar.region = BouwvakRegion::midden;  // 3 to 21 August 2026
  const PrintPlan plan = buildPrintPlan(file);
  const std::string path = write(renderPdf(file), "bouwvak.pdf");
  constexpr int dpi = 150;
  bwtest::runCommand("pdftoppm -r " + std::to_string(dpi) + " -f 1 -l 1 -png " + path + " " +
                     (dir / "b").string());
  QImage image(QString::fromStdString((dir / "b-1.png").string()));
  ASSERT_FALSE(image.isNull());
  const PrintPage& page = plan.pages.at(0);
  std::size_t row = 0;
  while (row < page.rows.size() && page.rows[row].id != "task-planning") ++row;
  // The loop stops at the end of the list when the row is missing; this keeps such a position from
  // being sampled.
  ASSERT_LT(row, page.rows.size());
  const double y = page.margin + page.headerHeight + page.scaleHeight +
                   (static_cast<double>(row) + 0.25) * page.rowHeight;
  // Half a day is added to sample the middle of the day's column, away from its edges.
  const auto colourOn = [&](const char* date) {
    const double x = page.chartLeft +
                     (daysBetween(page.sliceStart, *IsoDate::parse(date)) + 0.5) * page.dayWidth;
    return image.pixelColor(static_cast<int>(std::lround(x * dpi / 25.4)),
                            static_cast<int>(std::lround(y * dpi / 25.4)));
  };
  // Tighter than for the connectors, because the tints are pale: #eef3f8 differs from white by 17
  // + 12 + 7 = 36, which a margin of 40 would accept as white.
  const auto near = [](QColor a, const char* hex) {
    const QColor b(QString::fromLatin1(hex));
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
               std::abs(a.blue() - b.blue()) < 12;
  };
  // The first day, one in the middle and the last: both ends of the period belong to it.
  for (const char* day : {"2026-08-03", "2026-08-12", "2026-08-21"}) {
    EXPECT_TRUE(near(colourOn(day), "#fbe3cc")) << day << " " << colourOn(day).name().toStdString();
  }
  EXPECT_TRUE(near(colourOn("2026-08-08"), "#eef3f8"));  // Saturday: the weekend's tint
  // Two Wednesdays, one before and one after the period, so that no weekend tint can interfere.
  EXPECT_TRUE(near(colourOn("2026-07-29"), "#ffffff"));
  EXPECT_TRUE(near(colourOn("2026-08-26"), "#ffffff"));
}

TEST_F(Pdf, PageSizesFollowThePlan) {
  ProjectFile f = sampleProject();
  f.project.endDate = addDays(f.project.startDate, 392);
  f.project.logo = SharedText();
  f.project.company = "";
  // The changed settings go in as an argument while f.print stays as it was, so the A3 size below
  // can only come from the argument.
  PrintSettings s = f.print;
  s.paperSize = PaperSize::A3;
  s.orientation = PageOrientation::portrait;
  s.multiPage = MultiPageMode::manual;
  s.horizontalPages = 3;
  const PrintPlan plan = buildPrintPlan(f, s);
  const std::string path = write(renderPdf(f, s));
  // With a page range pdfinfo lists the size of each page, not just one for the document.
  const std::string info = bwtest::runCommand("pdfinfo -f 1 -l 100 " + path);
  EXPECT_NE(info.find("Pages:           " + std::to_string(plan.pages.size())), std::string::npos) << info;
  EXPECT_NE(info.find("Page    1 size:  841.89 x 1190.55 pts (A3)"), std::string::npos) << info;
  EXPECT_EQ(bwtest::runCommand("pdfimages -list " + path).find("image"), std::string::npos);
  const std::string page1 = bwtest::runCommand("pdftotext -f 1 -l 1 -raw " + path + " -");
  // With a company the footer reads "Vlotbouw / Balkwerk". The line break before the name shows
  // that no separator is left behind.
  EXPECT_NE(page1.find("\nBalkwerk "), std::string::npos) << page1;  // footer without company
  EXPECT_NE(page1.find("Planning - Pagina 1 van " + std::to_string(plan.pages.size())),
            std::string::npos);
}

TEST_F(Pdf, TextsOutsideTheFontPrintAsQuestionMarks) {
  ProjectFile f = sampleProject();
  // The last two symbols take three and four bytes in UTF-8, yet each has to become a single
  // question mark. The euro sign and the dash exist in WinAnsi and stay.
  f.project.name = "Café € 5 – \xe2\x98\x83 \xf0\x9f\x98\x80 ok";
  f.project.projectNumber = "";
  f.project.address = "Straat\n  12";
  f.tasks.edit(0).name = "Een heel erg lange taaknaam die nooit in de kolom past omdat hij zo lang is";
  const std::string path = write(renderPdf(f));
  const std::string page1 = bwtest::runCommand("pdftotext -f 1 -l 1 -raw " + path + " -");
  EXPECT_NE(page1.find("Café € 5 – ? ? ok"), std::string::npos) << page1;
  EXPECT_NE(page1.find("Project: — Straat 12"), std::string::npos) << page1;  // em dash prints too
  EXPECT_NE(page1.find("Een heel erg lange taaknaam"), std::string::npos);
  EXPECT_NE(page1.find("..."), std::string::npos);
  // The name is cut to the column's width and ends in dots, so its tail must not be in the page's
  // text.
  EXPECT_EQ(page1.find("zo lang is"), std::string::npos);
}

TEST(PdfText, Helpers) {
  EXPECT_EQ(collapseWhitespace("  a \t\n b\xe2\x80\x83 c  "), "a b c");
  EXPECT_EQ(collapseWhitespace(""), "");
  // The literal is split after \x80 because a hex escape takes in every hex digit that follows,
  // and would swallow the 5.
  EXPECT_EQ(toWinAnsi("Café €5 – ‘x’"), "Caf\xe9 \x80" "5 \x96 \x91x\x92");
  EXPECT_EQ(toWinAnsi("\xe2\x98\x83\x01"), "??");
  EXPECT_EQ(upperCase("Voorbereiding één"), "VOORBEREIDING ÉÉN");
}

TEST_F(Pdf, AnyReadableDocumentRenders) {
  // Odd but valid documents: no rows, a phase without tasks, tiny rows, everything collapsed.
  const char* texts[] = {
      R"({"project":{"startDate":"2026-01-01","endDate":"2026-01-01"}})",
      R"({"project":{},"phases":[{"id":"p","name":"Leeg"}]})",
      R"({"project":{"startDate":"2020-01-01","endDate":"2029-12-31"},"tasks":[{},{},{}],
          "milestones":[{"name":"M","date":"1999-01-01"}],"print":{"fitMode":"custom","customScale":25,"fullPage":false}})",
      R"({"project":{"logo":"data:image/png;base64,AAAA"},"phases":[{"id":"p","name":"P","collapsed":true}],"tasks":[{"phaseId":"p"}]})",
  };
  for (const char* text : texts) {
    const ReadResult r = parseProjectText(text);
    ASSERT_TRUE(r.ok());
    const std::string bytes = renderPdf(*r.file);
    ASSERT_EQ(bytes.rfind("%PDF-", 0), 0u) << text;
    int status = 0;
    // Only the exit status counts here. qpdf also ends with a non-zero status on warnings, so zero
    // means more than that the file could be opened.
    bwtest::runCommand("qpdf --check " + write(bytes) + " >/dev/null 2>&1", &status);
    EXPECT_EQ(status, 0) << text;
  }
}

TEST_F(Pdf, CommandLineWritesTheFile) {
  const std::string out = (dir / "cli.pdf").string();
  int status = 0;
  // The date set in SetUp lives in this process and does not reach the program started here, so it
  // is passed as an option.
  bwtest::runCommand(std::string(BW_CLI_PATH) + " pdf sample " + out + " --today 2026-12-15 2>&1", &status);
  ASSERT_EQ(status, 0);
  EXPECT_NE(bwtest::runCommand("pdfinfo " + out).find("Pages:           2"), std::string::npos);
  const std::string csv = (dir / "cli.csv").string();
  bwtest::runCommand(std::string(BW_CLI_PATH) + " csv sample " + csv, &status);
  ASSERT_EQ(status, 0);
  // Binary mode keeps the CR LF line ends as written, for a comparison byte by byte.
  std::ifstream in(csv, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  EXPECT_EQ(s.str(), buildCsv(sampleProject()));
}

}  // namespace
}  // namespace bw

BW_QT_TEST_MAIN(QGuiApplication)
