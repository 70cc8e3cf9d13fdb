// Persistence on the real file services and real timers, in a temporary data folder.

#include "qt_test_main.h"
#include <QCoreApplication>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "app/persistence.h"
#include "document/file_format.h"
#include "document/sample.h"
#include "fake_ui.h"
#include "host/desktop_file_services.h"
#include "host/file_ops.h"

namespace fs = std::filesystem;

namespace bw {
namespace {

// The desktop file services with a save dialog that answers a fixed path.
struct Host : host::DesktopFileServices {
  // The path the save dialog hands back; while it is empty, the dialog answers without a path.
  std::optional<std::string> saveAnswer;
  // The answer comes before this call returns, so code that opens the dialog must cope with its
  // callback running at once.
  void openFileDialog(host::OpenDialogOptions, host::Callback<std::optional<std::string>> done) override {
    done(host::Answer<std::optional<std::string>>::success(std::nullopt));
  }
  void saveFileDialog(host::SaveDialogOptions, host::Callback<std::optional<std::string>> done) override {
    done(host::Answer<std::optional<std::string>>::success(saveAnswer));
  }
  // The callback is dropped and never called, so a test that waited for an image would run into
  // the time limit of waitFor.
  void chooseImageFile(host::OpenDialogOptions, std::size_t,
                       host::Callback<std::optional<host::ChosenImage>>) override {}
  void setWindowTitle(std::string, host::Callback<host::Done>) override {}
  // The handler is not kept, which is why a test that closes the program calls closeRequestHandler
  // itself.
  void registerCloseHandler(host::CloseHandler) override {}
  void destroyWindow() override {}
};

// Runs the event loop until `done` holds (bounded; the assertions do not depend on the time).
template <typename Pred>
bool waitFor(Pred done) {
  // The steady clock keeps the limit right when the system time is changed during a run.
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!done() && std::chrono::steady_clock::now() < limit) {
    // Timers and queued callbacks run only inside this call; sleeping alone would never make the
    // condition true.
    QCoreApplication::processEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  // Asked once more after the loop, so a condition that came true in the last round counts even if
  // the limit has passed.
  return done();
}

// Each test starts with an empty data folder. The Run objects a test makes one after another stand
// for successive program starts and share nothing but that folder.
class EndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs that run at the same time out of each other's folder.
    dir = fs::temp_directory_path() / ("bw-e2e-" + std::to_string(::getpid()));
    // Clears what an aborted run with the same process id may have left; a folder that does not
    // exist is no error here.
    fs::remove_all(dir);
    ::setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
    dataDir = dir / "data" / "nl.balkwerk.planner";
  }
  void TearDown() override { fs::remove_all(dir); }

  // One program run: restore, then the test body, then a clean stop.
  struct Run {
    Host host;
    bwtest::FakeUi ui;
    std::unique_ptr<Scheduler> clock = makeQtScheduler();
    AppState state;
    // Built from the four members above it, so it must stay last: members are constructed in
    // declaration order and destroyed in reverse.
    Persistence persistence{state, host, ui, *clock};
    Run() {
      persistence.installHooks();
      bool restored = false;
      persistence.restoreLastProject([&](RestoredProject r) {
        state.loadDocument(std::move(r.file), r.filePath, r.touched, r.saveStatus);
        restored = true;
      });
      // The callback writes to a local variable, so the constructor has to wait for it here. A
      // constructor cannot use the ASSERT macros, hence EXPECT.
      EXPECT_TRUE(waitFor([&] { return restored; }));
    }
  };

  fs::path dir;
  fs::path dataDir;
};

TEST_F(EndToEnd, AutosaveCopyComesBackAtTheNextStart) {
  {
    Run first;
    // With nothing stored yet, the restore delivers the sample project.
    EXPECT_EQ(first.state.file, sampleProject());
    first.state.applyEdit([](ProjectFile& f) { f.tasks.edit(0).progress = 42; });
    EXPECT_TRUE(waitFor([&] { return first.state.saveStatus == SaveStatus::saved; }));
    EXPECT_TRUE(fs::exists(dataDir / "autosave.bwproj"));
    // No project file was chosen, so the record holds a null path and sends the next start to the
    // autosave copy.
    EXPECT_EQ(*host::readTextFileNow((dataDir / "session.json").string()).value,
              R"({"filePath":null,"useAutosave":true})");
  }
  Run second;
  EXPECT_EQ(second.state.file.tasks[0].progress, 42);
  EXPECT_FALSE(second.state.filePath);
  EXPECT_EQ(second.state.saveStatus, SaveStatus::saved);
  EXPECT_EQ(second.persistence.takeRestoreMessage(), "");
}

TEST_F(EndToEnd, ProjectFileComesBackAtTheNextStart) {
  // Neither the folder "plannen" nor the extension exists yet: saving has to create the one and
  // append the other.
  const std::string file = (dir / "plannen" / "Woning").string();
  {
    Run first;
    first.state.applyEdit([](ProjectFile& f) { f.project.name = "Woning Noord"; });
    first.host.saveAnswer = file;
    bool saved = false;
    first.persistence.saveCommand(true, [&] { saved = true; });
    EXPECT_TRUE(waitFor([&] { return saved; }));
    EXPECT_EQ(first.ui.toasts.back(), "Opgeslagen: Woning.bwproj");
    // No event loop runs between this edit and the close request, so no timer can have written it
    // before closing does.
    first.state.applyEdit([](ProjectFile& f) { f.tasks.edit(1).progress = 7; });
    // Closing writes the pending change at once.
    bool finished = false, prevented = false;
    first.persistence.closeRequestHandler([&] { prevented = true; }, [&] { finished = true; });
    EXPECT_TRUE(waitFor([&] { return finished; }));
    EXPECT_FALSE(prevented);
  }
  Run second;
  EXPECT_EQ(second.state.filePath, file + ".bwproj");
  EXPECT_EQ(second.state.file.project.name, "Woning Noord");
  EXPECT_EQ(second.state.file.tasks[1].progress, 7);
  EXPECT_EQ(second.state.saveStatus, SaveStatus::saved);
  EXPECT_FALSE(fs::exists(file + ".bwproj.tmp"));
}

}  // namespace
}  // namespace bw

// Timers and processEvents need an application object; QCoreApplication provides one without
// needing a display.
BW_QT_TEST_MAIN(QCoreApplication)
