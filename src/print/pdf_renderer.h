#pragma once
// The schedule as a paginated vector PDF: one PDF page per page of the print plan, drawn in
// millimetres with the standard Helvetica fonts (WinAnsi encoding; a character outside it
// prints as "?").

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "document/model.h"

namespace bw {

// The PDF bytes for the document under the given print settings.
std::string renderPdf(const ProjectFile& file, const PrintSettings& settings);
inline std::string renderPdf(const ProjectFile& file) { return renderPdf(file, file.print); }
// The same, reporting each finished page (done, total); when the report answers false the
// rendering stops and gives none. With `registerSection`, a plan with a contract term ends with
// "Register onwerkbare dagen": its days as a table on pages of the plan's paper.
// A plan with a basisplanning shows its thin bars under the bars unless `baselineBars` is
// false; a plan with a peildatum or a basisplanning has the peildatum's line.
std::optional<std::string> renderPdf(const ProjectFile& file, const PrintSettings& settings,
                                     const std::function<bool(std::size_t, std::size_t)>& onPage,
                                     bool registerSection = false, bool baselineBars = true);

// The weekrapport of a plan's contract term: one A4 page for the ISO week, in the style of a
// directie's weekly report — the week's days with their weather from the register, the running
// totals through the week's Sunday and the deadlines. The plan must keep a contract term.
std::string renderWeekReport(const ProjectFile& file, IsoWeek week);

// The vooruitblik for the crew on landscape A4 (or A3 for any larger paper): the tasks of the
// `weeks` weeks from the Monday after the peildatum, with what should have ended by then, in
// chart order; the weeks' working weekdays as columns, marked on the days each task runs.
// Paginated with the head on every page.
std::string renderLookahead(const ProjectFile& file, IsoDate statusDate, int weeks,
                            PaperSize paper);

// Every run of white space (line breaks and tabs included) becomes one space; the ends are
// trimmed.
std::string collapseWhitespace(std::string_view text);
// UTF-8 text in the PDF's single-byte encoding (Windows-1252); each character it cannot encode
// becomes "?".
std::string toWinAnsi(std::string_view utf8);
// The upper-case form of UTF-8 text, as the headings print it.
std::string upperCase(std::string_view utf8);

}  // namespace bw
