/*
 * Checks the built-in sample project for its fixed contents and for internal consistency: dates
 * inside the project, links between existing tasks, no cycles. It then sends the sample through
 * serializeProject and parseProjectText and expects an equal project back. The Base64 encoder is
 * tested here as well, since the sample's logo is compared with its output.
 */
#include "document/sample.h"
#include "document/edits.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "document/base64.h"
#include "document/file_format.h"
#include "document/validation.h"

namespace bw {
namespace {

TEST(Sample, HoldsTheDemonstrationSchedule) {
  const ProjectFile f = sampleProject();
  EXPECT_EQ(f.project.name, "Voorbeeld bouwproject");
  EXPECT_EQ(f.project.projectNumber, "VB-2026-014");
  EXPECT_EQ(f.project.startDate.text(), "2026-09-01");
  EXPECT_EQ(f.project.endDate.text(), "2026-12-22");
  EXPECT_EQ(f.phases.size(), 6u);
  EXPECT_EQ(f.tasks.size(), 18u);
  EXPECT_EQ(f.milestones.size(), 4u);
  ASSERT_EQ(f.dependencies.size(), 16u);
  EXPECT_EQ(f.dependencies[0].id, "dep-task-planning-task-permits");
  EXPECT_EQ(f.print, defaultPrintSettings());

  std::set<TaskStatus> statuses;
  std::set<TaskPriority> priorities;
  std::set<std::string> taskIds;
  for (const Task& t : f.tasks) {
    statuses.insert(t.status);
    priorities.insert(t.priority);
    taskIds.insert(t.id);
    EXPECT_GE(t.startDate, f.project.startDate) << t.id;
    EXPECT_LE(t.endDate, f.project.endDate) << t.id;
    EXPECT_LE(t.startDate, t.endDate) << t.id;
  }
  EXPECT_EQ(statuses.size(), 5u);
  EXPECT_EQ(priorities.size(), 4u);
  std::map<std::string, int> predecessors;
  for (const Dependency& d : f.dependencies) {
    EXPECT_TRUE(taskIds.contains(d.fromTaskId) && taskIds.contains(d.toTaskId));
    // The count must be 1 at every link, so no task has two incoming links. With 16 links and 18
    // tasks, exactly two tasks have none; they are named below.
    EXPECT_EQ(++predecessors[d.toTaskId], 1) << d.toTaskId;
  }
  for (const Task& t : f.tasks) {
    // For a task without a predecessor the second id is empty, which createsCycle answers with
    // false.
    EXPECT_FALSE(createsCycle(f, t.id, predecessorOf(f, t.id))) << t.id;  // no cycle
  }
  EXPECT_FALSE(predecessors.contains("task-planning"));
  EXPECT_FALSE(predecessors.contains("task-survey"));

  // The logo is the SVG text as a data URL, with its explicit size.
  const std::string prefix = "data:image/svg+xml;base64,";
  // Searching backwards from position 0 can match only at the start, so this is a prefix test. It
  // must stop the test on failure, because substr throws when the text is shorter than the prefix.
  ASSERT_EQ(f.project.logo.str().rfind(prefix, 0), 0u);
  EXPECT_EQ(f.project.logo.str().substr(prefix.size()), base64Encode(sampleLogoSvg()));
  EXPECT_NE(sampleLogoSvg().find("width=\"96\" height=\"96\""), std::string::npos);
}

TEST(Sample, RoundTripsAndIsFreshEveryCall) {
  ProjectFile a = sampleProject();
  const ProjectFile b = sampleProject();
  EXPECT_EQ(a, b);
  const ReadResult back = parseProjectText(serializeProject(a));
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(*back.file, a);
  // Changing one result must reach neither an earlier result nor a later call, even if they share
  // storage.
  a.tasks.edit(0).name = "Anders";
  EXPECT_EQ(b.tasks[0].name, "Planning");
  EXPECT_EQ(sampleProject().tasks[0].name, "Planning");
}

TEST(Base64, EncodesWithPadding) {
  EXPECT_EQ(base64Encode(""), "");
  EXPECT_EQ(base64Encode("f"), "Zg==");
  EXPECT_EQ(base64Encode("fo"), "Zm8=");
  EXPECT_EQ(base64Encode("foo"), "Zm9v");
  EXPECT_EQ(base64Encode("foobar"), "Zm9vYmFy");
  // The length keeps the zero byte. The bits of ff fe 00 split into 63, 63, 56 and 0, giving
  // "//4A"; three full bytes need no padding.
  EXPECT_EQ(base64Encode(std::string("\xff\xfe\x00", 3)), "//4A");
}

}  // namespace
}  // namespace bw
