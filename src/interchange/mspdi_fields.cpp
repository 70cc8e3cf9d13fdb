/*
 * Converts Balkwerk's own custom fields between their text in an MSPDI file and the document's
 * types. An alias is looked up in kOwnFields to give a field. Task fields are then written
 * straight into the OutlineTask, while print settings, calendar and contract each have their own
 * parser here. Calendar and contract text is wrapped in a minimal project file and read by
 * parseProjectText, and print settings are a flat list of key=value parts.
 */
#include "interchange/mspdi_fields.h"

#include <cmath>

#include "document/file_format.h"
#include "document/numbers.h"

namespace bw::interchange {

std::optional<OwnField> ownFieldByAlias(std::string_view alias) {
  for (const OwnFieldDefinition& d : kOwnFields) {
    if (alias == d.alias) return d.field;
  }
  return std::nullopt;
}

// A field without a row in kOwnFields gets the first row, that of id, so a new OwnField needs a
// row of its own.
const OwnFieldDefinition& definitionOf(OwnField field) {
  for (const OwnFieldDefinition& d : kOwnFields) {
    if (d.field == field) return d;
  }
  return kOwnFields[0];
}

void applyOwnField(OutlineTask& task, OwnField field, const std::string& value) {
  switch (field) {
    case OwnField::id:
      task.id = value;
      break;
    case OwnField::linkId:
      task.linkId = value;
      break;
    case OwnField::status:
      // Unknown text leaves the status unset, and buildDocument then derives it from the progress.
      if (auto s = taskStatusFromText(value)) task.status = *s;
      break;
    case OwnField::order: {
      const double v = parseNumericText(value);
      // Without a finite number the order stays as it was; if still unset, buildDocument counts
      // the task within its phase.
      if (!value.empty() && std::isfinite(v)) task.order = v;
      break;
    }
    case OwnField::collapsed:
      // Unlike status and order, any other text sets this to false.
      task.collapsed = value == "1" || value == "true";
      break;
    case OwnField::print:
    case OwnField::logo:
    case OwnField::calendar:
    case OwnField::contract:
    case OwnField::baselineTaken:
    case OwnField::projectEnd:
      break;  // the project's, read with the project summary task
  }
}

std::string printSettingsText(const PrintSettings& in) {
  const PrintSettings s = normalizePrintSettings(in);
  return "paperSize=" + std::string(toText(s.paperSize)) +
         ";orientation=" + std::string(toText(s.orientation)) +
         ";fitMode=" + std::string(toText(s.fitMode)) +
         ";margins=" + std::string(toText(s.margins)) +
         ";multiPage=" + std::string(toText(s.multiPage)) +
         ";customScale=" + formatNumber(s.customScale) + ";fullPage=" + (s.fullPage ? "1" : "0") +
         ";horizontalPages=" + std::to_string(s.horizontalPages);
}

WorkCalendarSettings workCalendarFromText(std::string_view text) {
  // Read by the project reader itself, with its bounds on depth and size.
  std::string wrapped = R"({"project":{"calendar":)";
  wrapped += text;
  wrapped += "}}";
  const ReadResult read = parseProjectText(wrapped);
  return read.ok() ? read.file->project.calendar : WorkCalendarSettings{};
}

std::optional<ContractTerm> contractFromText(std::string_view text, IsoDate fallbackStart) {
  std::string wrapped = R"({"project":{"startDate":")" + fallbackStart.text() + R"(","contract":)";
  wrapped += text;
  wrapped += "}}";
  const ReadResult read = parseProjectText(wrapped);
  // An empty result makes buildDocument report the contract as unreadable.
  return read.ok() ? read.file->project.contract : std::nullopt;
}

PrintSettings printSettingsFromText(std::string_view text) {
  PrintSettings s;
  while (!text.empty()) {
    const std::size_t end = std::min(text.find(';'), text.size());
    const std::string_view part = text.substr(0, end);
    // The part is removed before any continue below, so the loop always advances. For a last part
    // "fullPage=0", find gives npos, end becomes 10, and 11 is capped to 10, which empties the
    // text.
    text.remove_prefix(std::min(end + 1, text.size()));
    const std::size_t eq = part.find('=');
    if (eq == std::string_view::npos) continue;
    const std::string_view key = part.substr(0, eq);
    const std::string_view value = part.substr(eq + 1);
    if (key == "paperSize")
      s.paperSize = paperSizeFromText(value).value_or(s.paperSize);
    else if (key == "orientation")
      s.orientation = orientationFromText(value).value_or(s.orientation);
    else if (key == "fitMode")
      s.fitMode = fitModeFromText(value).value_or(s.fitMode);
    else if (key == "margins")
      s.margins = marginSizeFromText(value).value_or(s.margins);
    else if (key == "multiPage")
      s.multiPage = multiPageFromText(value).value_or(s.multiPage);
    else if (key == "fullPage")
      s.fullPage = value != "0";
    else if (key == "customScale" || key == "horizontalPages") {
      const double v = parseNumericText(value);
      if (value.empty() || !std::isfinite(v)) continue;
      if (key == "customScale")
        s.customScale = v;
      else
        s.horizontalPages = boundedPagesWide(std::trunc(v));
    }
  }
  return normalizePrintSettings(s);
}

}  // namespace bw::interchange
