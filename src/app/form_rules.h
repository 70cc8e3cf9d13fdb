#pragma once
// What the forms and the export dialog show and read, without widgets: the choices of their
// lists, the dates a new item starts with, the duration line, the print numbers as typed, and
// the wait of the settings form's "Opslaan" for a logo being read.

#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "document/model.h"
#include "document/validation.h"
#include "planning/network.h"
#include "planning/work_calendar.h"

namespace bw {

using Choices = std::vector<std::pair<std::string, std::string>>;  // (stored text, label)

// The values of an enumeration with their labels, in the given order.
template <typename Enum, std::size_t N, typename Label>
Choices enumChoices(const std::array<Enum, N>& values, Label label) {
  Choices choices;
  for (Enum v : values) choices.emplace_back(std::string(toText(v)), std::string(label(v)));
  return choices;
}

// "Geen" first, then "{phase} — {task}" for every task in display order, without `taskId`.
Choices predecessorChoices(const ProjectFile& file, const std::optional<std::string>& taskId);
// Today when it lies within the project period, else the project's start.
IsoDate defaultItemDate(const ProjectInfo& project);
// A new task's end: five days from its start.
IsoDate newTaskEnd(IsoDate start);
// "{n} d · Werkdagen: {w}" for a valid period, "—" otherwise.
std::string durationText(const std::string& startIso, const std::string& endIso,
                         const WorkCalendar& calendar);

// The task form's "Duur (werkdagen)": the end a typed count of working days gives from the
// start (a start on a day off counts from the next working day); none while the start is no
// date or the count no whole number from 1 to 9999.
std::optional<IsoDate> endForWorkingDays(const std::string& startIso, const std::string& count,
                                         const WorkCalendar& calendar);
// The links typed into a task's or milestone's form: the task form's "Voorganger" with its
// "Wachttijd" (a finish-to-start link from a task), then the rows of its "Voorgangers" list.
struct FormLinks {
  std::string predecessorId;  // empty: none
  std::string lag;
  std::vector<LinkRow> rows;
};
// How they stand for the dates as typed (a milestone's date in both): the text under the links
// ("Begint 3 werkdagen te vroeg: voorganger …", empty when none is broken), and the earliest
// start they allow: what a new item starts on until a start is typed. Neither while the dates
// are no dates; no earliest start while a wachttijd is no whole number in its range.
TypedLinks formLinksStanding(const ProjectFile& file, const FormLinks& links,
                             const std::string& startIso, const std::string& endIso, bool milestone,
                             const WorkCalendar& calendar);

// The "Voorgangers" list: "Geen" first, then "{phase} — {task}" for every task in display
// order and "Mijlpaal — {name}" for every milestone in date order, without the item itself.
Choices linkSourceChoices(const ProjectFile& file, const std::optional<std::string>& itemId);
// "EB — einde-begin", "BB — begin-begin", "EE — einde-einde", "BE — begin-einde".
Choices linkTypeChoices();
// The list's rows of an item in the document: its links into it in the document's order, without
// a task's first predecessor (the "Voorganger" field shows that one).
std::vector<LinkRow> linkRowsOf(const ProjectFile& file, std::string_view itemId);

// The export dialog's numbers as typed, with out-of-range numbers corrected: scale 100 for an
// empty, non-numeric or zero field, else within the print limits (a fraction stays); pages 1
// for empty, non-numeric or zero, else rounded and within the limits.
double readScaleField(const std::string& text);
int readPagesField(const std::string& text);

// The settings form while a chosen logo is read and checked: "Opslaan" waits for it, so that
// the chosen logo is never lost, and saves as soon as it is in.
class LogoImportGate {
 public:
  // A logo is chosen: false while another one is read.
  bool begin();
  bool running() const { return running_; }
  // "Opslaan" (a button, Enter, Ctrl+S): true when the form may save now; else the save
  // waits for the logo.
  bool trySave();
  // The logo is in, or no logo came (the choice was cancelled or the file could not be read),
  // or the logo was refused.
  enum class Ending { in, none, refused };
  // True when a save waited for the logo and should happen now. A refused logo drops the
  // waiting save: the user sees why and decides again.
  bool end(Ending ending);

 private:
  bool running_ = false;
  bool saveWhenDone_ = false;
};

}  // namespace bw
