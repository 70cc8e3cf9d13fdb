#include "print/csv_export.h"

#include <gtest/gtest.h>

#include "document/sample.h"

namespace bw {
namespace {

std::vector<std::string> lines(const std::string& csv) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start < csv.size()) {
    const std::size_t end = csv.find("\r\n", start);
    if (end == std::string::npos) {
      out.push_back(csv.substr(start) + "<no CR LF>");
      break;
    }
    out.push_back(csv.substr(start, end - start));
    start = end + 2;
  }
  return out;
}

TEST(Csv, SampleLines) {
  const std::string csv = buildCsv(sampleProject());
  ASSERT_EQ(csv.rfind("\xEF\xBB\xBF", 0), 0u);
  const auto l = lines(csv.substr(3));
  ASSERT_EQ(l.size(), 19u);
  EXPECT_EQ(l[0], "Taak;Fase;Start;Einde;Duur;Status;Prioriteit;Voortgang;Notities");
  EXPECT_EQ(l[1], "Planning;Voorbereiding;2026-09-01;2026-09-11;11;Gereed;Normaal;100;");
  EXPECT_EQ(l[4],
            "Terrein uitzetten;Voorbereiding;2026-09-18;2026-10-06;19;Vertraagd;Hoog;80;"
            "Uitzetwerk loopt achter op de oorspronkelijke datum.");
  EXPECT_EQ(l[7],
            "Beton storten;Fundering;2026-10-12;2026-10-20;9;Gepland;Kritiek;0;"
            "\"Stort inplannen; leverancier bevestigen.\"");
  EXPECT_EQ(l[18], "Eindschoonmaak;Afwerking;2026-12-18;2026-12-22;5;Niet gestart;Laag;0;");
}

// A plan that counts in working days gets them in a last column; the columns before it stay.
TEST(Csv, WorkingDaysColumnWhenThePlanCountsThem) {
  ProjectFile file = sampleProject();
  file.project.calendar.durationInWorkingDays = true;
  file.project.calendar.closingDays = {{"Roostervrij", *IsoDate::parse("2026-12-21"),
                                        *IsoDate::parse("2026-12-21")}};
  const auto l = lines(buildCsv(file).substr(3));
  ASSERT_EQ(l.size(), 19u);
  EXPECT_EQ(l[0], "Taak;Fase;Start;Einde;Duur;Status;Prioriteit;Voortgang;Notities;Werkdagen");
  EXPECT_EQ(l[1], "Planning;Voorbereiding;2026-09-01;2026-09-11;11;Gereed;Normaal;100;;9");
  EXPECT_EQ(l[7],
            "Beton storten;Fundering;2026-10-12;2026-10-20;9;Gepland;Kritiek;0;"
            "\"Stort inplannen; leverancier bevestigen.\";7");
  // 18 to 22 December: Friday, then Monday (closed), Tuesday.
  EXPECT_EQ(l[18], "Eindschoonmaak;Afwerking;2026-12-18;2026-12-22;5;Niet gestart;Laag;0;;2");
  // Another calendar choice alone adds no column.
  file.project.calendar.durationInWorkingDays = false;
  EXPECT_EQ(buildCsv(file), buildCsv(sampleProject()));
}

// Once a link has a lag the predecessors get a column; with the critical path shown the speling
// comes last.
TEST(Csv, PredecessorsWithLagsAndTheSpeling) {
  ProjectFile file = sampleProject();
  file.project.calendar.durationInWorkingDays = true;
  file.dependencies.editWhere([](const Dependency& d) { return d.toTaskId == "task-concrete"; },
                              [](Dependency& d) { d.lag = 5; });
  auto l = lines(buildCsv(file).substr(3));
  ASSERT_EQ(l.size(), 19u);
  EXPECT_EQ(l[0], "Taak;Fase;Start;Einde;Duur;Status;Prioriteit;Voortgang;Notities;Werkdagen;Voorganger");
  EXPECT_EQ(l[1], "Planning;Voorbereiding;2026-09-01;2026-09-11;11;Gereed;Normaal;100;;9;");
  EXPECT_EQ(l[7],
            "Beton storten;Fundering;2026-10-12;2026-10-20;9;Gepland;Kritiek;0;"
            "\"Stort inplannen; leverancier bevestigen.\";7;Wapening +5 wd");
  EXPECT_EQ(l[18], "Eindschoonmaak;Afwerking;2026-12-18;2026-12-22;5;Niet gestart;Laag;0;;3;Schilderwerk");
  l = lines(buildCsv(file, true).substr(3));
  EXPECT_EQ(l[0],
            "Taak;Fase;Start;Einde;Duur;Status;Prioriteit;Voortgang;Notities;Werkdagen;Voorganger;Speling");
  // The sample runs late: Planning's speling is negative, by its successors' conflicts.
  EXPECT_EQ(l[1], "Planning;Voorbereiding;2026-09-01;2026-09-11;11;Gereed;Normaal;100;;9;;-49");
  // Links of other types, and from milestones, say so.
  file.dependencies.push_back(Dependency{"x1", "task-planning", "task-survey", 3, LinkType::SS});
  file.dependencies.push_back(Dependency{"x2", "ms-start", "task-survey", 0, LinkType::FS});
  l = lines(buildCsv(file).substr(3));
  EXPECT_EQ(l[4].substr(l[4].rfind(';') + 1), "Planning BB +3 wd, Start fundering");
  // Without a lag the columns are today's.
  EXPECT_EQ(buildCsv(sampleProject(), true).substr(0, 100).find("Voorganger"), std::string::npos);
}

TEST(Csv, FieldsAndEdgeCases) {
  EXPECT_EQ(csvField("Zeg \"ja\""), "\"Zeg \"\"ja\"\"\"");
  EXPECT_EQ(csvField("regel 1\nregel 2\r\nregel 3\rblijft"), "regel 1 regel 2 regel 3\rblijft");
  EXPECT_EQ(csvField(""), "");
  EXPECT_EQ(csvField(42), "42");
  // Formula-like texts are kept as text.
  EXPECT_EQ(csvField("=SOM(A1:A2)"), "'=SOM(A1:A2)");
  EXPECT_EQ(csvField("+31 6 1234"), "'+31 6 1234");
  EXPECT_EQ(csvField("-korting"), "'-korting");
  EXPECT_EQ(csvField("@cmd"), "'@cmd");
  EXPECT_EQ(csvField("\tx"), "'\tx");
  EXPECT_EQ(csvField("=A1;B1"), "\"'=A1;B1\"");
  EXPECT_EQ(csvField("a=b"), "a=b");
  EXPECT_EQ(csvField("\r\n=x"), " =x");  // a line break first: not a formula
  EXPECT_EQ(csvField("\r=x"), "'\r=x");

  ProjectFile f = sampleProject();
  f.phases.edit(0).collapsed = true;
  f.tasks.push_back(Task{"orphan", "ghost", "Wees", f.project.startDate, f.project.startDate, 0,
                         TaskStatus::planned, TaskPriority::low, "", 1});
  const auto l = lines(buildCsv(f).substr(3));
  EXPECT_EQ(l.size(), 19u);  // collapsed phase included, task without phase left out
  EXPECT_EQ(l[1].rfind("Planning;", 0), 0u);
  for (const auto& line : l) EXPECT_EQ(line.find("Oplevering"), std::string::npos);

  ProjectFile empty;
  empty.phases = {{"p", "P", 1, false}};
  EXPECT_EQ(buildCsv(empty),
            "\xEF\xBB\xBFTaak;Fase;Start;Einde;Duur;Status;Prioriteit;Voortgang;Notities\r\n");
}

}  // namespace
}  // namespace bw
