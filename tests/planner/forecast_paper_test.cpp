// The peildatum on paper: its line and label in the PDF, the basisplanning's bars as chosen,
// and the vooruitblik's pages for the crew.

#include <gtest/gtest.h>
#include <unistd.h>

#include <QImage>
#include <filesystem>
#include <fstream>

#include "planning/forecast.h"
#include "print/pdf_renderer.h"
#include "run_command.h"

namespace fs = std::filesystem;

namespace bw {
namespace {

IsoDate D(const char* t) {
  return *IsoDate::parse(t);
}

class ForecastPaper : public ::testing::Test {
 protected:
  void SetUp() override {
    setTodaySource([] { return D("2027-03-19"); });
    dir = fs::temp_directory_path() /
          ("bw-forecast-" + std::to_string(::getpid()) + "-" +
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
  static std::size_t pagesIn(const std::string& info) {
    const std::size_t at = info.find("Pages:");
    return at == std::string::npos ? 0 : std::stoul(info.substr(at + 6));
  }
  fs::path dir;
};

Task task(std::string id, std::string phase, const char* start, const char* end, int progress) {
  Task t;
  t.name = "Taak " + id;
  t.id = std::move(id);
  t.phaseId = std::move(phase);
  t.startDate = D(start);
  t.endDate = D(end);
  t.progress = progress;
  return t;
}

// Thirty tasks a phase in two phases, each running a week in March–April 2027, two that should
// have ended by the peildatum and one finished long ago.
ProjectFile crewPlan() {
  ProjectFile f;
  f.project.name = "Zes woningen";
  f.project.company = "Bouwbedrijf Één";
  f.project.startDate = D("2027-03-01");
  f.project.endDate = D("2027-05-28");
  f.phases.push_back(Phase{"f1", "Ruwbouw", 1, false});
  f.phases.push_back(Phase{"f2", "Afbouw", 2, false});
  for (int i = 0; i < 60; ++i) {
    const IsoDate start = addDays(D("2027-03-22"), (i % 4) * 7);
    Task t = task("w" + std::to_string(i), i < 30 ? "f1" : "f2", "2027-03-22", "2027-03-26", 0);
    t.startDate = start;
    t.endDate = addDays(start, 4);
    t.order = i;
    f.tasks.push_back(t);
  }
  f.tasks.push_back(task("laat", "f1", "2027-03-08", "2027-03-12", 80));
  f.tasks.push_back(task("klaar", "f1", "2027-03-01", "2027-03-05", 100));
  f.tasks.push_back(task("later", "f2", "2027-05-17", "2027-05-21", 0));
  return f;
}

TEST_F(ForecastPaper, TheVooruitblikIsPaginatedWithItsHeadOnEveryPage) {
  const ProjectFile f = crewPlan();
  const std::string path = write(renderLookahead(f, D("2027-03-19"), 4, PaperSize::A4), "vb.pdf");
  const std::string info = bwtest::runCommand("pdfinfo " + path);
  const std::size_t pages = pagesIn(info);
  ASSERT_GE(pages, 2u) << info;  // 61 rows do not fit one landscape A4
  EXPECT_NE(info.find("841.89 x 595.276 pts (A4)"), std::string::npos) << info;
  EXPECT_NE(info.find("Vooruitblik 4 weken"), std::string::npos) << info;
  std::string all;
  for (std::size_t p = 1; p <= pages; ++p) {
    const std::string text = bwtest::runCommand("pdftotext -f " + std::to_string(p) + " -l " +
                                                std::to_string(p) + " -layout " + path + " -");
    EXPECT_NE(text.find("Vooruitblik 4 weken"), std::string::npos) << p;
    EXPECT_NE(text.find("Week 12 t/m 15 · 22-03-2027 – 18-04-2027 · peildatum 19-03-2027"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("wk 12"), std::string::npos) << p;
    EXPECT_NE(text.find("Pagina " + std::to_string(p) + " van " + std::to_string(pages)),
              std::string::npos)
        << text;
    all += text;
  }
  // Every task of the weeks once, with what is overdue; not what is finished or comes later.
  for (int i = 0; i < 60; ++i) {
    const std::string name = "Taak w" + std::to_string(i) + " ";
    EXPECT_NE(all.find(name), std::string::npos) << name;
    EXPECT_EQ(all.find(name, all.find(name) + 1), std::string::npos) << name;
  }
  EXPECT_NE(all.find("Taak laat (had klaar moeten zijn)"), std::string::npos) << all;
  EXPECT_EQ(all.find("Taak klaar"), std::string::npos);
  EXPECT_EQ(all.find("Taak later"), std::string::npos);

  // A3 for larger paper; an empty vooruitblik says so on its one page.
  const std::string a3 = write(renderLookahead(f, D("2027-03-19"), 2, PaperSize::A1), "a3.pdf");
  const std::string a3Info = bwtest::runCommand("pdfinfo " + a3);
  EXPECT_NE(a3Info.find("x 841.89 pts (A3)"), std::string::npos) << a3Info;
  EXPECT_NE(bwtest::runCommand("pdftotext -layout " + a3 + " -").find("Vooruitblik 2 weken"),
            std::string::npos);
  ProjectFile done = f;
  for (std::size_t i = 0; i < done.tasks.size(); ++i) done.tasks.edit(i).progress = 100;
  const std::string none = write(renderLookahead(done, D("2027-08-02"), 4, PaperSize::A4), "n.pdf");
  EXPECT_EQ(pagesIn(bwtest::runCommand("pdfinfo " + none)), 1u);
  EXPECT_NE(
      bwtest::runCommand("pdftotext -layout " + none + " -").find("Geen taken in de vooruitblik."),
      std::string::npos);
}

// A name is never cut: it goes on over lines in its row; the crew has a column for remarks on
// site and a legend; a plan followed at a peildatum shows the voorspelling's days.
TEST_F(ForecastPaper, TheVooruitblikKeepsNamesWholeWithALegendAndRemarks) {
  ProjectFile f = crewPlan();
  f.tasks.edit(0).name =
      "Installaties elektra en water begane grond en verdieping woning 1-2 met keuring";
  f.project.statusDate = D("2027-03-19");
  const std::string path = write(renderLookahead(f, D("2027-03-19"), 4, PaperSize::A4), "w.pdf");
  std::string all;
  const std::size_t pages = pagesIn(bwtest::runCommand("pdfinfo " + path));
  for (std::size_t p = 1; p <= pages; ++p) {
    all += bwtest::runCommand("pdftotext -f " + std::to_string(p) + " -l " + std::to_string(p) +
                              " -raw " + path + " -");
  }
  EXPECT_EQ(all.find("..."), std::string::npos);
  for (const char* word : {"Installaties", "verdieping", "woning 1-2", "met keuring"}) {
    EXPECT_NE(all.find(word), std::string::npos) << word;
  }
  EXPECT_NE(all.find("Opmerkingen op de bouw"), std::string::npos);
  EXPECT_NE(all.find("Geen werkdag"), std::string::npos);
  EXPECT_NE(all.find("de dagen zijn die van de voorspelling"), std::string::npos);
  // The overdue task is still there, its note whole.
  EXPECT_NE(all.find("Taak laat (had klaar moeten zijn)"), std::string::npos) << all;
}

TEST_F(ForecastPaper, ThePlansPdfShowsThePeildatumAndTheBaselineBarsAsChosen) {
  ProjectFile f = crewPlan();
  const std::string plain =
      bwtest::runCommand("pdftotext -raw " + write(*renderPdf(f, f.print, {}), "plain.pdf") + " -");
  EXPECT_EQ(plain.find("Peildatum"), std::string::npos);

  f.project.baseline = takeBaseline(f, "2027-03-01T09:30:00");
  for (std::size_t i = 0; i < 60; ++i) {
    Task& t = f.tasks.edit(i);
    t.startDate = addDays(t.startDate, 2);
    t.endDate = addDays(t.endDate, 2);
  }
  f.project.statusDate = D("2027-03-24");
  const std::string with = write(*renderPdf(f, f.print, {}), "with.pdf");
  const std::string text = bwtest::runCommand("pdftotext -f 1 -l 1 -raw " + with + " -");
  EXPECT_NE(text.find("Peildatum 24-03-2027"), std::string::npos) << text;
  // Without the bars the page differs only by them: some ink is gone, none is added.
  const std::string without = write(*renderPdf(f, f.print, {}, false, false), "without.pdf");
  bwtest::runCommand("pdftoppm -r 100 -f 1 -l 1 -png " + with + " " + (dir / "w").string());
  bwtest::runCommand("pdftoppm -r 100 -f 1 -l 1 -png " + without + " " + (dir / "o").string());
  const QImage a(QString::fromStdString((dir / "w-1.png").string()));
  const QImage b(QString::fromStdString((dir / "o-1.png").string()));
  ASSERT_FALSE(a.isNull());
  ASSERT_EQ(a.size(), b.size());
  long long differing = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      if (a.pixel(x, y) != b.pixel(x, y)) ++differing;
    }
  }
  EXPECT_GT(differing, 100);
}

}  // namespace
}  // namespace bw
