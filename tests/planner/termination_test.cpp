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

#include "document/file_format.h"
#include "planner/application.h"

namespace fs = std::filesystem;

namespace bw {
namespace {

std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(Termination, ASignalShortlyAfterAnEditWritesItBeforeTheProgramEnds) {
  setTodaySource([] { return *IsoDate::parse("2026-12-15"); });
  const fs::path data = fs::temp_directory_path() / ("bw-term-" + std::to_string(::getpid()));
  fs::remove_all(data);
  const char* oldXdg = std::getenv("XDG_DATA_HOME");
  const std::string savedXdg = oldXdg ? oldXdg : "";
  ::setenv("XDG_DATA_HOME", data.c_str(), 1);
  const fs::path autosave = data / "nl.balkwerk.planner" / "autosave.bwproj";

  for (int signal : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    Application app;
    app.window().show();
    bool ready = false;
    app.start([&] { ready = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return ready; }, 30000));
    const std::string name = "Voor het einde " + std::to_string(signal);
    app.state().applyEdit([&](ProjectFile& f) { f.project.name = name; });
    ASSERT_TRUE(app.persistence().autosavePending());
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
    const auto written = parseProjectText(readFile(autosave));
    ASSERT_TRUE(written.ok());
    EXPECT_EQ(written.file->project.name, name);
    EXPECT_EQ(app.state().saveStatus, SaveStatus::saved);
  }

  if (oldXdg) ::setenv("XDG_DATA_HOME", savedXdg.c_str(), 1); else ::unsetenv("XDG_DATA_HOME");
  fs::remove_all(data);
  setTodaySource({});
}

}  // namespace
}  // namespace bw
