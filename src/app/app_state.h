#pragma once
// The one application state: the open document and everything about it that is not stored in
// the file, the undo and redo history, and the change notification that views redraw on.

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "document/model.h"
#include "planning/network.h"

namespace bw {

enum class SaveStatus { saved, unsaved, saving, error };
enum class ChangeKind { all, chrome };
enum class SelectionKind { phase, task, milestone };

std::string_view toText(SaveStatus status);

struct Selection {
  SelectionKind kind = SelectionKind::task;
  std::string id;
  friend bool operator==(const Selection&, const Selection&) = default;
};

inline constexpr std::size_t undoLimit = 100;

class AppState {
 public:
  using Listener = std::function<void(ChangeKind)>;
  using Mutation = std::function<void(ProjectFile&)>;
  using Hook = std::function<void()>;

  // Starts with the sample project, untouched and unsaved.
  AppState();

  // ---- the record ----
  ProjectFile file;
  std::optional<std::string> filePath;
  bool touched = false;
  SaveStatus saveStatus = SaveStatus::unsaved;
  std::optional<Selection> selection;
  ZoomLevel zoom = ZoomLevel::week;
  bool showCritical = false;  // the critical tasks outlined, speling in hover texts and the CSV
  // The PDF ends with the register of onwerkbare dagen (a plan with a contract term only).
  bool registerOnPaper = false;
  // The basisplanning's bars on the chart and on paper (a plan with one only).
  bool showBaseline = true;
  // The chart shows only the vooruitblik's tasks: the coming weeks and what is overdue.
  bool lookaheadOnly = false;
  // Which document is open: counts the loads, so that work begun on one document (a drag) does
  // not land in the next.
  int documentGeneration = 0;
  bool pendingScrollOpening = false;   // the next full render scrolls to the opening position
  std::optional<IsoDate> scrollAnchor;  // the next full render puts this date at the left edge
  // Whole documents, oldest first / next to redo last. Copies share every record that did not
  // change between them, so a step costs about the records it changed.
  std::deque<ProjectFile> undo;
  std::deque<ProjectFile> redo;
  // The plan's links by task place, for the planning rules; followed to the document in hand
  // before each use (cheap when no id changed).
  PlanIndex planIndex;

  // ---- operations ----
  // Adds a listener; returns a function that removes it. A listener added again under the same
  // key is held once.
  std::function<void()> subscribe(Listener listener);
  std::function<void()> subscribe(const void* key, Listener listener);
  void notifyChange(ChangeKind kind);
  void setChangeHook(Hook hook);
  void setLoadHook(Hook hook);
  void setSaveStatus(SaveStatus status);
  void markChanged();
  void loadDocument(ProjectFile document, std::optional<std::string> path, bool touchedValue,
                    SaveStatus status);
  // One undoable edit: snapshot, mutation, selection pruned, document marked changed.
  void applyEdit(const Mutation& mutation);
  void undoEdit();
  void redoEdit();
  void refreshView();
  // The scroll requests of the next full render, each taken once by the chart.
  std::optional<IsoDate> takeScrollAnchor() { return std::exchange(scrollAnchor, std::nullopt); }
  bool takePendingScrollOpening() { return std::exchange(pendingScrollOpening, false); }
  void pruneSelection();

 private:
  struct Entry {
    const void* key;
    std::shared_ptr<Listener> listener;
  };
  void pushUndo(ProjectFile snapshot);

  std::vector<Entry> listeners_;
  std::optional<std::size_t> selectionPlace_;  // where the selected record was last found
  Hook changeHook_ = [] {};
  Hook loadHook_ = [] {};
};

// Whether the document has a record of the selection's kind with its id.
// `place`, when given, is where the record was last found: looked at first, and set to where
// it is found.
bool selectionExists(const ProjectFile& file, const Selection& selection,
                     std::optional<std::size_t>* place = nullptr);

}  // namespace bw
