// Persistence driven through the fake host, a fake screen and a manual clock.

#include "qt_test_main.h"
#include "app/persistence.h"

#include <QCoreApplication>
#include <QDir>
#include <gtest/gtest.h>

#include "document/file_format.h"
#include "document/messages.h"
#include "document/sample.h"
#include "interchange/interchange.h"
#include "fake_host.h"
#include "fake_ui.h"

namespace bw {
namespace {

using bwtest::FakeHost;
using bwtest::FakeUi;
using bwtest::ManualScheduler;

// A GanttProject plan with one thing that does not fit: a resource.
const std::string kSmallGan =
    "<project name=\"Schuur\"><tasks><task id=\"1\" name=\"A\" start=\"2026-09-01\" "
    "duration=\"2\"/></tasks><resources><resource id=\"1\"/></resources></project>";
const std::string kAutosave = "/data/nl.balkwerk.planner/autosave.bwproj";
const std::string kSession = "/data/nl.balkwerk.planner/session.json";
const std::string kOpening = "/data/nl.balkwerk.planner/opening";

class PersistenceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setTodaySource([] { return *IsoDate::parse("2026-12-15"); });
    persistence.installHooks();
  }
  void TearDown() override {
    settle();
    setTodaySource({});
  }
  // Lets every host answer and every zero-delay pause through.
  void settle() {
    for (int i = 0; i < 50; ++i) {
      host.settle();
      clock.advance(0);
    }
  }
  void edit(const std::string& name) {
    state.applyEdit([&](ProjectFile& f) { f.project.name = name; });
  }
  // A start: the last project restored and (unless `shown` is false) painted.
  void restore(bool shown = true) {
    bool restored = false;
    persistence.restoreLastProject([&](RestoredProject r) {
      state.loadDocument(std::move(r.file), r.filePath, r.touched, r.saveStatus);
      restored = true;
    });
    settle();
    ASSERT_TRUE(restored);
    if (shown) persistence.restoredProjectShown();
    settle();
  }
  int writesTo(const std::string& path) const {
    int n = 0;
    for (const auto& c : host.calls) n += c.op == "write_text_file" && c.path == path;
    return n;
  }
  // The project name in the newest recovery copy of the data folder, if there is one.
  std::string keptName() {
    std::string newest;
    for (const auto& [path, text] : host.files) {
      if (isRecoveryFile(path) && path.starts_with("/data/") &&
          (newest.empty() || host.modified[path] > host.modified[newest])) {
        newest = path;
      }
    }
    if (newest.empty()) return "(geen herstelkopie)";
    return parseProjectText(host.files[newest]).file->project.name;
  }
  static std::string session(const char* filePath, bool useAutosave) {
    return serializeSessionRecord(
        SessionRecord{filePath ? std::optional<std::string>(filePath) : std::nullopt, useAutosave});
  }

  FakeHost host;
  FakeUi ui;
  ManualScheduler clock;
  AppState state;
  Persistence persistence{state, host, ui, clock};
};

TEST_F(PersistenceTest, FirstStartShowsTheUntouchedSampleAndWritesNothing) {
  restore();
  // The paths, the note of a project being opened, the recovery copies in the data folder,
  // home and the temporary folder, the session record: nothing is there.
  EXPECT_EQ(host.callNames(),
            (std::vector<std::string>{"app_paths", "file_exists", "list_files", "list_files",
                                      "list_files", "file_exists"}));
  EXPECT_EQ(state.file, sampleProject());
  EXPECT_FALSE(state.touched);
  EXPECT_EQ(state.saveStatus, SaveStatus::unsaved);
  EXPECT_EQ(persistence.takeRestoreMessage(), "");
  bool prevented = false, finished = false;
  persistence.closeRequestHandler([&] { prevented = true; }, [&] { finished = true; });
  settle();
  EXPECT_TRUE(finished);
  EXPECT_FALSE(prevented);
  EXPECT_TRUE(host.files.empty());
}

TEST_F(PersistenceTest, AutosaveCopyAndRestore) {
  restore();
  host.calls.clear();
  edit("Dak");
  clock.advance(799);
  settle();
  EXPECT_TRUE(host.calls.empty());
  clock.advance(1);
  settle();
  EXPECT_EQ(host.callNames(), (std::vector<std::string>{"write_text_file", "write_text_file"}));
  EXPECT_EQ(host.calls[0].path, kAutosave);
  EXPECT_EQ(host.files[kSession], R"({"filePath":null,"useAutosave":true})");
  EXPECT_EQ(state.saveStatus, SaveStatus::saved);

  // The next start shows that document as saved, without a file.
  AppState next;
  Persistence again(next, host, ui, clock);
  bool done = false;
  again.restoreLastProject([&](RestoredProject r) {
    EXPECT_EQ(r.file.project.name, "Dak");
    EXPECT_FALSE(r.filePath);
    EXPECT_TRUE(r.touched);
    EXPECT_EQ(r.saveStatus, SaveStatus::saved);
    done = true;
  });
  settle();
  EXPECT_TRUE(done);
}

TEST_F(PersistenceTest, FileBackedDocumentsWriteTheirOwnFile) {
  host.files["/p/dak.bwproj"] = serializeProject(sampleProject());
  host.files[kSession] = session("/p/dak.bwproj", false);
  restore();
  EXPECT_EQ(state.filePath, "/p/dak.bwproj");
  EXPECT_EQ(state.saveStatus, SaveStatus::saved);
  host.calls.clear();
  for (int i = 0; i < 5; ++i) {  // five changes within 800 ms: one save
    edit("Dak " + std::to_string(i));
    clock.advance(100);
  }
  clock.advance(800);
  settle();
  EXPECT_EQ(writesTo("/p/dak.bwproj"), 1);
  EXPECT_EQ(writesTo(kSession), 1);
  EXPECT_EQ(writesTo(kAutosave), 0);
  EXPECT_EQ(host.files[kSession], R"({"filePath":"/p/dak.bwproj","useAutosave":false})");
  EXPECT_EQ(parseProjectText(host.files["/p/dak.bwproj"]).file->project.name, "Dak 4");
}

TEST_F(PersistenceTest, ChangeDuringASaveLeavesUnsavedAndWritesAgain) {
  restore();
  edit("Een");
  host.hold("write_text_file");
  clock.advance(800);
  settle();
  EXPECT_EQ(state.saveStatus, SaveStatus::saving);
  edit("Twee");  // arrives while the write is under way
  host.release("write_text_file");
  settle();
  EXPECT_EQ(state.saveStatus, SaveStatus::unsaved);
  EXPECT_EQ(parseProjectText(host.files[kAutosave]).file->project.name, "Een");  // noted text
  clock.advance(800);
  settle();
  EXPECT_EQ(state.saveStatus, SaveStatus::saved);
  EXPECT_EQ(parseProjectText(host.files[kAutosave]).file->project.name, "Twee");
  EXPECT_EQ(writesTo(kAutosave), 2);
}

TEST_F(PersistenceTest, LoadWhileTheSaveWaitsForPaths) {
  // No paths yet: the save has to ask for them, and a document is loaded meanwhile.
  state.loadDocument(sampleProject(), std::string("/p/oud.bwproj"), true, SaveStatus::saved);
  edit("Oud bewerkt");
  host.hold("app_paths");
  clock.advance(800);
  settle();
  state.loadDocument(newProjectFile(), std::nullopt, false, SaveStatus::unsaved);
  host.release("app_paths");
  settle();
  // Only the noted file is written; no session record, no status change.
  EXPECT_EQ(host.callNames(), (std::vector<std::string>{"app_paths", "write_text_file"}));
  EXPECT_EQ(parseProjectText(host.files["/p/oud.bwproj"]).file->project.name, "Oud bewerkt");
  EXPECT_EQ(state.saveStatus, SaveStatus::unsaved);
  EXPECT_TRUE(ui.toasts.empty());
}

TEST_F(PersistenceTest, LoadWhileAWriteIsUnderWay) {
  restore();
  edit("Oud");
  host.hold("write_text_file");
  clock.advance(800);
  settle();
  state.loadDocument(sampleProject(), std::string("/p/ander.bwproj"), true, SaveStatus::saved);
  host.failOperation("write_text_file", "disk vol");
  host.release("write_text_file");
  settle();
  // The old document's write ended (here: failed) without touching the new document's status.
  EXPECT_EQ(state.saveStatus, SaveStatus::saved);
  EXPECT_TRUE(ui.toasts.empty());
}

TEST_F(PersistenceTest, FailingWriteReportsAndRetries) {
  restore();
  host.failOperation("write_text_file", "No space left on device (os error 28)");
  edit("Dak");
  clock.advance(800);
  settle();
  EXPECT_EQ(state.saveStatus, SaveStatus::error);
  EXPECT_EQ(ui.toasts, std::vector<std::string>{"Het projectbestand kon niet worden opgeslagen."});
  EXPECT_EQ(state.file.project.name, "Dak");  // nothing lost in memory

  // Closing with the failing disk keeps the window open.
  bool prevented = false, finished = false;
  persistence.closeRequestHandler([&] { prevented = true; }, [&] { finished = true; });
  settle();
  EXPECT_TRUE(prevented && finished);
  EXPECT_EQ(state.saveStatus, SaveStatus::error);

  host.failOperation("write_text_file", "");
  edit("Dak 2");
  clock.advance(800);
  settle();
  EXPECT_EQ(state.saveStatus, SaveStatus::saved);
  prevented = finished = false;
  persistence.closeRequestHandler([&] { prevented = true; }, [&] { finished = true; });
  EXPECT_TRUE(finished);
  EXPECT_FALSE(prevented);
}

TEST_F(PersistenceTest, FailingSessionRecordIsAFailedSave) {
  restore();
  edit("Dak");
  // The document write succeeds, the session record write fails.
  host.hold("write_text_file");
  clock.advance(800);
  settle();
  host.release("write_text_file");
  host.failOperation("write_text_file", "Permission denied (os error 13)");
  settle();
  EXPECT_EQ(state.saveStatus, SaveStatus::error);
}

TEST_F(PersistenceTest, SaveAs) {
  restore();
  edit("Dak / Gevel: fase 2");
  host.saveAnswers = {std::string("/p/Plan"), std::string("/p/PLAN.BWPROJ")};
  host.calls.clear();
  persistence.saveCommand(true);
  settle();
  // The write, the stamp of what is now on disk, the session record.
  EXPECT_EQ(host.callNames(), (std::vector<std::string>{"saveFileDialog", "write_text_file",
                                                        "file_stamp", "write_text_file"}));
  EXPECT_EQ(host.calls[0].path, "Opslaan als");
  EXPECT_EQ(host.calls[0].content, "Dak-Gevel-fase-2.bwproj");  // the proposed name
  EXPECT_EQ(host.calls[1].path, "/p/Plan.bwproj");
  EXPECT_EQ(state.filePath, "/p/Plan.bwproj");
  EXPECT_EQ(ui.toasts.back(), "Opgeslagen: Plan.bwproj");
  EXPECT_FALSE(persistence.autosavePending());

  persistence.saveCommand(true);
  settle();
  EXPECT_EQ(state.filePath, "/p/PLAN.BWPROJ");
  EXPECT_EQ(ui.toasts.back(), "Opgeslagen: PLAN.BWPROJ");

  // Save of a document with a file asks nothing.
  host.calls.clear();
  persistence.saveCommand(false);
  settle();
  // Unchanged on disk since this program wrote it: written again.
  EXPECT_EQ(host.callNames(), (std::vector<std::string>{"file_stamp", "write_text_file", "file_stamp",
                                                        "write_text_file"}));
}

// Save and Save as write even a document that was never changed: the user asked for it.
TEST_F(PersistenceTest, SavingAnUntouchedDocumentWritesIt) {
  restore();
  ASSERT_FALSE(state.touched);
  host.saveAnswers = {std::string("/p/Voorbeeld")};
  persistence.saveCommand(true);
  settle();
  EXPECT_TRUE(state.touched);
  EXPECT_EQ(host.files["/p/Voorbeeld.bwproj"], serializeProject(sampleProject()));
  EXPECT_EQ(state.saveStatus, SaveStatus::saved);
}

// Paths that could not be had at start-up are fetched by the first save and then kept.
TEST_F(PersistenceTest, PathsFetchedAfterAFailedStartAreKept) {
  host.failOperation("app_paths", "unknown path");
  restore();
  host.failOperation("app_paths", "");
  edit("Een");
  clock.advance(800);
  settle();
  edit("Twee");
  clock.advance(800);
  settle();
  int lookups = 0;
  for (const auto& c : host.calls) lookups += c.op == "app_paths";
  EXPECT_EQ(lookups, 2);  // the failed one at start-up and the first save's
  EXPECT_EQ(parseProjectText(host.files[kAutosave]).file->project.name, "Twee");
  EXPECT_EQ(state.saveStatus, SaveStatus::saved);
}

// A document whose last save failed is saved again before New replaces it.
TEST_F(PersistenceTest, NewRetriesAFailedSaveFirst) {
  state.loadDocument(sampleProject(), std::string("/p/a.bwproj"), true, SaveStatus::saved);
  edit("Gewijzigd");
  host.failOperation("write_text_file", "disk vol");
  clock.advance(800);
  settle();
  ASSERT_EQ(state.saveStatus, SaveStatus::error);
  host.failOperation("write_text_file", "");
  persistence.newCommand();
  settle();
  EXPECT_TRUE(ui.questions.empty());
  EXPECT_EQ(parseProjectText(host.files["/p/a.bwproj"]).file->project.name, "Gewijzigd");
  EXPECT_EQ(state.file.project.name, "Nieuw project");
}

TEST_F(PersistenceTest, CancelledSaveAsChangesNothing) {
  restore();
  edit("Dak");
  EXPECT_TRUE(persistence.autosavePending());
  const auto toasts = ui.toasts.size();
  persistence.saveCommand(true);  // no answer queued: cancelled
  settle();
  EXPECT_EQ(ui.toasts.size(), toasts);
  EXPECT_FALSE(state.filePath);
  EXPECT_EQ(state.saveStatus, SaveStatus::unsaved);
  EXPECT_FALSE(persistence.autosavePending());  // stays cancelled
}

TEST_F(PersistenceTest, SaveValidatesTheProjectFirst) {
  restore();
  edit("");
  host.calls.clear();
  persistence.saveCommand(false);
  settle();
  EXPECT_EQ(ui.settingsMessages, std::vector<std::string>{"Vul een projectnaam in."});
  EXPECT_TRUE(host.calls.empty());
  edit("<>:\"/\\|?*");
  host.saveAnswers = {std::nullopt};
  persistence.saveCommand(false);
  settle();
  EXPECT_EQ(host.calls.back().content, "Project.bwproj");
}

TEST_F(PersistenceTest, NewAsksForAnUnfiledDocument) {
  restore();
  edit("Werk");
  ui.answers = {false};
  persistence.newCommand();
  settle();
  EXPECT_EQ(ui.questions.size(), 1u);
  EXPECT_EQ(ui.questions[0], msg(Msg::confirmLeave));
  EXPECT_EQ(state.file.project.name, "Werk");

  ui.answers = {true};
  ui.dialogOpen = true;
  host.calls.clear();
  persistence.newCommand();
  settle();
  EXPECT_EQ(ui.dialogsClosed, 1);
  EXPECT_GE(ui.focusReleased, 2);
  EXPECT_EQ(state.file.project.name, "Nieuw project");
  EXPECT_FALSE(state.touched);
  EXPECT_EQ(host.files[kSession], R"({"filePath":null,"useAutosave":false})");
  EXPECT_EQ(writesTo(kAutosave), 0);
}

TEST_F(PersistenceTest, NewSavesAFiledDocumentFirst) {
  state.loadDocument(sampleProject(), std::string("/p/a.bwproj"), true, SaveStatus::saved);
  edit("Gewijzigd");
  persistence.newCommand();
  settle();
  EXPECT_TRUE(ui.questions.empty());
  EXPECT_EQ(parseProjectText(host.files["/p/a.bwproj"]).file->project.name, "Gewijzigd");
  EXPECT_EQ(state.file.project.name, "Nieuw project");

  state.loadDocument(sampleProject(), std::string("/p/b.bwproj"), true, SaveStatus::saved);
  edit("Gewijzigd");
  host.failOperation("write_text_file", "disk vol");
  ui.answers = {false};
  persistence.newCommand();
  settle();
  EXPECT_EQ(ui.questions.size(), 1u);  // the save failed: now it asks
  EXPECT_EQ(state.file.project.name, "Gewijzigd");
}

TEST_F(PersistenceTest, NewKeepsTheDocumentWhenTheSessionCannotBeWritten) {
  restore();
  host.failOperation("write_text_file", "disk vol");
  persistence.newCommand();
  settle();
  EXPECT_EQ(state.file, sampleProject());
  EXPECT_TRUE(ui.toasts.empty());
}

TEST_F(PersistenceTest, Open) {
  restore();
  host.files["/p/kapot.bwproj"] = "dit is geen json";
  host.openAnswers = {std::string("/p/kapot.bwproj")};
  persistence.openCommand();
  settle();
  EXPECT_EQ(ui.toasts, std::vector<std::string>{"Dit bestand is geen geldig Balkwerk-project."});
  EXPECT_EQ(state.file, sampleProject());

  ProjectFile other = sampleProject();
  other.project.name = "Ander";
  host.files["/p/ander.bwproj"] = serializeProject(other);
  host.openAnswers = {std::string("/p/ander.bwproj")};
  host.calls.clear();
  persistence.openCommand();
  settle();
  // The session record, then the list of recent projects.
  EXPECT_EQ(host.callNames(), (std::vector<std::string>{"openFileDialog", "file_stamp",
                                                        "read_text_file", "write_text_file",
                                                        "write_text_file"}));
  EXPECT_EQ(host.calls[0].path, "Openen");
  EXPECT_EQ(host.files["/data/nl.balkwerk.planner/recent.json"], "[\"/p/ander.bwproj\"]\n");
  EXPECT_EQ(state.file.project.name, "Ander");
  EXPECT_EQ(state.filePath, "/p/ander.bwproj");
  EXPECT_EQ(state.saveStatus, SaveStatus::saved);
  EXPECT_TRUE(state.touched);
  EXPECT_EQ(host.files[kSession], R"({"filePath":"/p/ander.bwproj","useAutosave":false})");

  // Cancelled: nothing changes, nothing is shown.
  host.openAnswers = {std::nullopt};
  persistence.openCommand();
  settle();
  EXPECT_EQ(state.file.project.name, "Ander");
  EXPECT_EQ(ui.toasts.size(), 1u);

  // An unreadable file shows the same message and keeps the document.
  host.openAnswers = {std::string("/p/weg.bwproj")};
  persistence.openCommand();
  settle();
  EXPECT_EQ(ui.toasts.back(), "Dit bestand is geen geldig Balkwerk-project.");
  EXPECT_EQ(state.file.project.name, "Ander");

  // The file is read and loaded, but its session record cannot be written: that is reported.
  ui.toasts.clear();
  host.files["/p/goed.bwproj"] = serializeProject(sampleProject());
  host.openAnswers = {std::string("/p/goed.bwproj")};
  host.failOperation("write_text_file", "Permission denied (os error 13)");
  persistence.openCommand();
  settle();
  EXPECT_EQ(state.filePath, "/p/goed.bwproj");
  EXPECT_EQ(ui.toasts, std::vector<std::string>{"Dit bestand is geen geldig Balkwerk-project."});
}

TEST_F(PersistenceTest, AnImportOpensAsANewUnsavedPlanThatNeverWritesTheOriginal) {
  restore();
  ProjectFile other = sampleProject();
  other.project.name = "Van de opdrachtgever";
  const std::string xml = writeMspdi(other);
  host.files["/p/klant.xml"] = xml;
  host.openAnswers = {std::string("/p/klant.xml")};
  host.calls.clear();
  persistence.openCommand();
  settle();
  EXPECT_EQ(host.calls[0].content,
            "Alle plannen: bwproj xml gan\nBalkwerk-projecten: bwproj\n"
            "MS Project XML: xml\nGanttProject: gan\n");  // other planners' files show at once
  EXPECT_EQ(state.file.project.name, "Van de opdrachtgever");
  EXPECT_EQ(state.file.tasks, other.tasks);
  EXPECT_EQ(state.filePath, std::nullopt);
  EXPECT_EQ(state.saveStatus, SaveStatus::unsaved);
  EXPECT_TRUE(state.touched);
  EXPECT_EQ(ui.importReports, (std::vector<std::vector<std::string>>{{}}));  // all taken over
  EXPECT_EQ(host.files[kSession], R"({"filePath":null,"useAutosave":false})");

  // The autosave keeps it in the autosave copy, never in the original.
  clock.advance(autosaveDelay);
  settle();
  EXPECT_EQ(host.files["/p/klant.xml"], xml);
  EXPECT_EQ(parseProjectText(host.files[kAutosave]).file->project.name, "Van de opdrachtgever");

  // "Opslaan" asks for a file and proposes the imported file's name.
  host.saveAnswers = {std::nullopt};
  host.calls.clear();
  persistence.saveCommand(false);
  settle();
  ASSERT_EQ(host.callNames().front(), "saveFileDialog");
  EXPECT_EQ(baseName(host.calls.front().content), "klant.bwproj");
  EXPECT_EQ(host.files["/p/klant.xml"], xml);

  // A GanttProject file with what does not fit; then a broken one changes nothing.
  host.files["/p/schuur.gan"] = kSmallGan;
  host.openAnswers = {std::string("/p/schuur.gan")};
  // The unsaved import is left with OK to the question.
  persistence.openCommand();
  settle();
  EXPECT_EQ(state.file.project.name, "Schuur");
  EXPECT_EQ(ui.importReports.back(), std::vector<std::string>{"Resources (niet overgenomen): 1"});
  host.files["/p/kapot.xml"] = "<Project xmlns=\"http://schemas.microsoft.com/project\">";
  host.openAnswers = {std::string("/p/kapot.xml")};
  persistence.openCommand();
  settle();
  // A refused import says why, not that the file is no Balkwerk project.
  EXPECT_EQ(ui.toasts.back(), "Dit bestand is niet leesbaar als MS Project XML: de XML is "
                              "beschadigd of onvolledig (regel 1).");
  EXPECT_EQ(state.file.project.name, "Schuur");
  EXPECT_EQ(ui.importReports.size(), 2u);
}

TEST_F(PersistenceTest, RestoreProblems) {
  struct Case {
    std::map<std::string, std::string> files;
    bool failPaths;
    std::string message;
  } cases[] = {
      {{{kSession, session("/p/weg.bwproj", false)}}, false, ""},           // file deleted
      {{{kSession, R"({"filePath":5,"useAutosave":false})"}}, false, ""},  // wrong type
      {{{kSession, "{niet"}}, false, ""},                                 // damaged record
      {{{kSession, session("/p/kapot.bwproj", false)}, {"/p/kapot.bwproj", "[]"}}, false,
       "Dit bestand is geen geldig Balkwerk-project."},
      {{{kSession, session(nullptr, true)}, {kAutosave, "{{"}}, false,
       "Dit bestand is geen geldig Balkwerk-project."},
      {{{kSession, session(nullptr, true)}, {kAutosave, ""}}, false, ""},
      {{}, true, "Het projectbestand kon niet worden gelezen."},
  };
  for (const Case& c : cases) {
    FakeHost h;
    h.files = c.files;
    if (c.failPaths) h.failOperation("app_paths", "unknown path");
    AppState s;
    Persistence p(s, h, ui, clock);
    std::optional<RestoredProject> restored;
    p.restoreLastProject([&](RestoredProject r) { restored = std::move(r); });
    for (int i = 0; i < 20; ++i) h.settle();
    ASSERT_TRUE(restored);
    EXPECT_EQ(restored->file, sampleProject());
    EXPECT_FALSE(restored->touched);
    EXPECT_EQ(p.takeRestoreMessage(), c.message);
    EXPECT_EQ(p.takeRestoreMessage(), "");
  }
  // An unreadable last file is reported as such.
  FakeHost h;
  h.files = {{kSession, session("/p/a.bwproj", false)}, {"/p/a.bwproj", "{}"}};
  h.failOperation("read_text_file", "Permission denied (os error 13)");
  AppState s;
  Persistence p(s, h, ui, clock);
  p.restoreLastProject([](RestoredProject) {});
  for (int i = 0; i < 20; ++i) h.settle();
  EXPECT_EQ(p.takeRestoreMessage(), "Het projectbestand kon niet worden gelezen.");

  // A last file that reading had to cut opens, and start-up says what was left out.
  std::string cut = R"({"project":{"name":"Kort","contract":{"register":[)";
  for (int i = 0; i < 10001; ++i) cut += R"({"date":"2027-03-01"},)";
  cut += R"({"date":"2027-03-02"}]}}})";
  FakeHost big;
  big.files = {{kSession, session("/p/kort.bwproj", false)}, {"/p/kort.bwproj", cut}};
  AppState bigState;
  Persistence q(bigState, big, ui, clock);
  std::optional<RestoredProject> opened;
  q.restoreLastProject([&](RestoredProject r) { opened = std::move(r); });
  for (int i = 0; i < 20; ++i) big.settle();
  ASSERT_TRUE(opened);
  EXPECT_EQ(opened->file.project.name, "Kort");
  EXPECT_EQ(q.takeRestoreMessage(), msg(Msg::readContractCut));
}

TEST_F(PersistenceTest, RestoreCallSequence) {
  host.files = {{kSession, session("/p/a.bwproj", false)},
                {"/p/a.bwproj", serializeProject(sampleProject())}};
  restore();
  // The opening note is looked for, then the session record read; the file is noted as being
  // opened before it is read.
  EXPECT_EQ(host.callNames(),
            (std::vector<std::string>{"app_paths", "file_exists", "list_files", "list_files",
                                      "list_files", "file_exists", "read_text_file",
                                      "file_exists", "write_text_file", "file_stamp",
                                      "read_text_file", "write_text_file"}));
  EXPECT_EQ(host.calls[1].path, kOpening);
  EXPECT_EQ(host.calls[2].path, "/data/nl.balkwerk.planner");
  EXPECT_EQ(host.calls[7].path, "/p/a.bwproj");
  EXPECT_EQ(host.calls[11].path, kOpening);  // shown: the note is cleared
}

// A start that read its project's file but never showed it (the plan hung or ended the
// program) is not repeated: the next start opens an empty project, says where the file still
// is and leaves the file alone; a start that showed its plan clears the note.
TEST_F(PersistenceTest, AStartThatNeverShowedItsProjectIsNotRepeated) {
  const std::string text = serializeProject(sampleProject());
  host.files = {{kSession, session("/p/a.bwproj", false)}, {"/p/a.bwproj", text}};
  restore(false);  // and then it hangs: restoredProjectShown never comes
  EXPECT_EQ(host.files[kOpening], "/p/a.bwproj");

  AppState again;
  Persistence next(again, host, ui, clock);
  std::optional<RestoredProject> restored;
  next.restoreLastProject([&](RestoredProject r) { restored = std::move(r); });
  settle();
  ASSERT_TRUE(restored);
  EXPECT_FALSE(restored->filePath);
  EXPECT_EQ(restored->file.tasks.size(), 0u);
  EXPECT_EQ(next.takeRestoreMessage(),
            "Het vorige project kon niet worden geopend; het staat nog op /p/a.bwproj.");
  EXPECT_EQ(host.files["/p/a.bwproj"], text);
  EXPECT_EQ(host.files[kOpening], "");
  EXPECT_EQ(host.files[kSession], session(nullptr, false));

  // A start that shows its plan clears the note: the one after it opens the file as usual.
  host.files[kSession] = session("/p/a.bwproj", false);
  AppState third;
  Persistence shown(third, host, ui, clock);
  restored.reset();
  shown.restoreLastProject([&](RestoredProject r) { restored = std::move(r); });
  settle();
  shown.restoredProjectShown();
  settle();
  EXPECT_EQ(host.files[kOpening], "");
  EXPECT_EQ(restored->filePath, "/p/a.bwproj");
  EXPECT_EQ(shown.takeRestoreMessage(), "");
}

// A file given on the command line comes instead of the last project; one that cannot be
// opened leaves Open's message and the last project comes back.
TEST_F(PersistenceTest, StartUpWithAGivenFile) {
  ProjectFile last = sampleProject();
  last.project.name = "Laatst";
  ProjectFile given = sampleProject();
  given.project.name = "Gegeven";
  host.files[kSession] = session("/p/laatst.bwproj", false);
  host.files["/p/laatst.bwproj"] = serializeProject(last);
  host.files["/p/Plan één.bwproj"] = serializeProject(given);
  host.files["/p/kapot.bwproj"] = "{niet";
  struct Case {
    const char* path;
    const char* name;
    const char* message;
  } cases[] = {
      {"/p/Plan één.bwproj", "Gegeven", ""},
      {"/p/kapot.bwproj", "Laatst", "Dit bestand is geen geldig Balkwerk-project."},
      {"/p/weg.bwproj", "Laatst", "Dit bestand is geen geldig Balkwerk-project."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    host.files[kSession] = session("/p/laatst.bwproj", false);
    std::optional<RestoredProject> restored;
    persistence.restoreWithFile(c.path, [&](RestoredProject r) { restored = std::move(r); });
    settle();
    ASSERT_TRUE(restored);
    EXPECT_EQ(restored->file.project.name, c.name);
    EXPECT_EQ(persistence.takeRestoreMessage(), c.message);
    if (std::string(c.message).empty()) {
      EXPECT_EQ(restored->filePath, c.path);
      EXPECT_EQ(restored->saveStatus, SaveStatus::saved);
      EXPECT_EQ(host.files[kSession], session(c.path, false));
    }
  }
}

TEST_F(PersistenceTest, StartUpWithAnImportFileOpensItUnsavedWithItsReport) {
  ProjectFile last = sampleProject();
  last.project.name = "Laatst";
  host.files[kSession] = session("/p/laatst.bwproj", false);
  host.files["/p/laatst.bwproj"] = serializeProject(last);
  host.files["/p/schuur.gan"] = kSmallGan;
  host.files["/p/kapot.xml"] = "<Project";
  std::optional<RestoredProject> restored;
  persistence.restoreWithFile("/p/kapot.xml", [&](RestoredProject r) { restored = std::move(r); });
  settle();
  ASSERT_TRUE(restored);
  EXPECT_EQ(restored->file.project.name, "Laatst");
  EXPECT_EQ(persistence.takeRestoreMessage(), "Dit bestand is niet leesbaar als MS Project XML: "
                                              "de XML is beschadigd of onvolledig (regel 1).");
  EXPECT_TRUE(ui.importReports.empty());

  persistence.restoreWithFile("/p/schuur.gan", [&](RestoredProject r) {
    state.loadDocument(std::move(r.file), r.filePath, r.touched, r.saveStatus);
  });
  settle();
  EXPECT_EQ(state.file.project.name, "Schuur");
  EXPECT_EQ(state.filePath, std::nullopt);
  EXPECT_EQ(state.saveStatus, SaveStatus::unsaved);
  EXPECT_EQ(ui.importReports, (std::vector<std::vector<std::string>>{{"Resources (niet overgenomen): 1"}}));
  host.saveAnswers = {std::nullopt};
  host.calls.clear();
  persistence.saveCommand(false);
  settle();
  ASSERT_EQ(host.callNames().front(), "saveFileDialog");
  EXPECT_EQ(baseName(host.calls.front().content), "schuur.bwproj");
}

TEST_F(PersistenceTest, OpenPathFollowsTheOpenRules) {
  restore();
  edit("Bewerkt");  // touched, without a file: the question comes first
  host.files["/p/ander.bwproj"] = serializeProject(sampleProject());
  ui.answers = {false};
  persistence.openPath("/p/ander.bwproj");
  settle();
  EXPECT_EQ(ui.questions.size(), 1u);
  EXPECT_EQ(state.file.project.name, "Bewerkt");
  ui.answers = {true};
  persistence.openPath("/p/ander.bwproj");
  settle();
  EXPECT_EQ(state.filePath, "/p/ander.bwproj");
  EXPECT_EQ(state.file.project.name, "Voorbeeld bouwproject");
}

TEST(PersistenceLifetime, HooksLeaveWithThePersistence) {
  FakeHost host;
  FakeUi ui;
  ManualScheduler clock;
  AppState state;
  {
    Persistence persistence{state, host, ui, clock};
    persistence.installHooks();
    state.applyEdit([](ProjectFile& f) { f.project.name = "Een"; });
    EXPECT_EQ(clock.pending(), 1);
  }
  EXPECT_EQ(clock.pending(), 0);  // its autosave timer went with it
  state.applyEdit([](ProjectFile& f) { f.project.name = "Twee"; });
  state.loadDocument(sampleProject(), std::nullopt, false, SaveStatus::unsaved);
  EXPECT_EQ(clock.pending(), 0);
}

TEST_F(PersistenceTest, SavesNeverOverlap) {
  restore();
  edit("A");
  host.hold("write_text_file");
  clock.advance(800);
  settle();
  persistence.queueSave(true);
  persistence.queueSave(true);
  settle();
  EXPECT_EQ(host.heldCount("write_text_file"), 1);  // the others wait for the first
  for (int i = 0; i < 6; ++i) {
    host.release("write_text_file");
    host.hold("write_text_file");
    settle();
  }
  host.release("write_text_file");
  settle();
  EXPECT_EQ(writesTo(kAutosave), 3);
  EXPECT_FALSE(persistence.saveRunning());
}

}  // namespace
}  // namespace bw

BW_QT_TEST_MAIN(QCoreApplication)

namespace bw {
namespace {

// Another program changed the project's file: it is never overwritten without the question, and
// the work is kept in the autosave copy meanwhile.
TEST_F(PersistenceTest, AFileChangedOutsideIsNeverOverwrittenWithoutTheQuestion) {
  using Choice = UiPort::OutsideChange;
  ProjectFile outside = sampleProject();
  outside.project.name = "Van buiten";
  struct Case {
    Choice choice;
    const char* fileAfter;   // "ours", "theirs"
    const char* shownAfter;  // the document's name after the choice
  } cases[] = {
      {Choice::none, "theirs", "Van ons"},
      {Choice::overwrite, "ours", "Van ons"},
      {Choice::reload, "theirs", "Van buiten"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.choice));
    host.files = {{kSession, session("/p/a.bwproj", false)},
                  {"/p/a.bwproj", serializeProject(sampleProject())}};
    restore();
    ASSERT_EQ(state.filePath, std::string("/p/a.bwproj"));
    edit("Van ons");
    host.files["/p/a.bwproj"] = serializeProject(outside);  // a colleague saved meanwhile
    ui.outsideAnswers = {c.choice};
    const int asked = ui.outsideAsked;
    persistence.saveCommand(false);
    settle();
    EXPECT_EQ(ui.outsideAsked, asked + 1);
    EXPECT_EQ(keptName(), "Van ons");  // the work is kept in a named recovery copy
    const auto onDisk = parseProjectText(host.files["/p/a.bwproj"]);
    ASSERT_TRUE(onDisk.ok());
    EXPECT_EQ(onDisk.file->project.name, std::string(c.fileAfter) == "ours" ? "Van ons" : "Van buiten");
    EXPECT_EQ(state.file.project.name, c.shownAfter);
  }
  // After "Overschrijven" or a reload the file is ours again: the next save asks nothing.
  const int asked = ui.outsideAsked;
  edit("Verder");
  persistence.saveCommand(false);
  settle();
  EXPECT_EQ(ui.outsideAsked, asked);
  EXPECT_EQ(parseProjectText(host.files["/p/a.bwproj"]).file->project.name, "Verder");
}

// Work that a held-back save kept in a recovery copy is not left for the untitled autosave to
// overwrite: a start after the program was killed at the question offers the copy, and a
// hand-over at that moment names the copy in its question instead of the untitled text.
TEST_F(PersistenceTest, AHeldBackSaveLeavesANamedCopyThatTheNextStartOffers) {
  ProjectFile outside = sampleProject();
  outside.project.name = "Van buiten";
  host.files = {{kSession, session("/p/a.bwproj", false)},
                {"/p/a.bwproj", serializeProject(sampleProject())},
                {"/p/ander.bwproj", serializeProject(outside)}};
  restore();
  edit("Van ons");
  host.files["/p/a.bwproj"] = serializeProject(outside);
  ui.outsideAnswers = {UiPort::OutsideChange::none};
  clock.advance(800);
  settle();
  EXPECT_EQ(keptName(), "Van ons");

  // A file handed over now: the save is held back again, and the question says where the work is.
  ui.answers = {false};
  persistence.openPath("/p/ander.bwproj");
  settle();
  ASSERT_FALSE(ui.questions.empty());
  EXPECT_EQ(ui.questions.back(),
            "De laatste wijzigingen konden niet in het projectbestand worden opgeslagen; ze staan "
            "in de herstelkopie /data/nl.balkwerk.planner/herstel-20261215-143000.bwproj. Doorgaan?");
  EXPECT_EQ(state.file.project.name, "Van ons");

  // Killed here: the next start opens the copy (the session record knows nothing of it).
  AppState next;
  Persistence again(next, host, ui, clock);
  std::optional<RestoredProject> restored;
  again.restoreLastProject([&](RestoredProject r) { restored = std::move(r); });
  settle();
  ASSERT_TRUE(restored);
  EXPECT_EQ(restored->file.project.name, "Van ons");
  EXPECT_EQ(restored->filePath, "/data/nl.balkwerk.planner/herstel-20261215-143000.bwproj");
  EXPECT_EQ(host.files[kSession], session(restored->filePath->c_str(), false));
}

// A recovery copy written when the session record could not be (a full or read-only data
// folder): the next start looks in every place a copy may go and opens the newest one that is
// newer than the record; an older one is left alone.
TEST_F(PersistenceTest, TheNewestRecoveryCopyAnywhereComesBack) {
  const std::string home = QDir::homePath().toStdString() + "/herstel-20261214-090000.bwproj";
  const std::string temp = QDir::tempPath().toStdString() + "/herstel-20261215-090000.bwproj";
  ProjectFile older = sampleProject();
  older.project.name = "Ouder";
  ProjectFile newer = sampleProject();
  newer.project.name = "Nieuwer";
  host.files = {{kSession, session("/p/a.bwproj", false)},
                {"/p/a.bwproj", serializeProject(sampleProject())},
                {home, serializeProject(older)},
                {temp, serializeProject(newer)}};
  host.modified = {{kSession, 10}, {home, 20}, {temp, 30}};
  restore();
  EXPECT_EQ(state.file.project.name, "Nieuwer");
  EXPECT_EQ(state.filePath, temp);

  // Older than the record: the record's project.
  host.modified = {{home, 1}, {temp, 2}};
  host.files[kSession] = session("/p/a.bwproj", false);
  host.modified[kSession] = 3;
  restore();
  EXPECT_EQ(state.filePath, std::string("/p/a.bwproj"));
}

// The last eight projects opened or saved, newest first and each once, kept in the data folder
// across starts; a file that is gone is marked, and can be taken out of the list.
TEST_F(PersistenceTest, RecentProjectsAreKeptNewestFirst) {
  restore();
  for (int i = 1; i <= 10; ++i) {
    const std::string path = "/p/plan" + std::to_string(i) + ".bwproj";
    host.files[path] = serializeProject(sampleProject());
    persistence.openPath(path);
    settle();
  }
  persistence.openPath("/p/plan4.bwproj");
  settle();
  const auto paths = [](const std::vector<RecentProject>& list) {
    std::vector<std::string> out;
    for (const RecentProject& r : list) out.push_back(r.path + (r.missing ? " (weg)" : ""));
    return out;
  };
  EXPECT_EQ(paths(persistence.recentProjects()),
            (std::vector<std::string>{"/p/plan4.bwproj", "/p/plan10.bwproj", "/p/plan9.bwproj",
                                      "/p/plan8.bwproj", "/p/plan7.bwproj", "/p/plan6.bwproj",
                                      "/p/plan5.bwproj", "/p/plan3.bwproj"}));

  // The next start reads the list back and sees which files are gone.
  host.files.erase("/p/plan9.bwproj");
  AppState next;
  Persistence again(next, host, ui, clock);
  again.loadRecent(std::string("/p/plan2.bwproj"));
  settle();
  EXPECT_EQ(paths(again.recentProjects()),
            (std::vector<std::string>{"/p/plan2.bwproj", "/p/plan4.bwproj", "/p/plan10.bwproj",
                                      "/p/plan9.bwproj (weg)", "/p/plan8.bwproj",
                                      "/p/plan7.bwproj", "/p/plan6.bwproj", "/p/plan5.bwproj"}));
  again.forgetRecent("/p/plan9.bwproj");
  settle();
  EXPECT_EQ(again.recentProjects().size(), 7u);
  AppState third;
  Persistence once(third, host, ui, clock);
  once.loadRecent(std::nullopt);
  settle();
  EXPECT_EQ(once.recentProjects(), again.recentProjects());
  once.forgetRecent(std::string());
  settle();
  EXPECT_EQ(host.files["/data/nl.balkwerk.planner/recent.json"], "[]\n");
}

// A project on a disk that was taken away while it was open: its path now names an empty mount
// point (another folder) or nothing. The save fails and keeps the work in the autosave copy
// instead of writing a stray file there; once the disk is back the next save writes the file.
TEST_F(PersistenceTest, AFileWhoseFolderWasTakenAwayIsNotWrittenElsewhere) {
  for (const host::FolderId removed :
       {host::FolderId{true, 7, 1}, host::FolderId{false, 0, 0}}) {
    SCOPED_TRACE(removed.exists);
    host.files = {{kSession, session("/stick/plan.bwproj", false)},
                  {"/stick/plan.bwproj", serializeProject(sampleProject())}};
    host.folders.clear();
    restore();
    ASSERT_EQ(state.filePath, std::string("/stick/plan.bwproj"));
    const std::string original = host.files["/stick/plan.bwproj"];
    host.files.erase("/stick/plan.bwproj");
    host.folders["/stick"] = removed;
    edit("Op de stick");
    clock.advance(800);
    settle();
    EXPECT_EQ(host.files.count("/stick/plan.bwproj"), 0u);
    EXPECT_EQ(state.saveStatus, SaveStatus::error);
    ASSERT_FALSE(ui.toasts.empty());
    EXPECT_EQ(ui.toasts.back(), "Het projectbestand kon niet worden opgeslagen.");
    EXPECT_EQ(keptName(), "Op de stick");

    // The disk is back with the file as it was: the next save writes it.
    host.folders.clear();
    host.files["/stick/plan.bwproj"] = original;
    edit("Terug");
    clock.advance(800);
    settle();
    EXPECT_EQ(state.saveStatus, SaveStatus::saved);
    EXPECT_EQ(parseProjectText(host.files["/stick/plan.bwproj"]).file->project.name, "Terug");
  }
  // A file deleted from its own folder is written there again, as before.
  host.files.erase("/stick/plan.bwproj");
  edit("Opnieuw");
  clock.advance(800);
  settle();
  EXPECT_EQ(parseProjectText(host.files["/stick/plan.bwproj"]).file->project.name, "Opnieuw");
}

}  // namespace
}  // namespace bw

namespace bw {
namespace {

// A project text of about 200 kB: long enough for the parser to look at a stop request.
std::string largeProjectText(const std::string& name) {
  ProjectFile file = sampleProject();
  file.project.name = name;
  file.project.description = std::string(200'000, 'x');
  return serializeProject(file);
}

TEST_F(PersistenceTest, LargeFilesAreParsedOnAWorkerWithProgressAndCancel) {
  restore();
  persistence.backgroundParseBytes = 1000;
  host.files["/p/groot.bwproj"] = largeProjectText("Groot");

  // Opened: nothing is loaded until the worker is done; after a moment the read shows itself,
  // and Annuleren stops it without a message or a change.
  persistence.openPath("/p/groot.bwproj");
  settle();
  EXPECT_EQ(clock.backgroundPending(), 1);
  EXPECT_EQ(state.file.project.name, "Voorbeeld bouwproject");
  EXPECT_FALSE(ui.readProgressShown);
  clock.advance(Persistence::readProgressDelay);
  ASSERT_TRUE(ui.readProgressShown);
  ASSERT_TRUE(ui.readCancel);
  ui.readCancel();
  clock.finishBackground();
  settle();
  EXPECT_FALSE(ui.readProgressShown);
  EXPECT_EQ(state.file.project.name, "Voorbeeld bouwproject");
  EXPECT_FALSE(state.filePath);
  EXPECT_TRUE(ui.toasts.empty());

  // Let through, it loads by the Open rules; a short one never shows the progress.
  ui.readProgress.clear();
  persistence.openPath("/p/groot.bwproj");
  settle();
  clock.finishBackground();
  settle();
  EXPECT_EQ(state.file.project.name, "Groot");
  EXPECT_EQ(state.filePath, "/p/groot.bwproj");
  EXPECT_EQ(host.files[kSession], R"({"filePath":"/p/groot.bwproj","useAutosave":false})");
  EXPECT_TRUE(ui.readProgress.empty());
  EXPECT_EQ(clock.pending(), 0);  // its progress timer went with it

  // A document chosen while the read runs (here: New) is the one that stays.
  persistence.openPath("/p/groot.bwproj");
  settle();
  ASSERT_EQ(clock.backgroundPending(), 1);
  persistence.newCommand();
  settle();
  ASSERT_EQ(state.file.project.name, "Nieuw project");
  clock.finishBackground();
  settle();
  EXPECT_EQ(state.file.project.name, "Nieuw project");
  EXPECT_FALSE(state.filePath);
  EXPECT_EQ(host.files[kSession], R"({"filePath":null,"useAutosave":false})");
  EXPECT_TRUE(ui.toasts.empty());

  // A refused one gives the message of an invalid project.
  host.files["/p/kapot.bwproj"] = std::string(5000, '[');
  persistence.openPath("/p/kapot.bwproj");
  settle();
  clock.finishBackground();
  settle();
  EXPECT_EQ(ui.toasts, std::vector<std::string>{"Dit bestand is geen geldig Balkwerk-project."});
  EXPECT_EQ(state.file.project.name, "Nieuw project");
}

// A file that takes long to come off its disk shows the progress from the start of the read, and
// Annuleren stops the open before any text arrives; what arrives later is dropped.
TEST_F(PersistenceTest, ASlowReadShowsItsProgressAndCanBeStoppedBeforeTheTextArrives) {
  restore();
  host.files["/p/traag.bwproj"] = largeProjectText("Traag");
  host.hold("read_text_file");
  persistence.openPath("/p/traag.bwproj");
  settle();
  EXPECT_FALSE(ui.readProgressShown);
  clock.advance(Persistence::readProgressDelay);
  ASSERT_TRUE(ui.readProgressShown);
  ASSERT_TRUE(ui.readCancel);
  ui.readCancel();
  host.release("read_text_file");
  settle();
  clock.finishBackground();
  settle();
  EXPECT_FALSE(ui.readProgressShown);
  EXPECT_EQ(state.file.project.name, "Voorbeeld bouwproject");
  EXPECT_TRUE(ui.toasts.empty());
  EXPECT_EQ(clock.pending(), 0);

  // Not stopped: the parse goes on under the same progress, and the plan opens.
  host.hold("read_text_file");
  persistence.openPath("/p/traag.bwproj");
  settle();
  clock.advance(Persistence::readProgressDelay);
  ASSERT_TRUE(ui.readProgressShown);
  host.release("read_text_file");
  settle();
  clock.finishBackground();
  settle();
  EXPECT_FALSE(ui.readProgressShown);
  EXPECT_EQ(state.file.project.name, "Traag");
  EXPECT_EQ(clock.pending(), 0);
}

TEST_F(PersistenceTest, LargeDocumentsAreWrittenOutOnAWorkerFromACopy) {
  restore();
  persistence.backgroundSaveRecords = 0;
  host.calls.clear();
  edit("Eerste");
  clock.advance(autosaveDelay);
  settle();
  ASSERT_EQ(clock.backgroundPending(), 1);
  EXPECT_TRUE(host.calls.empty());
  EXPECT_EQ(state.saveStatus, SaveStatus::saving);
  // An edit while the text is made goes to the window's document, not into this save.
  edit("Tweede");
  clock.finishBackground();
  settle();
  EXPECT_EQ(parseProjectText(host.files[kAutosave]).file->project.name, "Eerste");
  EXPECT_EQ(state.saveStatus, SaveStatus::unsaved);
  clock.advance(autosaveDelay);
  settle();
  clock.finishBackground();
  settle();
  EXPECT_EQ(parseProjectText(host.files[kAutosave]).file->project.name, "Tweede");
  EXPECT_EQ(state.saveStatus, SaveStatus::saved);
}

TEST_F(PersistenceTest, AStartUpReadShowsItsProgressWithoutCancel) {
  host.files["/p/groot.bwproj"] = largeProjectText("Groot");
  host.files[kSession] = session("/p/groot.bwproj", false);
  persistence.backgroundParseBytes = 1000;
  std::optional<RestoredProject> restored;
  persistence.restoreLastProject([&](RestoredProject r) { restored = std::move(r); });
  settle();
  clock.advance(Persistence::readProgressDelay + 250);
  // Shown, and brought up to date every 100 ms, with no way to stop it: nothing else to show.
  EXPECT_EQ(ui.readProgress.size(), 3u);
  EXPECT_FALSE(ui.readCancel);
  EXPECT_FALSE(restored);
  clock.finishBackground();
  ASSERT_TRUE(restored);
  EXPECT_EQ(restored->file.project.name, "Groot");
  EXPECT_FALSE(ui.readProgressShown);
}

TEST(PersistenceLifetime, ASaveOutlivingThePersistenceWritesNothing) {
  FakeHost host;
  FakeUi ui;
  ManualScheduler clock;
  AppState state;
  {
    Persistence persistence{state, host, ui, clock};
    persistence.installHooks();
    persistence.backgroundSaveRecords = 0;
    state.applyEdit([](ProjectFile& f) { f.project.name = "Een"; });
    clock.advance(autosaveDelay);
    ASSERT_EQ(clock.backgroundPending(), 1);
  }
  clock.finishBackground();
  host.settle();
  EXPECT_TRUE(host.files.empty());
}

TEST(PersistenceLifetime, AParseOutlivingThePersistenceIsDropped) {
  FakeHost host;
  FakeUi ui;
  ManualScheduler clock;
  AppState state;
  host.files["/p/groot.bwproj"] = largeProjectText("Groot");
  const ProjectFile before = state.file;
  {
    Persistence persistence{state, host, ui, clock};
    persistence.backgroundParseBytes = 1000;
    persistence.openPath("/p/groot.bwproj");
    for (int i = 0; i < 10; ++i) {
      host.settle();
      clock.advance(0);
    }
    clock.advance(Persistence::readProgressDelay);
    ASSERT_EQ(clock.backgroundPending(), 1);
    ASSERT_TRUE(ui.readProgressShown);
  }
  EXPECT_FALSE(ui.readProgressShown);  // the box went with it
  EXPECT_EQ(clock.pending(), 0);
  clock.finishBackground();  // the answer finds nobody and changes nothing
  EXPECT_EQ(state.file, before);
}

}  // namespace
}  // namespace bw
