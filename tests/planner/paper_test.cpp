// Paper from the window: the print pages through a PDF-file printer checked with poppler, the
// preview's scale and caption, the export dialog's controls and undo entries, and the exports
// through the save dialog on the fake host.

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QProgressDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>

#include "document/sample.h"
#include "run_command.h"
#include "fake_host.h"
#include "planner/application.h"
#include "planner/dialogs/fields.h"
#include "planner/dialogs/modal.h"
#include "planner/paper/export_dialog.h"
#include "planner/paper/exports.h"
#include "planner/paper/print_preview.h"
#include "print/layout.h"
#include "print/print_pages.h"

namespace fs = std::filesystem;

namespace bw {
namespace {

// Gives each test its own directory and a fixed today. The application is not started here: tests
// that just print work without it, and the others call startApp first, since button and choice go
// through app and its open modal.
class Paper : public ::testing::Test {
 protected:
  void SetUp() override {
    setTodaySource([] { return *IsoDate::parse("2026-12-15"); });
    // The process id and the test's name keep the directories apart when tests run at the same
    // time in several processes.
    dir = fs::temp_directory_path() / ("bw-paper-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
  }
  void TearDown() override {
    // The application goes first, while the directory and the fixed today still exist. After this
    // reset, host may no longer be used.
    app.reset();
    fs::remove_all(dir);
    setTodaySource({});
  }
  // The raw pointer is taken before the move, because the application gets the fake host and the
  // tests still have to steer it. Starting finishes through a callback, so the host gets at most
  // 100 turns to bring it about. The ASSERT leaves this helper alone, not the test that called it.
  void startApp() {
    auto fake = std::make_unique<bwtest::FakeHost>();
    host = fake.get();
    app = std::make_unique<Application>(std::move(fake));
    app->window().show();
    bool ready = false;
    app->start([&] { ready = true; });
    for (int i = 0; i < 100 && !ready; ++i) host->settle();
    ASSERT_TRUE(ready);
  }
  // Prints the document's plan to a PDF file and gives the file's path.
  std::string printToFile(const ProjectFile& file, const std::string& name) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const std::string path = (dir / name).string();
    printer.setOutputFileName(QString::fromStdString(path));
    // EXPECT and not ASSERT, because an ASSERT can't be used in a function that returns a value.
    EXPECT_TRUE(printPlan(printer, file, buildPrintPlan(file)));
    return path;
  }
  // Needs an open modal. It takes the first button whose text matches exactly; without one it
  // records a failure and gives null.
  QPushButton* button(const QString& text) {
    for (QPushButton* b : app->window().modal()->panel()->findChildren<QPushButton*>()) {
      if (b->text() == text) return b;
    }
    ADD_FAILURE() << "no button " << text.toStdString();
    return nullptr;
  }
  // The lists are found by their accessible name, so renaming that in the dialog breaks these
  // tests as well.
  QComboBox* choice(const QString& label) {
    for (QComboBox* c : app->window().modal()->panel()->findChildren<QComboBox*>()) {
      if (c->accessibleName() == label) return c;
    }
    ADD_FAILURE() << "no list " << label.toStdString();
    return nullptr;
  }
  void choose(const QString& label, const QString& text) {
    QComboBox* list = choice(label);
    const int index = list->findText(text);
    ASSERT_GE(index, 0) << text.toStdString();
    list->setCurrentIndex(index);
    // Qt emits activated for a choice by the user and not for setCurrentIndex, so it is emitted by
    // hand. It goes out even when the index stays the same, which is how a test can choose the
    // value a list already had.
    emit list->activated(index);
  }

  fs::path dir;
  bwtest::FakeHost* host = nullptr;
  std::unique_ptr<Application> app;
};

// The texts are read back per page with poppler, so this checks what ended up in the PDF and on
// which sheet. The spaces in the page count are those of pdfinfo's columns.
TEST_F(Paper, PrintedSampleHasTwoLandscapeSheetsWithItsTexts) {
  const std::string path = printToFile(sampleProject(), "sample.pdf");
  const std::string info = bwtest::runCommand("pdfinfo " + path);
  EXPECT_NE(info.find("Pages:           2"), std::string::npos) << info;
  EXPECT_NE(info.find("842 x 595 pts (A4)"), std::string::npos) << info;  // landscape
  const std::string page1 = bwtest::runCommand("pdftotext -f 1 -l 1 -layout " + path + " -");
  for (const char* text : {"Vlotbouw", "Voorbeeld bouwproject", "Project: VB-2026-014 · Leeuwarden",
                           "01-09-2026 – 22-12-2026", "Taak", "VOORBEREIDING", "Materialen bestellen",
                           "Vlotbouw / Balkwerk", "15-12-2026", "Planning - Pagina 1 van 2"}) {
    EXPECT_NE(page1.find(text), std::string::npos) << text << "\n" << page1;
  }
  const std::string page2 = bwtest::runCommand("pdftotext -f 2 -l 2 -layout " + path + " -");
  EXPECT_NE(page2.find("Mijlpalen"), std::string::npos) << page2;
  // The range on this sheet is wider than the one on page 1: it begins two days before 01-09-2026
  // and ends five days after 22-12-2026.
  EXPECT_NE(page2.find("30-08-2026 – 27-12-2026"), std::string::npos) << page2;
  // The line end matters: it looks for a line that ends in the company's name, and a text such as
  // "Vlotbouw / Balkwerk" may still be on this page.
  EXPECT_EQ(page2.find("Vlotbouw\n"), std::string::npos);
  EXPECT_NE(page2.find("Planning - Pagina 2 van 2"), std::string::npos);
}

// Each case has its own paper and expects the size in points, width first. Points are millimetres
// × 72 / 25.4: A1 landscape is 841 mm wide, which gives 2383.9 and so 2384.
TEST_F(Paper, EveryPrintJobGetsThePlansPaper) {
  struct Case {
    PaperSize paper;
    PageOrientation orientation;
    const char* size;
  } cases[] = {
      {PaperSize::A4, PageOrientation::portrait, "595 x 842 pts"},
      {PaperSize::A3, PageOrientation::landscape, "1191 x 842 pts"},
      {PaperSize::A2, PageOrientation::portrait, "1191 x 1684 pts"},
      {PaperSize::A1, PageOrientation::landscape, "2384 x 1684 pts"},
  };
  for (const Case& c : cases) {
    ProjectFile file = sampleProject();
    file.print.paperSize = c.paper;
    file.print.orientation = c.orientation;
    const std::string path = printToFile(file, std::string(toText(c.paper)) + ".pdf");
    const std::string info = bwtest::runCommand("pdfinfo " + path);
    EXPECT_NE(info.find(c.size), std::string::npos) << toText(c.paper) << "\n" << info;
  }
}

TEST(PrintPreview, ScaleAndCaption) {
  // One ordinary case and the two limits. In proportion to the first result, the second would come
  // to about 0.08 and is held at 0.12; the third would come to about 1.45 and is held at 1.
  EXPECT_NEAR(previewScale(297, 640), 0.5452, 0.0001);
  EXPECT_DOUBLE_EQ(previewScale(841, 280), 0.12);
  EXPECT_DOUBLE_EQ(previewScale(210, 1200), 1.0);
  // This test has no fixture, so it sets today itself and clears it at the end. The checks in
  // between are EXPECTs, which don't return early and skip that.
  setTodaySource([] { return *IsoDate::parse("2026-12-15"); });
  const ProjectFile file = sampleProject();
  const PrintPlan plan = buildPrintPlan(file);
  // The caption is made from the plan alone, so its 63% is not the scale of the preview on the
  // screen, which follows the widget's width.
  EXPECT_EQ(previewCaption(plan), "A4 · Liggend · 2 pagina's · Schaal 63%");
  PrintPreview preview;
  preview.resize(640, 500);
  preview.showPlan(file, plan);
  EXPECT_EQ(preview.availableWidth(), preview.viewport()->width());
  // The expected scale starts from the viewport's width and not from the 640 of the resize,
  // because a frame or scroll bar can take some of that.
  const double s = previewScale(297, preview.availableWidth());
  EXPECT_DOUBLE_EQ(preview.scale(), s);
  EXPECT_EQ(preview.stackSize().width(), static_cast<int>(std::ceil(297 * kPixelsPerMm * s + 8)));
  setTodaySource({});
}

TEST_F(Paper, DialogChangesAreUndoableOneByOne) {
  startApp();
  // A copy, so it keeps the settings from before the dialog while the state's own change.
  const PrintSettings before = app->state().file.print;
  app->exportDialog().open();
  ASSERT_TRUE(app->exportDialog().isOpen());
  EXPECT_EQ(app->window().modal()->panel()->accessibleName(), QStringLiteral("PDF en afdrukken"));
  EXPECT_EQ(app->exportDialog().caption()->text(), QStringLiteral("A4 · Liggend · 2 pagina's · Schaal 63%"));
  EXPECT_TRUE(app->exportDialog().recommendation()->text().startsWith(QStringLiteral("A4 Liggend. ")));
  // Opening and closing leaves no trace.
  QTest::mouseClick(button(QStringLiteral("Sluiten")), Qt::LeftButton);
  EXPECT_TRUE(app->state().undo.empty());
  app->exportDialog().open();
  choose(QStringLiteral("Papier"), QStringLiteral("A4"));  // the value it had: nothing
  EXPECT_TRUE(app->state().undo.empty());
  choose(QStringLiteral("Papier"), QStringLiteral("A3"));
  choose(QStringLiteral("Passend"), QStringLiteral("Eigen schaal"));
  EXPECT_TRUE(app->window().modal()->panel()->findChild<QWidget*>()->isVisible());
  choose(QStringLiteral("Marges"), QStringLiteral("Klein"));
  // Three real changes give three entries; choosing the A4 that was already set added none.
  EXPECT_EQ(app->state().undo.size(), 3u);
  EXPECT_EQ(app->state().file.print.paperSize, PaperSize::A3);
  EXPECT_EQ(app->exportDialog().caption()->text().left(2), QStringLiteral("A3"));
  // "Aanbeveling gebruiken" takes the paper and orientation back.
  QTest::mouseClick(button(QStringLiteral("Aanbeveling gebruiken")), Qt::LeftButton);
  EXPECT_EQ(app->state().file.print.paperSize, PaperSize::A4);
  EXPECT_EQ(app->state().file.print.orientation, PageOrientation::landscape);
  // The recommendation sets paper and orientation together and counts as one step, so there are
  // four entries to undo.
  EXPECT_EQ(app->state().undo.size(), 4u);
  QTest::mouseClick(button(QStringLiteral("Sluiten")), Qt::LeftButton);
  for (int i = 0; i < 4; ++i) app->state().undoEdit();
  EXPECT_EQ(app->state().file.print, before);
}

TEST_F(Paper, InvalidProjectStopsPrintingAndExport) {
  startApp();
  // A name of just a space has to be refused like an empty one.
  app->state().applyEdit([](ProjectFile& f) { f.project.name = " "; });
  app->exportDialog().open();
  QTest::mouseClick(button(QStringLiteral("PDF exporteren")), Qt::LeftButton);
  EXPECT_EQ(app->exportDialog().message()->text(), QStringLiteral("Vul een projectnaam in."));
  QTest::mouseClick(button(QStringLiteral("Afdrukken")), Qt::LeftButton);
  EXPECT_EQ(app->exportDialog().message()->text(), QStringLiteral("Vul een projectnaam in."));
  // The test for empty comes first because back() on an empty list is undefined.
  EXPECT_TRUE(host->calls.empty() || host->callNames().back() != "saveFileDialog");
}

TEST_F(Paper, PdfExportThroughTheSaveDialog) {
  startApp();
  app->exportDialog().open();
  // Cancelled: nothing is written, nothing shown, the dialog stays.
  host->calls.clear();
  QTest::mouseClick(button(QStringLiteral("PDF exporteren")), Qt::LeftButton);
  // The save dialog can be asked for some time after the click, so this waits for the first call
  // instead of expecting it at once.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !host->calls.empty(); }, 10000));
  host->settle();
  // The whole list is compared, so a write after the cancelled dialog would fail here too.
  EXPECT_EQ(host->callNames(), std::vector<std::string>{"saveFileDialog"});
  EXPECT_EQ(host->calls[0].path, "Exporteren");
  // The proposed name is the project's name with a hyphen for the space, plus the extension.
  EXPECT_EQ(host->calls[0].content, "Voorbeeld-bouwproject.pdf");
  EXPECT_FALSE(app->window().toast()->isVisible());
  EXPECT_TRUE(app->exportDialog().isOpen());
  // Written, with the extension added.
  host->saveAnswers = {std::string("/export/plan")};
  QTest::mouseClick(button(QStringLiteral("PDF exporteren")), Qt::LeftButton);
  // The host is settled inside the condition, because the answer and the write need its turns
  // while the rendering takes its own time.
  EXPECT_TRUE(QTest::qWaitFor([&] {
    host->settle();
    return host->files.count("/export/plan.pdf") > 0;
  }, 10000));
  // With position 0, rfind looks at the very start only, so this checks the prefix.
  EXPECT_EQ(host->files["/export/plan.pdf"].rfind("%PDF-", 0), 0u);
  EXPECT_EQ(app->window().toast()->text(), QStringLiteral("Opgeslagen: plan.pdf"));
  // A failing write: the toast, and the dialog stays open.
  host->saveAnswers = {std::string("/export/PLAN.PDF")};
  host->failOperation("write_base64_file", "No space left on device (os error 28)");
  QTest::mouseClick(button(QStringLiteral("PDF exporteren")), Qt::LeftButton);
  EXPECT_TRUE(QTest::qWaitFor([&] {
    host->settle();
    // The toast still has the text of the earlier success, so the wait is for the new text and not
    // for a visible toast. The system's own message is not what the user gets to see.
    return app->window().toast()->text() == QStringLiteral("Het projectbestand kon niet worden opgeslagen.");
  }, 10000));
  EXPECT_TRUE(app->exportDialog().isOpen());
}

TEST_F(Paper, CsvExportAndTheExtensionRule) {
  // The extension is added unless the path already ends in it, in capitals or not. One further
  // back, as in plan.csv.txt, does not count.
  EXPECT_EQ(withExtension("C:\\Exports\\plan", "csv"), "C:\\Exports\\plan.csv");
  EXPECT_EQ(withExtension("/x/PLAN.CSV", "csv"), "/x/PLAN.CSV");
  EXPECT_EQ(withExtension("/x/plan.csv.txt", "csv"), "/x/plan.csv.txt.csv");
  startApp();
  host->saveAnswers = {std::string("/export/taken")};
  app->exports().exportCsvFile();
  for (int i = 0; i < 10; ++i) host->settle();
  ASSERT_EQ(host->files.count("/export/taken.csv"), 1u);
  // The file starts with the UTF-8 byte order mark, then the header with semicolons. The T right
  // after \xBF is not a hex digit; a header starting with A to F would be read as part of the
  // escape.
  EXPECT_EQ(host->files["/export/taken.csv"].rfind("\xEF\xBB\xBFTaak;Fase;", 0), 0u);
  EXPECT_EQ(app->window().toast()->text(), QStringLiteral("Opgeslagen: taken.csv"));
  // The calls from the start are not cleared here, so the dialog's call is looked up by its name.
  const auto dialog = std::find_if(host->calls.begin(), host->calls.end(),
                                   [](const bwtest::HostCall& c) { return c.op == "saveFileDialog"; });
  ASSERT_NE(dialog, host->calls.end());
  EXPECT_EQ(dialog->path, "Exporteren");
  EXPECT_EQ(dialog->content, "Voorbeeld-bouwproject.csv");
}

// A plan over eight thousand years: its PDF would take hours, so an export of it is still
// running whenever the test looks.
void makeEndless(AppState& state) {
  // Just the project's range and the scale change. The tasks stay as they were, so the length
  // comes from the number of pages.
  state.applyEdit([](ProjectFile& f) {
    f.project.startDate = *IsoDate::parse("1000-01-01");
    f.project.endDate = *IsoDate::parse("9999-12-31");
    f.print.fitMode = FitMode::actual;  // at real scale: millions of pages
  });
}

TEST_F(Paper, PreviewPaintsOnlyThePagesInView) {
  AppState state;
  state.loadDocument(sampleProject(), std::nullopt, true, SaveStatus::saved);
  makeEndless(state);
  PrintPlan plan = buildPrintPlan(state.file);
  // Without a plan this long, the small counts below would prove nothing.
  ASSERT_GT(plan.pages.size(), 10000u);
  PrintPreview preview;
  preview.resize(640, 500);
  preview.showPlan(state.file, std::move(plan));
  preview.show();
  // A window that is not exposed yet may not be painted, and the counts would then say nothing.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&preview));
  // repaint() paints before it returns, where update() would only queue it, so the count can be
  // read on the next line.
  preview.viewport()->repaint();
  EXPECT_GE(preview.pagesPainted(), 1u);
  EXPECT_LE(preview.pagesPainted(), 3u);
  // Far down the column: still only what is in view.
  preview.verticalScrollBar()->setValue(preview.verticalScrollBar()->maximum() / 2);
  preview.viewport()->repaint();
  // Halfway down more than ten thousand pages, painting from the top would run into the thousands;
  // the same small bounds show that the work does not grow with the position.
  EXPECT_GE(preview.pagesPainted(), 1u);
  EXPECT_LE(preview.pagesPainted(), 3u);
}

TEST_F(Paper, PdfExportAsksForTheFileBeforeItRenders) {
  startApp();
  // Without a delay the progress box would come as soon as rendering began, so its absence below
  // means something.
  app->exports().progressDelayMs = 0;
  app->exportDialog().open();
  host->hold("saveFileDialog");
  host->saveAnswers = {std::string("/export/plan.pdf")};
  QTest::mouseClick(button(QStringLiteral("PDF exporteren")), Qt::LeftButton);
  // While the save dialog is open nothing renders and no progress box can cover it.
  for (int i = 0; i < 5; ++i) host->settle();
  // Shows that the click has really reached the save dialog, so the checks after it are not
  // passing merely because nothing has happened yet.
  EXPECT_EQ(host->heldCount("saveFileDialog"), 1);
  EXPECT_FALSE(app->exports().busy());
  EXPECT_EQ(app->exports().progressBox(), nullptr);
  host->release("saveFileDialog");
  EXPECT_TRUE(QTest::qWaitFor([&] {
    host->settle();
    return host->files.count("/export/plan.pdf") > 0;
  }, 20000));
  EXPECT_EQ(app->window().toast()->text(), QStringLiteral("Opgeslagen: plan.pdf"));
  EXPECT_FALSE(app->exports().busy());
}

TEST_F(Paper, PdfProgressBoxWaitsForAnotherModalWindowAndStops) {
  startApp();
  makeEndless(app->state());
  app->exports().progressDelayMs = 0;
  // A question box of the system is open when the export's progress would show.
  QDialog question(&app->window());
  question.setWindowModality(Qt::ApplicationModal);
  question.show();
  // The rest of the test rests on this box being the active modal window.
  ASSERT_EQ(QApplication::activeModalWidget(), &question);
  host->saveAnswers = {std::string("/export/lang.pdf")};
  // The outer optional tells whether the callback has come, the inner one holds the error if there
  // is one. A cancelled export gives a filled outer and an empty inner one: it ended, without an
  // error.
  std::optional<std::optional<std::string>> result;
  app->exports().exportPdf([&](std::optional<std::string> error) { result = error; });
  ASSERT_TRUE(QTest::qWaitFor([&] { return app->exports().busy(); }, 5000));
  // With a delay of 0, these 300 ms give the box ample time to appear if the question did not hold
  // it back.
  QTest::qWait(300);
  EXPECT_EQ(app->exports().progressBox(), nullptr);
  question.close();
  // The box has to come by itself once the question is closed; the export is not started again.
  ASSERT_TRUE(QTest::qWaitFor([&] {
    return app->exports().progressBox() && app->exports().progressBox()->isVisible();
  }, 5000));
  // Not modal: closing the window stays possible.
  EXPECT_EQ(app->exports().progressBox()->windowModality(), Qt::NonModal);
  // "Annuleren" stops the rendering; nothing is written.
  auto* cancel = app->exports().progressBox()->findChild<QPushButton*>();
  ASSERT_NE(cancel, nullptr);
  EXPECT_EQ(cancel->text(), QStringLiteral("Annuleren"));
  QTest::mouseClick(cancel, Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 10000));
  EXPECT_FALSE(*result);
  EXPECT_FALSE(app->exports().busy());
  // One more turn for the host, so a write that was still waiting would show up in the check.
  host->settle();
  EXPECT_EQ(host->files.count("/export/lang.pdf"), 0u);
}

TEST_F(Paper, ClosingTheWindowStopsARunningPdfExport) {
  startApp();
  makeEndless(app->state());
  host->saveAnswers = {std::string("/export/lang.pdf")};
  app->exports().exportPdf([](std::optional<std::string>) {});
  // The close has to come during the rendering, so the test waits until the export is busy.
  ASSERT_TRUE(QTest::qWaitFor([&] { return app->exports().busy(); }, 5000));
  ASSERT_TRUE(host->closeHandler);
  bool closed = false;
  // The second callback reports that the window may close; the first does nothing here.
  host->closeHandler([] {}, [&] { closed = true; });
  // The pending work is written as usual and the export gives up without writing anything.
  ASSERT_TRUE(QTest::qWaitFor([&] {
    host->settle();
    return closed && !app->exports().busy();
  }, 10000));
  host->settle();
  EXPECT_EQ(host->files.count("/export/lang.pdf"), 0u);
  // Looks at the calls as well as the files, so an attempt to write to another path would also be
  // noticed.
  for (const auto& call : host->calls) EXPECT_NE(call.op, "write_base64_file");
}

}  // namespace
}  // namespace bw
