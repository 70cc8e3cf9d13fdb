#pragma once
// The .bwproj text: tolerant reading with field-by-field repair, and the canonical writer.

#include <atomic>
#include <cstddef>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document/model.h"

namespace bw {

// The outcome of reading a project text: the repaired document, or the Dutch message of the
// one failure ("Dit bestand is geen geldig Balkwerk-project.").
struct ReadResult {
  std::optional<ProjectFile> file;
  std::string error;
  // What reading had to leave out of a file it took (a member too large to hold), in words for
  // the user; empty when the file was taken whole or repaired by the written rules.
  std::vector<std::string> notes;
  bool ok() const { return file.has_value(); }
};

// A long read watched from another thread: how far it got, `done` of `total` (published every
// 64 KiB; a text that needs its repair pass is read three times over), and a request to stop
// (the read then fails soon after).
struct ReadProgress {
  std::atomic<std::size_t> done{0};
  std::atomic<std::size_t> total{0};
  std::atomic<bool> cancelled{false};
};

// More records than this (phases, tasks, milestones and links together) make a text no
// project: a plan is far smaller, and each record takes a few hundred bytes however short its
// text ("{}," is three).
inline constexpr std::size_t kMaxProjectRecords = 500'000;

// Parses RFC 8259 JSON strictly (a byte-order mark is a parse error; numbers too large for a
// double count as infinite; of a repeated member name the last one counts) and repairs it.
ReadResult parseProjectText(std::string_view text, ReadProgress* progress = nullptr);
// Repairs a parsed JSON value into a document; fails only when the value is not a record or
// has no record "project".
ReadResult normalizeProject(const nlohmann::json& value);
// The canonical file text of the document: the repair rules are applied while writing
// (fractional scales rounded, invalid links and unnamed phases dropped, a phase added when
// there is none...).
std::string serializeProject(const ProjectFile& file);

// Repairs a project's "calendar" member (any JSON value; anything but a record is the default
// calendar): unknown choices take their default, bouwvak entries a year cannot have and
// closing ranges without a start are dropped, an end before its start moves to the start.
WorkCalendarSettings normalizeWorkCalendar(const nlohmann::json& value);
// The calendar as the project file writes its "calendar" member: a JSON object, repaired as
// the writer repairs it.
std::string serializeWorkCalendar(const WorkCalendarSettings& calendar);

// Repairs a project's "contract" member: anything but a record is no contract. A start that is
// no date takes `fallbackStart`; unknown choices take their default; numbers are clamped to
// the contract's limits; register entries without a date are dropped, the rest kept in date
// order (at most the limit); texts are cut to the contract's limit.
std::optional<ContractTerm> normalizeContract(const nlohmann::json& value, IsoDate fallbackStart);
// The contract as the project file writes its "contract" member, repaired as the reader
// repairs it.
std::string serializeContract(const ContractTerm& contract);

// Repairs print settings read from a file (any JSON value).
PrintSettings normalizePrintSettings(const nlohmann::json& value);
// Repairs print settings held in memory: the fractional scale is rounded and both numbers
// clamped.
PrintSettings normalizePrintSettings(const PrintSettings& settings);
// The two numbers within the print limits: a scale keeps its fraction (none for a value that
// is not finite: 100), pages across are rounded half up (not finite: `fallback`).
double boundedPrintScale(double percent);
int boundedPagesWide(double pages, int fallback = PrintSettings{}.horizontalPages);

// JSON string escaping of the canonical writer, appended to out (with the quotes).
void appendJsonString(std::string& out, std::string_view text);

}  // namespace bw
