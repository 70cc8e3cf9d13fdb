// The editing commands against a recording screen, and the shortcut decision as a table.

#include "app/commands.h"

#include <QtCore/qnamespace.h>
#include <gtest/gtest.h>

#include "app/form_rules.h"
#include "app/shortcuts.h"
#include "document/edits.h"
#include "document/sample.h"
#include "document/validation.h"

namespace bw {
namespace {

// Stands in for the screen and writes each request as one string, with "-" for an absent id: a new
// task in phase "p" is logged as "task:-:p". Tests compare these strings, so a change of format
// here breaks their expectations.
struct RecordingEditor : EditorPort {
  std::vector<std::string> calls;
  std::vector<bool> answers;  // confirmation answers, in order
  std::function<void(bool)> heldAnswer;  // with holdAnswer, the question stays open
  bool holdAnswer = false;
  bool dialogOpen = false;
  std::optional<IsoDate> leftEdge;

  void openTaskDialog(std::optional<std::string> taskId, std::optional<std::string> phaseId) override {
    calls.push_back("task:" + taskId.value_or("-") + ":" + phaseId.value_or("-"));
  }
  void openMilestoneDialog(std::optional<std::string> id) override {
    calls.push_back("milestone:" + id.value_or("-"));
  }
  void startPhaseRename(const std::string& id) override { calls.push_back("rename:" + id); }
  void confirmDelete(const std::string& question, std::function<void(bool)> answer) override {
    calls.push_back("ask:" + question);
    // The question is logged, but the callback is kept and the command returns without an answer.
    // The test calls heldAnswer itself, after changing the state in between. Prepared answers are
    // not used up in this mode.
    if (holdAnswer) {
      heldAnswer = std::move(answer);
      return;
    }
    // Without a prepared answer the reply is yes, so a test that must see a refusal has to put
    // false in the list. The answer is taken off before the callback runs, so a further question
    // asked from inside it would get the next one.
    const bool ok = answers.empty() ? true : answers.front();
    if (!answers.empty()) answers.erase(answers.begin());
    answer(ok);
  }
  bool isDialogOpen() override { return dialogOpen; }
  std::optional<IsoDate> leftEdgeDate() override { return leftEdge; }
};

// googletest builds a new fixture for each test, so no edit carries over. The commands work on the
// state and the editor declared above them; members are initialised in order of declaration, so
// they must stay last.
class Commands : public ::testing::Test {
 protected:
  AppState state;
  RecordingEditor editor;
  EditingCommands commands{state, editor};
};

TEST_F(Commands, TargetPhaseFollowsTheSelection) {
  // Phases in display order: the sample's lowest order is "phase-prep".
  state.file.phases.edit(0).order = 9;  // "phase-prep" moves to the end of the display order
  // Nothing is selected here, so the first phase in display order is the target. A selected
  // milestone gives the same answer below, while a task gives its own phase and a phase gives
  // itself.
  EXPECT_EQ(commands.targetPhaseId(), "phase-foundation");
  state.selection = Selection{SelectionKind::milestone, state.file.milestones[0].id};
  EXPECT_EQ(commands.targetPhaseId(), "phase-foundation");
  state.selection = Selection{SelectionKind::task, "task-roofing"};
  EXPECT_EQ(commands.targetPhaseId(), "phase-roof");
  state.selection = Selection{SelectionKind::phase, "phase-finish"};
  EXPECT_EQ(commands.targetPhaseId(), "phase-finish");
  // A selected task that is not in the file gives no phase at all. It does not fall back to the
  // first phase, as an empty selection does.
  state.selection = Selection{SelectionKind::task, "gone"};
  EXPECT_EQ(commands.targetPhaseId(), std::nullopt);
}

TEST_F(Commands, AddTaskWithoutPhasesMakesTheGeneralPhaseAsItsOwnStep) {
  // The lists are emptied directly and not through applyEdit, so the undo count below holds just
  // the step made by the command.
  state.file.phases.clear();
  state.file.tasks.clear();
  state.file.dependencies.clear();
  commands.addTask();
  ASSERT_EQ(state.file.phases.size(), 1u);
  const Phase& general = state.file.phases[0];
  EXPECT_EQ(general.name, "Algemeen");
  EXPECT_EQ(general.order, 1);
  EXPECT_EQ(state.selection, (Selection{SelectionKind::phase, general.id}));
  EXPECT_EQ(state.undo.size(), 1u);
  // The dialog opens for a new task, hence the first "-", with the phase just made already filled
  // in.
  EXPECT_EQ(editor.calls, std::vector<std::string>{"task:-:" + general.id});
  // With a phase there is no extra step.
  commands.addTask();
  // The second call opens the dialog again but records nothing: opening the dialog is not an edit,
  // and a task enters the file when its form is saved.
  EXPECT_EQ(state.undo.size(), 1u);
}

TEST_F(Commands, AddPhaseTakesTheNextOrderAndStartsTheRename) {
  // The orders are 1, 2 and 5, with a gap. The new phase gets 5 + 1 = 6, the highest order plus
  // one; counting phases would give 4, which sorts before the existing 5.
  state.file.phases.resize(3);
  state.file.phases.edit(0).order = 1;
  state.file.phases.edit(1).order = 2;
  state.file.phases.edit(2).order = 5;
  commands.addPhase();
  ASSERT_EQ(state.file.phases.size(), 4u);
  EXPECT_EQ(state.file.phases.back().name, "Nieuwe fase");
  EXPECT_EQ(state.file.phases.back().order, 6);
  EXPECT_EQ(state.selection, (Selection{SelectionKind::phase, state.file.phases.back().id}));
  EXPECT_EQ(editor.calls, std::vector<std::string>{"rename:" + state.file.phases.back().id});
}

TEST_F(Commands, DeleteSelection) {
  const auto tasks = state.file.tasks.size();
  commands.deleteSelection();  // nothing selected
  EXPECT_TRUE(state.undo.empty());

  state.selection = Selection{SelectionKind::task, "task-walls"};
  editor.dialogOpen = true;
  // The selection stays while a dialog is open, so the same call works as soon as the flag is
  // cleared.
  commands.deleteSelection();  // a dialog is open
  EXPECT_EQ(state.file.tasks.size(), tasks);
  editor.dialogOpen = false;
  commands.deleteSelection();
  EXPECT_EQ(state.file.tasks.size(), tasks - 1);
  EXPECT_FALSE(state.selection);
  // The undo brings the task back, so the counts further down start from the full number again.
  state.undoEdit();
  EXPECT_EQ(state.file.tasks.size(), tasks);

  state.selection = Selection{SelectionKind::milestone, state.file.milestones[0].id};
  commands.deleteSelection();
  EXPECT_EQ(state.file.milestones.size(), sampleProject().milestones.size() - 1);

  // A phase with tasks asks first; Cancel keeps everything.
  const ProjectFile before = state.file;
  state.selection = Selection{SelectionKind::phase, "phase-roof"};
  editor.answers = {false};
  commands.deleteSelection();
  EXPECT_EQ(state.file, before);
  EXPECT_EQ(editor.calls.back(), "ask:Deze fase en alle taken erin verwijderen?");
  editor.answers = {true};
  commands.deleteSelection();
  // "phase-roof" takes its two tasks with it, and "task-walls" was restored above, so the total is
  // two below the start.
  EXPECT_EQ(state.file.tasks.size(), tasks - 2);

  // An empty phase goes without a question.
  state.applyEdit([](ProjectFile& f) { f.phases.push_back(Phase{"leeg", "Leeg", 9, false}); });
  // The number of calls is kept because the log already holds the earlier questions; an unchanged
  // number shows that no new one was asked.
  const auto asked = editor.calls.size();
  state.selection = Selection{SelectionKind::phase, "leeg"};
  commands.deleteSelection();
  EXPECT_EQ(editor.calls.size(), asked);
  // The sample's six phases, less "phase-roof", plus "leeg" and less "leeg" again, make five.
  EXPECT_EQ(state.file.phases.size(), 5u);
}

TEST_F(Commands, APhaseGoneWhileTheDeleteQuestionIsOpenIsNotDeletedAgain) {
  state.selection = Selection{SelectionKind::phase, "phase-roof"};
  editor.holdAnswer = true;
  commands.deleteSelection();
  ASSERT_TRUE(editor.heldAnswer);
  // Meanwhile the phase went (an undo, a load): the late OK changes nothing.
  state.applyEdit([](ProjectFile& f) { removePhase(f, "phase-roof"); });
  const ProjectFile after = state.file;
  // Comparing the files is not enough: applyEdit records a step even for a mutation that changes
  // nothing. The undo count shows that the late answer made no edit at all.
  const auto steps = state.undo.size();
  editor.heldAnswer(true);
  EXPECT_EQ(state.file, after);
  EXPECT_EQ(state.undo.size(), steps);
}

TEST_F(Commands, ZoomKeepsTheLeftEdgeAndIsNoEdit) {
  int notifications = 0;
  state.subscribe([&](ChangeKind) { ++notifications; });
  editor.leftEdge = *IsoDate::parse("2026-10-05");
  // A new state stands on week, so this asks for the level already in use. It must not set the
  // scroll anchor either, or the next drawing could move the view without a zoom.
  commands.setZoom(ZoomLevel::week);  // already active: nothing
  EXPECT_EQ(notifications, 0);
  EXPECT_FALSE(state.scrollAnchor);
  commands.setZoom(ZoomLevel::day);
  EXPECT_EQ(state.zoom, ZoomLevel::day);
  // The anchor takes the date that the editor reports at the left edge, so the chart can put the
  // same date there at the new scale.
  EXPECT_EQ(state.scrollAnchor, editor.leftEdge);
  EXPECT_EQ(notifications, 1);
  EXPECT_TRUE(state.undo.empty());
  EXPECT_FALSE(state.touched);
  commands.stepZoom(-1);  // nothing finer than a day
  EXPECT_EQ(state.zoom, ZoomLevel::day);
  // +1 goes to a coarser level and -1 to a finer one. Starting from day, these four steps end on
  // quarter.
  commands.stepZoom(+1);
  commands.stepZoom(+1);
  commands.stepZoom(+1);
  commands.stepZoom(+1);
  EXPECT_EQ(state.zoom, ZoomLevel::quarter);
}

TEST_F(Commands, EnterOpensTheEditorOfTheSelection) {
  commands.openSelection();
  EXPECT_TRUE(editor.calls.empty());
  // Task and milestone open a dialog with their own id; the "-" after the task is the phase, which
  // is passed just for a new task. A phase has no dialog here and starts its rename instead.
  const std::pair<Selection, std::string> cases[] = {
      {{SelectionKind::task, "task-walls"}, "task:task-walls:-"},
      {{SelectionKind::milestone, "m"}, "milestone:m"},
      {{SelectionKind::phase, "phase-roof"}, "rename:phase-roof"},
  };
  for (const auto& [selection, call] : cases) {
    state.selection = selection;
    commands.openSelection();
    EXPECT_EQ(editor.calls.back(), call);
  }
}

// ---- what the forms, the chart and the export dialog change ----

const Task* taskById(const ProjectFile& f, const std::string& id) {
  // Returns a pointer into the file's own list, or null when the id is absent. It holds until that
  // list changes, so the tests look the task up again after each edit.
  for (const Task& t : f.tasks) {
    if (t.id == id) return &t;
  }
  return nullptr;
}

// A form holds text as typed. The blanks around name and notes and the progress "49.5" let the
// tests see trimming and rounding; the empty string at the end means no predecessor. An absent id
// stands for a new task.
TaskForm taskForm(std::optional<std::string> id, std::string phase) {
  return TaskForm{std::move(id), "  Goten  ", std::move(phase), "2026-12-01", "2026-12-03",
                  TaskStatus::planned, TaskPriority::high, "49.5", "  regen  ", ""};
}

TEST(FormCommands, ANewTaskTakesTheNextOrderOfItsPhaseAndBecomesTheSelection) {
  AppState state;
  TaskForm values = taskForm(std::nullopt, "phase-roof");
  values.predecessorId = "task-roofing";
  // A save returns nothing when it succeeds and the message for the user when it is refused, so
  // nullopt is the good outcome throughout these tests.
  ASSERT_EQ(saveTaskForm(state, values), std::nullopt);
  ASSERT_TRUE(state.selection);
  // The id is made during the save and the caller does not get it back. The new selection is the
  // way to find the task.
  const Task* added = taskById(state.file, state.selection->id);
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(state.selection->kind, SelectionKind::task);
  EXPECT_EQ(added->order, 3);  // after "Dakconstructie" 1 and "Dakbedekking" 2
  EXPECT_EQ(added->name, "Goten");
  EXPECT_EQ(added->notes, "regen");
  EXPECT_EQ(added->progress, 50);  // 49.5 rounds half up
  EXPECT_EQ(added->status, TaskStatus::planned);
  EXPECT_EQ(predecessorOf(state.file, added->id), "task-roofing");
  EXPECT_EQ(state.undo.size(), 1u);  // one step, link included
}

TEST(FormCommands, AnExistingTaskKeepsItsOrderAndGetsItsNewLink) {
  AppState state;
  TaskForm values = taskForm("task-roofing", "phase-finish");
  values.predecessorId = "task-walls";
  ASSERT_EQ(saveTaskForm(state, values), std::nullopt);
  const Task* changed = taskById(state.file, "task-roofing");
  ASSERT_NE(changed, nullptr);
  EXPECT_EQ(changed->phaseId, "phase-finish");
  // The task moves from "phase-roof" to "phase-finish" but keeps the order 2 it had there. A next
  // order is worked out for new tasks, not for moved ones.
  EXPECT_EQ(changed->order, 2);
  EXPECT_EQ(changed->startDate, *IsoDate::parse("2026-12-01"));
  EXPECT_EQ(predecessorOf(state.file, "task-roofing"), "task-walls");
  // An equal count shows that the save changed the task in place and did not add a second one.
  EXPECT_EQ(state.file.tasks.size(), sampleProject().tasks.size());
}

// The forms' lists: every link into the item in one undo step, read back as typed.
TEST(FormCommands, TheListsLinksAreSavedWithTheItemInOneStep) {
  AppState state;
  TaskForm values = taskForm("task-frames", "phase-build");
  values.predecessorId = "task-walls";
  // Three rows go in and two come back: the row without a from id is an unfilled line of the form
  // and makes no link.
  values.links = {{"task-floors", LinkType::SS, "2"}, {"ms-start", LinkType::FF, ""}, {"", {}, ""}};
  ASSERT_EQ(saveTaskForm(state, values), std::nullopt);
  const std::vector<LinkRow> rows = linkRowsOf(state.file, "task-frames");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].fromId, "task-floors");
  EXPECT_EQ(rows[0].type, LinkType::SS);
  EXPECT_EQ(rows[0].lag, "2");
  EXPECT_EQ(rows[1].fromId, "ms-start");
  EXPECT_EQ(rows[1].type, LinkType::FF);
  // The form's own predecessor is a link apart from the listed rows. It is read through
  // predecessorOf and does not appear among the rows of linkRowsOf, so this save leaves three
  // links into the task.
  EXPECT_EQ(predecessorOf(state.file, "task-frames"), "task-walls");
  EXPECT_EQ(state.undo.size(), 1u);

  ASSERT_EQ(
      saveMilestoneForm(
          state,
          MilestoneForm{
              "ms-done", "Oplevering", "2026-12-22", "", {{"task-clean", LinkType::FS, "0"}}}),
      std::nullopt);
  ASSERT_EQ(linkRowsOf(state.file, "ms-done").size(), 1u);
  EXPECT_EQ(linkRowsOf(state.file, "ms-done")[0].fromId, "task-clean");
  // A milestone in a ring: refused, nothing changed.
  const ProjectFile before = state.file;
  // The task form above already linked "ms-start" to "task-frames". A link back from "task-frames"
  // closes the ring, so a milestone counts as a step in a circle just as a task does.
  EXPECT_EQ(saveMilestoneForm(state, MilestoneForm{"ms-start",
                                                   "Start fundering",
                                                   "2026-09-21",
                                                   "",
                                                   {{"task-frames", LinkType::FS, ""}}}),
            "Deze voorganger veroorzaakt een kring.");
  EXPECT_EQ(state.file, before);
  // Two undos for two accepted saves, the task and the milestone. Had the refused save left a
  // step, this would not reach the sample again.
  state.undoEdit();
  state.undoEdit();
  EXPECT_EQ(state.file, sampleProject());
}

TEST(FormCommands, ARefusedFormChangesNothing) {
  struct Case {
    const char* what;
    std::function<Validation(AppState&)> save;
  };
  const Case cases[] = {
      {"task without a name",
       [](AppState& s) {
         TaskForm v = taskForm(std::nullopt, "phase-roof");
         v.name = "   ";
         return saveTaskForm(s, v);
       }},
      {"task linked in a circle",
       [](AppState& s) {
         TaskForm v = taskForm("task-planning", "phase-prep");
         // In the sample "task-clean" already comes after "task-planning", so making it the
         // predecessor closes a circle.
         v.predecessorId = "task-clean";
         return saveTaskForm(s, v);
       }},
      {"milestone with a wrong date",
       [](AppState& s) { return saveMilestoneForm(s, MilestoneForm{std::nullopt, "Keuring", "31-02-2026", ""}); }},
      {"project ending before it starts",
       [](AppState& s) {
         // Both dates are valid by themselves; just their order is wrong, so this case reaches the
         // check between the two fields.
         return saveProjectSettings(s, ProjectSettingsForm{"Villa", "", "", "", "", "2026-12-10",
                                                           "2026-12-01", {}});
       }},
  };
  for (const Case& c : cases) {
    // A fresh state for each case, so that a change left by one refused form cannot hide in the
    // next.
    AppState state;
    const Validation problem = c.save(state);
    // A refusal must carry text as well: an empty message would count as a problem but tell the
    // user nothing.
    EXPECT_TRUE(problem && !problem->empty()) << c.what;
    EXPECT_EQ(state.file, sampleProject()) << c.what;
    EXPECT_TRUE(state.undo.empty()) << c.what;
    EXPECT_FALSE(state.selection) << c.what;
  }
}

TEST(FormCommands, MilestonesAreChangedOrAddedAndSelected) {
  AppState state;
  // The name is trimmed to "Sleutel" and the notes, a single blank, become empty. The milestone
  // keeps its place in the list, index 3.
  ASSERT_EQ(saveMilestoneForm(state, MilestoneForm{"ms-done", " Sleutel ", "2026-12-23", " "}),
            std::nullopt);
  EXPECT_EQ(state.file.milestones[3],
            (Milestone{"ms-done", "Sleutel", *IsoDate::parse("2026-12-23"), ""}));
  ASSERT_EQ(saveMilestoneForm(state, MilestoneForm{std::nullopt, "Keuring", "2026-11-02", ""}),
            std::nullopt);
  ASSERT_EQ(state.file.milestones.size(), 5u);
  EXPECT_EQ(state.selection, (Selection{SelectionKind::milestone, state.file.milestones[4].id}));
  deleteMilestone(state, "ms-done");
  EXPECT_EQ(state.file.milestones.size(), 4u);
  // Two saves and one delete, each its own step.
  EXPECT_EQ(state.undo.size(), 3u);
}

TEST(FormCommands, ProjectSettingsTrimAndScrollOnlyForNewDates) {
  AppState state;
  const ProjectInfo before = state.file.project;
  // The dates go back in as the text of the current ones, so this save changes names and address
  // but no date. That is what keeps the scroll request below false.
  ProjectSettingsForm values{" Villa ", " Bouwbedrijf ", "", " Dorpsstraat 1 ", " ",
                             before.startDate.text(), before.endDate.text(), before.logo};
  ASSERT_EQ(saveProjectSettings(state, values), std::nullopt);
  EXPECT_EQ(state.file.project.name, "Villa");
  EXPECT_EQ(state.file.project.company, "Bouwbedrijf");
  EXPECT_EQ(state.file.project.address, "Dorpsstraat 1");
  EXPECT_EQ(state.file.project.description, "");
  // The logo passes through the form and back while still using the same buffer, so saving
  // settings does not copy the image.
  EXPECT_TRUE(state.file.project.logo.sharesBufferWith(before.logo));
  EXPECT_FALSE(state.takePendingScrollOpening());
  values.endDate = "2027-01-29";
  ASSERT_EQ(saveProjectSettings(state, values), std::nullopt);
  EXPECT_TRUE(state.takePendingScrollOpening());
  EXPECT_FALSE(state.takePendingScrollOpening());  // taken once

  // The calendar's choices go through the form and back unchanged.
  state.applyEdit([](ProjectFile& f) { f.project.calendar.successorsFollow = true; });
  // The form was filled before the edit above and still holds the old choice. Saving writes the
  // form's value over the calendar, so without this refresh the save would undo that edit.
  fillCalendarFields(values, state.file.project.calendar);
  EXPECT_TRUE(values.successorsFollow);
  ASSERT_EQ(saveProjectSettings(state, values), std::nullopt);
  EXPECT_TRUE(state.file.project.calendar.successorsFollow);
  values.successorsFollow = false;
  ASSERT_EQ(saveProjectSettings(state, values), std::nullopt);
  EXPECT_FALSE(state.file.project.calendar.successorsFollow);
}

TEST(FormCommands, TheChartsEditsAndThePrintSettings) {
  AppState state;
  toggleCollapsed(state, "phase-roof");
  EXPECT_TRUE(state.file.phases[3].collapsed);
  toggleCollapsed(state, "phase-gone");
  EXPECT_EQ(state.undo.size(), 1u);  // a phase gone meanwhile: no step

  struct Rename {
    const char* id;
    const char* text;
    bool changed;
    const char* name;  // of "phase-roof" afterwards
  };
  // The rows run in order on one state: the second is "the same name" because the first has just
  // set "Kap". Moving rows changes what they test.
  const Rename renames[] = {
      {"phase-roof", "  Kap  ", true, "Kap"},
      {"phase-roof", "Kap", false, "Kap"},     // the same name
      {"phase-roof", " \t ", false, "Kap"},    // empty
      {"phase-gone", "Ander", false, "Kap"},   // gone meanwhile
  };
  for (const Rename& r : renames) {
    const std::size_t steps = state.undo.size();
    EXPECT_EQ(renamePhase(state, r.id, r.text), r.changed) << r.text;
    EXPECT_EQ(state.file.phases[3].name, r.name) << r.text;
    // A step is expected just where the call reports a change, so a rename that does nothing
    // leaves no undo step that seems to do nothing.
    EXPECT_EQ(state.undo.size(), steps + (r.changed ? 1 : 0)) << r.text;
  }

  PrintSettings settings = state.file.print;
  const std::size_t steps = state.undo.size();
  savePrintSettings(state, settings);
  EXPECT_EQ(state.undo.size(), steps);  // unchanged: no step
  settings.paperSize = PaperSize::A2;
  savePrintSettings(state, settings);
  EXPECT_EQ(state.file.print.paperSize, PaperSize::A2);
  EXPECT_EQ(state.undo.size(), steps + 1);

  select(state, Selection{SelectionKind::task, "task-walls"});
  EXPECT_EQ(state.selection, (Selection{SelectionKind::task, "task-walls"}));
  EXPECT_EQ(state.undo.size(), steps + 1);  // selecting is no edit
  // Deleting a task also removes the links that start from it; otherwise "task-floors" would keep
  // a predecessor that is no longer there. predecessorOf gives an empty string when there is none.
  deleteTask(state, "task-walls");
  EXPECT_EQ(taskById(state.file, "task-walls"), nullptr);
  EXPECT_EQ(predecessorOf(state.file, "task-floors"), "");  // its links went with it
}

TEST(Shortcuts, DecisionTable) {
  using A = ShortcutAction;
  // Each row is a key with its conditions, then the expected action and whether the key's default
  // handling is stopped. The file commands work everywhere, while undo, redo, Delete and Return
  // stand back for a field or a dialog. Return opens the selection without stopping the default,
  // so the two results have to be checked apart.
  struct Case {
    int key;
    bool command, shift, typing, dialog;
    A action;
    bool suppress;
  } cases[] = {
      {Qt::Key_S, true, false, false, false, A::save, true},
      {Qt::Key_S, true, true, true, true, A::saveAs, true},  // always, even typing in a dialog
      {Qt::Key_S, false, false, false, false, A::none, false},
      {Qt::Key_O, true, false, true, false, A::open, true},
      {Qt::Key_N, true, false, false, true, A::newProject, true},
      {Qt::Key_Z, true, false, false, false, A::undo, true},
      {Qt::Key_Z, true, false, true, false, A::none, false},  // the field undoes its typing
      {Qt::Key_Z, true, false, false, true, A::none, false},
      {Qt::Key_Z, true, true, false, false, A::redo, true},
      {Qt::Key_Y, true, false, false, false, A::redo, true},
      {Qt::Key_Y, true, false, true, false, A::none, false},
      {Qt::Key_Delete, false, false, false, false, A::deleteSelection, true},
      {Qt::Key_Delete, true, true, false, false, A::deleteSelection, true},
      {Qt::Key_Delete, false, false, true, false, A::none, false},
      {Qt::Key_Delete, false, false, false, true, A::none, false},  // the dialog's own
      {Qt::Key_Backspace, false, false, false, false, A::none, false},
      {Qt::Key_Return, false, false, false, false, A::openSelection, false},
      {Qt::Key_Enter, false, false, false, false, A::openSelection, false},
      {Qt::Key_Return, false, false, false, true, A::none, false},
      {Qt::Key_Return, false, false, true, false, A::none, false},
      {Qt::Key_F9, false, false, false, false, A::recalculate, true},
      {Qt::Key_F9, false, false, true, false, A::recalculate, true},  // from a field too
      {Qt::Key_F9, false, false, false, true, A::none, false},
      {Qt::Key_F9, true, false, false, false, A::none, false},
  };
  for (const Case& c : cases) {
    const ShortcutDecision d = decideShortcut(KeyPress{c.key, c.command, c.shift, c.typing, c.dialog});
    EXPECT_EQ(d.action, c.action) << c.key << " " << c.command << c.shift << c.typing << c.dialog;
    EXPECT_EQ(d.suppressDefault, c.suppress) << c.key;
  }
}

// Successors follow an edit that ends a task later when the plan says so: a drag's dates and a
// form's, in the same undo step, along the chain; never when it does not.
TEST(Follow, SuccessorsArePushedInTheSameStep) {
  // Dereferences the parse result without a test, which holds for the valid literal dates used
  // here; a mistyped one would be undefined behaviour, not a failed expectation.
  const auto at = [](const char* t) { return *IsoDate::parse(t); };
  AppState state;
  ProjectFile f = newProjectFile();
  f.project.startDate = at("2027-01-04");
  f.project.endDate = at("2027-12-17");
  f.project.calendar.region = BouwvakRegion::midden;
  // With lengths counted in working days, a pushed task keeps its number of working days and not
  // its number of calendar days; the end dates below depend on this.
  f.project.calendar.durationInWorkingDays = true;
  f.project.calendar.successorsFollow = true;
  f.phases.push_back(Phase{"f", "Ruwbouw", 1, false});
  f.tasks.push_back(Task{"a", "f", "Storten", at("2027-03-01"), at("2027-03-12"), 0,
                         TaskStatus::not_started, TaskPriority::normal, "", 1});
  f.tasks.push_back(Task{"b", "f", "Uitharden", at("2027-03-15"), at("2027-03-19"), 0,
                         TaskStatus::not_started, TaskPriority::normal, "", 2});
  f.tasks.push_back(Task{"c", "f", "Stellen", at("2027-03-22"), at("2027-03-26"), 0,
                         TaskStatus::not_started, TaskPriority::normal, "", 3});
  // Task "b" follows "a" with a lag of 0, which puts its earliest start on the next working day:
  // "a" ends on Friday 12 March and "b" starts on Monday 15 March.
  f.dependencies.push_back(Dependency{"l1", "a", "b", 0});
  f.dependencies.push_back(Dependency{"l2", "b", "c", 0});
  state.loadDocument(f, std::nullopt, false, SaveStatus::unsaved);

  // A drag's release: a ends two working days later; b and c follow, one undo step for all.
  std::string note;
  // Moves "a" from 1-12 March to 3-16 March, ten working days both times. The return value tells
  // whether the dates were set; the note receives a message for the user and stays empty when
  // there is nothing to report.
  ASSERT_TRUE(setItemDates(state, {SelectionKind::task, "a", at("2027-03-03"), at("2027-03-16"),
                                   std::nullopt}, nullptr, &note));
  EXPECT_TRUE(note.empty());
  EXPECT_EQ(taskById(state.file, "b")->startDate, at("2027-03-17"));
  EXPECT_EQ(taskById(state.file, "b")->endDate, at("2027-03-23"));
  // "b" keeps five working days, 17 to 23 March, so "c" starts on the 24th. Its five days are 24,
  // 25, 26, 30 and 31 March, with the weekend and Easter Monday the 29th left out.
  EXPECT_EQ(taskById(state.file, "c")->startDate, at("2027-03-24"));
  EXPECT_EQ(taskById(state.file, "c")->endDate, at("2027-03-31"));  // over Tweede Paasdag
  EXPECT_EQ(state.undo.size(), 1u);
  state.undoEdit();
  EXPECT_EQ(state.file, f);

  // The form: a later end pushes as well; an earlier one pulls nothing.
  TaskForm form{"a", "Storten", "f", "2027-03-01", "2027-03-15", TaskStatus::not_started,
                TaskPriority::normal, "0", "", ""};
  ASSERT_FALSE(saveTaskForm(state, form));
  EXPECT_EQ(taskById(state.file, "b")->startDate, at("2027-03-16"));
  // "a" now ends well before "b" starts. "b" stays on the 16th, where the previous save pushed it,
  // and the gap remains.
  form.endDate = "2027-03-05";
  ASSERT_FALSE(saveTaskForm(state, form));
  EXPECT_EQ(taskById(state.file, "b")->startDate, at("2027-03-16"));

  // The form's wait is its link's lag; an empty wait is none.
  TaskForm b{"b", "Uitharden", "f", "2027-03-16", "2027-03-22", TaskStatus::not_started,
             TaskPriority::normal, "0", "", "a", "2"};
  ASSERT_FALSE(saveTaskForm(state, b));
  EXPECT_EQ(predecessorLag(state.file, "b"), 2);
  b.lag = "";
  ASSERT_FALSE(saveTaskForm(state, b));
  EXPECT_EQ(predecessorLag(state.file, "b"), 0);

  // Without the choice links only show.
  state.loadDocument(f, std::nullopt, false, SaveStatus::unsaved);
  state.applyEdit([](ProjectFile& d) { d.project.calendar.successorsFollow = false; });
  // "a" now ends on 16 March, a day after "b" starts. The overlap is left standing, since with the
  // choice off the drag changes just the dragged task.
  ASSERT_TRUE(setItemDates(state, {SelectionKind::task, "a", at("2027-03-03"), at("2027-03-16"),
                                   std::nullopt}));
  EXPECT_EQ(taskById(state.file, "b")->startDate, at("2027-03-15"));

  // A cycle from a file stops the push and is named.
  ProjectFile ring = f;
  // "b" leads to "c" and now "c" back to "b". The dragged "a" is outside the ring but leads into
  // it, so the push from "a" has no order in which to finish.
  ring.dependencies.push_back(Dependency{"l3", "c", "b", 0});
  state.loadDocument(ring, std::nullopt, false, SaveStatus::unsaved);
  ASSERT_TRUE(setItemDates(state, {SelectionKind::task, "a", at("2027-03-03"), at("2027-03-16"),
                                   std::nullopt}, nullptr, &note));
  EXPECT_EQ(note, "Opvolgers zijn niet verschoven: Uitharden, Stellen volgen elkaar in een kring.");
  // The drag itself is kept and the call returns true; just the push is left out, and the note
  // names the tasks in the ring.
  EXPECT_EQ(taskById(state.file, "a")->endDate, at("2027-03-16"));
  EXPECT_EQ(taskById(state.file, "b")->startDate, at("2027-03-15"));
}

// A push that would run past 31-12-9999 is refused whole, by the form and by a drag, with its
// message; nothing is piled on the last day.
TEST(Follow, APushPastTheLastDayIsRefused) {
  const auto at = [](const char* t) { return *IsoDate::parse(t); };
  ProjectFile f = newProjectFile();
  f.project.startDate = at("9999-11-01");
  f.project.endDate = at("9999-12-31");
  f.project.calendar.successorsFollow = true;
  f.phases.push_back(Phase{"f", "Ruwbouw", 1, false});
  f.tasks.push_back(Task{"a", "f", "Storten", at("9999-12-06"), at("9999-12-17"), 0,
                         TaskStatus::not_started, TaskPriority::normal, "", 1});
  f.tasks.push_back(Task{"b", "f", "Uitharden", at("9999-12-20"), at("9999-12-24"), 0,
                         TaskStatus::not_started, TaskPriority::normal, "", 2});
  f.dependencies.push_back(Dependency{"l1", "a", "b", 0});
  AppState state;
  state.loadDocument(f, std::nullopt, false, SaveStatus::unsaved);
  const std::string refused =
      "Deze wijziging schuift taken voorbij 31-12-9999, de laatste dag die een planning kan "
      "houden; ze is niet uitgevoerd.";
  TaskForm form{"a",
                "Storten",
                "f",
                "9999-12-06",
                "9999-12-29",
                TaskStatus::not_started,
                TaskPriority::normal,
                "0",
                "",
                ""};
  EXPECT_EQ(saveTaskForm(state, form), refused);
  // The drag reports a refusal by returning false and putting the text in the note, where the form
  // returns the text. This differs from the ring above, where the drag went through with a note.
  std::string note;
  EXPECT_FALSE(setItemDates(
      state, {SelectionKind::task, "a", at("9999-12-06"), at("9999-12-29"), std::nullopt}, nullptr,
      &note));
  EXPECT_EQ(note, refused);
  // Not even the end date of "a" is kept: the edit and its push succeed together or not at all,
  // and a refusal leaves no undo step.
  EXPECT_EQ(state.file, f);
  EXPECT_TRUE(state.undo.empty());
  // A push that fits is made.
  form.endDate = "9999-12-20";
  // "a" now ends on Monday 20 December, so "b" moves one day to the 21st and still ends before the
  // limit. With the 29th it would have started on the 30th, with two days left for a task of five.
  EXPECT_EQ(saveTaskForm(state, form), std::nullopt);
  EXPECT_EQ(taskById(state.file, "b")->startDate, at("9999-12-21"));
}

}  // namespace
}  // namespace bw
