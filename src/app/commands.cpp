/*
 * Turns what the user does with commands, dialogs and the chart into edits of the open document.
 * The form functions check the typed text first, work the edit out and hand it to
 * AppState::applyEdit, which keeps the undo step and notifies the views; a returned text is a
 * refusal with the document unchanged. An item's move to a later date is tried on a copy, since
 * pushing its successors can fail. The plan index in the state is shared by these functions, so it
 * is made to follow the document in hand before the planning rules use it.
 */
#include "app/commands.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>
#include <variant>

#include "document/edits.h"
#include "document/messages.h"
#include "document/numbers.h"
#include "document/text.h"
#include "document/validation.h"
#include "planning/network.h"
#include "planning/work_calendar_text.h"

namespace bw {
namespace {

std::string trimmed(const std::string& s) { return std::string(trimWhiteSpace(s)); }

constexpr ZoomLevel kZoomLevels[] = {ZoomLevel::day, ZoomLevel::week, ZoomLevel::month,
                                     ZoomLevel::quarter};

}  // namespace

// A selected phase is the target itself and a selected task gives its own phase. With no
// selection, or a milestone selected, it is the first of the sorted phases. None comes back when
// there are no phases or the selected task is no longer in the document.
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

// Without a target phase a general phase is made first, as an undo step of its own, so that the
// dialog opens with a phase that exists.
void EditingCommands::addTask() {
  std::optional<std::string> phaseId = targetPhaseId();
  if (!phaseId) {
    const std::string id = newId();
    // Set before the edit: applyEdit prunes only after the mutation has added the phase, and its
    // listeners then already see the new phase selected.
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
  // Comes after the edit, because the rename needs a phase that is already in the document.
  editor_.startPhaseRename(id);
}

void EditingCommands::addMilestone() { editor_.openMilestoneDialog(std::nullopt); }

void EditingCommands::deleteSelection() {
  if (!state_.selection || editor_.isDialogOpen()) return;
  // A copy, because pruning resets the state's selection once the record is gone, and the answer
  // to the phase question may come after the selection has changed.
  const Selection s = *state_.selection;
  switch (s.kind) {
    case SelectionKind::task:
      state_.applyEdit([&](ProjectFile& f) { removeTask(f, s.id); });
      return;
    case SelectionKind::milestone:
      state_.applyEdit([&](ProjectFile& f) { removeMilestone(f, s.id); });
      return;
    case SelectionKind::phase: {
      // Only a phase that holds tasks asks for confirmation; an empty one is removed at once.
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
  // Read before the zoom changes, so that the next full render can put the same date back at the
  // left edge in the new scale.
  state_.scrollAnchor = editor_.leftEdgeDate();
  state_.zoom = level;
  state_.refreshView();
}

void EditingCommands::toggleCriticalPath() {
  state_.showCritical = !state_.showCritical;
  state_.refreshView();
}

void EditingCommands::stepZoom(int direction) {
  const auto* it = std::find(std::begin(kZoomLevels), std::end(kZoomLevels), state_.zoom);
  // Only the sign of `direction` counts: below zero goes towards day, anything else towards
  // quarter. From week (index 1), -1 gives index 0, day; from day it gives -1 and nothing happens.
  const std::ptrdiff_t index = (it - std::begin(kZoomLevels)) + (direction < 0 ? -1 : 1);
  if (index < 0 || index >= static_cast<std::ptrdiff_t>(std::size(kZoomLevels))) return;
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

// ---- the forms ----

namespace {

// After an item moved later in `f` (its start or its end): its successors pushed, when the plan
// lets them follow. False (and `f` unchanged) when the push would run past the last day a plan
// can hold.
bool pushAfter(ProjectFile& f, PlanIndex& index, const std::string& itemId, std::string* note) {
  // When successors do not follow, the move stands on its own and counts as a success.
  if (!f.project.calendar.successorsFollow) return true;
  // The index may still describe another document, since callers pass a copy that was just edited.
  index.follow(f);
  const Push push = pushSuccessors(f, WorkCalendar(f.project.calendar), index, {itemId});
  // Must come before applyMoves: the caller relies on `f` having no half-made push when it is
  // refused.
  if (push.beyondCalendar) return false;
  // A cycle does not refuse the push; it is reported through `note` and the moves that were found
  // are still applied.
  if (!push.cycle.empty() && note) *note = cycleMessage(push.cycle);
  applyMoves(f, index, push.moved);
  return true;
}

// The list's rows as links: rows without a predecessor left out.
std::vector<LinkSpec> linkSpecs(const std::vector<LinkRow>& rows) {
  std::vector<LinkSpec> out;
  for (const LinkRow& row : rows) {
    if (row.fromId.empty()) continue;
    // A lag for which typedWholeNumber gives no number becomes 0 here without a message, so bad
    // input has to be refused by the validation before this.
    const auto lag = typedWholeNumber(row.lag, kMinLag, kMaxLag);
    out.push_back(LinkSpec{row.fromId, row.type, static_cast<int>(lag.value_or(0))});
  }
  return out;
}

}  // namespace

// Saves a new or changed task, its links and the push of its successors as a single undo step.
// Returns nothing when saved, otherwise the message to show.
Validation saveTaskForm(AppState& state, const TaskForm& values) {
  if (Validation problem = validateTask(state.file, values)) return problem;
  const std::string id = values.id.value_or(newId());
  const bool existing = values.id.has_value();
  const int percent = static_cast<int>(roundHalfUp(parseNumericText(values.progress)));
  // Both dates are dereferenced unchecked, so validateTask must already have refused text that
  // does not parse.
  const IsoDate startDate = *IsoDate::parse(values.startDate);
  const IsoDate endDate = *IsoDate::parse(values.endDate);
  // Starting from the form's own dates makes a new task compare as not moved, so it pushes
  // nothing. For an existing task the loop puts in the dates it had.
  IsoDate endBefore = endDate;
  IsoDate startBefore = startDate;
  for (const Task& t : state.file.tasks) {
    if (existing && t.id == id) {
      endBefore = t.endDate;
      startBefore = t.startDate;
    }
  }
  // Worked out on a copy first: an edit whose push cannot be made is refused whole.
  ProjectFile next = state.file;
  {
    ProjectFile& f = next;
    bool found = false;
    if (existing) {
      found = f.tasks.editWhere([&](const Task& t) { return t.id == id; },
                                [&](Task& t) {
                                  t.name = trimmed(values.name);
                                  t.phaseId = values.phaseId;
                                  t.startDate = startDate;
                                  t.endDate = endDate;
                                  t.status = values.status;
                                  t.priority = values.priority;
                                  t.progress = percent;
                                  t.notes = trimmed(values.notes);
                                }) > 0;
    }
    // Also reached when the form has an id that is no longer in the document; the task is then
    // added again under that same id.
    if (!found) {
      // Orders 1, 2 and 5 in the phase give the new task 6; a phase without tasks gives 1.
      double largest = 0;
      for (const Task& t : f.tasks) {
        if (t.phaseId == values.phaseId && t.order > largest) largest = t.order;
      }
      const double order = largest + 1;  // the next order number of the chosen phase
      f.tasks.push_back(Task{id, values.phaseId, trimmed(values.name), startDate, endDate, percent,
                             values.status, values.priority, trimmed(values.notes), order});
    }
    const std::string lagText(trimWhiteSpace(values.lag));
    // Blank lag text means 0. The conversion here has no range check of its own, so it leans on
    // validateTask.
    setPredecessor(f, id, values.predecessorId,
                   lagText.empty() ? 0 : static_cast<int>(parseNumericText(lagText)));
    // The last argument tells whether the form named a main predecessor, whose link was written
    // just before.
    setOtherLinks(f, id, linkSpecs(values.links), !values.predecessorId.empty());
    // Only a later start or end pushes. An end moved from 10 to 12 May does, one moved from 12
    // back to 10 May with the start unchanged leaves the successors where they are.
    if ((endBefore < endDate || startBefore < startDate) &&
        !pushAfter(f, state.planIndex, id, nullptr)) {
      // Only the copy was touched, so the document, the selection and the undo history stay as
      // they were.
      return pushBeyondCalendarMessage();
    }
  }
  state.selection = Selection{SelectionKind::task, id};
  // applyEdit has put the old document on the undo stack before this runs, so replacing the whole
  // file still undoes in one step.
  state.applyEdit([&](ProjectFile& f) { f = std::move(next); });
  return std::nullopt;
}

Validation saveMilestoneForm(AppState& state, const MilestoneForm& values) {
  if (Validation problem = validateMilestone(values.name, values.date)) return problem;
  if (Validation problem = validateLinkRows(state.file, values.id, values.links)) return problem;
  const std::string id = values.id.value_or(newId());
  const IsoDate when = *IsoDate::parse(values.date);
  ProjectFile next = state.file;
  bool later = false;
  if (Milestone* ms = next.milestones.editIf([&](const Milestone& m) { return m.id == id; })) {
    // Compared before the date is overwritten two lines down; afterwards the two would be equal
    // and nothing would be pushed. A new milestone leaves `later` false.
    later = ms->date < when;
    ms->name = trimmed(values.name);
    ms->date = when;
    ms->notes = trimmed(values.notes);
  } else {
    next.milestones.push_back(Milestone{id, trimmed(values.name), when, trimmed(values.notes)});
  }
  // False because this form has no separate main predecessor, only the list of links.
  setOtherLinks(next, id, linkSpecs(values.links), false);
  if (later && !pushAfter(next, state.planIndex, id, nullptr)) return pushBeyondCalendarMessage();
  state.selection = Selection{SelectionKind::milestone, id};
  state.applyEdit([&](ProjectFile& f) { f = std::move(next); });
  return std::nullopt;
}

// Writes the calendar as text and ticks; saveProjectSettings reads the same fields back, so a
// field added here needs its counterpart there.
void fillCalendarFields(ProjectSettingsForm& form, const WorkCalendarSettings& calendar) {
  form.region = std::string(toText(calendar.region));
  form.liberationDay = std::string(toText(calendar.holidays.liberationDay));
  form.goodFriday = calendar.holidays.goodFriday;
  form.fridayAfterAscension = calendar.holidays.fridayAfterAscension;
  form.durationInWorkingDays = calendar.durationInWorkingDays;
  form.successorsFollow = calendar.successorsFollow;
  form.bouwvak = bouwvakLines(calendar.bouwvak);
  form.closingDays = closingDayLines(calendar.closingDays);
}

namespace {

// An amount as a Dutch user types it: "60", "62,50" or "62.50"; none when it is none.
std::optional<double> amountOf(std::string_view text) {
  std::string kept(trimWhiteSpace(text));
  std::replace(kept.begin(), kept.end(), ',', '.');
  // Blank text is caught before parsing, so that a caller can tell an empty field from a typed 0.
  if (kept.empty()) return std::nullopt;
  const double n = parseNumericText(kept);
  return std::isfinite(n) ? std::optional(n) : std::nullopt;
}

std::string numberText(double n) {
  std::string out;
  appendNumber(out, n);
  return out;
}

}  // namespace

void fillContractFields(ProjectSettingsForm& form, const ProjectInfo& project) {
  form.contractKept = project.contract.has_value();
  // Without a contract the fields still get the values of a default term that starts with the
  // project, while contractKept stays false.
  const ContractTerm c = project.contract.value_or(ContractTerm{project.startDate});
  form.contractStart = c.start.text();
  form.contractKind = std::string(toText(c.kind));
  form.contractValue = std::to_string(c.value);
  form.contractDate = c.kind == TermKind::date ? c.date.text() : std::string();
  form.contractExtension = std::to_string(c.extension);
  form.contractPenalty = numberText(c.penaltyPerDay);
  form.contractClient = c.client;
  form.contractReference = c.reference;
}

// The variant holds either the term to store or a refusal message. An empty optional is not an
// error: it means the project keeps no contract, and saving it drops the one there was.
std::variant<std::optional<ContractTerm>, std::string> contractFromForm(
    const ProjectSettingsForm& values, const ProjectInfo& current) {
  using namespace contractLimits;
  if (!values.contractKept) return std::optional<ContractTerm>();
  // Starting from the present term keeps what the form does not show, such as the register of
  // days.
  ContractTerm c = current.contract.value_or(ContractTerm{});
  const auto start = IsoDate::parse(values.contractStart);
  if (!start) return std::string(msg(Msg::contractStartInvalid));
  c.start = *start;
  c.kind = termKindFromText(values.contractKind).value_or(TermKind::workingDays);
  if (c.kind == TermKind::date) {
    const auto date = IsoDate::parse(values.contractDate);
    if (!date) return std::string(msg(Msg::contractDateInvalid));
    c.date = *date;
    c.value = 1;  // a date term has no number: held as the file reads it back
  } else {
    const auto value = typedWholeNumber(values.contractValue, 1, kMaxTermValue);
    if (!value) return std::string(msg(Msg::contractValueRange));
    c.value = static_cast<int>(*value);
  }
  const std::string_view extension = trimWhiteSpace(values.contractExtension);
  // Blank means no extension; other text must be a whole number from 0 up to kMaxTermValue.
  if (extension.empty()) {
    c.extension = 0;
  } else if (const auto n = typedWholeNumber(extension, 0, kMaxTermValue)) {
    c.extension = static_cast<int>(*n);
  } else {
    return std::string(msg(Msg::contractExtensionRange));
  }
  // Blank takes the default penalty, whereas a typed 0 is kept as a penalty of 0.
  if (trimWhiteSpace(values.contractPenalty).empty()) {
    c.penaltyPerDay = kDefaultPenalty;
  } else {
    const auto penalty = amountOf(values.contractPenalty);
    if (!penalty || *penalty < 0 || *penalty > kMaxPenalty) {
      return std::string(msg(Msg::contractPenaltyRange));
    }
    c.penaltyPerDay = *penalty;
  }
  // Trimmed before the cut, so blanks around the text do not use up its length. Text that is too
  // long is shortened without a message.
  c.client = std::string(cutAtCharacter(trimmed(values.contractClient), contractLimits::kMaxText));
  c.reference =
      std::string(cutAtCharacter(trimmed(values.contractReference), contractLimits::kMaxText));
  return std::optional<ContractTerm>(std::move(c));
}

// Hours that were not recorded become an empty field, which saveRegisterEntry reads back as not
// recorded rather than as 0.
RegisterEntryForm registerEntryForm(const UnworkableDay& e) {
  return RegisterEntryForm{e.date.text(),
                           std::string(toText(e.part)),
                           std::string(toText(e.cause)),
                           e.hours ? numberText(*e.hours) : std::string(),
                           std::string(toText(e.status)),
                           e.remark};
}

namespace {
// Where a day of the register stands now: found by its values, never by a row number, so that
// a register replaced meanwhile (a reload) never has another day changed.
std::optional<std::size_t> placeOfEntry(const ProjectFile& file, const UnworkableDay& entry) {
  if (!file.project.contract) return std::nullopt;
  const auto& entries = file.project.contract->register_;
  // Of several days with equal values the first is found; as they do not differ, it makes no
  // difference which one is changed.
  const auto at = std::find(entries.begin(), entries.end(), entry);
  if (at == entries.end()) return std::nullopt;
  return static_cast<std::size_t>(at - entries.begin());
}
}  // namespace

// Without `original` a day is added, with it that day is replaced. On success `savedIndex`, when
// given, receives the row where the day now stands.
Validation saveRegisterEntry(AppState& state, const std::optional<UnworkableDay>& original,
                             const RegisterEntryForm& values, std::size_t* savedIndex) {
  if (!state.file.project.contract) return std::string(msg(Msg::registerNoContract));
  const auto date = IsoDate::parse(values.date);
  if (!date) return std::string(msg(Msg::registerDateInvalid));
  UnworkableDay entry;
  entry.date = *date;
  entry.part = dayPartFromText(values.part).value_or(DayPart::whole);
  entry.cause = weatherCauseFromText(values.cause).value_or(WeatherCause::other);
  entry.status = entryStatusFromText(values.status).value_or(EntryStatus::reported);
  // Hours are optional: when blank, neither the range nor the minimum for the day part applies.
  // With 4 hours typed, a whole day is refused and a half day is accepted.
  if (!trimWhiteSpace(values.hours).empty()) {
    const auto hours = amountOf(values.hours);
    if (!hours || *hours < 0 || *hours > contractLimits::kMaxHours) {
      return std::string(msg(Msg::registerHoursRange));
    }
    // UAV §8: a whole day is onwerkbaar from 5 lost hours on, a half day from 2.
    if (entry.part == DayPart::whole && *hours < contractLimits::kWholeDayHours) {
      return std::string(msg(Msg::registerHoursWhole));
    }
    if (entry.part == DayPart::half && *hours < contractLimits::kHalfDayHours) {
      return std::string(msg(Msg::registerHoursHalf));
    }
    entry.hours = *hours;
  }
  entry.remark = std::string(cutAtCharacter(trimmed(values.remark), contractLimits::kMaxText));
  std::optional<std::size_t> index;
  if (original) {
    index = placeOfEntry(state.file, *original);
    if (!index) return std::string(msg(Msg::registerEntryGone));
  }
  const auto& current = state.file.project.contract->register_;
  // The limit holds for additions only, as a replacement leaves the number of days the same; a
  // full register can still be corrected.
  if (!index && current.size() >= contractLimits::kMaxRegisterEntries) {
    return std::string(msg(Msg::registerFull));
  }
  if (index && current[*index] == entry) {
    if (savedIndex) *savedIndex = *index;
    return std::nullopt;  // nothing changed: no undo step
  }
  state.applyEdit([&](ProjectFile& f) {
    std::vector<UnworkableDay>& entries = f.project.contract->register_.edit();
    // Erased before the insertion, while the index still points at the old row. Inserting afresh
    // also moves the day to its right place when its date was changed.
    if (index) entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(*index));
    insertByDate(entries, entry);
  });
  if (savedIndex) {
    // For days on 3, 5, 5 and 9 March, with the second 5 March just saved, the first later date is
    // at 3, so the saved row is 2.
    const auto& entries = state.file.project.contract->register_;
    // The saved row is the last of its day (insertByDate puts it after the others).
    const auto at = std::upper_bound(entries.begin(), entries.end(), entry.date,
                                     [](IsoDate d, const UnworkableDay& e) { return d < e.date; });
    *savedIndex = static_cast<std::size_t>(at - entries.begin()) - 1;
  }
  return std::nullopt;
}

void setStatusDate(AppState& state, std::optional<IsoDate> date) {
  // Setting the date it already has makes no undo step and does not mark the document changed.
  if (state.file.project.statusDate == date) return;
  state.applyEdit([&](ProjectFile& f) { f.project.statusDate = date; });
}

void takeBaselineNow(AppState& state) {
  // Taken from the document before the edit starts. It replaces an earlier baseline, which undo
  // brings back.
  Baseline baseline = takeBaseline(state.file, nowMoment());
  state.applyEdit([&](ProjectFile& f) { f.project.baseline = std::move(baseline); });
}

void clearBaseline(AppState& state) {
  if (!state.file.project.baseline) return;
  state.applyEdit([](ProjectFile& f) { f.project.baseline.reset(); });
}

Forecast currentForecast(AppState& state) {
  state.planIndex.follow(state.file);
  return forecastPlan(state.file, WorkCalendar(state.file.project.calendar),
                      statusDateOf(state.file), state.planIndex);
}

std::size_t shiftToForecast(AppState& state) {
  const Forecast forecast = currentForecast(state);
  // Nothing to move leaves the document and the undo history alone; the returned 0 tells the
  // caller so.
  if (forecast.moving.empty()) return 0;
  state.applyEdit([&](ProjectFile& f) { moveToForecast(f, forecast); });
  return forecast.moving.size();
}

// Returns the text to show in every case: the refusal, or the number of moved items with a line
// about a cycle when there is one.
std::string recalculatePlanNow(AppState& state) {
  state.planIndex.follow(state.file);
  const Push done =
      recalculatePlan(state.file, WorkCalendar(state.file.project.calendar), state.planIndex);
  // A result past the calendar's last day is refused whole, before anything is moved.
  if (done.beyondCalendar) return pushBeyondCalendarMessage();
  if (!done.moved.empty()) {
    // The index still fits inside the edit, because the document has not changed since it was
    // followed above.
    state.applyEdit([&](ProjectFile& f) { applyMoves(f, state.planIndex, done.moved); });
  }
  std::string said = recalculatedText(done.moved.size());
  if (!done.cycle.empty()) said += "\n" + recalculateCycleText(done.cycle);
  return said;
}

// Makes a reduced copy that holds only the tasks, milestones and links of the coming weeks. Phases
// and project data are copied whole, so a phase can be left without tasks.
ProjectFile lookaheadDocument(const ProjectFile& file, IsoDate statusDate, int weeks) {
  const Lookahead look = lookahead(file, statusDate, weeks);
  ProjectFile out = file;
  std::vector<Task> tasks;
  tasks.reserve(look.tasks.size());
  // The views point at the ids in `file`, which stays put; views into the growing vectors would
  // break when these move their records.
  std::unordered_set<std::string_view> kept;
  for (const Task& t : file.tasks) {
    if (inLookahead(t, statusDate, look.from, look.to)) {
      tasks.push_back(t);
      kept.insert(t.id);
    }
  }
  std::vector<Milestone> milestones;
  for (const Milestone& m : file.milestones) {
    // Both the first and the last day of the period count.
    if (m.date >= look.from && m.date <= look.to) {
      milestones.push_back(m);
      kept.insert(m.id);
    }
  }
  std::vector<Dependency> links;
  for (const Dependency& d : file.dependencies) {
    // A link needs both its ends in the copy, otherwise it would name a record that is not there.
    // With A and B kept and C left out, A to B stays and B to C goes.
    if (kept.contains(d.fromTaskId) && kept.contains(d.toTaskId)) links.push_back(d);
  }
  out.tasks = RecordList<Task>(std::move(tasks));
  out.dependencies = RecordList<Dependency>(std::move(links));
  out.milestones = RecordList<Milestone>(std::move(milestones));
  return out;
}

void fitProjectPeriod(AppState& state) {
  const auto past = pastProjectPeriod(state.file);
  if (!past) return;
  // Only the end date changes, to the last day that pastProjectPeriod reports; the start stays as
  // it is.
  state.applyEdit([&](ProjectFile& f) { f.project.endDate = past->last; });
}

bool deleteRegisterEntry(AppState& state, const UnworkableDay& entry) {
  const auto index = placeOfEntry(state.file, entry);
  // False means the day is no longer in the register, for instance after a reload, and nothing was
  // deleted.
  if (!index) return false;
  state.applyEdit([&](ProjectFile& f) {
    std::vector<UnworkableDay>& entries = f.project.contract->register_.edit();
    entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(*index));
  });
  return true;
}

// Fills a copy of the project data field by field and stores it only at the end, so a refusal by a
// later field leaves no earlier one changed.
Validation saveProjectSettings(AppState& state, const ProjectSettingsForm& values) {
  const ProjectForm form{trimmed(values.name), values.startDate, values.endDate};
  if (Validation problem = validateProject(form)) return problem;
  // What the form does not show (the basisplanning, the peildatum, the register…) is kept.
  ProjectInfo info = state.file.project;
  info.name = form.name;
  info.company = trimmed(values.company);
  info.projectNumber = trimmed(values.projectNumber);
  info.address = trimmed(values.address);
  info.description = trimmed(values.description);
  info.startDate = *IsoDate::parse(values.startDate);
  info.endDate = *IsoDate::parse(values.endDate);
  info.logo = values.logo;
  WorkCalendarSettings& calendar = info.calendar;
  // Text that names no known region counts as none, without a message; the lines for bouwvak and
  // closing days below do refuse the form when they cannot be read.
  calendar.region = bouwvakRegionFromText(values.region).value_or(BouwvakRegion::none);
  calendar.holidays.liberationDay =
      liberationDayRuleFromText(values.liberationDay).value_or(LiberationDayRule::lustrum);
  calendar.holidays.goodFriday = values.goodFriday;
  calendar.holidays.fridayAfterAscension = values.fridayAfterAscension;
  calendar.durationInWorkingDays = values.durationInWorkingDays;
  calendar.successorsFollow = values.successorsFollow;
  auto bouwvak = parseBouwvakLines(values.bouwvak);
  if (auto* e = std::get_if<CalendarLineError>(&bouwvak)) return e->message;
  calendar.bouwvak = std::get<std::vector<BouwvakWeeks>>(std::move(bouwvak));
  auto closing = parseClosingDayLines(values.closingDays);
  if (auto* e = std::get_if<CalendarLineError>(&closing)) return e->message;
  calendar.closingDays = std::get<std::vector<ClosingDays>>(std::move(closing));
  auto contract = contractFromForm(values, state.file.project);
  if (auto* e = std::get_if<std::string>(&contract)) return *e;
  info.contract = std::get<std::optional<ContractTerm>>(std::move(contract));
  // Compared and set before the edit: afterwards the dates would be equal, and the listeners that
  // applyEdit calls must already find the scroll request.
  if (info.startDate != state.file.project.startDate ||
      info.endDate != state.file.project.endDate) {
    state.pendingScrollOpening = true;
  }
  state.applyEdit([&](ProjectFile& f) { f.project = info; });
  return std::nullopt;
}

void deleteTask(AppState& state, const std::string& taskId) {
  state.applyEdit([&](ProjectFile& f) { removeTask(f, taskId); });
}

void deleteMilestone(AppState& state, const std::string& milestoneId) {
  state.applyEdit([&](ProjectFile& f) { removeMilestone(f, milestoneId); });
}

// ---- the chart ----

void toggleCollapsed(AppState& state, const std::string& phaseId) {
  // Checked outside the edit, because applyEdit makes an undo step even when its mutation changes
  // nothing. Collapsing is part of the document, so it can be undone and marks it unsaved.
  const bool exists = std::any_of(state.file.phases.begin(), state.file.phases.end(),
                                  [&](const Phase& p) { return p.id == phaseId; });
  if (!exists) return;
  state.applyEdit([&](ProjectFile& f) {
    if (Phase* p = f.phases.editIf([&](const Phase& c) { return c.id == phaseId; })) {
      p->collapsed = !p->collapsed;
    }
  });
}

// True only when the name really changed; a blank name, an unknown phase or the same name after
// trimming gives false and no undo step.
bool renamePhase(AppState& state, const std::string& phaseId, const std::string& name) {
  const std::string text(trimWhiteSpace(name));
  if (text.empty()) return false;
  const auto phase = std::find_if(state.file.phases.begin(), state.file.phases.end(),
                                  [&](const Phase& p) { return p.id == phaseId; });
  if (phase == state.file.phases.end() || phase->name == text) return false;
  state.applyEdit([&](ProjectFile& f) {
    f.phases.editWhere([&](const Phase& p) { return p.id == phaseId; },
                       [&](Phase& p) { p.name = text; });
  });
  return true;
}

// Notifies nobody, so a caller that wants the new selection drawn has to ask for a redraw itself.
void select(AppState& state, std::optional<Selection> selection) {
  state.selection = std::move(selection);
}

// ---- the export dialog ----

void savePrintSettings(AppState& state, const PrintSettings& settings) {
  if (state.file.print == settings) return;
  const PrintSettings copy = settings;
  state.applyEdit([&](ProjectFile& f) { f.print = copy; });
}

Validation commitExportSettings(AppState& state, const PrintSettings& settings) {
  // Checks the project in the document, not the print settings passed in; when it is refused those
  // settings are not saved either.
  if (Validation problem = validateProject(state.file.project)) return problem;
  savePrintSettings(state, settings);
  return std::nullopt;
}

// ---- the drag ----

namespace {

// The place of the record with `id`: `hint` when it holds it, else found by a search.
template <typename Record>
std::optional<std::size_t> placeOf(const RecordList<Record>& list, std::string_view id,
                                   std::optional<std::size_t> hint) {
  if (hint && *hint < list.size() && list[*hint].id == id) return hint;
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (it->id == id) return it.index();
  }
  return std::nullopt;
}

}  // namespace

// Gives a task or milestone new dates and pushes its successors when it moves later. `made` may be
// a document in which the move was already worked out; when it fits it is moved from. False means
// nothing was changed, and `note` may then say why.
bool setItemDates(AppState& state, const ItemDates& dates, ProjectFile* made, std::string* note) {
  if (dates.kind == SelectionKind::task) {
    const auto at = placeOf(state.file.tasks, dates.id, dates.place);
    if (!at) return false;
    const bool later =
        state.file.tasks[*at].endDate < dates.end || state.file.tasks[*at].startDate < dates.start;
    // Only this task's id and dates are compared, so the caller must have made the rest of `made`
    // from the present document.
    const bool madeFits = made && *at < made->tasks.size() && made->tasks[*at].id == dates.id &&
                          made->tasks[*at].startDate == dates.start &&
                          made->tasks[*at].endDate == dates.end;
    ProjectFile next = state.file;
    Task& t = next.tasks.edit(*at);
    t.startDate = dates.start;
    t.endDate = dates.end;
    // Runs even when `made` will be used, so the refusal past the calendar and the note about a
    // cycle come out the same either way.
    if (later && !pushAfter(next, state.planIndex, dates.id, note)) {
      if (note) *note = pushBeyondCalendarMessage();
      return false;
    }
    state.applyEdit([&](ProjectFile& f) { f = madeFits ? std::move(*made) : std::move(next); });
    return true;
  }
  // A phase has no dates of its own to set.
  if (dates.kind != SelectionKind::milestone) return false;
  const auto at = placeOf(state.file.milestones, dates.id, dates.place);
  if (!at) return false;
  // A fitting document is taken as it stands, with no push worked out here.
  if (made && *at < made->milestones.size() && made->milestones[*at].id == dates.id &&
      made->milestones[*at].date == dates.start) {
    state.applyEdit([&](ProjectFile& f) { f = std::move(*made); });
    return true;
  }
  ProjectFile next = state.file;
  // A milestone has a single day, so only `start` is used and `end` is ignored.
  next.milestones.edit(*at).date = dates.start;
  // The state's file still holds the old date, as only the copy was edited; a milestone moved
  // earlier pushes nothing.
  if (state.file.milestones[*at].date < dates.start &&
      !pushAfter(next, state.planIndex, dates.id, note)) {
    if (note) *note = pushBeyondCalendarMessage();
    return false;
  }
  state.applyEdit([&](ProjectFile& f) { f = std::move(next); });
  return true;
}

}  // namespace bw
