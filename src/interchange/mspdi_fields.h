#pragma once
// Balkwerk's own fields in an MSPDI file: extended attributes with an alias that names them,
// so that a file written here imports back into the same document. Files from elsewhere do not
// have these aliases; their custom fields are never mistaken for ours.

#include <optional>
#include <string>
#include <string_view>

#include "document/model.h"
#include "interchange/outline.h"

namespace bw::interchange {

enum class OwnField {
  id,
  status,
  linkId,
  order,
  collapsed,
  print,
  logo,
  calendar,
  contract,
  baselineTaken,
  projectEnd
};

struct OwnFieldDefinition {
  OwnField field;
  const char* fieldId;  // MS Project's field: Text1..Text4, Number1, Flag1
  const char* fieldName;
  const char* alias;
};
inline constexpr OwnFieldDefinition kOwnFields[] = {
    {OwnField::id, "188743731", "Text1", "Balkwerk-id"},
    {OwnField::status, "188743734", "Text2", "Balkwerk-status"},
    {OwnField::linkId, "188743737", "Text3", "Balkwerk-koppeling"},
    {OwnField::print, "188743740", "Text4", "Balkwerk-afdrukinstellingen"},
    {OwnField::logo, "188743743", "Text5", "Balkwerk-logo"},
    {OwnField::calendar, "188743746", "Text6", "Balkwerk-werkkalender"},
    {OwnField::contract, "188743747", "Text7", "Balkwerk-contract"},
    {OwnField::baselineTaken, "188743748", "Text8", "Balkwerk-basisplanning"},
    {OwnField::projectEnd, "188743749", "Text9", "Balkwerk-einddatum"},
    {OwnField::order, "188743767", "Number1", "Balkwerk-volgorde"},
    {OwnField::collapsed, "188743752", "Flag1", "Balkwerk-ingeklapt"},
};

std::optional<OwnField> ownFieldByAlias(std::string_view alias);
const OwnFieldDefinition& definitionOf(OwnField field);
// Takes the value into the task; a value that is not valid for the field is ignored.
void applyOwnField(OutlineTask& task, OwnField field, const std::string& value);

// "paperSize=A3;orientation=landscape;...": every setting by its stored name and text.
std::string printSettingsText(const PrintSettings& settings);
// The settings from that text; a missing or invalid setting keeps its default.
PrintSettings printSettingsFromText(std::string_view text);

// The calendar from the text of a project file's "calendar" member (serializeWorkCalendar),
// by the project file's repair rules (the default calendar for anything unreadable).
WorkCalendarSettings workCalendarFromText(std::string_view text);
// The contract term from the text of a project file's "contract" member (serializeContract), by
// the project file's repair rules; none for anything unreadable.
std::optional<ContractTerm> contractFromText(std::string_view text, IsoDate fallbackStart);

}  // namespace bw::interchange
