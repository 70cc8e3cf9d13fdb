// The undo history shares records between its steps. Whatever the sequence of edits, drags,
// undos and redos, the document and both histories must equal, field for field and in every
// order, what a history of independent whole copies gives.

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/commands.h"
#include "document/validation.h"
#include "document/edits.h"
#include "project_generator.h"

namespace bw {
namespace {

// A document in plain vectors: nothing shared with anything.
struct Plain {
  int version = 1;
  ProjectInfo project;
  std::vector<Phase> phases;
  std::vector<Task> tasks;
  std::vector<Milestone> milestones;
  std::vector<Dependency> dependencies;
  PrintSettings print;
  friend bool operator==(const Plain&, const Plain&) = default;
};

Plain plain(const ProjectFile& f) {
  return {f.version, f.project, f.phases.toVector(), f.tasks.toVector(), f.milestones.toVector(),
          f.dependencies.toVector(), f.print};
}

ProjectFile fresh(const Plain& p) {
  ProjectFile f;
  f.version = p.version;
  f.project = p.project;
  f.project.logo = SharedText(p.project.logo.str());  // a buffer of its own
  f.phases = RecordList<Phase>(p.phases);
  f.tasks = RecordList<Task>(p.tasks);
  f.milestones = RecordList<Milestone>(p.milestones);
  f.dependencies = RecordList<Dependency>(p.dependencies);
  f.print = p.print;
  return f;
}

// The history as it was before records were shared: whole independent copies.
struct CopyHistory {
  Plain current;
  std::deque<Plain> undo, redo;
  void edit(const AppState::Mutation& mutation) {
    undo.push_back(current);
    if (undo.size() > undoLimit) undo.pop_front();
    redo.clear();
    ProjectFile f = fresh(current);
    mutation(f);
    current = plain(f);
  }
  void undoStep() {
    if (undo.empty()) return;
    redo.push_back(std::move(current));
    current = std::move(undo.back());
    undo.pop_back();
  }
  void redoStep() {
    if (redo.empty()) return;
    undo.push_back(std::move(current));
    current = std::move(redo.back());
    redo.pop_back();
  }
};

// The edits a user can make, as mutations that depend only on the numbers drawn for them (no
// fresh ids, so that both histories get the very same edit).
using EditMaker = std::function<AppState::Mutation(std::mt19937&, const ProjectFile&, int step)>;

std::size_t pick(std::mt19937& random, std::size_t n) {
  return std::uniform_int_distribution<std::size_t>(0, n - 1)(random);
}

std::vector<EditMaker> editMakers() {
  return {
      // change one task's fields
      [](std::mt19937& r, const ProjectFile& f, int step) -> AppState::Mutation {
        if (f.tasks.empty()) return [](ProjectFile&) {};
        const std::size_t at = pick(r, f.tasks.size());
        return [at, step](ProjectFile& d) {
          Task& t = d.tasks.edit(at);
          t.progress = step % 101;
          t.name += "·";
          t.endDate = addDays(t.endDate, 1);
          t.status = TaskStatus::in_progress;
        };
      },
      // add a task, at the end or in the middle
      [](std::mt19937& r, const ProjectFile& f, int step) -> AppState::Mutation {
        if (f.phases.empty()) return [](ProjectFile&) {};
        const std::string phase = f.phases[pick(r, f.phases.size())].id;
        const std::size_t at = pick(r, f.tasks.size() + 1);
        return [=](ProjectFile& d) {
          Task t;
          t.id = "added-" + std::to_string(step);
          t.phaseId = phase;
          t.name = "Nieuwe taak " + std::to_string(step);
          t.startDate = d.project.startDate;
          t.endDate = addDays(d.project.startDate, step % 20);
          t.order = nextOrder(d.tasks);
          d.tasks.insert(at, std::move(t));
        };
      },
      // delete a task with its links
      [](std::mt19937& r, const ProjectFile& f, int) -> AppState::Mutation {
        if (f.tasks.empty()) return [](ProjectFile&) {};
        const std::string id = f.tasks[pick(r, f.tasks.size())].id;
        return [id](ProjectFile& d) { removeTask(d, id); };
      },
      // reorder: a task moves to the top of its phase
      [](std::mt19937& r, const ProjectFile& f, int) -> AppState::Mutation {
        if (f.tasks.empty()) return [](ProjectFile&) {};
        const std::size_t at = pick(r, f.tasks.size());
        return [at](ProjectFile& d) { d.tasks.edit(at).order = -1; };
      },
      // fold or unfold a phase, rename it
      [](std::mt19937& r, const ProjectFile& f, int step) -> AppState::Mutation {
        if (f.phases.empty()) return [](ProjectFile&) {};
        const std::size_t at = pick(r, f.phases.size());
        return [at, step](ProjectFile& d) {
          Phase& p = d.phases.edit(at);
          p.collapsed = !p.collapsed;
          p.name = "Fase " + std::to_string(step);
        };
      },
      // print settings
      [](std::mt19937& r, const ProjectFile&, int) -> AppState::Mutation {
        const auto paper = paperSizeList[pick(r, paperSizeList.size())];
        const int pages = static_cast<int>(pick(r, 24)) + 1;
        return [=](ProjectFile& d) {
          d.print.paperSize = paper;
          d.print.horizontalPages = pages;
          d.print.fitMode = FitMode::custom;
        };
      },
      // set or remove the logo
      [](std::mt19937& r, const ProjectFile&, int step) -> AppState::Mutation {
        const bool remove = pick(r, 3) == 0;
        return [=](ProjectFile& d) {
          d.project.logo =
              remove ? SharedText() : SharedText("data:image/png;base64,logo" + std::to_string(step));
        };
      },
      // milestones: add, change, delete
      [](std::mt19937& r, const ProjectFile& f, int step) -> AppState::Mutation {
        const std::size_t kind = f.milestones.empty() ? 0 : pick(r, 3);
        const std::size_t at = f.milestones.empty() ? 0 : pick(r, f.milestones.size());
        const std::string id = f.milestones.empty() ? std::string() : f.milestones[at].id;
        return [=](ProjectFile& d) {
          if (kind == 0) {
            d.milestones.push_back({"ms-" + std::to_string(step), "Oplevering", d.project.endDate, ""});
          } else if (kind == 1) {
            d.milestones.edit(at).date = addDays(d.milestones[at].date, 3);
          } else {
            removeMilestone(d, id);
          }
        };
      },
      // a task's predecessor
      [](std::mt19937& r, const ProjectFile& f, int step) -> AppState::Mutation {
        if (f.tasks.size() < 2) return [](ProjectFile&) {};
        const std::string from = f.tasks[pick(r, f.tasks.size())].id;
        const std::string to = f.tasks[pick(r, f.tasks.size())].id;
        return [=](ProjectFile& d) {
          d.dependencies.eraseIf([&](const Dependency& l) { return l.toTaskId == to; });
          if (from != to) d.dependencies.push_back({"link-" + std::to_string(step), from, to});
        };
      },
      // a whole phase goes, or the project's name changes
      [](std::mt19937& r, const ProjectFile& f, int step) -> AppState::Mutation {
        if (f.phases.size() < 2 || pick(r, 4) != 0) {
          return [step](ProjectFile& d) { d.project.name = "Project " + std::to_string(step); };
        }
        const std::string id = f.phases[pick(r, f.phases.size())].id;
        return [id](ProjectFile& d) { removePhase(d, id); };
      },
  };
}

void expectSameHistory(const AppState& app, const CopyHistory& copies) {
  ASSERT_EQ(plain(app.file), copies.current);
  ASSERT_EQ(app.undo.size(), copies.undo.size());
  ASSERT_EQ(app.redo.size(), copies.redo.size());
  for (std::size_t i = 0; i < copies.undo.size(); ++i) ASSERT_EQ(plain(app.undo[i]), copies.undo[i]);
  for (std::size_t i = 0; i < copies.redo.size(); ++i) ASSERT_EQ(plain(app.redo[i]), copies.redo[i]);
}

TEST(UndoHistory, EqualsAHistoryOfWholeCopiesOverRandomSequences) {
  struct Case {
    unsigned seed;
    int tasks;
    int steps;
  };
  const std::vector<EditMaker> makers = editMakers();
  for (const Case c : {Case{1, 0, 300}, Case{2, 40, 400}, Case{3, 300, 500}, Case{4, 900, 300}}) {
    SCOPED_TRACE(testing::Message() << "seed " << c.seed << ", " << c.tasks << " tasks");
    std::mt19937 random(c.seed);
    AppState app;
    app.loadDocument(bwtest::generateProject({c.tasks, 2, c.seed}), std::nullopt, true,
                     SaveStatus::saved);
    CopyHistory copies{plain(app.file), {}, {}};
    for (int step = 0; step < c.steps; ++step) {
      // The first 120 steps only edit: the history fills past its limit.
      const std::size_t roll = step < 120 ? 0 : pick(random, 20);
      if (roll < 11) {
        const AppState::Mutation mutation = makers[pick(random, makers.size())](random, app.file, step);
        app.applyEdit(mutation);
        copies.edit(mutation);
      } else if (roll < 15) {
        app.undoEdit();
        copies.undoStep();
      } else if (roll < 18) {
        app.redoEdit();
        copies.redoStep();
      } else if (!app.file.tasks.empty()) {
        // A drag of one task over a few days: one step, or none when it came back unchanged.
        const std::size_t at = pick(random, app.file.tasks.size());
        const Task before = app.file.tasks[at];
        const int days = static_cast<int>(pick(random, 5));
        if (days > 0) {
          // Every other drag with the record's place, as the chart gives it.
          const std::optional<std::size_t> place = step % 2 ? std::optional(at) : std::nullopt;
          ASSERT_TRUE(setItemDates(app, {SelectionKind::task, before.id, addDays(before.startDate, days),
                                         addDays(before.endDate, days), place}));
          copies.edit([&](ProjectFile& f) {
            Task& t = f.tasks.edit(at);
            t.startDate = addDays(before.startDate, days);
            t.endDate = addDays(before.endDate, days);
          });
        }
      }
      ASSERT_EQ(plain(app.file), copies.current) << "step " << step;
      if (step % 40 == 0 || step + 1 == c.steps) expectSameHistory(app, copies);
      ASSERT_LE(app.undo.size(), undoLimit);
    }
  }
}

}  // namespace
}  // namespace bw
