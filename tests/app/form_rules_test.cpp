// What the forms and the export dialog read and decide, without their widgets.

#include "app/form_rules.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "document/edits.h"
#include "document/sample.h"

namespace bw {
namespace {

TEST(ExportControls, OutOfRangeNumbersAreCorrected) {
  // Text that gives no number, and zero, fall back to 100; other numbers are brought within 25 to
  // 400, so 10 becomes 25 and 1000 becomes 400.
  const std::pair<const char*, double> scales[] = {{"", 100}, {"0", 100}, {"abc", 100}, {"10", 25},
                                                   {"1000", 400}, {"37.5", 37.5}, {"400", 400}};
  for (const auto& [text, value] : scales) EXPECT_EQ(readScaleField(text), value) << text;
  // The result is a whole number from 1 to 24: 2.5 is rounded up to 3, 30 is cut to 24, and -4 is
  // raised to 1.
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
      // The refused attempt is also what the gate remembers: without it, end() has no save to
      // release and answers false, as in the first case.
      EXPECT_FALSE(gate.trySave());
    }
    // The answer tells the caller whether to save now. A refused logo gives false even though a
    // save was asked for, so the form is not saved without the logo the user chose.
    EXPECT_EQ(gate.end(c.ending), c.savesAtTheEnd);
    EXPECT_FALSE(gate.running());
    EXPECT_FALSE(gate.end(Ending::in));  // the wait is over
    EXPECT_TRUE(gate.trySave());
  }
}

// The parse result is used unchecked, so pass only valid dates; empty dates in the cases below
// stay plain text.
IsoDate D(const char* text) { return *IsoDate::parse(text); }

// Region Midden with the bouwvak 2027 in weeks 30–32 (from 26 July), Tweede Paasdag 29 March,
// Good Friday a working day.
TEST(TaskFormPlanning, WorkingDaysTypedSetTheEnd) {
  WorkCalendarSettings settings;
  settings.region = BouwvakRegion::midden;
  settings.bouwvak.push_back({2027, 30, 32});
  settings.durationInWorkingDays = true;
  const WorkCalendar calendar(settings);
  // The start day counts as the first day. From Monday 22 March, 10 days take 22 to 26 March, then
  // 30 March to 2 April, and end on Monday 5 April. From 19 July, five days fit before the bouwvak
  // and the other five run from 16 to 20 August.
  struct Case {
    const char* start;
    const char* count;
    // Empty where no end follows: a count of 0, a fraction, an empty count or a missing start.
    // Unlike the pages field, 2.5 is not rounded here.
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

TEST(FormLinks, WhatTheTypedLinksSayAndTheEarliestStartTheyAllow) {
  // Planning runs Tuesday 01-09 to Friday 11-09-2026; "Start fundering" is Monday 21-09.
  const ProjectFile file = sampleProject();
  const WorkCalendar calendar(file.project.calendar);
  // Shared by the cases where an item follows the end of the task Planning without a typed link
  // label; other links are named by their type and wachttijd.
  const std::string planningEnds = "voorganger Planning eindigt vr 11-09-2026";
  struct Case {
    const char* why;
    // The first predecessor and its wachttijd come first, then the extra rows. A wachttijd is text
    // as typed, so it can be empty, which counts as 0, or unfinished like "-", which leaves the
    // link unjudged.
    FormLinks links;
    const char* start;
    // Matters for einde-einde: ending on 10-09 is one working day before Planning ends, so the
    // whole task has to move a day and its earliest start goes from 07-09 to 08-09.
    const char* end;
    // A task starts on the working day after its predecessor ends, a milestone may lie on that
    // last day itself: after Planning that is 14-09 for a task and 11-09 for a milestone.
    bool milestone;
    // Empty both when the item is in time and when there is nothing to judge; only the earliest
    // start tells these two apart.
    std::string text;
    // With several links the latest date wins. In "the worst of two" the first predecessor allows
    // 14-09, but ten working days after Planning's start on 01-09 is 15-09, so that link also
    // supplies the text.
    std::optional<IsoDate> earliest;
  } cases[] = {
      {"first predecessor, too early",
       {"task-planning", "", {}},
       "2026-09-07",
       "2026-09-11",
       false,
       "Begint 5 werkdagen te vroeg: " + planningEnds,
       D("2026-09-14")},
      {"in time",
       {"task-planning", "", {}},
       "2026-09-14",
       "2026-09-18",
       false,
       "",
       D("2026-09-14")},
      {"a wachttijd",
       {"task-planning", "2", {}},
       "2026-09-14",
       "2026-09-18",
       false,
       "Begint 2 werkdagen te vroeg: " + planningEnds,
       D("2026-09-16")},
      {"a negative wachttijd",
       {"task-planning", "-1", {}},
       "2026-09-11",
       "2026-09-18",
       false,
       "",
       D("2026-09-11")},
      {"a wachttijd half typed",
       {"task-planning", "-", {}},
       "2026-09-14",
       "2026-09-18",
       false,
       "",
       std::nullopt},
      {"no links", {"", "", {}}, "2026-09-07", "2026-09-11", false, "", std::nullopt},
      {"no start", {"task-planning", "", {}}, "", "2026-09-11", false, "", std::nullopt},
      {"a row without a predecessor",
       {"", "", {{"", LinkType::SS, "3"}}},
       "2026-09-07",
       "2026-09-11",
       false,
       "",
       std::nullopt},
      {"begin-begin",
       {"", "", {{"task-planning", LinkType::SS, "2"}}},
       "2026-09-02",
       "2026-09-04",
       false,
       "Begint 1 werkdag te vroeg: BB +2 na Planning",
       D("2026-09-03")},
      {"einde-einde: the end counts",
       {"", "", {{"task-planning", LinkType::FF, ""}}},
       "2026-09-07",
       "2026-09-10",
       false,
       "Eindigt 1 werkdag te vroeg: EE na Planning",
       D("2026-09-08")},
      {"after a milestone",
       {"", "", {{"ms-start", LinkType::FS, "0"}}},
       "2026-09-21",
       "2026-09-25",
       false,
       "Begint 1 werkdag te vroeg: EB na Start fundering",
       D("2026-09-22")},
      {"the worst of two",
       {"task-planning", "", {{"task-planning", LinkType::SS, "10"}}},
       "2026-09-14",
       "2026-09-18",
       false,
       "Begint 1 werkdag te vroeg: BB +10 na Planning",
       D("2026-09-15")},
      {"a milestone lies on its predecessor's last day",
       {"", "", {{"task-planning", LinkType::FS, ""}}},
       "2026-09-10",
       "",
       true,
       "Begint 1 werkdag te vroeg: " + planningEnds,
       D("2026-09-11")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const TypedLinks got = formLinksStanding(file, c.links, c.start, c.end, c.milestone, calendar);
    EXPECT_EQ(got.text, c.text);
    EXPECT_EQ(got.earliest, c.earliest);
  }
}

TEST(FormLinks, AnItemsRowsLeaveOutTheFirstPredecessorOfATaskOnly) {
  ProjectFile file = sampleProject();
  // The sample already gives task-frames a first predecessor, so this link is an additional one
  // and must show up as a row.
  file.dependencies.push_back(Dependency{"l1", "task-walls", "task-frames", 2, LinkType::SS});
  file.dependencies.push_back(Dependency{"l2", "task-floors", "ms-tight", 0, LinkType::FS});
  file.dependencies.push_back(Dependency{"l3", "ms-start", "ms-tight", -1, LinkType::FF});
  const std::string first = predecessorOf(file, "task-frames");
  // Without a first predecessor in the sample, the single row expected below would not prove that
  // one was left out.
  ASSERT_FALSE(first.empty());
  const std::vector<LinkRow> task = linkRowsOf(file, "task-frames");
  ASSERT_EQ(task.size(), 1u);
  EXPECT_EQ(task[0].fromId, "task-walls");
  EXPECT_EQ(task[0].type, LinkType::SS);
  // The wachttijd goes back into the row as text, the form in which the user edits it.
  EXPECT_EQ(task[0].lag, "2");
  const std::vector<LinkRow> milestone = linkRowsOf(file, "ms-tight");
  // A milestone has no separate field for a first predecessor, so both its links appear as rows,
  // in the order of the document.
  ASSERT_EQ(milestone.size(), 2u);
  EXPECT_EQ(milestone[0].fromId, "task-floors");
  EXPECT_EQ(milestone[1].lag, "-1");
  // The list offers milestones after the tasks, never the item itself.
  const Choices choices = linkSourceChoices(file, std::string("ms-tight"));
  // The list opens with the choice for no predecessor, so a link can be cleared again.
  EXPECT_EQ(choices.front().second, "Geen");
  EXPECT_EQ(choices.back().second, "Mijlpaal — Oplevering");
  // Compared by id over the whole list, since an item that could be picked here would be linked to
  // itself.
  EXPECT_TRUE(std::none_of(choices.begin(), choices.end(),
                           [](const auto& c) { return c.first == "ms-tight"; }));
}

}  // namespace
}  // namespace bw
