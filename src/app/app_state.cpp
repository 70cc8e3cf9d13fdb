/*
 * Holds the open document and carries each change of it to the views. An edit goes through
 * applyEdit, which keeps a snapshot for undo, mutates the document, prunes the selection and ends
 * in markChanged; that sets the save status, runs the change hook and then calls the listeners.
 * undoEdit and redoEdit share that ending after swapping whole documents between the two stacks.
 */
#include "app/app_state.h"

#include <algorithm>

#include "document/sample.h"

namespace bw {

std::string_view toText(SaveStatus status) {
  switch (status) {
    case SaveStatus::saved: return "saved";
    case SaveStatus::unsaved: return "unsaved";
    case SaveStatus::saving: return "saving";
    case SaveStatus::error: return "error";
  }
  return "unsaved";
}

bool selectionExists(const ProjectFile& file, const Selection& s,
                     std::optional<std::size_t>* place) {
  const auto has = [&](const auto& list) {
    // A remembered place that has gone stale fails the bounds or id test and falls through to the
    // search, so it costs time but cannot give a wrong answer.
    if (place && *place && **place < list.size() && list[**place].id == s.id) return true;
    for (auto it = list.begin(); it != list.end(); ++it) {
      if (it->id != s.id) continue;
      if (place) *place = it.index();
      return true;
    }
    return false;
  };
  switch (s.kind) {
    case SelectionKind::phase: return has(file.phases);
    case SelectionKind::task: return has(file.tasks);
    case SelectionKind::milestone: return has(file.milestones);
  }
  return false;
}

AppState::AppState() : file(sampleProject()) {}

std::function<void()> AppState::subscribe(Listener listener) {
  // Without a key every listener is its own: use the listener's own storage as the key.
  auto shared = std::make_shared<Listener>(std::move(listener));
  // The address stays unique as long as the entry holds the shared pointer. The returned remover
  // captures `this`, so it must not be called after the state is gone.
  const void* key = shared.get();
  listeners_.push_back({key, shared});
  return [this, key] {
    std::erase_if(listeners_, [&](const Entry& e) { return e.key == key; });
  };
}

std::function<void()> AppState::subscribe(const void* key, Listener listener) {
  const bool known =
      std::any_of(listeners_.begin(), listeners_.end(), [&](const Entry& e) { return e.key == key; });
  // For a known key the first listener stays and the new one is dropped; the remover returned
  // still takes that entry out.
  if (!known) listeners_.push_back({key, std::make_shared<Listener>(std::move(listener))});
  return [this, key] {
    std::erase_if(listeners_, [&](const Entry& e) { return e.key == key; });
  };
}

void AppState::notifyChange(ChangeKind kind) {
  // A listener may subscribe or unsubscribe while being called: call a stable copy.
  const std::vector<Entry> current = listeners_;
  for (const Entry& e : current) (*e.listener)(kind);
}

// An empty hook becomes one that does nothing, because calling an empty std::function throws.
void AppState::setChangeHook(Hook hook) { changeHook_ = hook ? std::move(hook) : [] {}; }
void AppState::setLoadHook(Hook hook) { loadHook_ = hook ? std::move(hook) : [] {}; }

void AppState::setSaveStatus(SaveStatus status) {
  saveStatus = status;
  notifyChange(ChangeKind::chrome);
}

void AppState::markChanged() {
  touched = true;
  saveStatus = SaveStatus::unsaved;
  changeHook_();
  notifyChange(ChangeKind::all);
}

void AppState::loadDocument(ProjectFile document, std::optional<std::string> path,
                            bool touchedValue, SaveStatus status) {
  // Runs while the old document, path and save status are still in place; after the next lines
  // they are gone.
  loadHook_();
  file = std::move(document);
  filePath = std::move(path);
  touched = touchedValue;
  saveStatus = status;
  selection.reset();
  undo.clear();
  redo.clear();
  ++documentGeneration;
  pendingScrollOpening = true;
  scrollAnchor.reset();
  notifyChange(ChangeKind::all);
}

void AppState::pushUndo(ProjectFile snapshot) {
  undo.push_back(std::move(snapshot));
  while (undo.size() > undoLimit) undo.pop_front();
}

void AppState::applyEdit(const Mutation& mutation) {
  pushUndo(file);
  // A new edit starts from the present document, so the steps undone before it no longer lead
  // anywhere.
  redo.clear();
  mutation(file);
  pruneSelection();
  markChanged();
}

void AppState::undoEdit() {
  if (undo.empty()) return;
  ProjectFile snapshot = std::move(undo.back());
  undo.pop_back();
  // The present document is moved out, not copied, so `file` must get the snapshot before
  // pruneSelection reads it.
  redo.push_back(std::move(file));
  file = std::move(snapshot);
  pruneSelection();
  markChanged();
}

void AppState::redoEdit() {
  if (redo.empty()) return;
  ProjectFile snapshot = std::move(redo.back());
  redo.pop_back();
  undo.push_back(std::move(file));
  file = std::move(snapshot);
  pruneSelection();
  markChanged();
}

void AppState::refreshView() { notifyChange(ChangeKind::all); }

void AppState::pruneSelection() {
  if (selection && !selectionExists(file, *selection, &selectionPlace_)) selection.reset();
}

}  // namespace bw
