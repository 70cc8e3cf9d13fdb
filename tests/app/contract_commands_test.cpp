// The contract term through the commands: the settings form's fields and what they refuse, the
// register edited a day at a time (each saved day one undo step), and the header's line.

#include <gtest/gtest.h>

#include "app/commands.h"
#include "contract_plan.h"
#include "planning/contract_report.h"

namespace bw {
namespace {

IsoDate D(const char* t) {
  return *IsoDate::parse(t);
}

ProjectSettingsForm formOf(const ProjectInfo& p) {
  ProjectSettingsForm form{p.name,        p.company,          p.projectNumber,  p.address,
                           p.description, p.startDate.text(), p.endDate.text(), p.logo};
  fillCalendarFields(form, p.calendar);
  fillContractFields(form, p);
  return form;
}

TEST(ContractCommands, TheSettingsFormKeepsChangesAndDropsTheTerm) {
  AppState state;
  state.loadDocument(bwtest::contractPlan(), std::nullopt, false, SaveStatus::saved);
  ProjectSettingsForm form = formOf(state.file.project);
  EXPECT_TRUE(form.contractKept);
  EXPECT_EQ(form.contractValue, "60");
  EXPECT_EQ(form.contractPenalty, "250");

  // A form saved as it was shown changes nothing of the term, its register included.
  ASSERT_FALSE(saveProjectSettings(state, form));
  EXPECT_EQ(state.file.project.contract, bwtest::contractPlan().project.contract);

  struct Case {
    const char* what;
    void (*change)(ProjectSettingsForm&);
    const char* message;  // empty: saved
  } cases[] = {
      {"no start", [](ProjectSettingsForm& f) { f.contractStart = ""; },
       "Vul een geldige aanvangsdatum in (DD-MM-JJJJ)."},
      {"a value of 0", [](ProjectSettingsForm& f) { f.contractValue = "0"; },
       "De termijn is een heel aantal van 1 tot 5000."},
      {"a half value", [](ProjectSettingsForm& f) { f.contractValue = "12,5"; },
       "De termijn is een heel aantal van 1 tot 5000."},
      {"a negative verlenging", [](ProjectSettingsForm& f) { f.contractExtension = "-1"; },
       "De verlenging is een heel aantal werkdagen van 0 tot 5000."},
      {"a korting in words", [](ProjectSettingsForm& f) { f.contractPenalty = "zestig"; },
       "De korting per werkdag is een bedrag van 0 of meer."},
      {"a date term without its date",
       [](ProjectSettingsForm& f) {
         f.contractKind = "date";
         f.contractDate = "";
       },
       "Vul een geldige opleverdatum in (DD-MM-JJJJ)."},
      {"a korting with a decimal comma",
       [](ProjectSettingsForm& f) { f.contractPenalty = "62,50"; }, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProjectSettingsForm changed = form;
    c.change(changed);
    const Validation result = saveProjectSettings(state, changed);
    EXPECT_EQ(result.value_or(""), c.message);
  }
  EXPECT_EQ(state.file.project.contract->penaltyPerDay, 62.5);
  EXPECT_EQ(state.file.project.contract->register_.size(), 3u);

  // Switching the term off removes it, register and all; undo brings it back.
  form = formOf(state.file.project);
  form.contractKept = false;
  ASSERT_FALSE(saveProjectSettings(state, form));
  EXPECT_FALSE(state.file.project.contract);
  state.undoEdit();
  ASSERT_TRUE(state.file.project.contract);
  EXPECT_EQ(state.file.project.contract->register_.size(), 3u);
}

TEST(ContractCommands, EachSavedRegisterDayIsOneUndoStepInDateOrder) {
  AppState state;
  state.loadDocument(bwtest::contractPlan(), std::nullopt, false, SaveStatus::saved);
  const std::size_t before = state.undo.size();
  const auto dates = [&] {
    std::vector<std::string> out;
    for (const UnworkableDay& e : state.file.project.contract->register_)
      out.push_back(e.date.text());
    return out;
  };
  // A new day between the others.
  std::size_t at = 99;
  RegisterEntryForm day{"2027-03-05", "half", "snow", "2,5", "weeklyReport", " sneeuw "};
  ASSERT_FALSE(saveRegisterEntry(state, std::nullopt, day, &at));
  EXPECT_EQ(at, 2u);
  EXPECT_EQ(dates(),
            (std::vector<std::string>{"2027-03-03", "2027-03-04", "2027-03-05", "2027-03-06"}));
  const UnworkableDay& saved = state.file.project.contract->register_[2];
  EXPECT_EQ(saved.hours, 2.5);
  EXPECT_EQ(saved.remark, "sneeuw");
  EXPECT_EQ(saved.status, EntryStatus::weeklyReport);
  // Moved to another date: it takes its place there.
  day.date = "2027-03-08";
  ASSERT_FALSE(saveRegisterEntry(state, saved, day, &at));
  EXPECT_EQ(at, 3u);
  // Saved unchanged: no step.
  ASSERT_FALSE(saveRegisterEntry(state, state.file.project.contract->register_[3], day, &at));
  EXPECT_TRUE(deleteRegisterEntry(state, state.file.project.contract->register_[0]));
  EXPECT_EQ(dates(), (std::vector<std::string>{"2027-03-04", "2027-03-06", "2027-03-08"}));
  EXPECT_EQ(state.undo.size(), before + 3);
  // Refusals change nothing.
  EXPECT_EQ(saveRegisterEntry(state, std::nullopt, {"", "whole", "frost", "", "reported", ""}),
            "Vul een geldige datum in (DD-MM-JJJJ).");
  EXPECT_EQ(saveRegisterEntry(state, std::nullopt,
                              {"2027-03-09", "whole", "frost", "25", "reported", ""}),
            "Uren is leeg of een getal van 0 tot 24.");
  EXPECT_EQ(state.undo.size(), before + 3);
  // An undo step of another edit shares the register with the document instead of copying it.
  setStatusDate(state, D("2027-03-10"));
  EXPECT_TRUE(state.undo.back().project.contract->register_.sharesStorageWith(
      state.file.project.contract->register_));
  state.undoEdit();
  state.undoEdit();
  state.undoEdit();
  state.undoEdit();
  EXPECT_EQ(state.file.project.contract, bwtest::contractPlan().project.contract);
  // Without a term the register says where to switch it on.
  ProjectFile plain = bwtest::contractPlan();
  plain.project.contract.reset();
  state.loadDocument(plain, std::nullopt, false, SaveStatus::saved);
  EXPECT_EQ(
      saveRegisterEntry(state, std::nullopt, {"2027-03-09", "whole", "frost", "", "reported", ""}),
      "Zet eerst de contracttermijn aan in Instellingen → Contract.");
}

// A day is found again by its values, never by its row: after the register was replaced (a
// reload under the open dialog) the day the form was filled from is gone, and saving or deleting
// it changes nothing instead of replacing another day.
TEST(ContractCommands, RegisterDaysAreFoundByTheirValuesNotTheirRow) {
  AppState state;
  state.loadDocument(bwtest::contractPlan(), std::nullopt, false, SaveStatus::saved);
  const UnworkableDay shown = state.file.project.contract->register_[1];
  ProjectFile reloaded = bwtest::contractPlan();
  std::vector<UnworkableDay>& days = reloaded.project.contract->register_.edit();
  days[1].remark = "regen, door de uitvoerder aangevuld";
  state.loadDocument(reloaded, std::nullopt, true, SaveStatus::saved);
  const RegisterEntryForm edited{"2027-03-04", "whole", "rain", "6", "reported", "hele dag"};
  EXPECT_EQ(saveRegisterEntry(state, shown, edited),
            "Deze dag staat niet meer zo in het register; kies hem opnieuw.");
  EXPECT_FALSE(deleteRegisterEntry(state, shown));
  EXPECT_EQ(state.file.project.contract, reloaded.project.contract);
  EXPECT_TRUE(state.undo.empty());
  // The day as it is now is found.
  ASSERT_FALSE(saveRegisterEntry(state, state.file.project.contract->register_[1], edited));
  EXPECT_EQ(state.file.project.contract->register_[1].remark, "hele dag");
  EXPECT_EQ(state.file.project.contract->register_.size(), 3u);
}

// UAV §8: lost hours must fit the part of the day they are entered for.
TEST(ContractCommands, HoursThatContradictThePartAreRefused) {
  struct Case {
    const char* part;
    const char* hours;
    std::optional<std::string> message;
  };
  const std::string whole =
      "Een hele onwerkbare dag vraagt minstens 5 uren; vul 5 of meer in of kies een halve dag.";
  const std::string half = "Een halve onwerkbare dag vraagt minstens 2 uren; vul 2 of meer in.";
  const Case cases[] = {{"whole", "4,5", whole},     {"whole", "5", std::nullopt},
                        {"whole", "", std::nullopt}, {"half", "1,5", half},
                        {"half", "2", std::nullopt}, {"half", "0", half}};
  for (const Case& c : cases) {
    AppState state;
    state.loadDocument(bwtest::contractPlan(), std::nullopt, false, SaveStatus::saved);
    EXPECT_EQ(saveRegisterEntry(state, std::nullopt,
                                {"2027-03-09", c.part, "rain", c.hours, "reported", ""}),
              c.message)
        << c.part << " " << c.hours;
    EXPECT_EQ(state.undo.empty(), c.message.has_value());
  }
}

TEST(ContractCommands, TheHeaderLineCountsAtThePeildatumAndNamesTheKorting) {
  const ProjectFile plan = bwtest::contractPlan();
  const WorkCalendar calendar(plan.project.calendar);
  auto summary = termSummary(plan, calendar, D("2027-03-19"));
  ASSERT_TRUE(summary);
  EXPECT_EQ(summary->line,
            "Termijn 60 wwd · 14 verbruikt · 46 resterend · uiterlijk ma 31-05-2027"
            " · 4 dagen korting (€\u00a01.000,00)");
  EXPECT_TRUE(summary->late);
  ProjectFile inTime = plan;
  inTime.tasks.editIf([](const Task& t) { return t.id == "t3"; })->endDate = D("2027-05-31");
  summary = termSummary(inTime, calendar, D("2027-03-04"));
  EXPECT_EQ(summary->line, "Termijn 60 wwd · 3 verbruikt · 57 resterend · uiterlijk ma 31-05-2027");
  EXPECT_FALSE(summary->late);
  inTime.project.contract->kind = TermKind::weeks;
  inTime.project.contract->value = 13;
  EXPECT_EQ(termSummary(inTime, calendar, D("2027-03-04"))->line,
            "Termijn 13 weken · uiterlijk ma 31-05-2027");
  EXPECT_EQ(halvesText(4.5), "4,5");
  EXPECT_EQ(euroText(1234567.5), "1.234.567,50");
  EXPECT_EQ(registerTotalsText(registerTotals(plan.project.contract->register_, D("2027-03-04"))),
            "Totaal: 1,5 dagen · Gemeld 0,5 · Erkend 1 · Vorst 1 · Regen 0,5");
}

}  // namespace
}  // namespace bw
