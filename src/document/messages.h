#pragma once
// The one Dutch message table: every text the user sees comes from here or from the label
// tables and formatters below.

#include <array>
#include <string>
#include <string_view>

#include "document/model.h"

namespace bw {

enum class Msg {
  appName,
  planning,
  newProject,
  open,
  save,
  saveAs,
  settings,
  addTask,
  addPhase,
  addMilestone,
  export_,
  exportPdf,
  exportCsv,
  print,
  today,
  zoomDay,
  zoomWeek,
  zoomMonth,
  zoomQuarter,
  saved,
  unsaved,
  saving,
  saveFailed,
  draft,
  project,
  projectName,
  company,
  projectNumber,
  address,
  description,
  task,
  phase,
  milestone,
  milestones,
  start,
  end,
  duration,
  progress,
  status,
  priority,
  notes,
  predecessor,
  none,
  date,
  settingsTitle,
  logo,
  uploadLogo,
  replaceLogo,
  removeLogo,
  noLogo,
  saveAction,
  cancel,
  delete_,
  newTask,
  newPhase,
  newMilestone,
  generalPhase,
  newProjectName,
  unnamed,
  unnamedTask,
  nameRequired,
  projectNameRequired,
  endBeforeStart,
  progressRange,
  dateInvalid,
  phaseRequired,
  cycle,
  logoType,
  logoSize,
  logoRead,
  fileRead,
  fileWrite,
  invalidProject,
  confirmLeave,
  deletePhase,
  predecessorHint,
  todayOutside,
  emptyPlan,
  collapse,
  expand,
  exported,
  saveTitle,
  saveAsTitle,
  openTitle,
  newTitle,
  deleteTitle,
  exportSettings,
  paper,
  orientation,
  orientationAuto,
  portrait,
  landscape,
  fit,
  fitAuto,
  fitWidth,
  fitHeight,
  fitActual,
  fitCustom,
  margin,
  marginSmall,
  marginNormal,
  marginLarge,
  splitTimeline,
  splitOff,
  splitAuto,
  splitManual,
  horizontalPages,
  fullPage,
  recommended,
  useRecommendation,
  exportPdfAction,
  close,
  scale,
  preview,
  recoveryOpened,
  alreadyRunning,
  outsideChange,
  reload,
  saveAsEllipsis,
  overwrite,
  unreadableLayout,
  dateFormat,
  calendar,
  images,
  unknownError,
  toolbar,
  importTitle,
  importAllFitted,
  importNotFitted,
  exportMspdi,
  filterProjects,
  filterMspdi,
  filterGan,
  filterAllSupported,
  newYearsDay,
  goodFriday,
  easterSunday,
  easterMonday,
  kingsDay,
  queensDay,
  liberationDay,
  ascensionDay,
  whitSunday,
  whitMonday,
  christmasDay,
  boxingDay,
  bouwvak,
  closingDayName,
  workCalendar,
  bouwvakRegion,
  regionNone,
  regionNoord,
  regionMidden,
  regionZuid,
  liberationRule,
  liberationLustrum,
  liberationEveryYear,
  liberationNever,
  goodFridayOff,
  durationInWorkingDays,
  bouwvakWeeks,
  bouwvakWeeksHint,
  closingDays,
  closingDaysHint,
  bouwvakLineInvalid,
  closingLineInvalid,
  workingDays,
  previousOpenFailed,
  importUnreadable,
  importDamaged,
  importDoctype,
  importWrongKind,
  importTooLarge,
  confirmLeaveKept,
  bouwvakUnknown,
  bouwvakKnownSource,
  copyReport,
  recentProjects,
  recentMissing,
  recentClear,
  recentNone,
  importStopped,
  customFieldNumber,
};

inline constexpr std::size_t kMessageCount = 183;

// The text stored under the key.
std::string_view msg(Msg key);
// The key's own name ("saveFailed"), for the diagnostic log and tests.
std::string_view msgKeyName(Msg key);

std::string_view statusLabel(TaskStatus status);
std::string_view priorityLabel(TaskPriority priority);

// "Project: VB-2026-014"; an empty number shows as an em dash.
std::string projectLabel(std::string_view projectNumber);
// "Opgeslagen: plan.bwproj"
std::string savedLabel(std::string_view fileName);
// "12 d"
std::string daysLabel(long long days);
// "12 wd": working days
std::string workingDaysLabel(long long days);
// "Werkdagen: 12"
std::string workingDaysLine(long long days);
// "1 pagina", otherwise "{n} pagina's"
std::string pagesLabel(long long count);
// "Planning - Pagina 3 van 12"
std::string pageFooterLabel(long long page, long long count);
// Why a paper size is recommended for a plan of about `months` months: it fits one page, it
// keeps the timeline readable, or it is the largest and reads best.
enum class PaperReason { onePage, readable, largest };
std::string paperReason(PaperReason reason, int months);
// What an imported plan held that a Balkwerk plan cannot: each kind with its count.
enum class NotFit {
  otherLinkTypes,     // links other than finish-to-start (not taken over)
  linkLag,            // finish-to-start links with a lag or lead (taken over without it)
  extraPredecessors,  // predecessors beyond the one a task keeps
  otherLinks,         // links from or to a phase or a milestone (not taken over)
  resources,
  assignments,
  calendars,          // calendars with other working times or days off
  baselines,          // tasks with baseline fields
  constraints,        // tasks with a constraint date
  flattened,          // intermediate summary tasks, kept as a prefix of their tasks' names
  durations,          // durations that are no readable number of days within the dates
  customFields,       // the file's own fields (extended attributes, custom columns)
};
inline constexpr std::size_t kNotFitKinds = 12;
// "Koppelingen van een ander type dan einde-begin (niet overgenomen): 3"
std::string notFitLabel(NotFit kind, long long count);
// "Liggend" for landscape, "Staand" otherwise
std::string_view orientationLabel(std::string_view orientation);

}  // namespace bw
