// Ending the program from outside writes the pending work first: a real signal delivered to
// the process, the desktop host's real file services and a real data folder.

#include <QApplication>
#include <QTimer>
#include <QTest>
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/file_names.h"
#include "document/file_format.h"
#include "document/messages.h"
#include "document/sample.h"
#include "planner/application.h"

namespace fs = std::filesystem;

namespace bw {
namespace {

// Reads the whole file unchanged. A file that cannot be opened gives an empty string rather than
// an exception, so the checks on the parsed result must catch it.
std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(Termination, ASignalShortlyAfterAnEditWritesItBeforeTheProgramEnds) {
  // The clock is fixed for the whole test; the empty source at the end takes this one away again
  // for the tests that follow.
  setTodaySource([] { return *IsoDate::parse("2026-12-15"); });
  const fs::path data = fs::temp_directory_path() / ("bw-term-" + std::to_string(::getpid()));
  fs::remove_all(data);
  const char* oldXdg = std::getenv("XDG_DATA_HOME");
  // The value is copied before setenv, which may invalidate the pointer getenv returned. From here
  // on oldXdg only tells whether the variable was set at all.
  const std::string savedXdg = oldXdg ? oldXdg : "";
  ::setenv("XDG_DATA_HOME", data.c_str(), 1);
  const fs::path autosave = data / "nl.balkwerk.planner" / "autosave.bwproj";

  // Both rounds share one data folder, so the second starts with the autosave of the first still
  // there. The signal's number in the project name keeps them apart: a leftover from the first
  // round cannot pass for the write of the second.
  for (int signal : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    Application app;
    app.window().show();
    bool ready = false;
    app.start([&] { ready = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return ready; }, 30000));
    const std::string name = "Voor het einde " + std::to_string(signal);
    app.state().applyEdit([&](ProjectFile& f) { f.project.name = name; });
    // The edit must still be unwritten here, otherwise an ordinary autosave and not the signal
    // could account for the file found below.
    ASSERT_TRUE(app.persistence().autosavePending());
    // Raised from a timer so that it arrives while exec() is running, as a signal from outside
    // would.
    QTimer::singleShot(200, [signal] { ::raise(signal); });
    // Only a safety net: the signal ends the loop long before.
    bool timedOut = false;
    QTimer::singleShot(30000, [&] {
      timedOut = true;
      QApplication::quit();
    });
    QApplication::exec();
    EXPECT_FALSE(timedOut);
    EXPECT_FALSE(app.window().isVisible());
    // The file is read while app still exists, so the write cannot be the work of its destructor.
    const auto written = parseProjectText(readFile(autosave));
    ASSERT_TRUE(written.ok());
    EXPECT_EQ(written.file->project.name, name);
    EXPECT_EQ(app.state().saveStatus, SaveStatus::saved);
  }

  if (oldXdg) ::setenv("XDG_DATA_HOME", savedXdg.c_str(), 1); else ::unsetenv("XDG_DATA_HOME");
  fs::remove_all(data);
  setTodaySource({});
}

TEST(Termination, ASignalWhenTheSaveFailsLeavesARecoveryCopyThatTheNextStartOpens) {
  setTodaySource([] { return *IsoDate::parse("2026-12-15"); });
  const fs::path root = fs::temp_directory_path() / ("bw-herstel-" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root);
  const fs::path data = root / "data";
  const char* oldXdg = std::getenv("XDG_DATA_HOME");
  const std::string savedXdg = oldXdg ? oldXdg : "";
  ::setenv("XDG_DATA_HOME", data.c_str(), 1);
  // The project's folder is a file: no write there can succeed, not even as root.
  std::ofstream(root / "blokkade") << "geen map";
  // The target lies beneath a regular file, so opening it fails on the path itself and not on
  // permissions, which root would pass.
  const std::string target = (root / "blokkade" / "plan.bwproj").string();
  std::string recovered;
  {
    Application app;
    app.window().show();
    bool ready = false;
    app.start([&] { ready = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return ready; }, 30000));
    // Loaded as saved under the blocked path, so the edit on the next line is the only work that
    // is still to be written.
    app.state().loadDocument(sampleProject(), target, true, SaveStatus::saved);
    app.state().applyEdit([](ProjectFile& f) { f.project.name = "Niet kwijt"; });
    QTimer::singleShot(200, [] { ::raise(SIGTERM); });
    bool timedOut = false;
    QTimer::singleShot(30000, [&] {
      timedOut = true;
      QApplication::quit();
    });
    // The exit status differs from a normal end: 1 tells the caller that the project could not be
    // written to its own file.
    EXPECT_EQ(QApplication::exec(), 1);
    EXPECT_FALSE(timedOut);
    // The copy's exact name is not known beforehand, so the folder is searched for a name that
    // isRecoveryFile accepts.
    for (const auto& entry : fs::directory_iterator(data / "nl.balkwerk.planner")) {
      if (isRecoveryFile(entry.path().string())) recovered = entry.path().string();
    }
    ASSERT_FALSE(recovered.empty()) << "no herstel-….bwproj in the data folder";
    const auto written = parseProjectText(readFile(recovered));
    ASSERT_TRUE(written.ok());
    EXPECT_EQ(written.file->project.name, "Niet kwijt");
    // The session record has to name the copy and not the blocked target, since the start in the
    // next block has nothing else from this test to lead it there.
    const auto session = parseSessionRecord(readFile(data / "nl.balkwerk.planner" / "session.json"));
    ASSERT_TRUE(session);
    EXPECT_EQ(session->filePath, recovered);
  }
  {
    // The next start opens the copy and says so.
    Application app;
    // The first Application ended with its block, so this one knows only what lies in the data
    // folder.
    app.window().show();
    bool ready = false;
    app.start([&] { ready = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return ready; }, 30000));
    EXPECT_EQ(app.state().filePath, recovered);
    EXPECT_EQ(app.state().file.project.name, "Niet kwijt");
    EXPECT_EQ(app.window().toast()->text().toStdString(), std::string(msg(Msg::recoveryOpened)));
  }
  if (oldXdg) ::setenv("XDG_DATA_HOME", savedXdg.c_str(), 1); else ::unsetenv("XDG_DATA_HOME");
  fs::remove_all(root);
  setTodaySource({});
}

}  // namespace
}  // namespace bw
