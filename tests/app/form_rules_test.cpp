// What the forms and the export dialog read and decide, without their widgets.

#include <gtest/gtest.h>

#include "app/form_rules.h"
#include "document/sample.h"

namespace bw {
namespace {

TEST(ExportControls, OutOfRangeNumbersAreCorrected) {
  const std::pair<const char*, double> scales[] = {{"", 100}, {"0", 100}, {"abc", 100}, {"10", 25},
                                                   {"1000", 400}, {"37.5", 37.5}, {"400", 400}};
  for (const auto& [text, value] : scales) EXPECT_EQ(readScaleField(text), value) << text;
  const std::pair<const char*, int> pages[] = {{"", 1}, {"0", 1}, {"x", 1}, {"2.5", 3}, {"30", 24},
                                               {"-4", 1}, {"12", 12}};
  for (const auto& [text, value] : pages) EXPECT_EQ(readPagesField(text), value) << text;
}

// The settings form's "Opslaan" while a logo is read: it waits, and saves when the logo is in
// or none came; a refused logo drops the wait.
TEST(LogoImportGate, SaveWaitsForTheLogo) {
  using Ending = LogoImportGate::Ending;
  struct Case {
    const char* what;
    bool saveWhileReading;
    Ending ending;
    bool savesAtTheEnd;
  } cases[] = {
      {"no save asked", false, Ending::in, false},
      {"the logo came in", true, Ending::in, true},
      {"no logo came", true, Ending::none, true},
      {"the logo was refused", true, Ending::refused, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LogoImportGate gate;
    EXPECT_TRUE(gate.trySave());  // nothing read: save at once
    ASSERT_TRUE(gate.begin());
    EXPECT_FALSE(gate.begin());  // one logo at a time
    if (c.saveWhileReading) {
      EXPECT_FALSE(gate.trySave());
    }
    EXPECT_EQ(gate.end(c.ending), c.savesAtTheEnd);
    EXPECT_FALSE(gate.running());
    EXPECT_FALSE(gate.end(Ending::in));  // the wait is over
    EXPECT_TRUE(gate.trySave());
  }
}

IsoDate D(const char* text) { return *IsoDate::parse(text); }

// Region Midden with the bouwvak 2027 in weeks 30–32 (from 26 July), Tweede Paasdag 29 March,
// Good Friday a working day.
TEST(TaskFormPlanning, WorkingDaysTypedSetTheEnd) {
  WorkCalendarSettings settings;
  settings.region = BouwvakRegion::midden;
  settings.bouwvak.push_back({2027, 30, 32});
  settings.durationInWorkingDays = true;
  const WorkCalendar calendar(settings);
  struct Case {
    const char* start;
    const char* count;
    std::optional<IsoDate> end;
  } cases[] = {
      {"2027-03-22", "10", D("2027-04-05")},  // over Tweede Paasdag
      {"2027-03-27", "1", D("2027-03-30")},   // a Saturday start counts from the next working day
      {"2027-07-19", "10", D("2027-08-20")},  // the bouwvak is skipped
      {"2027-03-22", "0", std::nullopt},
      {"2027-03-22", "2.5", std::nullopt},
      {"2027-03-22", "", std::nullopt},
      {"", "3", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.start) + " " + c.count);
    EXPECT_EQ(endForWorkingDays(c.start, c.count, calendar), c.end);
  }
}

TEST(TaskFormPlanning, ThePredecessorsRuleForTheValuesAsTyped) {
  const ProjectFile file = sampleProject();  // Planning ends Friday 11-09-2026
  const WorkCalendar calendar(file.project.calendar);
  EXPECT_EQ(predecessorConflictText(file, "task-planning", "", "2026-09-07", calendar),
            "Begint 5 werkdagen te vroeg: voorganger Planning eindigt vr 11-09-2026");
  EXPECT_EQ(predecessorConflictText(file, "task-planning", "", "2026-09-14", calendar), "");
  EXPECT_EQ(predecessorConflictText(file, "task-planning", "2", "2026-09-14", calendar),
            "Begint 2 werkdagen te vroeg: voorganger Planning eindigt vr 11-09-2026");
  EXPECT_EQ(predecessorConflictText(file, "task-planning", "-1", "2026-09-11", calendar), "");
  EXPECT_EQ(predecessorConflictText(file, "", "", "2026-09-07", calendar), "");
  EXPECT_EQ(predecessorConflictText(file, "task-planning", "", "", calendar), "");
}

}  // namespace
}  // namespace bw
