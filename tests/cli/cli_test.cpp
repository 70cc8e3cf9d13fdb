// Runs the real balkwerk-cli executable on files in a temporary folder.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <vector>

#include "contract_plan.h"
#include "document/file_format.h"
#include "document/sample.h"

namespace fs = std::filesystem;

namespace {

// Fixture that gives each test a folder of its own and starts the tool as a separate process. run
// goes through the shell and keeps the standard error text in stderr_; runLimited forks and
// executes the tool directly, so that it can set a processor limit and measure memory. Expected
// exit codes are 0 for success, 1 when the work itself fails and 2 for a wrong command line.
class Cli : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name together make the folder unique, so tests running at the
    // same time in separate processes do not touch each other's files.
    dir_ = fs::temp_directory_path() /
           ("bw-cli-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A process id can come round again, so a folder left by an aborted run is emptied before the
    // new one is made.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Only joins the name to the folder; nothing is created, so it serves just as well for files
  // that must be missing. The result goes into shell commands without quotes, so names here must
  // hold no blanks.
  std::string path(const std::string& name) const { return (dir_ / name).string(); }

  // Replaces the whole file. Binary mode keeps byte order marks, Latin-1 bytes and line ends as
  // given, and the temporary stream closes at the end of the statement, so the bytes are on file
  // before the next run starts.
  static void write(const std::string& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
  }
  // A file that cannot be opened reads as an empty string, so a missing output shows up as a
  // failed comparison and not as an exception.
  static std::string read(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }

  // Runs the tool; returns its exit code and fills stderr_.
  int run(const std::string& args, const std::string& out = "/dev/null") {
    const std::string err = path("stderr.txt");
    // The shell splits args at blanks, so a test that needs an empty-looking argument has to put
    // quotes inside the string. The file in out receives standard output alone, which keeps
    // messages out of JSON that a test parses.
    const std::string command = std::string(BW_CLI_PATH) + " " + args + " 2>" + err + " >" + out;
    // system returns a wait status, not an exit code; the macros below unpack it.
    const int status = std::system(command.c_str());
    // Read on each run, so stderr_ holds the text of the latest run only. A test must check it
    // before it calls run again.
    stderr_ = read(err);
    // Exit codes lie between 0 and 255, so -1 can never match an expected one.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // Runs the tool with at most `cpuSeconds` of processor time; gives its exit code (-1 when a
  // signal ended it, as the limit does) and its peak resident memory in MiB.
  std::pair<int, long> runLimited(const std::vector<std::string>& args, int cpuSeconds) {
    // The limit must apply to the tool and not to the test process, so it is set in the child,
    // between fork and exec.
    const pid_t child = ::fork();
    if (child == 0) {
      // Soft and hard limit are the same, and both stay in force across execv. They count
      // processor time, so a busy machine that makes the tool wait does not use them up.
      const rlimit cpu{static_cast<rlim_t>(cpuSeconds), static_cast<rlim_t>(cpuSeconds)};
      ::setrlimit(RLIMIT_CPU, &cpu);
      // By convention the first argument is the program itself. execv takes pointers to non-const
      // characters but does not change them, hence the casts.
      std::vector<char*> argv{const_cast<char*>(BW_CLI_PATH)};
      // These pointers refer to the strings in args, which stay alive until execv replaces the
      // process.
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      // execv finds the end of the list by this null pointer.
      argv.push_back(nullptr);
      // Drops what the tool prints, such as the JSON of plan, from the test log. Standard error is
      // left alone and stderr_ is not filled here. Should execv return, the child leaves with 127
      // at once, without running the exit handlers it inherited from the test process.
      std::freopen("/dev/null", "w", stdout);
      ::execv(BW_CLI_PATH, argv.data());
      ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    ::wait4(child, &status, 0, &usage);
    // Linux reports ru_maxrss in KiB, so 204800 becomes 200 MiB. wait4 gives the usage of this one
    // child, where getrusage would mix in children from earlier runs.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, usage.ru_maxrss / 1024};
  }

  // Made in SetUp and removed with its contents in TearDown, also after a failed assertion.
  fs::path dir_;
  // Standard error of the latest run; the assertions print it to explain an unexpected exit code.
  std::string stderr_;
};

// Ties the tool to the library linked into this test: what it writes must parse to the same
// project and be byte for byte what serializeProject gives.
TEST_F(Cli, SampleIsCanonicalAndReadsBackEqual) {
  ASSERT_EQ(run("sample " + path("s.bwproj")), 0) << stderr_;
  const std::string text = read(path("s.bwproj"));
  const bw::ReadResult back = bw::parseProjectText(text);
  // An ASSERT, because the next line dereferences the file.
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(*back.file, bw::sampleProject());
  EXPECT_EQ(text, bw::serializeProject(bw::sampleProject()));
  // No temporary neighbour of the output may remain after a successful save.
  EXPECT_FALSE(fs::exists(path("s.bwproj.tmp")));

  // Normalizing a file that is already in canonical form must change nothing, so the bytes are
  // compared and not just the parsed project.
  ASSERT_EQ(run("normalize " + path("s.bwproj") + " " + path("n.bwproj")), 0) << stderr_;
  EXPECT_EQ(read(path("n.bwproj")), text);
}

TEST_F(Cli, NormalizeRepairsMessyFilesWithFixedToday) {
  // One input with many defects: two byte order marks, a month of one digit, blanks around a name,
  // a number where a list belongs, a fractional scale and an unknown key.
  write(path("messy.json"),
        "\xEF\xBB\xBF\xEF\xBB\xBF{ \"project\": {\"name\": \"Dak\", \"endDate\": \"2026-9-30\"},\n"
        "  \"phases\": [{\"id\": \"p1\", \"name\": \" Algemeen \", \"order\": 1}], \"tasks\": 5,\n"
        "  \"print\": {\"customScale\": 37.5}, \"zzz\": 1 }");
  ASSERT_EQ(run("normalize --today 2026-09-01 " + path("messy.json") + " " + path("out.bwproj")), 0)
      << stderr_;
  const std::string out = read(path("out.bwproj"));
  // "2026-9-30" does not count as a date, so both dates are filled in from --today: the start is
  // 2026-09-01 and the end lies 90 days later, on 2026-11-30. Without the option the result would
  // change from day to day. The line break and indentation in the text pin the layout as well.
  EXPECT_NE(out.find("\"startDate\": \"2026-09-01\",\n    \"endDate\": \"2026-11-30\""),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("\"name\": \"Algemeen\""), std::string::npos);
  // The 37.5 from the file is rounded to a whole percentage. The comma makes sure the number ends
  // there.
  EXPECT_NE(out.find("\"customScale\": 38,"), std::string::npos);
  // A value of the wrong type becomes an empty list; it does not make the file invalid.
  EXPECT_NE(out.find("\"tasks\": [],"), std::string::npos);
  EXPECT_EQ(out.find("zzz"), std::string::npos);
  // Searching backwards from position 0 can only match at the very start, so this also proves that
  // both byte order marks are gone.
  EXPECT_EQ(out.rfind("{\n  \"version\": 1,", 0), 0u);
}

TEST_F(Cli, RefusedFilesLeaveTheOutputUntouched) {
  // The first three inputs are a list, a project that is null and an object that is never closed.
  // The last holds a lone Latin-1 byte, which is not UTF-8, and so gets the message for a file
  // that cannot be read.
  struct Case {
    std::string input;
    std::string message;
  } cases[] = {
      {"[]", "Dit bestand is geen geldig Balkwerk-project."},
      {"{\"project\": null}", "Dit bestand is geen geldig Balkwerk-project."},
      {"{\"project\": {}", "Dit bestand is geen geldig Balkwerk-project."},
      {"{\"project\": {\"name\": \"caf\xe9\"}}", "Het projectbestand kon niet worden gelezen."},
  };
  for (const auto& c : cases) {
    write(path("in.json"), c.input);
    // Written again for each case, so that one case overwriting it could not hide behind another.
    write(path("out.bwproj"), "old");
    EXPECT_EQ(run("normalize " + path("in.json") + " " + path("out.bwproj")), 1) << c.input;
    EXPECT_NE(stderr_.find(c.message), std::string::npos) << stderr_;
    EXPECT_EQ(read(path("out.bwproj")), "old");
  }
  // A missing input gives the same message as unreadable text, and it too must leave the output as
  // it was.
  EXPECT_EQ(run("normalize " + path("missing.json") + " " + path("out.bwproj")), 1);
  EXPECT_NE(stderr_.find("Het projectbestand kon niet worden gelezen."), std::string::npos);
  EXPECT_EQ(read(path("out.bwproj")), "old");
}

TEST_F(Cli, PlanPrintsThePrintPlanAsJson) {
  const std::string out = path("plan.json");
  ASSERT_EQ(run("plan sample --today 2026-12-15", out), 0) << stderr_;
  const auto plan = nlohmann::json::parse(read(out));
  // The plan carries both the outcome and the choice behind it: the orientation here is the
  // resolved one, while settings still says auto.
  EXPECT_EQ(plan["orientation"], "landscape");
  // In millimetres, the width of A4 on its side. The A3 portrait plan further down has the same
  // 297, so its orientation is checked separately.
  EXPECT_EQ(plan["paperWidth"], 297);
  EXPECT_EQ(plan["scalePercent"], 63);
  EXPECT_EQ(plan["rowBands"], 2);
  EXPECT_EQ(plan["settings"]["orientation"], "auto");
  EXPECT_EQ(plan["recommendation"]["paperSize"], "A4");
  // The size must be certain before pages are indexed, because operator[] on a const JSON array
  // does not check its bounds.
  ASSERT_EQ(plan["pages"].size(), 2u);
  const auto& page = plan["pages"][0];
  EXPECT_EQ(page["rowHeight"], 7);
  EXPECT_EQ(page["headerMode"], "weeks");
  EXPECT_EQ(page["rows"][0]["kind"], "phase");
  EXPECT_EQ(page["rows"][0]["id"], "phase-prep");
  EXPECT_EQ(page["scale"][0]["label"], "Au");
  EXPECT_EQ(page["scale"][0]["level"], 0);
  EXPECT_EQ(plan["pages"][1]["showLogo"], false);

  ASSERT_EQ(run("plan sample --today 2026-12-15 --paper A3 --orientation portrait --fit custom "
                "--scale 37.5 --split manual --pages 3 --margins small --full-page off",
                out),
            0)
      << stderr_;
  const auto custom = nlohmann::json::parse(read(out));
  EXPECT_EQ(custom["orientation"], "portrait");
  EXPECT_EQ(custom["paperWidth"], 297);
  // A scale given on the command line keeps its fraction, whereas normalize rounds the one in a
  // file to 38.
  EXPECT_EQ(custom["settings"]["customScale"], 37.5);
  EXPECT_EQ(custom["settings"]["margins"], "small");
  // Manual splitting takes the number from --pages as the number of columns.
  EXPECT_EQ(custom["columns"], 3);
  EXPECT_EQ(custom["pages"][0]["margin"], 8);

  // A project without phases still gives a plan with one row.
  write(path("p.bwproj"), "{\"project\": {\"name\": \"Leeg\"}}");
  ASSERT_EQ(run("plan " + path("p.bwproj") + " --today 2026-12-15", out), 0) << stderr_;
  EXPECT_EQ(nlohmann::json::parse(read(out))["rowCount"], 1);  // the "Algemeen" phase
  // Nothing runs past the project period here, so no warning may appear.
  EXPECT_EQ(stderr_, "");

  // A plan that runs past its project period says so, for the plan and the PDF alike.
  ASSERT_EQ(run("sample " + path("s.bwproj")), 0);
  // Only the end date of the project moves a week forward; the tasks keep their dates and so stick
  // out. If the sample no longer held this date, find would return npos and replace would throw.
  std::string text = read(path("s.bwproj"));
  const std::string end = "\"endDate\": \"2026-12-22\"";
  text.replace(text.find(end), end.size(), "\"endDate\": \"2026-12-15\"");
  write(path("s.bwproj"), text);
  for (const std::string command :
       {"plan " + path("s.bwproj"), "pdf " + path("s.bwproj") + " " + path("s.pdf")}) {
    // Running past the period is a warning and not a failure: the exit code stays 0 and the output
    // is still made.
    ASSERT_EQ(run(command + " --today 2026-12-15", out), 0) << stderr_;
    // Compared as a whole, so a second message or a repeated one would fail the test.
    EXPECT_EQ(stderr_,
              "5 taken en mijlpalen lopen door tot 22-12-2026, na de einddatum van het project: "
              "buiten de projectperiode, die eindigt op 15-12-2026.\n")
        << command;
  }
}

TEST_F(Cli, MspdiOutAndImportBackWithWhatDidNotFitOnStandardError) {
  ASSERT_EQ(run("sample " + path("s.bwproj")), 0) << stderr_;
  // The word sample in place of a path stands for the built-in project, the same one the sample
  // command has just written to s.bwproj.
  ASSERT_EQ(run("mspdi sample " + path("s.xml")), 0) << stderr_;
  EXPECT_NE(read(path("s.xml")).find("<Project xmlns=\"http://schemas.microsoft.com/project\">"),
            std::string::npos);
  ASSERT_EQ(run("import " + path("s.xml") + " " + path("back.bwproj")), 0) << stderr_;
  // Standard error lists what an import could not take over, so an empty text means that nothing
  // was lost.
  EXPECT_EQ(stderr_, "");
  // The strongest form of the round trip: after going out to XML and back, the project file has
  // the same bytes as the one written directly.
  EXPECT_EQ(read(path("back.bwproj")), read(path("s.bwproj")));

  // The project element has no name, so the imported project must take "schuur" from the file
  // name. The link of type 3 is the finish-finish one.
  write(path("schuur.gan"),
        "<project><tasks><task id=\"1\" name=\"A\" start=\"2026-09-01\" duration=\"2\">"
        "<depend id=\"2\" type=\"3\"/></task><task id=\"2\" name=\"B\" start=\"2026-09-03\" "
        "duration=\"1\"/></tasks></project>");
  ASSERT_EQ(run("import " + path("schuur.gan") + " " + path("schuur.bwproj")), 0) << stderr_;
  // The finish-finish link is taken over.
  EXPECT_EQ(stderr_, "");
  EXPECT_NE(read(path("schuur.bwproj")).find("\"name\": \"schuur\""), std::string::npos);
  EXPECT_NE(read(path("schuur.bwproj")).find("\"type\": \"FF\""), std::string::npos);

  write(path("kapot.xml"), "<Project");
  EXPECT_EQ(run("import " + path("kapot.xml") + " " + path("k.bwproj")), 1);
  // The exact text is expected, with the line number at which the XML breaks off.
  EXPECT_EQ(stderr_, "Dit bestand is niet leesbaar als MS Project XML: de XML is beschadigd of "
                     "onvolledig (regel 1).\n");
  // Checks that a failed import does not leave an empty or half-written project behind.
  EXPECT_FALSE(fs::exists(path("k.bwproj")));
  // Another planner's file in Latin-1, as it says: read (the text check of our own files would
  // refuse it).
  write(path("latin1.gan"), "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><project name=\"Caf\xE9\">"
                            "<tasks><task id=\"1\" name=\"Stelling \xE0 5\" start=\"2026-09-01\" "
                            "duration=\"2\"/></tasks></project>");
  ASSERT_EQ(run("import " + path("latin1.gan") + " " + path("latin1.bwproj")), 0) << stderr_;
  // The single Latin-1 byte E0 has become the two UTF-8 bytes C3 A0, so the text was converted by
  // its declared encoding and not copied.
  EXPECT_NE(read(path("latin1.bwproj")).find("\"name\": \"Stelling \xC3\xA0 5\""),
            std::string::npos);
  // A file that is not there: the Dutch line first, the system's words below it.
  EXPECT_EQ(run("import " + path("weg.xml") + " " + path("k.bwproj")), 1);
  EXPECT_EQ(stderr_, "Het projectbestand kon niet worden gelezen.\n"
                     "  (No such file or directory (os error 2))\n");
  // An unsupported kind of file counts as wrong use, hence 2, while a damaged file of a supported
  // kind gives 1.
  EXPECT_EQ(run("import " + path("s.bwproj") + " " + path("k.bwproj")), 2);  // not an import format
}

TEST_F(Cli, KalenderPrintsTheNonWorkingWeekdaysAsJsonLines) {
  const std::string out = path("kalender.txt");
  ASSERT_EQ(run("kalender 2026", out), 0) << stderr_;
  // The full list for a year without a region. Days in a weekend are left out: in 2026 Tweede
  // Kerstdag falls on a Saturday and is missing here. Bevrijdingsdag is missing because 2026 is
  // not a lustrum year.
  EXPECT_EQ(read(out),
            "{\"date\": \"2026-01-01\", \"name\": \"Nieuwjaarsdag\"}\n"
            "{\"date\": \"2026-04-06\", \"name\": \"Tweede Paasdag\"}\n"
            "{\"date\": \"2026-04-27\", \"name\": \"Koningsdag\"}\n"
            "{\"date\": \"2026-05-14\", \"name\": \"Hemelvaartsdag\"}\n"
            "{\"date\": \"2026-05-25\", \"name\": \"Tweede Pinksterdag\"}\n"
            "{\"date\": \"2026-12-25\", \"name\": \"Eerste Kerstdag\"}\n");
  ASSERT_EQ(run("kalender 2025", out), 0) << stderr_;
  EXPECT_NE(read(out).find("{\"date\": \"2025-05-05\", \"name\": \"Bevrijdingsdag\"}"),
            std::string::npos);  // a lustrum year
  // In turn: no year, two digits, a year below 1000, a word, a surplus argument, an unknown
  // region, and --regio on a command that does not take it.
  for (const char* bad : {"kalender", "kalender 26", "kalender 0999", "kalender twee",
                          "kalender 2026 x", "kalender 2026 --regio oost", "sample x --regio zuid"}) {
    EXPECT_EQ(run(bad), 2) << bad;
  }

  // A region adds its bouwvak; a project adds its own calendar, and a region given on the
  // command line replaces the project's.
  ASSERT_EQ(run("kalender 2026 --regio zuid", out), 0) << stderr_;
  // The bouwvak for zuid runs three weeks, from Monday 27 July to Friday 14 August. The day that
  // must be absent is the Monday after it, since the weekend in between would not be listed
  // anyway.
  const std::string zuid = read(out);
  EXPECT_NE(zuid.find("{\"date\": \"2026-07-27\", \"name\": \"Bouwvak\"}\n"), std::string::npos);
  EXPECT_NE(zuid.find("{\"date\": \"2026-08-14\", \"name\": \"Bouwvak\"}\n"), std::string::npos);
  EXPECT_EQ(zuid.find("2026-08-17"), std::string::npos);
  EXPECT_EQ(stderr_, "");
  // A year whose bouwvak is not built in is said on standard error; the days are still listed.
  ASSERT_EQ(run("kalender 2040 --regio zuid", out), 0) << stderr_;
  EXPECT_EQ(stderr_, "Bouwvak 2040 (Zuid): nog niet bekend — vul de weken in\n");
  EXPECT_NE(read(out).find("{\"date\": \"2040-12-25\", \"name\": \"Eerste Kerstdag\"}"),
            std::string::npos);
  const std::string project = path("kalender.bwproj");
  ASSERT_EQ(run("sample " + project), 0);
  std::string text = read(project);
  // Replacing zero characters inserts the calendar in front of the logo key, inside the project
  // object. The inserted text ends in a comma so that the JSON stays valid.
  text.replace(text.find("\"logo\""), 0,
               "\"calendar\": {\"region\": \"noord\", \"goodFriday\": true, \"closingDays\": "
               "[{\"name\": \"Roostervrij\", \"startDate\": \"2026-12-28\", \"endDate\": \"2026-12-31\"}]},");
  write(project, text);
  ASSERT_EQ(run("kalender 2026 --project " + project, out), 0) << stderr_;
  const std::string own = read(out);
  // Goede Vrijdag is listed because the project asks for it; the plain list for 2026 above does
  // not have it.
  EXPECT_NE(own.find("{\"date\": \"2026-04-03\", \"name\": \"Goede Vrijdag\"}"), std::string::npos);
  EXPECT_NE(own.find("{\"date\": \"2026-07-20\", \"name\": \"Bouwvak\"}"), std::string::npos);
  EXPECT_NE(own.find("{\"date\": \"2026-12-31\", \"name\": \"Roostervrij\"}\n"), std::string::npos);
  ASSERT_EQ(run("kalender 2026 --project " + project + " --regio midden", out), 0) << stderr_;
  // 20 July belongs to the bouwvak of noord, the project's own region. Its absence shows that
  // --regio replaces the region and does not add a second bouwvak.
  EXPECT_EQ(read(out).find("2026-07-20"), std::string::npos);
  EXPECT_NE(read(out).find("{\"date\": \"2026-08-03\", \"name\": \"Bouwvak\"}"), std::string::npos);
  // The command line is correct but the file is not there, so this is 1 and not 2.
  EXPECT_EQ(run("kalender 2026 --project " + path("missing.bwproj")), 1);
}

// The worked example of planning in working days (region Midden, durations in working days): A
// runs 1-3 … 12-3-2027, B follows with a lag of 2 and starts too early; moving A three working
// days later with the successors following pushes B to its place.
TEST_F(Cli, PlanningAndVerschuifFollowTheLinkRule) {
  const std::string plan = path("werkdagen.bwproj");
  write(plan, R"({"project": {"name": "Twaalf woningen", "startDate": "2027-01-04",
    "endDate": "2027-12-17", "calendar": {"region": "midden", "durationInWorkingDays": true,
    "successorsFollow": true}},
  "phases": [{"id": "f", "name": "Ruwbouw", "order": 1}],
  "tasks": [
    {"id": "a", "phaseId": "f", "name": "Storten", "order": 1, "startDate": "2027-03-01", "endDate": "2027-03-12"},
    {"id": "b", "phaseId": "f", "name": "Uitharden", "order": 2, "startDate": "2027-03-15", "endDate": "2027-03-26"}],
  "milestones": [],
  "dependencies": [{"id": "l", "fromTaskId": "a", "toTaskId": "b", "lag": 2}]})");
  const std::string out = path("planning.txt");
  ASSERT_EQ(run("planning " + plan, out), 0) << stderr_;
  // A ends on Friday 12 March and the lag takes Monday and Tuesday, so B may start on Wednesday
  // the 17th. It starts on Monday the 15th, two working days too early: that is the conflict of 2
  // on B and the float of -2 on A.
  EXPECT_EQ(
      read(out),
      "{\"id\": \"a\", \"kind\": \"task\", \"name\": \"Storten\", \"start\": \"2027-03-01\", "
      "\"end\": \"2027-03-12\", \"workingDays\": 10, \"predecessors\": [], \"predecessor\": null, "
      "\"lag\": 0, \"conflict\": 0, \"float\": -2, \"critical\": true, \"driving\": null}\n"
      "{\"id\": \"b\", \"kind\": \"task\", \"name\": \"Uitharden\", \"start\": \"2027-03-15\", "
      "\"end\": \"2027-03-26\", \"workingDays\": 10, \"predecessors\": [{\"id\": \"a\", \"type\": "
      "\"FS\", \"lag\": 2}], \"predecessor\": \"a\", \"lag\": 2, \"conflict\": 2, \"float\": 0, "
      "\"critical\": true, \"driving\": \"a\"}\n");

  const std::string moved = path("verschoven.bwproj");
  // Three working days on, A runs from Thursday 4 to Wednesday 17 March. The result goes to
  // another file, so the plan stays available for the failing calls below.
  ASSERT_EQ(run("verschuif " + plan + " a 3 " + moved), 0) << stderr_;
  ASSERT_EQ(run("planning " + moved, out), 0) << stderr_;
  const std::string lines = read(out);
  EXPECT_NE(lines.find("\"start\": \"2027-03-04\", \"end\": \"2027-03-17\", \"workingDays\": 10"),
            std::string::npos) << lines;
  // B waits two working days after Wednesday 17-3: Monday 22-3, its ten working days kept over
  // Tweede Paasdag; A now ends just in time for it.
  EXPECT_NE(lines.find("\"start\": \"2027-03-22\", \"end\": \"2027-04-05\", \"workingDays\": 10"),
            std::string::npos) << lines;
  EXPECT_NE(lines.find("\"conflict\": 0, \"float\": 0, \"critical\": true, \"driving\": null"),
            std::string::npos)
      << lines;
  EXPECT_NE(lines.find("\"lag\": 2, \"conflict\": 0"), std::string::npos) << lines;

  EXPECT_EQ(run("verschuif " + plan + " x 3 " + path("x.bwproj")), 1);
  EXPECT_NE(stderr_.find("Die taak staat niet in het project."), std::string::npos);
  // A word, a blank, a fraction and a number that is too large. The inner quotes make the shell
  // pass the blank as an argument of its own; without them it would vanish and leave one argument
  // too few.
  for (const char* n : {"drie", "\" \"", "1.5", "100001"}) {
    EXPECT_EQ(run("verschuif " + plan + " a " + n + " " + path("x.bwproj")), 2) << n;
  }
  // Checked once at the end for all the failing calls above, since each of them names this same
  // output.
  EXPECT_FALSE(fs::exists(path("x.bwproj")));
}

// The most memory the tool may take for a hostile file: it takes about 16 MiB here, and
// AddressSanitizer's own bookkeeping makes that some hundreds. Either is far below the
// gigabytes a walk over every day of eight thousand years took.
#if defined(__SANITIZE_ADDRESS__)
constexpr long kPeakMiB = 1024;
#else
// The limit follows how this test is compiled, but the memory measured is that of the separate
// tool, so both need the same sanitizer setting.
constexpr long kPeakMiB = 200;
#endif

// A calendar of a thousand closing ranges spread over the years 1000 to 9999, with tasks across
// that span and durations in working days: counting its working days costs what the ranges
// cost, not a walk over eight thousand years.
TEST_F(Cli, AHostileCalendarCostsLittleTimeAndMemory) {
  bw::ProjectFile file = bw::sampleProject();
  bw::WorkCalendarSettings& calendar = file.project.calendar;
  calendar.durationInWorkingDays = true;
  calendar.region = bw::BouwvakRegion::midden;
  for (int i = 0; i < 1000; ++i) {
    // Starts lie nine years apart and the last falls in 9991. Days stop at 28, so each combination
    // of month and day exists.
    const bw::IsoDate start = bw::IsoDate::fromCivil(1000 + i * 9, 1 + i % 12, 1 + i % 28);
    // Each tenth range lasts about 3000 years and the others 1 to 39, so they overlap heavily.
    // addDays stops at 9999-12-31, which keeps the late ranges writable: the last one starts in
    // 9991 and asks for 39 years.
    calendar.closingDays.push_back(
        {"Dicht " + std::to_string(i), start,
         bw::addDays(start, 365LL * (i % 10 == 0 ? 3000 : i % 40))});
  }
  for (std::size_t i = 0; i < file.tasks.size(); ++i) {
    bw::Task& t = file.tasks.edit(i);
    // Start and end shift by a year per task, so that tasks do not all share one span whose count
    // could be reused.
    t.startDate = bw::IsoDate::fromCivil(1000 + static_cast<int>(i % 50), 1, 1);
    t.endDate = bw::IsoDate::fromCivil(9999 - static_cast<int>(i % 50), 12, 31);
  }
  file.project.endDate = bw::IsoDate::kMax;
  file.project.startDate = bw::IsoDate::kMin;
  // Written by the normal serializer, so the file is well formed and only its values are extreme.
  write(path("vijandig.bwproj"), bw::serializeProject(file));
  for (const char* command : {"csv", "plan"}) {
    // csv needs an output path, while plan prints to standard output, which runLimited throws
    // away.
    const std::vector<std::string> args =
        command == std::string("csv")
            ? std::vector<std::string>{"csv", path("vijandig.bwproj"), path("taken.csv")}
            : std::vector<std::string>{"plan", path("vijandig.bwproj")};
    // A tool that runs into the limit of 30 processor seconds is ended by a signal and comes back
    // as -1, which fails the check on the exit code.
    const auto [code, peakMiB] = runLimited(args, 30);
    EXPECT_EQ(code, 0) << command;
    EXPECT_LT(peakMiB, kPeakMiB) << command;
  }
  const std::string csv = read(path("taken.csv"));
  // Shows that the table really has working days in it; a missing file would read as empty and
  // fail here.
  EXPECT_NE(csv.find("Werkdagen"), std::string::npos);
}

// MS Project XML with outline levels 1 to 5 000 and 5 000 leaves below them: the names of the
// summaries in front of each leaf's name are bounded, so the import takes little of either.
TEST_F(Cli, ADeepOutlineImportsInLittleTimeAndMemory) {
  std::string xml =
      "<Project xmlns=\"http://schemas.microsoft.com/project\"><Title>Diep</Title><Tasks>";
  // Appends one task. Elements are not nested: the hierarchy follows from the order of the tasks
  // and their level numbers, so the calls must come in outline order.
  const auto task = [&](int uid, int level, const std::string& name) {
    xml += "<Task><UID>" + std::to_string(uid) + "</UID><Name>" + name + "</Name><OutlineLevel>" +
           std::to_string(level) +
           "</OutlineLevel><Start>2027-03-01T08:00:00</Start><Finish>2027-03-02T17:00:00</Finish>"
           "</Task>";
  };
  // Each task is one level deeper than the one before, which makes a single chain of 5000
  // summaries.
  for (int level = 1; level <= 5000; ++level) task(level, level, "Niveau " + std::to_string(level));
  // All leaves are at level 5001 and so hang below the last summary. Their ids start at 10000 to
  // stay clear of the summaries. Full paths would repeat 5000 names for 5000 leaves, 25 million in
  // all.
  for (int leaf = 0; leaf < 5000; ++leaf) task(10000 + leaf, 5001, "Blad " + std::to_string(leaf));
  write(path("diep.xml"), xml + "</Tasks></Project>");
  const auto [code, peakMiB] =
      runLimited({"import", path("diep.xml"), path("diep.bwproj")}, 30);
  EXPECT_EQ(code, 0);
  EXPECT_LT(peakMiB, kPeakMiB);
  const std::string plan = read(path("diep.bwproj"));
  // Only the three nearest summaries are kept, and the ellipsis stands for the rest. Looking for
  // the last leaf also shows that the import went through to the end.
  EXPECT_NE(plan.find("\"… / Niveau 4998 / Niveau 4999 / Niveau 5000 / Blad 4999\""),
            std::string::npos);
}

TEST_F(Cli, TermijnRegisterAndWeekrapportOfAContractTerm) {
  const std::string plan = path("plan.bwproj");
  write(plan, bw::serializeProject(bwtest::contractPlan()));
  ASSERT_EQ(run("termijn " + plan + " --peildatum 2027-03-19", path("term.json")), 0) << stderr_;
  const auto term = nlohmann::json::parse(read(path("term.json")));
  // Up to Friday 19 March there are 15 working days. The acknowledged frost day takes one off,
  // which gives 14 used and 46 of the 60 remaining. The report for 6 March is ignored because that
  // is a Saturday.
  EXPECT_EQ(term, nlohmann::json::parse(R"({"start": "2027-03-01", "kind": "workingDays",
      "value": 60, "extension": 0, "used": 14, "remaining": 46, "deadline": "2027-05-31",
      "expectedDeadline": "2027-06-01", "requestBefore": "2027-05-17", "penaltyDays": 4,
      "ignored": [{"date": "2027-03-06", "reason": "geen werkdag"}]})"));
  // The peildatum is today unless given; only the acknowledged frost day counts against it.
  ASSERT_EQ(run("--today 2027-03-04 termijn " + plan, path("today.json")), 0);
  // From 1 to 4 March there are four working days, less the frost day on the 3rd: 3. One day later
  // it is 4, although half a day of rain was reported on the 4th, since that is not acknowledged
  // yet.
  EXPECT_EQ(nlohmann::json::parse(read(path("today.json")))["used"], 3.0);
  ASSERT_EQ(run("--today 2027-03-05 termijn " + plan, path("today.json")), 0);
  EXPECT_EQ(nlohmann::json::parse(read(path("today.json")))["used"], 4.0);

  ASSERT_EQ(run("register " + plan + " " + path("register.csv")), 0) << stderr_;
  // Pins the file format: byte order mark, semicolons, CRLF line ends and dates with the day
  // first. The last column gives the reason why a report does not count and is empty otherwise.
  EXPECT_EQ(read(path("register.csv")),
            "\xEF\xBB\xBF"
            "Datum;Deel;Oorzaak;Uren;Status;Opmerking;Telt niet mee\r\n"
            "03-03-2027;Hele dag;Vorst;;Erkend;nachtvorst;\r\n"
            "04-03-2027;Halve dag;Regen;3;Gemeld;;\r\n"
            "06-03-2027;Hele dag;Wind;;Gemeld;zaterdag;geen werkdag\r\n");

  ASSERT_EQ(run("weekrapport " + plan + " --week 2027-W10 " + path("wk.pdf")), 0) << stderr_;
  // Checks the signature at the start of the file; the content of the report is not examined.
  EXPECT_EQ(read(path("wk.pdf")).rfind("%PDF-", 0), 0u);

  // A plan without a term says so and writes nothing; options belong to their commands.
  ASSERT_EQ(run("sample " + path("s.bwproj")), 0);
  EXPECT_EQ(run("termijn " + path("s.bwproj")), 1);
  EXPECT_EQ(stderr_, "Dit project heeft geen contracttermijn.\n");
  EXPECT_EQ(run("register " + path("s.bwproj") + " " + path("none.csv")), 1);
  EXPECT_FALSE(fs::exists(path("none.csv")));
  // Options of another command, a missing week, a week 54 that no year has, and 30 February. The
  // file x does not exist, yet the code is 2 and not 1: the command line is judged before any file
  // is read.
  for (const char* args :
       {"termijn x --week 2027-W10", "weekrapport x --peildatum 2027-03-01 y", "weekrapport x y",
        "weekrapport x --week 2027-W54 y", "termijn x --peildatum 2027-02-30"}) {
    EXPECT_EQ(run(args), 2) << args;
  }
}

// Three linked tasks in March–April 2027 with a basisplanning taken before the second was
// dragged two working days later, followed at the peildatum 19 March.
constexpr const char* kTrackedPlan = R"({"project": {"name": "Voorbeeld", "startDate": "2027-03-01",
 "endDate": "2027-05-31", "calendar": {"region": "midden"}, "statusDate": "2027-03-19",
 "baseline": {"taken": "2027-03-01T09:30:00", "dates": {
   "a": {"start": "2027-03-01", "end": "2027-03-12"}, "b": {"start": "2027-03-15", "end": "2027-04-02"},
   "c": {"start": "2027-04-07", "end": "2027-04-23"}}}},
 "phases": [{"id": "f", "name": "Ruwbouw", "order": 1}],
 "tasks": [
  {"id": "a", "phaseId": "f", "name": "Fundering", "startDate": "2027-03-01", "endDate": "2027-03-12", "progress": 100, "status": "completed", "order": 1},
  {"id": "b", "phaseId": "f", "name": "Metselwerk", "startDate": "2027-03-17", "endDate": "2027-04-06", "progress": 0, "status": "in_progress", "order": 2},
  {"id": "c", "phaseId": "f", "name": "Kap", "startDate": "2027-04-07", "endDate": "2027-04-23", "order": 3}],
 "milestones": [{"id": "m", "name": "Wind- en waterdicht", "date": "2027-04-26"}],
 "dependencies": [{"id": "l1", "fromTaskId": "a", "toTaskId": "b"},
                  {"id": "l2", "fromTaskId": "b", "toTaskId": "c", "lag": 2}]})";

TEST_F(Cli, VoorspellingBasisplanningDoorschuivenAndVooruitblik) {
  const std::string plan = path("plan.bwproj");
  write(plan, kTrackedPlan);
  ASSERT_EQ(run("voorspelling " + plan, path("v.jsonl")), 0) << stderr_;
  std::vector<nlohmann::json> lines;
  std::istringstream in(read(path("v.jsonl")));
  // The output has one JSON object per line, so each line is parsed by itself.
  for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
  ASSERT_EQ(lines.size(), 3u);
  // Variances count working days: from Friday 2 to Tuesday 6 April is 2, not 4. By 19 March 3 of
  // the 14 working days have passed, so 21 percent is expected. With no progress, all 14 days
  // start again on Monday 22 March and, skipping Tweede Paasdag, end on 9 April.
  EXPECT_EQ(lines[1], nlohmann::json::parse(R"({"id": "b", "name": "Metselwerk",
      "start": "2027-03-17", "end": "2027-04-06", "baselineStart": "2027-03-15",
      "baselineEnd": "2027-04-02", "startVariance": 2, "endVariance": 2, "expected": 21,
      "progress": 0, "behind": true, "forecastStart": "2027-03-22", "forecastEnd": "2027-04-09"})"));
  // Metselwerk is now expected to end on Friday 9 April, and the lag of 2 takes Monday and
  // Tuesday, so Kap starts on the 14th. Its 13 working days skip Koningsdag on 27 April and end on
  // 3 May.
  EXPECT_EQ(lines[2]["forecastStart"], "2027-04-14");
  EXPECT_EQ(lines[2]["forecastEnd"], "2027-05-03");
  EXPECT_EQ(lines[0]["behind"], false);
  // Another peildatum: before anything started nothing is behind, and only the link that
  // starts Kap too early for its lag moves it.
  ASSERT_EQ(run("voorspelling " + plan + " --peildatum 2027-02-26", path("early.jsonl")), 0);
  std::istringstream early(read(path("early.jsonl")));
  std::vector<nlohmann::json> atStart;
  for (std::string line; std::getline(early, line);) atStart.push_back(nlohmann::json::parse(line));
  ASSERT_EQ(atStart.size(), 3u);
  for (const auto& j : atStart) EXPECT_EQ(j["behind"], false) << j;
  EXPECT_EQ(atStart[1]["forecastEnd"], atStart[1]["end"]);
  // Metselwerk keeps its end on 6 April. The lag takes the 7th and 8th, so Kap moves from the 7th
  // to the 9th.
  EXPECT_EQ(atStart[2]["forecastStart"], "2027-04-09");

  // Doorschuiven writes the voorspelling's dates; the plan it read is left as it was.
  const std::string before = read(plan);
  ASSERT_EQ(run("doorschuiven " + plan + " " + path("moved.bwproj")), 0) << stderr_;
  EXPECT_EQ(read(plan), before);
  const auto moved = nlohmann::json::parse(read(path("moved.bwproj")));
  EXPECT_EQ(moved["tasks"][1]["endDate"], "2027-04-09");
  EXPECT_EQ(moved["tasks"][2]["startDate"], "2027-04-14");
  EXPECT_EQ(moved["tasks"][2]["endDate"], "2027-05-03");
  // Moving the tasks must not touch the basisplanning, or the delay could no longer be measured.
  EXPECT_EQ(moved["project"]["baseline"], nlohmann::json::parse(before)["project"]["baseline"]);

  // A new basisplanning of the moved plan: nothing is late against it.
  ASSERT_EQ(
      run("--today 2027-03-19 basisplanning " + path("moved.bwproj") + " " + path("base.bwproj")),
      0)
      << stderr_;
  const auto based = nlohmann::json::parse(read(path("base.bwproj")));
  // With --today there is a date but no clock time, so the moment is midnight.
  EXPECT_EQ(based["project"]["baseline"]["taken"], "2027-03-19T00:00:00");
  EXPECT_EQ(based["project"]["baseline"]["dates"]["c"]["end"], "2027-05-03");
  // A new basisplanning records milestones too; the one in the input held tasks alone.
  EXPECT_EQ(based["project"]["baseline"]["dates"]["m"]["start"], "2027-04-26");
  ASSERT_EQ(run("voorspelling " + path("base.bwproj"), path("after.jsonl")), 0);
  std::istringstream after(read(path("after.jsonl")));
  for (std::string line; std::getline(after, line);) {
    // The basisplanning was taken from the moved dates themselves, so each end date equals its
    // reference.
    EXPECT_EQ(nlohmann::json::parse(line)["endVariance"], 0) << line;
  }

  // Without a basisplanning the variances are null.
  ASSERT_EQ(run("sample " + path("s.bwproj")), 0);
  ASSERT_EQ(run("voorspelling " + path("s.bwproj"), path("s.jsonl")), 0);
  std::istringstream sample(read(path("s.jsonl")));
  std::string first;
  std::getline(sample, first);
  EXPECT_TRUE(nlohmann::json::parse(first)["startVariance"].is_null()) << first;
  EXPECT_TRUE(nlohmann::json::parse(first)["baselineEnd"].is_null()) << first;

  ASSERT_EQ(run("vooruitblik " + plan + " --weken 2 --paper A3 " + path("vb.pdf")), 0) << stderr_;
  EXPECT_EQ(read(path("vb.pdf")).rfind("%PDF-", 0), 0u);
  // Two numbers of weeks out of range, two options given to commands that do not take them, and
  // two commands without an output path.
  for (const char* args :
       {"vooruitblik x --weken 0 y", "vooruitblik x --weken 60 y", "voorspelling x --weken 2",
        "csv x y --peildatum 2027-03-01", "doorschuiven x", "basisplanning x"}) {
    EXPECT_EQ(run(args), 2) << args;
  }
}

TEST_F(Cli, UsageErrorsExitWithTwo) {
  // Covers an empty command line, an unknown command, too few or too many arguments, an impossible
  // date, an option without its value, an unknown option, bad option values, and print options on
  // commands that do not print.
  for (const char* args : {"", "bogus", "sample", "normalize onlyone", "sample a b",
                           "--today 2026-02-30 sample x", "--today", "sample x --colour red",
                           "plan sample --paper A5", "plan sample --scale abc",
                           "plan sample --full-page yes", "sample x --paper A3", "plan",
                           "csv sample x.csv --paper A3"}) {
    EXPECT_EQ(run(args), 2) << args;
    // A wrong command line must also show how to use the tool, not just return the code.
    EXPECT_NE(stderr_.find("Gebruik:"), std::string::npos) << args;
  }
}

TEST_F(Cli, WriteFailureIsReported) {
  ASSERT_EQ(run("sample " + path("new/folders/s.bwproj")), 0);  // missing folders are made
  write(path("file"), "x");
  // A path below a regular file cannot be created by any user, so this fails even for root, where
  // a folder without write permission would not.
  EXPECT_EQ(run("sample " + path("file/s.bwproj")), 1);  // a file where a folder should be
  EXPECT_NE(stderr_.find("Het projectbestand kon niet worden opgeslagen."), std::string::npos);
}

}  // namespace
