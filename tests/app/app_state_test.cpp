/*
 * Tests the state behind the application: edits with undo and redo, loading, selection, listeners
 * and what the undo snapshots share. Each test makes its own AppState, which starts on the sample
 * project, and drives it through its public calls and fields. Where order matters, a Recorder puts
 * listener calls and both hooks into one list, so that a comparison checks sequence and count
 * together.
 */
#include "app/app_state.h"

#include <gtest/gtest.h>

#include "document/sample.h"
#include "document/edits.h"
#include "document/validation.h"

namespace bw {
namespace {

// Records notifications and hook calls in one sequence.
struct Recorder {
  std::vector<std::string> events;
  // The callbacks keep this Recorder's address, so it has to stay in place for as long as the
  // state still notifies.
  void attach(AppState& s) {
    s.subscribe([this](ChangeKind k) { events.push_back(k == ChangeKind::all ? "all" : "chrome"); });
    s.setChangeHook([this] { events.push_back("changeHook"); });
    s.setLoadHook([this] { events.push_back("loadHook"); });
  }
};

void rename(ProjectFile& f, const std::string& name) { f.project.name = name; }

TEST(AppState, StartsWithTheUntouchedSample) {
  const AppState s;
  EXPECT_EQ(s.file, sampleProject());
  EXPECT_FALSE(s.touched);
  EXPECT_EQ(s.saveStatus, SaveStatus::unsaved);
  EXPECT_EQ(s.zoom, ZoomLevel::week);
  EXPECT_FALSE(s.filePath || s.selection);
}

TEST(AppState, EditsNotifyInOrder) {
  AppState s;
  Recorder r;
  r.attach(s);
  std::string nameSeenByHook;
  // Takes the place of the hook that attach set. Were both kept, "changeHook" would appear twice
  // in the list compared below.
  s.setChangeHook([&] {
    nameSeenByHook = s.file.project.name;
    r.events.push_back("changeHook");
  });
  s.applyEdit([](ProjectFile& f) { rename(f, "Een"); });
  EXPECT_EQ(r.events, (std::vector<std::string>{"changeHook", "all"}));
  EXPECT_EQ(nameSeenByHook, "Een");  // the hook runs after the mutation
  EXPECT_TRUE(s.touched);
  EXPECT_EQ(s.saveStatus, SaveStatus::unsaved);
  EXPECT_EQ(s.undo.size(), 1u);
  // A snapshot holds the document as it was before the edit, hence the sample's own name and not
  // "Een".
  EXPECT_EQ(s.undo.back().project.name, "Voorbeeld bouwproject");

  r.events.clear();
  s.setSaveStatus(SaveStatus::saving);
  s.refreshView();
  EXPECT_EQ(r.events, (std::vector<std::string>{"chrome", "all"}));
  EXPECT_EQ(s.undo.size(), 1u);  // a view refresh records nothing
}

TEST(AppState, UndoLimitAndRedo) {
  AppState s;
  // One edit more than the limit of 100: the oldest snapshot, the untouched sample, drops out. The
  // oldest one left is named "1", and a hundred undos end there.
  for (int i = 1; i <= 101; ++i) s.applyEdit([i](ProjectFile& f) { rename(f, std::to_string(i)); });
  EXPECT_EQ(s.undo.size(), 100u);
  for (int i = 0; i < 100; ++i) s.undoEdit();
  EXPECT_EQ(s.file.project.name, "1");  // back to the state after the first edit
  EXPECT_EQ(s.redo.size(), 100u);
  Recorder r;
  r.attach(s);
  s.undoEdit();  // nothing left: no notification
  EXPECT_TRUE(r.events.empty());
  EXPECT_EQ(s.file.project.name, "1");
  s.redoEdit();
  EXPECT_EQ(s.file.project.name, "2");
  EXPECT_EQ(r.events, (std::vector<std::string>{"changeHook", "all"}));
  // A new edit after undoing drops the steps that could still be redone, so the redoEdit below has
  // nothing to apply and the name stays.
  s.applyEdit([](ProjectFile& f) { rename(f, "nieuw"); });
  EXPECT_TRUE(s.redo.empty());
  s.redoEdit();
  EXPECT_EQ(s.file.project.name, "nieuw");
}

TEST(AppState, UndoAfterLoadOrWithoutHistoryDoesNothing) {
  AppState s;
  s.applyEdit([](ProjectFile& f) { rename(f, "x"); });
  Recorder r;
  r.attach(s);
  s.selection = Selection{SelectionKind::task, "task-planning"};
  // The counter is compared with its value before the load, so the test does not depend on where
  // counting starts.
  const int generation = s.documentGeneration;
  s.loadDocument(newProjectFile(), std::nullopt, false, SaveStatus::unsaved);
  EXPECT_EQ(r.events, (std::vector<std::string>{"loadHook", "all"}));
  EXPECT_TRUE(s.undo.empty() && s.redo.empty());
  EXPECT_FALSE(s.selection || s.scrollAnchor);
  EXPECT_EQ(s.documentGeneration, generation + 1);
  EXPECT_TRUE(s.pendingScrollOpening);
  EXPECT_FALSE(s.touched);
  r.events.clear();
  // The edit named "x" belonged to the previous document; undoing it now would put that document
  // over the loaded one.
  s.undoEdit();
  EXPECT_TRUE(r.events.empty());
  EXPECT_EQ(s.saveStatus, SaveStatus::unsaved);

  s.loadDocument(sampleProject(), std::string("/p.bwproj"), true, SaveStatus::saved);
  EXPECT_EQ(s.filePath, "/p.bwproj");
  EXPECT_EQ(s.saveStatus, SaveStatus::saved);
  s.applyEdit([](ProjectFile&) {});  // even an empty mutation is a step
  s.undoEdit();
  EXPECT_EQ(s.saveStatus, SaveStatus::unsaved);  // even though the document equals the file
  EXPECT_TRUE(s.touched);
}

TEST(AppState, SelectionIsPruned) {
  AppState s;
  s.selection = Selection{SelectionKind::task, "task-planning"};
  s.applyEdit([](ProjectFile& f) { removeTask(f, "task-planning"); });
  EXPECT_FALSE(s.selection);
  s.undoEdit();
  EXPECT_FALSE(s.selection);  // the task is back, the selection is not
  EXPECT_EQ(s.file.tasks[0].id, "task-planning");
  // The id exists, but as a task. Pruning looks for the id among the items of the selected kind,
  // so this selection goes.
  s.selection = Selection{SelectionKind::phase, "task-planning"};  // wrong kind
  s.pruneSelection();
  EXPECT_FALSE(s.selection);
  s.selection = Selection{SelectionKind::milestone, "ms-done"};
  // An edit that leaves the selected milestone in the file must leave the selection alone too.
  s.applyEdit([](ProjectFile& f) { rename(f, "x"); });
  EXPECT_TRUE(s.selection);
}

TEST(AppState, ListenersInOrderOnceEach) {
  AppState s;
  std::string calls;
  // Just the address of this variable matters: it identifies the subscriber, and its value is not
  // used.
  int key = 0;
  s.subscribe([&](ChangeKind) { calls += "a"; });
  auto removeB = s.subscribe(&key, [&](ChangeKind) { calls += "b"; });
  s.subscribe(&key, [&](ChangeKind) { calls += "B"; });  // same key: held once
  s.subscribe([&](ChangeKind) { calls += "c"; });
  s.notifyChange(ChangeKind::chrome);
  EXPECT_EQ(calls, "abc");
  removeB();
  s.notifyChange(ChangeKind::all);
  // "abc" from the first round, then "ac" without the removed listener. "B" never shows up, so a
  // second subscription under a held key does not replace the first.
  EXPECT_EQ(calls, "abcac");
}

TEST(AppState, ZoomIsNoEdit) {
  AppState s;
  // Zoom is written straight to its field and shown by refreshView. Neither goes through
  // applyEdit, so no snapshot is taken.
  s.zoom = ZoomLevel::month;
  s.refreshView();
  EXPECT_TRUE(s.undo.empty());
  EXPECT_FALSE(s.touched);
}

TEST(AppState, SnapshotsShareTheLogo) {
  AppState s;
  for (int i = 0; i < 5; ++i) s.applyEdit([i](ProjectFile& f) { rename(f, std::to_string(i)); });
  for (const ProjectFile& snapshot : s.undo) {
    // Asks for the same storage, not for equal bytes: with up to 100 snapshots, a logo copied into
    // each would multiply its memory.
    EXPECT_TRUE(snapshot.project.logo.sharesBufferWith(s.file.project.logo));
  }
}

}  // namespace
}  // namespace bw
