#pragma once
// The task list as semicolon-separated text for spreadsheets.

#include <string>
#include <string_view>

#include "document/model.h"

namespace bw {

// Byte-order mark, header line, one line per task (phases and tasks in display order, collapsed
// phases included), CR LF after every line. A plan that shows durations in working days gets a
// last column "Werkdagen".
std::string buildCsv(const ProjectFile& file);
// One field: line breaks become spaces; a field with a semicolon or a double quote is quoted;
// a text that a spreadsheet would run as a formula gets a leading apostrophe.
std::string csvField(std::string_view text);
std::string csvField(long long number);
// csvField appended to out.
void appendCsvField(std::string& out, std::string_view text);

}  // namespace bw
