#include "document/validation.h"
#include "document/edits.h"

#include <gtest/gtest.h>

#include "document/sample.h"

namespace bw {
namespace {

ProjectFile chain() {
  // A -> B -> C, plus an unrelated loop X <-> Y and a free task T.
  ProjectFile f;
  f.phases = {{"p", "P", 1, false}, {"q", "Q", 2, false}};
  for (const char* id : {"A", "B", "C", "X", "Y", "T"}) {
    f.tasks.push_back(Task{id, std::string(id) == "C" ? "q" : "p", id, {}, {}, 0, {}, {}, "", 1});
  }
  f.dependencies = {{"d1", "A", "B"}, {"d2", "B", "C"}, {"d3", "X", "Y"}, {"d4", "Y", "X"}};
  return f;
}

TaskForm form(std::optional<std::string> id = std::nullopt) {
  TaskForm t;
  t.id = std::move(id);
  t.name = "Taak";
  t.phaseId = "p";
  t.startDate = "2026-09-01";
  t.endDate = "2026-09-01";
  t.progress = "0";
  return t;
}

TEST(Validation, TaskRulesInOrder) {
  const ProjectFile f = chain();
  TaskForm t = form();
  EXPECT_EQ(validateTask(f, t), std::nullopt);  // end equal to start passes

  TaskForm bad = t;
  bad.name = "  ";
  bad.startDate = "nope";
  bad.progress = "x";
  EXPECT_EQ(validateTask(f, bad), "Vul een naam in.");
  bad = t;
  bad.phaseId = "";
  EXPECT_EQ(validateTask(f, bad), "Kies een fase.");
  bad.phaseId = "ghost";
  EXPECT_EQ(validateTask(f, bad), "Kies een fase.");
  bad = t;
  bad.endDate = "2026-02-30";
  EXPECT_EQ(validateTask(f, bad), "Vul een geldige datum in.");
  bad = t;
  bad.endDate = "2026-08-31";
  EXPECT_EQ(validateTask(f, bad), "De einddatum kan niet vóór de startdatum liggen.");

  struct Case {
    const char* progress;
    bool ok;
  } cases[] = {{"100", true},  {"100.5", false}, {"-0", true},   {"1e2", true},  {"50%", false},
               {"12,5", false}, {"", false},      {"  ", false},  {" 50 ", true}, {"0x10", true},
               {"-1", false},  {"Infinity", false}, {"12.5", true}};
  for (const auto& c : cases) {
    TaskForm p = t;
    p.progress = c.progress;
    EXPECT_EQ(validateTask(f, p), c.ok ? std::nullopt
                                       : std::optional<std::string>(
                                             "Voortgang moet tussen 0 en 100 liggen."))
        << c.progress;
  }
}

TEST(Validation, CycleRuleForExistingTasksOnly) {
  const ProjectFile f = chain();
  const auto withPredecessor = [&](const char* task, const char* pred) {
    TaskForm t = form(std::string(task));
    t.predecessorId = pred;
    return validateTask(f, t);
  };
  const std::optional<std::string> cycle = "Deze voorganger veroorzaakt een kring.";
  EXPECT_EQ(withPredecessor("A", "C"), cycle);
  EXPECT_EQ(withPredecessor("C", "A"), std::nullopt);
  EXPECT_EQ(withPredecessor("A", "A"), cycle);
  EXPECT_EQ(withPredecessor("T", "X"), std::nullopt);  // a loop elsewhere does not matter
  // A ring that came in with a file: a form that keeps its predecessor saves; a new link that
  // closes a ring is still refused.
  EXPECT_EQ(withPredecessor("Y", "X"), std::nullopt);
  EXPECT_EQ(withPredecessor("X", "Y"), std::nullopt);
  EXPECT_EQ(withPredecessor("X", "X"), cycle);
  EXPECT_EQ(withPredecessor("B", ""), std::nullopt);
  TaskForm fresh = form();
  fresh.predecessorId = "C";
  EXPECT_EQ(validateTask(f, fresh), std::nullopt);  // a new task may take any predecessor
  EXPECT_TRUE(createsCycle(f, "X", "Y"));
  EXPECT_FALSE(createsCycle(f, "T", ""));
}

TEST(Validation, ProjectAndMilestone) {
  EXPECT_EQ(validateProject(ProjectForm{"", "x", "y"}), "Vul een projectnaam in.");
  EXPECT_EQ(validateProject(ProjectForm{"Dak", "2026-09-01", "2026-9-30"}), "Vul een geldige datum in.");
  EXPECT_EQ(validateProject(ProjectForm{"Dak", "2026-09-02", "2026-09-01"}),
            "De einddatum kan niet vóór de startdatum liggen.");
  EXPECT_EQ(validateProject(ProjectForm{"Dak", "2026-09-01", "2026-09-01"}), std::nullopt);
  ProjectInfo unnamed = sampleProject().project;
  unnamed.name = " \n";
  EXPECT_EQ(validateProject(unnamed), "Vul een projectnaam in.");
  EXPECT_EQ(validateProject(sampleProject().project), std::nullopt);
  EXPECT_EQ(validateMilestone(" ", "bad"), "Vul een naam in.");
  EXPECT_EQ(validateMilestone("M", "2026-13-01"), "Vul een geldige datum in.");
  EXPECT_EQ(validateMilestone("M", "2026-12-01"), std::nullopt);
}

// A link that stays keeps its id and its lag (a form saved with the same predecessor must not
// lose the wait the link had); a new predecessor is a new link.
TEST(EditOperations, SetPredecessorKeepsALinkThatStays) {
  ProjectFile f = chain();
  EXPECT_EQ(predecessorOf(f, "C"), "B");
  EXPECT_EQ(predecessorOf(f, "A"), "");
  const std::size_t before = f.dependencies.size();
  f.dependencies.editWhere([](const Dependency& d) { return d.toTaskId == "C"; },
                           [](Dependency& d) { d.lag = 4; });
  const auto linkTo = [&](const char* task) {
    for (const Dependency& d : f.dependencies) {
      if (d.toTaskId == task) return d.id;
    }
    return std::string();
  };
  setPredecessor(f, "C", "B");
  EXPECT_EQ(linkTo("C"), "d2");
  int links = 0;
  for (const Dependency& d : f.dependencies) links += d.toTaskId == "C";
  EXPECT_EQ(links, 1);
  EXPECT_EQ(f.dependencies.size(), before);
  EXPECT_EQ(predecessorLag(f, "C"), 4);
  setPredecessor(f, "C", "B", -2);
  EXPECT_EQ(predecessorLag(f, "C"), -2);
  setPredecessor(f, "C", "A");
  EXPECT_EQ(predecessorOf(f, "C"), "A");
  EXPECT_EQ(predecessorLag(f, "C"), 0);
  EXPECT_NE(linkTo("C"), "d2");
  setPredecessor(f, "C", "A", 7);
  EXPECT_EQ(predecessorLag(f, "C"), 7);
  setPredecessor(f, "C", "");
  EXPECT_EQ(predecessorOf(f, "C"), "");
  EXPECT_EQ(predecessorLag(f, "C"), 0);
  EXPECT_EQ(f.dependencies.size(), before - 1);
}

// The form's one "Voorganger" is the task's first finish-to-start link from a task: changing it
// leaves the task's other links (other types, from milestones, further predecessors) alone, and
// the cycle rule looks along links of every type.
TEST(EditOperations, TheFirstPredecessorLeavesTheOtherLinksAlone) {
  ProjectFile f = chain();
  f.milestones = {{"M", "Mijlpaal", {}, ""}};
  f.dependencies.push_back(Dependency{"d5", "M", "C", 0});
  f.dependencies.push_back(Dependency{"d6", "A", "C", 2, LinkType::SS});
  f.dependencies.push_back(Dependency{"d7", "T", "C", 1});
  setPredecessor(f, "C", "X", 3);
  EXPECT_EQ(predecessorOf(f, "C"), "X");
  EXPECT_EQ(f.dependencies[1].fromTaskId, "X");  // in place: still the first
  std::vector<std::string> ids;
  for (const Dependency& d : f.dependencies) ids.push_back(d.id);
  EXPECT_EQ(ids[4], "d5");
  EXPECT_EQ(ids[5], "d6");
  EXPECT_EQ(ids[6], "d7");
  // Choosing T, which links into C further on, makes that the first without a second copy.
  setPredecessor(f, "C", "T");
  EXPECT_EQ(predecessorOf(f, "C"), "T");
  EXPECT_EQ(f.dependencies.size(), 6u);
  setPredecessor(f, "C", "");
  EXPECT_EQ(f.dependencies.size(), 5u);
  EXPECT_EQ(predecessorOf(f, "C"), "");  // the milestone's and the BB link stay

  EXPECT_TRUE(createsCycle(f, "A", "C"));  // C waits for A by a BB link
  EXPECT_TRUE(createsCycle(f, "M", "C"));  // C waits for the milestone
  EXPECT_FALSE(createsCycle(f, "C", "M"));
  removeMilestone(f, "M");
  for (const Dependency& d : f.dependencies) EXPECT_NE(d.fromTaskId, "M");
}

// The list of further predecessors: links that stay keep their ids and places (a form saved
// unchanged changes nothing), changed lags are kept, gone rows go, new rows are added once, and
// the task's first predecessor is left to its own field.
TEST(EditOperations, TheListSetsTheOtherLinksIntoAnItem) {
  ProjectFile f = chain();
  f.milestones = {{"M", "Mijlpaal", {}, ""}};
  f.dependencies.push_back(Dependency{"d5", "A", "C", 2, LinkType::SS});
  f.dependencies.push_back(Dependency{"d6", "M", "C", 0});
  const ProjectFile before = f;
  setOtherLinks(f, "C", {{"A", LinkType::SS, 2}, {"M", LinkType::FS, 0}}, true);
  EXPECT_EQ(f, before);

  setOtherLinks(f, "C",
                {{"A", LinkType::SS, 5},
                 {"A", LinkType::FF, 0},
                 {"A", LinkType::FF, 9},  // a repeat: the first counts
                 {"B", LinkType::FS, 1},  // the first predecessor's own link: its field sets it
                 {"C", LinkType::SS, 0},  // the item itself
                 {"ghost", LinkType::SS, 0},
                 {"T", LinkType::SF, -3}},
                true);
  std::vector<std::string> into;
  for (const Dependency& d : f.dependencies) {
    if (d.toTaskId == "C") {
      into.push_back(d.id.size() == 2
                         ? d.id
                         : d.fromTaskId + std::string(toText(d.type)) + std::to_string(d.lag));
    }
  }
  EXPECT_EQ(into, (std::vector<std::string>{"d2", "d5", "AFF0", "TSF-3"}));
  EXPECT_EQ(f.dependencies[4].lag, 5);  // d5 kept its place and took the new lag
  EXPECT_EQ(predecessorOf(f, "C"), "B");
  EXPECT_EQ(predecessorLag(f, "C"), 0);

  // Without a first predecessor kept, the list holds every link into the item.
  setOtherLinks(f, "C", {{"T", LinkType::SF, -3}}, false);
  into.clear();
  for (const Dependency& d : f.dependencies) {
    if (d.toTaskId == "C") into.push_back(d.fromTaskId);
  }
  EXPECT_EQ(into, (std::vector<std::string>{"T"}));
  // A milestone's links.
  setOtherLinks(f, "M", {{"A", LinkType::FF, 1}}, false);
  EXPECT_EQ(f.dependencies.back().toTaskId, "M");
  EXPECT_EQ(f.dependencies.back().type, LinkType::FF);
}

TEST(Validation, TheListsRowsKeepTheLagAndCycleRules) {
  const ProjectFile f = chain();
  struct Case {
    const char* why;
    std::optional<std::string> item;
    std::vector<LinkRow> rows;
    Validation expected;
  } cases[] = {
      {"no rows", "A", {}, std::nullopt},
      {"a row without a predecessor and a bad lag counts nothing",
       "A",
       {{"", LinkType::SS, "x"}},
       std::nullopt},
      {"a lag out of range",
       "C",
       {{"T", LinkType::SS, "1000"}},
       "De wachttijd is een heel aantal werkdagen van -99 tot 999."},
      {"a fraction",
       "C",
       {{"T", LinkType::FF, "1.5"}},
       "De wachttijd is een heel aantal werkdagen van -99 tot 999."},
      {"a new link back along the chain",
       "A",
       {{"C", LinkType::SF, "0"}},
       "Deze voorganger veroorzaakt een kring."},
      {"a ring that came with the file is kept", "X", {{"Y", LinkType::FS, ""}}, std::nullopt},
      {"a new item closes no ring", std::nullopt, {{"C", LinkType::SS, "-2"}}, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(validateLinkRows(f, c.item, c.rows), c.expected) << c.why;
  }
  TaskForm t = form("A");
  t.links = {{"C", LinkType::SS, ""}};
  EXPECT_EQ(validateTask(f, t), "Deze voorganger veroorzaakt een kring.");
}

TEST(Validation, ALagIsAWholeNumberOfWorkingDaysInItsRange) {
  const ProjectFile f = chain();
  TaskForm t = form("C");
  t.predecessorId = "B";
  for (const char* ok : {"", "0", "-99", "999", " 5 "}) {
    t.lag = ok;
    EXPECT_EQ(validateTask(f, t), std::nullopt) << ok;
  }
  for (const char* bad : {"-100", "1000", "2.5", "vijf"}) {
    t.lag = bad;
    EXPECT_EQ(validateTask(f, t), "De wachttijd is een heel aantal werkdagen van -99 tot 999.") << bad;
  }
}

TEST(EditOperations, RemovalsKeepLinksConsistent) {
  ProjectFile f = chain();
  removeTask(f, "B");
  EXPECT_EQ(f.tasks.size(), 5u);
  ASSERT_EQ(f.dependencies.size(), 2u);  // A->B and B->C are gone, the loop stays
  EXPECT_EQ(f.dependencies[0].id, "d3");

  f = chain();
  removePhase(f, "q");  // holds C: the B->C link across phases goes too
  EXPECT_EQ(f.phases.size(), 1u);
  EXPECT_EQ(f.tasks.size(), 5u);
  EXPECT_EQ(f.dependencies.size(), 3u);
  removePhase(f, "p");
  EXPECT_TRUE(f.phases.empty() && f.tasks.empty() && f.dependencies.empty());

  f = chain();
  const ProjectFile before = f;
  removeTask(f, "ghost");
  removePhase(f, "ghost");
  removeMilestone(f, "ghost");
  EXPECT_EQ(f, before);
  f.milestones = {{"m1", "M", {}, ""}, {"m2", "N", {}, ""}};
  removeMilestone(f, "m1");
  ASSERT_EQ(f.milestones.size(), 1u);
  EXPECT_EQ(f.milestones[0].id, "m2");
}

}  // namespace
}  // namespace bw
