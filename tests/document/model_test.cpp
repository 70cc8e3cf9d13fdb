/*
 * Covers the project model's basic operations: numbering, paper sizes, new projects and ids, enum
 * texts, display order, copying and rounding. Most tests are plain value tables; the one for a new
 * project first replaces the source of today's date, which is state shared by the whole process
 * and has to be reset. The order and copy tests build small projects by hand, so that ties, an
 * unknown phase and shared storage occur on purpose.
 */
#include "document/model.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>

namespace bw {
namespace {

// Holds nothing but an order, which shows that nextOrder needs no other field of a record.
struct Ordered {
  double order;
};

// The result is one more than the largest order, but that largest never counts as less than 0:
// {-5} gives 1, not -4, just as the empty list does. Fractions are kept, so 2.5 leads to 3.5.
TEST(Model, NextOrder) {
  EXPECT_EQ(nextOrder(std::vector<Ordered>{{3}, {1}, {7}}), 8);
  EXPECT_EQ(nextOrder(std::vector<Ordered>{}), 1);
  EXPECT_EQ(nextOrder(std::vector<Ordered>{{-5}}), 1);
  EXPECT_EQ(nextOrder(std::vector<Ordered>{{1}, {2.5}}), 3.5);
}

TEST(Model, PaperDimensions) {
  EXPECT_EQ(paperDimensions(PaperSize::A3, PageOrientation::landscape), (PaperDimensions{420, 297}));
  EXPECT_EQ(paperDimensions(PaperSize::A3, PageOrientation::portrait), (PaperDimensions{297, 420}));
  EXPECT_EQ(paperDimensions(PaperSize::A3, PageOrientation::automatic), (PaperDimensions{297, 420}));
  EXPECT_EQ(paperDimensions(PaperSize::A1, "landscape"), (PaperDimensions{841, 594}));
  EXPECT_EQ(paperDimensions(PaperSize::A4, "auto"), (PaperDimensions{210, 297}));
  EXPECT_EQ(marginWidth(MarginSize::small), 8);
  EXPECT_EQ(marginWidth(MarginSize::normal), 12);
  EXPECT_EQ(marginWidth(MarginSize::large), 18);
}

TEST(Model, NewProjectFileStartsToday) {
  setTodaySource([] { return *IsoDate::parse("2026-12-15"); });
  const ProjectFile f = newProjectFile();
  // Reset before the first check: a failing ASSERT_EQ leaves the test at once, and a reset placed
  // after it would be skipped, leaving the fixed date for later tests.
  setTodaySource({});
  EXPECT_EQ(f.project.name, "Nieuw project");
  EXPECT_EQ(f.project.startDate.text(), "2026-12-15");
  EXPECT_EQ(f.project.endDate.text(), "2027-03-15");
  ASSERT_EQ(f.phases.size(), 1u);
  EXPECT_EQ(f.phases[0].name, "Algemeen");
  EXPECT_EQ(f.phases[0].order, 1);
  EXPECT_FALSE(f.phases[0].collapsed);
  EXPECT_TRUE(f.tasks.empty() && f.milestones.empty() && f.dependencies.empty());
  EXPECT_TRUE(f.project.logo.empty());
  EXPECT_EQ(f.print, defaultPrintSettings());
  EXPECT_EQ(f.version, 1);
}

TEST(Model, NewIdIsRandomVersion4Uuid) {
  // The fixed 4 is the UUID version, and [89ab] is the digit whose top two bits are the variant,
  // binary 10. regex_match has to cover the whole id, so extra characters fail too.
  const std::regex form("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
  std::set<std::string> seen;
  for (int i = 0; i < 1000; ++i) {
    const std::string id = newId();
    EXPECT_TRUE(std::regex_match(id, form)) << id;
    seen.insert(id);
  }
  EXPECT_EQ(seen.size(), 1000u);
}

TEST(Model, EnumTextsAreExactAndCaseSensitive) {
  for (TaskStatus s : taskStatuses) EXPECT_EQ(taskStatusFromText(toText(s)), s);
  for (TaskPriority p : taskPriorities) EXPECT_EQ(taskPriorityFromText(toText(p)), p);
  EXPECT_EQ(toText(TaskStatus::in_progress), "in_progress");
  EXPECT_EQ(toText(PageOrientation::automatic), "auto");
  EXPECT_EQ(toText(MultiPageMode::automatic), "auto");
  // A text that differs only in case gives an empty result, not a nearest match.
  EXPECT_FALSE(taskStatusFromText("Completed"));
  EXPECT_FALSE(paperSizeFromText("a4"));
}

// Phase order comes first, then task order, then stored position. Phases b and c tie at 2 and stay
// as stored. In b, t4 (1) precedes t1 and t3, which tie at 5. Task t5 has the lowest order but
// names a phase that does not exist, so it is left out.
TEST(Model, DisplayOrderIsStableByOrderNumber) {
  ProjectFile f;
  f.phases = {{"b", "B", 2, false}, {"a", "A", 1, false}, {"c", "C", 2, false}};
  f.tasks = {{"t1", "b", "1", {}, {}, 0, {}, {}, "", 5}, {"t2", "a", "2", {}, {}, 0, {}, {}, "", 1},
             {"t3", "b", "3", {}, {}, 0, {}, {}, "", 5}, {"t4", "b", "4", {}, {}, 0, {}, {}, "", 1},
             {"t5", "ghost", "5", {}, {}, 0, {}, {}, "", 0}};
  std::string phases;
  for (const Phase* p : sortedPhases(f)) phases += p->id;
  EXPECT_EQ(phases, "abc");
  std::string tasks;
  for (const Task* t : tasksInDisplayOrder(f)) tasks += t->id + " ";
  EXPECT_EQ(tasks, "t2 t4 t1 t3 ");
  std::string ofB;
  for (const Task* t : sortedTasksOfPhase(f, "b")) ofB += t->id + " ";
  EXPECT_EQ(ofB, "t4 t1 t3 ");
}

TEST(Model, CloneIsIndependent) {
  ProjectFile live;
  live.project.name = "Live";
  live.project.logo = SharedText("data:image/png;base64,AAAA");
  live.phases = {{"p", "P", 1, false}};
  live.tasks = {{"t", "p", "T", {}, {}, 10, {}, {}, "", 1}};
  const ProjectFile copy = cloneProject(live);
  EXPECT_EQ(copy, live);
  EXPECT_TRUE(copy.project.logo.sharesBufferWith(live.project.logo));  // the logo is not copied
  // The writable record must belong to live alone; if its storage were still shared at this point,
  // copy would show 90 instead of 10.
  live.tasks.edit(0).progress = 90;
  live.phases.push_back({"q", "Q", 2, false});
  live.project.logo = SharedText("data:image/png;base64,BBBB");
  EXPECT_EQ(copy.tasks[0].progress, 10);
  EXPECT_EQ(copy.phases.size(), 1u);
  EXPECT_EQ(copy.project.logo.str(), "data:image/png;base64,AAAA");
}

TEST(Model, RoundsHalvesUpward) {
  EXPECT_EQ(roundHalfUp(2.5), 3);
  EXPECT_EQ(roundHalfUp(-2.5), -2);
  // Taking floor(x + 0.5) would give 1 here, because the sum rounds to 1.0 in a double. Likewise
  // -2.5 goes up to -2, where std::round gives -3.
  EXPECT_EQ(roundHalfUp(0.49999999999999994), 0);
  EXPECT_EQ(roundHalfUp(-0.4), 0);
  EXPECT_EQ(roundHalfUp(99.5), 100);
}

}  // namespace
}  // namespace bw
