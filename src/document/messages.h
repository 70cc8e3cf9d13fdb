#pragma once
// The one Dutch message table: every text the user sees comes from here or from the label
// tables and formatters below.

#include <array>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "document/message_table.h"
#include "document/model.h"

namespace bw {

enum class Msg {
#define BW_MESSAGE_KEY(key, text) key,
  BW_MESSAGES(BW_MESSAGE_KEY)
#undef BW_MESSAGE_KEY
};

inline constexpr std::size_t kMessageCount = 0
#define BW_MESSAGE_ONE(key, text) +1
    BW_MESSAGES(BW_MESSAGE_ONE)
#undef BW_MESSAGE_ONE
    ;

// The text stored under the key.
std::string_view msg(Msg key);
// The key's own name ("saveFailed"), for the diagnostic log and tests.
std::string_view msgKeyName(Msg key);
// The text with its placeholders filled in: each "{name}" of `values` (name, value) once.
std::string msgWith(Msg key, std::initializer_list<std::pair<std::string_view, std::string_view>> values);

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
  linkLag,     // links with a lag or lead in other units (taken over without it)
  otherLinks,  // links from or to a phase (not taken over)
  resources,
  assignments,
  calendars,     // calendars with other working times or days off
  baselines,     // baselines beyond the one kept as the basisplanning
  constraints,   // tasks with a constraint date
  flattened,     // intermediate summary tasks, kept as a prefix of their tasks' names
  durations,     // durations that are no readable number of days within the dates
  customFields,  // the file's own fields (extended attributes, custom columns)
  unreadable,    // values that could not be read (a link's difference, Balkwerk's own fields)
};
inline constexpr std::size_t kNotFitKinds = 13;
// "Koppelingen van een ander type dan einde-begin (niet overgenomen): 3"
std::string notFitLabel(NotFit kind, long long count);
// "Liggend" for landscape, "Staand" otherwise
std::string_view orientationLabel(std::string_view orientation);

}  // namespace bw
