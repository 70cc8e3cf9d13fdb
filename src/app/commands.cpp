#include "app/commands.h"

#include <algorithm>

#include "document/messages.h"
#include "document/validation.h"

namespace bw {
namespace {

constexpr ZoomLevel kZoomLevels[] = {ZoomLevel::day, ZoomLevel::week, ZoomLevel::month,
                                     ZoomLevel::quarter};

}  // namespace

std::optional<std::string> EditingCommands::targetPhaseId() const {
  const ProjectFile& file = state_.file;
  if (state_.selection) {
    const Selection& s = *state_.selection;
    if (s.kind == SelectionKind::phase) return s.id;
    if (s.kind == SelectionKind::task) {
      for (const Task& t : file.tasks) {
        if (t.id == s.id) return t.phaseId;
      }
      return std::nullopt;
    }
  }
  const std::vector<const Phase*> phases = sortedPhases(file);
  if (phases.empty()) return std::nullopt;
  return phases.front()->id;
}

void EditingCommands::addTask() {
  std::optional<std::string> phaseId = targetPhaseId();
  if (!phaseId) {
    const std::string id = newId();
    state_.selection = Selection{SelectionKind::phase, id};
    state_.applyEdit([&](ProjectFile& f) {
      f.phases.push_back(Phase{id, std::string(msg(Msg::generalPhase)), 1, false});
    });
    phaseId = id;
  }
  editor_.openTaskDialog(std::nullopt, phaseId);
}

void EditingCommands::addPhase() {
  const std::string id = newId();
  state_.selection = Selection{SelectionKind::phase, id};
  state_.applyEdit([&](ProjectFile& f) {
    f.phases.push_back(Phase{id, std::string(msg(Msg::newPhase)), nextOrder(f.phases), false});
  });
  editor_.startPhaseRename(id);
}

void EditingCommands::addMilestone() { editor_.openMilestoneDialog(std::nullopt); }

void EditingCommands::deleteSelection() {
  if (!state_.selection || editor_.isDialogOpen()) return;
  const Selection s = *state_.selection;
  switch (s.kind) {
    case SelectionKind::task:
      state_.applyEdit([&](ProjectFile& f) { removeTask(f, s.id); });
      return;
    case SelectionKind::milestone:
      state_.applyEdit([&](ProjectFile& f) { removeMilestone(f, s.id); });
      return;
    case SelectionKind::phase: {
      const bool holdsTasks = std::any_of(state_.file.tasks.begin(), state_.file.tasks.end(),
                                          [&](const Task& t) { return t.phaseId == s.id; });
      auto remove = [this, id = s.id] {
        state_.applyEdit([&](ProjectFile& f) { removePhase(f, id); });
      };
      if (!holdsTasks) return remove();
      editor_.confirmDelete(std::string(msg(Msg::deletePhase)), [this, remove, id = s.id](bool ok) {
        // The phase may have gone while the question was open.
        if (ok && selectionExists(state_.file, Selection{SelectionKind::phase, id})) remove();
      });
      return;
    }
  }
}

void EditingCommands::setZoom(ZoomLevel level) {
  if (level == state_.zoom) return;
  state_.scrollAnchor = editor_.leftEdgeDate();
  state_.zoom = level;
  state_.refreshView();
}

void EditingCommands::stepZoom(int direction) {
  const auto* it = std::find(std::begin(kZoomLevels), std::end(kZoomLevels), state_.zoom);
  const long index = (it - std::begin(kZoomLevels)) + (direction < 0 ? -1 : 1);
  if (index < 0 || index >= static_cast<long>(std::size(kZoomLevels))) return;
  setZoom(kZoomLevels[index]);
}

void EditingCommands::openSelection() {
  if (!state_.selection) return;
  const Selection s = *state_.selection;
  switch (s.kind) {
    case SelectionKind::task: editor_.openTaskDialog(s.id, std::nullopt); return;
    case SelectionKind::milestone: editor_.openMilestoneDialog(s.id); return;
    case SelectionKind::phase: editor_.startPhaseRename(s.id); return;
  }
}

}  // namespace bw
