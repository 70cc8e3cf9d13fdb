#pragma once
// The task list as semicolon-separated text for spreadsheets.

#include <string>
#include <string_view>

#include "document/model.h"
#include "planning/work_calendar.h"

namespace bw {

// Byte-order mark, header line, one line per task (phases and tasks in display order, collapsed
// phases included), CR LF after every line. A plan that shows durations in working days gets a
// column "Werkdagen"; a plan with a lag on any link a column "Voorganger" ("Storten +5 wd");
// `withSlack` (the critical path shown) a column "Speling" in working days; a plan with a
// basisplanning a last column "Afwijking": each task's end against it in working days.
std::string buildCsv(const ProjectFile& file, bool withSlack = false);
// One field: line breaks become spaces; a field with a semicolon or a double quote is quoted;
// a text that a spreadsheet would run as a formula gets a leading apostrophe.
std::string csvField(std::string_view text);
std::string csvField(long long number);
// The register of onwerkbare dagen with the same conventions: dates as dd-mm-jjjj, hours with a
// decimal comma, and a last column that says why a day counts nothing.
std::string buildRegisterCsv(const ContractTerm& term, const WorkCalendar& calendar);
// csvField appended to out.
void appendCsvField(std::string& out, std::string_view text);

}  // namespace bw
