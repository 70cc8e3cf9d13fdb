#pragma once
// The project document: plain records, enumerations with their stored texts, and the small
// operations shared by every view (defaults, paper sizes, ordering).

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document/calendar.h"
#include "document/calendar_settings.h"
#include "document/contract.h"
#include "document/record_list.h"
#include "document/shared_text.h"

namespace bw {

enum class TaskStatus { not_started, planned, in_progress, completed, delayed };
enum class TaskPriority { low, normal, high, critical };
enum class PaperSize { A4, A3, A2, A1 };
// "auto" is a C++ keyword; the enumerator is `automatic` and is stored as "auto".
enum class PageOrientation { automatic, portrait, landscape };
enum class FitMode { automatic, width, height, actual, custom };
enum class MarginSize { small, normal, large };
enum class MultiPageMode { off, automatic, manual };
// The chart's zoom. A view setting held in memory only, never stored in the file.
enum class ZoomLevel { day, week, month, quarter };
// How a link ties its successor to its predecessor: finish-to-start (einde-begin, EB),
// start-to-start (BB), finish-to-finish (EE) and start-to-finish (BE).
enum class LinkType { FS, SS, FF, SF };
inline constexpr std::array<LinkType, 4> linkTypes = {LinkType::FS, LinkType::SS, LinkType::FF,
                                                      LinkType::SF};

inline constexpr std::array<TaskStatus, 5> taskStatuses = {
    TaskStatus::not_started, TaskStatus::planned, TaskStatus::in_progress, TaskStatus::completed,
    TaskStatus::delayed};
inline constexpr std::array<TaskPriority, 4> taskPriorities = {
    TaskPriority::low, TaskPriority::normal, TaskPriority::high, TaskPriority::critical};
inline constexpr std::array<PaperSize, 4> paperSizeList = {PaperSize::A4, PaperSize::A3,
                                                           PaperSize::A2, PaperSize::A1};

// Stored texts ("in_progress", "A3", "auto") and their exact, case-sensitive reverse.
std::string_view toText(TaskStatus v);
std::string_view toText(TaskPriority v);
std::string_view toText(PaperSize v);
std::string_view toText(PageOrientation v);
std::string_view toText(FitMode v);
std::string_view toText(MarginSize v);
std::string_view toText(MultiPageMode v);
std::string_view toText(LinkType v);  // "FS", "SS", "FF", "SF"
std::optional<TaskStatus> taskStatusFromText(std::string_view text);
std::optional<TaskPriority> taskPriorityFromText(std::string_view text);
std::optional<PaperSize> paperSizeFromText(std::string_view text);
std::optional<PageOrientation> orientationFromText(std::string_view text);
std::optional<FitMode> fitModeFromText(std::string_view text);
std::optional<MarginSize> marginSizeFromText(std::string_view text);
std::optional<MultiPageMode> multiPageFromText(std::string_view text);
std::optional<LinkType> linkTypeFromText(std::string_view text);

// The dates of one task or milestone in a basisplanning (a milestone's date is both).
struct BaselineDates {
  IsoDate start;
  IsoDate end;
  friend bool operator==(const BaselineDates&, const BaselineDates&) = default;
};

// A basisplanning: the dates every task and milestone had when it was taken, and that moment.
// Dates, never durations, so that a calendar changed later cannot move them. Made once and
// never changed: every version of the document shares it, however many records it holds.
class Baseline {
 public:
  using Entry = std::pair<std::string, BaselineDates>;
  Baseline() = default;
  // Of two entries for one id the last counts; `taken` is "JJJJ-MM-DDTuu:mm:ss" or empty.
  Baseline(std::string taken, std::vector<Entry> entries);

  const std::string& taken() const;
  // The entries in the order they were given (one per id).
  const std::vector<Entry>& entries() const;
  std::size_t size() const { return entries().size(); }
  // The dates of a record, or null when the basisplanning has none for it.
  const BaselineDates* find(std::string_view id) const;
  // Asks the processor for the table slot of `id` ahead of its lookup (loops over many ids).
  void prefetch(std::string_view id) const;
  friend bool operator==(const Baseline& a, const Baseline& b);

 private:
  struct Data;
  std::shared_ptr<const Data> data_;
};

struct ProjectInfo {
  std::string name;
  std::string company;
  std::string projectNumber;
  std::string address;
  std::string description;
  IsoDate startDate;
  IsoDate endDate;
  SharedText logo;  // data URL or empty
  WorkCalendarSettings calendar;
  std::optional<ContractTerm> contract;  // the contract term, for plans that keep one
  std::optional<IsoDate> statusDate;     // the peildatum; none: today
  std::optional<Baseline> baseline;      // the basisplanning, once one is taken
  friend bool operator==(const ProjectInfo&, const ProjectInfo&) = default;
};

struct Phase {
  std::string id;
  std::string name;
  double order = 0;
  bool collapsed = false;
  friend bool operator==(const Phase&, const Phase&) = default;
};

struct Task {
  std::string id;
  std::string phaseId;
  std::string name;
  IsoDate startDate;
  IsoDate endDate;  // inclusive
  int progress = 0;  // 0..100
  TaskStatus status = TaskStatus::not_started;
  TaskPriority priority = TaskPriority::normal;
  std::string notes;
  double order = 0;
  friend bool operator==(const Task&, const Task&) = default;
};

struct Milestone {
  std::string id;
  std::string name;
  IsoDate date;
  std::string notes;
  friend bool operator==(const Milestone&, const Milestone&) = default;
};

// A link's lag in working days, as a file or a form may give it.
inline constexpr int kMinLag = -99;
inline constexpr int kMaxLag = 999;

// A link between two items of the plan. Each end names a task or a milestone; the plan keeps
// any number of links into an item, at most one per pair of ends and type.
struct Dependency {
  std::string id;
  std::string fromTaskId;  // predecessor: a task's or milestone's id
  std::string toTaskId;    // successor: a task's or milestone's id
  // Working days the successor waits after what the type ties it to (negative: that many
  // working days before); kept within -99 … 999.
  int lag = 0;
  LinkType type = LinkType::FS;
  friend bool operator==(const Dependency&, const Dependency&) = default;
};

// The print limits: the custom scale in percent and the pages across a print.
namespace printLimits {
inline constexpr double minScale = 25;
inline constexpr double maxScale = 400;
inline constexpr int minPages = 1;
inline constexpr int maxPages = 24;
}  // namespace printLimits

struct PrintSettings {
  PaperSize paperSize = PaperSize::A4;
  PageOrientation orientation = PageOrientation::automatic;
  FitMode fitMode = FitMode::automatic;
  MarginSize margins = MarginSize::normal;
  MultiPageMode multiPage = MultiPageMode::automatic;
  // Percent, within the print limits below. The export dialog may hold a fraction; writing
  // the file rounds it.
  double customScale = 100;
  bool fullPage = true;
  int horizontalPages = 2;  // within the print limits below
  friend bool operator==(const PrintSettings&, const PrintSettings&) = default;
};

// A plain value: copies are independent documents. The record lists share their storage between
// copies until one of them changes (see RecordList), so copying is cheap.
struct ProjectFile {
  int version = 1;
  ProjectInfo project;
  RecordList<Phase> phases;
  RecordList<Task> tasks;
  RecordList<Milestone> milestones;
  RecordList<Dependency> dependencies;
  PrintSettings print;
  friend bool operator==(const ProjectFile&, const ProjectFile&) = default;
};

struct PaperDimensions {
  double width = 0;   // mm
  double height = 0;  // mm
  friend bool operator==(const PaperDimensions&, const PaperDimensions&) = default;
};

// Portrait sizes in millimetres, in the order of the paper list.
PaperDimensions paperPortrait(PaperSize size);
// Margin width in millimetres: small 8, normal 12, large 18.
double marginWidth(MarginSize size);

// A random version-4 UUID in lower-case 8-4-4-4-12 form.
std::string newId();
// An independent copy. Records and the logo buffer are shared until changed: nothing a copy
// does is seen by the other.
ProjectFile cloneProject(const ProjectFile& file);
// A fresh document starting today: "Nieuw project", one phase "Algemeen".
ProjectFile newProjectFile();
PrintSettings defaultPrintSettings();
// The sheet in millimetres; landscape swaps the portrait sides, anything else keeps them.
PaperDimensions paperDimensions(PaperSize size, PageOrientation orientation);
PaperDimensions paperDimensions(PaperSize size, std::string_view orientation);

// Largest order among the records, at least 0, plus 1.
template <typename Range>
double nextOrder(const Range& records) {
  double largest = 0;
  for (const auto& r : records) {
    if (r.order > largest) largest = r.order;
  }
  return largest + 1;
}

// Display order: phases by ascending order, stable on ties. Returns pointers into `file`.
std::vector<const Phase*> sortedPhases(const ProjectFile& file);
// The tasks of one phase by ascending order, stable on ties.
std::vector<const Task*> sortedTasksOfPhase(const ProjectFile& file, std::string_view phaseId);
// The tasks grouped by phase, in display order: `tasks` from `start[i]` to `start[i + 1]` are
// the tasks of `phases[i]`. Tasks whose phase does not exist are left out; two phases with one
// id list the tasks under the first. Linear in the number of tasks apart from the sorts.
struct PhaseGroups {
  std::vector<const Phase*> phases;
  std::vector<std::size_t> start;
  std::vector<const Task*> tasks;
};
PhaseGroups groupTasksByPhase(const ProjectFile& file);
// All tasks grouped by phase: phases in display order, tasks of each phase in display order.
std::vector<const Task*> tasksInDisplayOrder(const ProjectFile& file);

// Rounds to the nearest integer with halves toward positive infinity (-2.5 gives -2).
double roundHalfUp(double value);

}  // namespace bw
