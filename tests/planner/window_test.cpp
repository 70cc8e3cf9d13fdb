// The window's regions, header, title and close request, on the fake host.

#include <QFile>
#include <QRegularExpression>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "print/qt_text.h"
#include "timeline/palette.h"
#include "document/file_format.h"
#include "document/sample.h"
#include "fake_host.h"
#include "fake_ui.h"
#include "app/file_names.h"
#include "planner/application.h"
#include "planner/chart_view.h"

namespace bw {
namespace {

// The host is handed to the Application and host only points at it, so it may be used only as long
// as app lives.
struct Started {
  bwtest::FakeHost* host;
  std::unique_ptr<Application> app;
};

// Starts an Application on the fakes and returns once its start-up has reported ready. The files
// are put in place before the host is moved away, as the start may read them. The wait is bounded
// at 100 rounds, so a start that hangs fails the test instead of blocking it; the last settle lets
// work queued by the ready callback finish.
Started startWith(std::map<std::string, std::string> files = {}) {
  auto host = std::make_unique<bwtest::FakeHost>();
  host->files = std::move(files);
  bwtest::FakeHost* raw = host.get();
  Started s{raw, std::make_unique<Application>(std::move(host), std::make_unique<bwtest::FakeUi>())};
  bool ready = false;
  s.app->start([&] { ready = true; });
  for (int i = 0; i < 100 && !ready; ++i) raw->settle();
  EXPECT_TRUE(ready);
  raw->settle();
  return s;
}

// A label that does not exist gives "<missing>", which keeps it apart from one that is there with
// an empty text.
QString textOf(QWidget& root, const char* name) {
  auto* label = root.findChild<QLabel*>(QString::fromLatin1(name));
  return label ? label->text() : QStringLiteral("<missing>");
}

// Fixes today's date around each test, so that nothing derived from it changes with the day of the
// run. The empty source in TearDown keeps the fixed date from leaking into tests outside this
// fixture.
class Window : public ::testing::Test {
 protected:
  void SetUp() override { setTodaySource([] { return *IsoDate::parse("2026-10-14"); }); }
  void TearDown() override { setTodaySource({}); }
};

// The request comes in between start() and ready, with the path lookup held so that the restore
// cannot finish first. The restore ends after the request and must not replace the handed-over
// project, neither on screen nor in the session record.
TEST_F(Window, AFileHandedOverDuringStartUpIsOpenedAndRecorded) {
  auto fake = std::make_unique<bwtest::FakeHost>();
  bwtest::FakeHost* host = fake.get();
  ProjectFile handed = sampleProject();
  handed.project.name = "Overgedragen";
  host->files["/werk/ander.bwproj"] = serializeProject(handed);
  Application app(std::move(fake), std::make_unique<bwtest::FakeUi>());
  // The restore of the last project is still on its way when the hand-over arrives.
  host->hold("app_paths");
  bool ready = false;
  app.start([&] { ready = true; });
  app.handleRequest("/werk/ander.bwproj");
  host->settle();
  host->release("app_paths");
  for (int i = 0; i < 100 && !ready; ++i) host->settle();
  ASSERT_TRUE(ready);
  // Ready does not mean that the session record has been written, so a few more rounds are given
  // before it is read.
  for (int i = 0; i < 10; ++i) host->settle();
  // On screen, and what the next start restores.
  EXPECT_EQ(app.state().file.project.name, "Overgedragen");
  EXPECT_EQ(app.state().filePath, std::string("/werk/ander.bwproj"));
  const auto session = parseSessionRecord(host->files[host->paths.session]);
  ASSERT_TRUE(session);
  EXPECT_EQ(session->filePath, std::string("/werk/ander.bwproj"));
}

TEST_F(Window, RegionsExistUnderTheirNames) {
  Started s = startWith();
  MainWindow& w = s.app->window();
  // These are object names, which findChild looks up through the whole widget tree; renaming a
  // region in the window breaks this lookup.
  for (const char* name : {"app", "toolbar", "project-header", "planner", "modal-root", "toast",
                           "drag-tip", "print-root"}) {
    EXPECT_NE(w.findChild<QWidget*>(QString::fromLatin1(name)), nullptr) << name;
  }
  EXPECT_EQ(w.chart()->accessibleName(), QStringLiteral("Planning"));
  EXPECT_FALSE(w.modalRoot()->isVisible());
  EXPECT_FALSE(w.dragTip()->isVisible());
  EXPECT_EQ(w.minimumSize(), QSize(1100, 700));
  EXPECT_EQ(w.size(), QSize(1440, 900));
  EXPECT_EQ(w.windowTitle(), QStringLiteral("Balkwerk"));  // until the host sets another
}

TEST_F(Window, HeaderAndTitleFollowTheDocument) {
  Started s = startWith();
  MainWindow& w = s.app->window();
  EXPECT_EQ(textOf(w, "project-title"), QStringLiteral("Voorbeeld bouwproject"));
  EXPECT_EQ(textOf(w, "company"), QStringLiteral("Vlotbouw"));
  EXPECT_EQ(textOf(w, "meta"), QStringLiteral("Project: VB-2026-014 · Leeuwarden"));
  EXPECT_EQ(textOf(w, "project-dates"), QStringLiteral("01-09-2026 – 22-12-2026"));
  EXPECT_NE(w.findChild<QLabel*>(QStringLiteral("project-logo")), nullptr);
  EXPECT_EQ(s.host->title, "Balkwerk — Voorbeeld bouwproject •");  // the sample is unsaved

  s.app->state().applyEdit([](ProjectFile& f) {
    f.project.name = "";
    f.project.company = "";
    f.project.projectNumber = "";
    f.project.address = "";
    f.project.logo = SharedText();
  });
  // The header is looked at after a turn of the event loop. The title checks after setSaveStatus
  // do without one, so the title must have reached the host by the time that call returns.
  QApplication::processEvents();
  EXPECT_EQ(textOf(w, "project-title"), QStringLiteral("Naamloos project"));
  EXPECT_EQ(w.findChild<QLabel*>(QStringLiteral("company")), nullptr);
  EXPECT_EQ(textOf(w, "meta"), QStringLiteral("Project: —"));
  EXPECT_EQ(w.findChild<QLabel*>(QStringLiteral("project-logo")), nullptr);
  EXPECT_EQ(s.host->title, "Balkwerk — Naamloos project •");

  s.app->state().setSaveStatus(SaveStatus::saved);
  EXPECT_EQ(s.host->title, "Balkwerk — Naamloos project");
  // A failed save brings the dot back just as an unsaved edit does: it stands for work that is not
  // on disk, whatever the reason.
  s.app->state().setSaveStatus(SaveStatus::error);
  EXPECT_EQ(s.host->title, "Balkwerk — Naamloos project •");
}

TEST_F(Window, RestoresTheLastProjectAndShowsProblemsAsToasts) {
  ProjectFile f = sampleProject();
  f.project.name = "Laatst";
  Started s = startWith({{"/data/nl.balkwerk.planner/session.json",
                          R"({"filePath":"/p/laatst.bwproj","useAutosave":false})"},
                         {"/p/laatst.bwproj", serializeProject(f)}});
  EXPECT_EQ(s.app->state().file.project.name, "Laatst");
  EXPECT_EQ(s.app->state().saveStatus, SaveStatus::saved);
  EXPECT_EQ(s.host->title, "Balkwerk — Laatst");
  // The order matters here and not only the presence: the note has to be cleared after everything
  // else, so that write must be the last call the host saw.
  const std::vector<std::string> calls = s.host->callNames();
  EXPECT_NE(std::find(calls.begin(), calls.end(), "registerCloseHandler"), calls.end());
  // The plan was painted: the note that it was being opened is cleared last.
  EXPECT_EQ(calls.back(), "write_text_file");
  EXPECT_EQ(s.host->files["/data/nl.balkwerk.planner/opening"], "");

  // The project file is valid JSON but not a project. The start must still complete, with the
  // sample in place of the file that could not be read.
  Started broken = startWith({{"/data/nl.balkwerk.planner/session.json",
                               R"({"filePath":"/p/kapot.bwproj","useAutosave":false})"},
                              {"/p/kapot.bwproj", "[1,2]"}});
  EXPECT_EQ(broken.app->state().file, sampleProject());
}

// The order of precedence: a full path in the name wins, then the folder of the open project, then
// the last folder used, then home. An empty name gives the folder itself without a trailing slash.
TEST(FileDialogs, StartInTheProjectsFolderElseTheLastElseHome) {
  struct Case {
    std::optional<std::string> file;
    const char* last;
    const char* name;
    const char* start;
  } cases[] = {
      {"/werk/plannen/dak.bwproj", "/elders", "dak.pdf", "/werk/plannen/dak.pdf"},
      {"/werk/plannen/dak.bwproj", "", "", "/werk/plannen"},
      {std::nullopt, "/elders", "Nieuw-project.csv", "/elders/Nieuw-project.csv"},
      {std::nullopt, "", "", "/home/piet"},
      {std::nullopt, "", "plan.bwproj", "/home/piet/plan.bwproj"},
      {"/werk/dak.bwproj", "/elders", "/tmp/vast.pdf", "/tmp/vast.pdf"},  // a full path stays
  };
  for (const Case& c : cases) {
    EXPECT_EQ(dialogStartPath(c.file, c.last, "/home/piet", c.name), c.start) << c.name;
  }
}

TEST_F(Window, ToastShowsOneMessageAndHidesItself) {
  Started s = startWith();
  MainWindow& w = s.app->window();
  // The window must be shown first, since a child widget counts as visible only when its parents
  // are.
  w.show();
  // Shortened before the first message, so that the toast hides itself soon enough for the wait at
  // the end.
  w.toast()->duration = 50;
  w.showToast("Eerste");
  w.showToast("Tweede");
  EXPECT_TRUE(w.toast()->isVisible());
  EXPECT_EQ(w.toast()->text(), QStringLiteral("Tweede"));
  EXPECT_EQ(w.toast()->focusPolicy(), Qt::NoFocus);
  // QRect's right() and bottom() name the last pixel inside, so a margin of 16 reads as 17 here:
  // in a window 1440 wide the toast ends at pixel 1423 and 1424 to 1439 stay free.
  EXPECT_EQ(w.toast()->geometry().right(), w.width() - 17);
  EXPECT_EQ(w.toast()->geometry().bottom(), w.height() - 17);
  // Read by screen readers: its name is the message.
  EXPECT_EQ(w.toast()->accessibleName(), QStringLiteral("Tweede"));
  EXPECT_TRUE(QTest::qWaitFor([&] { return !w.toast()->isVisible(); }, 10000));
}

// Every colour of the style sheet is the palette's: none is left unnamed or unknown, and a
// button shows the palette's accent.
TEST(StyleSheet, TakesItsColoursFromThePalette) {
  // The sheet is checked in two stages: as written in the resource, where colours may appear only
  // by name, and as styleSheet() returns it, with the names filled in.
  QFile file(QStringLiteral(":/balkwerk/balkwerk.qss"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QString written = QString::fromUtf8(file.readAll());
  // The pattern also matches an id selector made up of three to eight hex letters, such as #face,
  // so a widget with a name like that cannot be styled by its id without failing here.
  EXPECT_FALSE(written.contains(QRegularExpression(QStringLiteral("#[0-9a-fA-F]{3,8}\\b|rgba?\\("))))
      << "a colour written in the sheet itself";
  const QString sheet = styleSheet();
  ASSERT_FALSE(sheet.isEmpty());
  // Names are written with an @ in the sheet, so one that is left over was never replaced.
  EXPECT_FALSE(sheet.contains(QLatin1Char('@'))) << "a colour name the palette does not know";
  EXPECT_TRUE(sheet.contains(QStringLiteral("QPushButton[class~=\"primary\"] { background: ") +
                             qs(Palette::accent)));
  EXPECT_TRUE(sheet.contains(QStringLiteral("rgba(20, 24, 30, 0.349)")));  // the backdrop
}

TEST_F(Window, ToastWrapsOnlyTextsWiderThanItsBox) {
  // The sheet sets fonts and inner space, which the sizes below depend on. It is put on the
  // application, which outlives the test, so it is taken off again at the end.
  qApp->setStyleSheet(styleSheet());
  Started s = startWith();
  MainWindow& w = s.app->window();
  w.show();
  w.showToast("Dit bestand is geen geldig Balkwerk-project.");
  Toast& toast = *w.toast();
  const int oneLine = toast.fontMetrics().lineSpacing();
  EXPECT_LT(toast.height(), 2 * oneLine + 16);  // one line and the inner space
  EXPECT_LT(toast.width(), 360);
  // The content area is at least as wide as the whole text on one line, so the short message has
  // no need to wrap.
  EXPECT_GE(toast.contentsRect().width(),
            toast.fontMetrics().horizontalAdvance(toast.text()));
  // Three words of 30, 60 and 40 letters, 132 characters with the spaces, are too wide for one
  // line. The toast stops growing at 360 pixels, takes a second line and keeps its margin to the
  // right edge.
  w.showToast(std::string(30, 'x') + " " + std::string(60, 'y') + " " + std::string(40, 'z'));
  EXPECT_EQ(toast.width(), 360);
  EXPECT_GE(toast.height(), 2 * oneLine + 16);
  EXPECT_EQ(toast.geometry().right(), w.width() - 17);
  qApp->setStyleSheet(QString());
}

TEST_F(Window, HeaderLinesKeepTheirHeightAndStayTogether) {
  qApp->setStyleSheet(styleSheet());
  Started s = startWith();
  MainWindow& w = s.app->window();
  w.show();
  QApplication::processEvents();
  // A missing label gives an empty rectangle of height 0, so the height checks fail on it instead
  // of a null pointer being followed.
  const auto geometryOf = [&](const char* name) {
    auto* label = w.findChild<QLabel*>(QString::fromLatin1(name));
    return label ? label->geometry() : QRect();
  };
  // Line height 1.35: 24 for the 18-pixel heading, 17 for each 12.5-pixel line, 1 between.
  EXPECT_EQ(geometryOf("project-title").height(), 24);
  EXPECT_EQ(geometryOf("company").height(), 17);
  // bottom() is the last row inside the label, so + 2 leaves exactly one free row: a heading at
  // rows 0 to 23 puts the company at row 25.
  EXPECT_EQ(geometryOf("company").top(), geometryOf("project-title").bottom() + 2);
  EXPECT_EQ(geometryOf("meta").top(), geometryOf("company").bottom() + 2);
  EXPECT_GE(w.projectHeader()->height(), 8 + 24 + 1 + 17 + 1 + 17 + 8);

  // Without a company its label goes and takes its spacing along: the meta line moves up to one
  // row below the heading, with no gap where the company was.
  s.app->state().applyEdit([](ProjectFile& f) { f.project.company = ""; });
  QApplication::processEvents();
  EXPECT_EQ(geometryOf("meta").top(), geometryOf("project-title").bottom() + 2);
  // The two lines are centred together in the header.
  const QWidget* titles = w.findChild<QWidget*>(QStringLiteral("project-titles"));
  ASSERT_NE(titles, nullptr);
  const int above = titles->geometry().top();
  // The - 1 makes up for bottom() being the last row inside, so both figures count free rows. A
  // difference of up to 2 is allowed for rounding.
  const int below = w.projectHeader()->height() - titles->geometry().bottom() - 1;
  EXPECT_LE(std::abs(above - below), 2);
  qApp->setStyleSheet(QString());
}

// The write is held so that the first close request is still open when the second arrives. The
// wrapper counts the requests that get through and passes them on to the handler the application
// registered with the host.
TEST_F(Window, ASecondCloseRequestWaitsForTheFirst) {
  Started s = startWith();
  MainWindow& w = s.app->window();
  int handlerRuns = 0;
  w.setCloseHandler([&](host::PreventClose prevent, std::function<void()> finished) {
    ++handlerRuns;
    s.host->closeHandler(std::move(prevent), std::move(finished));
  });
  w.show();
  // Without an edit there would be nothing to write, and the first close would end before the
  // second could meet it.
  s.app->state().applyEdit([](ProjectFile& f) { f.project.name = "Werk"; });
  s.host->hold("write_text_file");
  w.close();
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
  w.close();
  EXPECT_EQ(handlerRuns, 1);
  EXPECT_TRUE(w.isVisible());
  s.host->release("write_text_file");
  // After the release the first request closes the window by itself. The count stays at 1 to the
  // end, so the second request was dropped and not kept for later.
  for (int i = 0; i < 20; ++i) s.host->settle();
  EXPECT_FALSE(w.isVisible());
  EXPECT_EQ(handlerRuns, 1);
}

// The same close is tried twice, first with a failing write and then with a working one. The
// failure must leave the window open with the edit intact and must not block the next attempt.
TEST_F(Window, ClosingWritesPendingWorkAndStaysOpenWhenThatFails) {
  Started s = startWith();
  MainWindow& w = s.app->window();
  w.setCloseHandler(s.host->closeHandler);  // what the desktop host does on registration
  w.show();
  s.app->state().applyEdit([](ProjectFile& f) { f.project.name = "Werk"; });
  s.host->failOperation("write_text_file", "No space left on device (os error 28)");
  w.close();
  for (int i = 0; i < 20; ++i) s.host->settle();
  EXPECT_TRUE(w.isVisible());
  EXPECT_EQ(s.app->state().saveStatus, SaveStatus::error);

  // An empty message lifts the failure set above, so writes succeed again.
  s.host->failOperation("write_text_file", "");
  w.close();
  for (int i = 0; i < 20; ++i) s.host->settle();
  EXPECT_FALSE(w.isVisible());
  EXPECT_EQ(s.app->state().saveStatus, SaveStatus::saved);
  EXPECT_EQ(parseProjectText(s.host->files["/data/nl.balkwerk.planner/autosave.bwproj"]).file->project.name,
            "Werk");
}

// A failure that escapes the start-up sequence leaves only its message in the window.
TEST_F(Window, StartUpFailureReplacesTheContentByItsMessage) {
  // Throws from a step of the start-up itself, where no project or file is involved that could be
  // replaced by the sample.
  struct BrokenHost : bwtest::FakeHost {
    void registerCloseHandler(host::CloseHandler) override {
      throw std::runtime_error("Het venster kon niet worden voorbereid.");
    }
  };
  // Built by hand because startWith expects the start to become ready, which must not happen here.
  // The raw pointer is taken before the host is moved into the Application.
  auto host = std::make_unique<BrokenHost>();
  bwtest::FakeHost* raw = host.get();
  Application app(std::move(host), std::make_unique<bwtest::FakeUi>());
  app.window().show();
  bool ready = false;
  app.start([&] { ready = true; });
  for (int i = 0; i < 20; ++i) raw->settle();
  EXPECT_FALSE(ready);
  auto* text = app.window().findChild<QLabel*>(QStringLiteral("startup-failure"));
  ASSERT_NE(text, nullptr);
  EXPECT_TRUE(text->isVisible());
  EXPECT_EQ(text->text(), QStringLiteral("Het venster kon niet worden voorbereid."));
  EXPECT_FALSE(app.window().chart()->isVisible());
}

// Qt's own dialogs speak Dutch whatever the system's language.
TEST_F(Window, QtDialogsSpeakDutch) {
  // Installed before the dialogs are built, because the buttons take their texts when they are
  // created.
  installDutchTranslations(*QCoreApplication::instance());
  QMessageBox box(QMessageBox::Question, QStringLiteral("Balkwerk"), QStringLiteral("?"),
                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
  // The & marks the shortcut letter in a button's text and may stand anywhere in the word, so it
  // is removed before comparing.
  EXPECT_EQ(box.button(QMessageBox::Yes)->text().remove(u'&'), QStringLiteral("Ja"));
  EXPECT_EQ(box.button(QMessageBox::No)->text().remove(u'&'), QStringLiteral("Nee"));
  EXPECT_EQ(box.button(QMessageBox::Cancel)->text().remove(u'&'), QStringLiteral("Annuleren"));
  QFileDialog files(nullptr, QStringLiteral("Openen"));
  // Qt's own dialog is asked for, since a native one would have no button box among its child
  // widgets to find.
  files.setOption(QFileDialog::DontUseNativeDialog);
  files.setAcceptMode(QFileDialog::AcceptOpen);
  auto* buttons = files.findChild<QDialogButtonBox*>();
  ASSERT_NE(buttons, nullptr);
  EXPECT_EQ(buttons->button(QDialogButtonBox::Cancel)->text().remove(u'&'), QStringLiteral("Annuleren"));
  EXPECT_EQ(buttons->button(QDialogButtonBox::Open)->text().remove(u'&'), QStringLiteral("Openen"));
}

// The counterpart of the close tests above: with no edit there is no pending work. The host began
// without files, so an empty map at the end shows that neither the start nor the close left one
// behind.
TEST_F(Window, UntouchedSampleClosesWithoutWriting) {
  Started s = startWith();
  s.app->window().setCloseHandler(s.host->closeHandler);
  s.app->window().show();
  s.app->window().close();
  for (int i = 0; i < 20; ++i) s.host->settle();
  EXPECT_FALSE(s.app->window().isVisible());
  EXPECT_TRUE(s.host->files.empty());
}

}  // namespace
}  // namespace bw

