/*
 * Checks the message table from two sides: a walk over every index shows that each key has a text
 * and a name of its own, and exact comparisons pin the Dutch wording of selected entries. The
 * label functions, which build a text from a value, are checked at the values where their wording
 * changes.
 */
#include "document/messages.h"

#include <gtest/gtest.h>

#include <set>

namespace bw {
namespace {

// The cast relies on Msg values running from 0 without gaps. A name used twice enters the set
// once, leaving it smaller than kMessageCount. Names shifted against the enum would still be
// distinct, which is why two are compared by value.
TEST(Messages, TableHoldsEveryKeyOnce) {
  std::set<std::string_view> keys;
  for (std::size_t i = 0; i < kMessageCount; ++i) {
    const auto key = static_cast<Msg>(i);
    EXPECT_FALSE(msg(key).empty()) << msgKeyName(key);
    keys.insert(msgKeyName(key));
  }
  EXPECT_EQ(keys.size(), kMessageCount);
  EXPECT_EQ(msgKeyName(Msg::appName), "appName");
  EXPECT_EQ(msgKeyName(Msg::preview), "preview");
}

TEST(Messages, TextsAreExact) {
  EXPECT_EQ(msg(Msg::appName), "Balkwerk");
  EXPECT_EQ(msg(Msg::saving), "Opslaan...");
  EXPECT_EQ(msg(Msg::endBeforeStart), "De einddatum kan niet vóór de startdatum liggen.");
  EXPECT_EQ(msg(Msg::splitTimeline), "Tijdlijn over meerdere pagina's");
  EXPECT_EQ(msg(Msg::invalidProject), "Dit bestand is geen geldig Balkwerk-project.");
  EXPECT_EQ(msg(Msg::fileRead), "Het projectbestand kon niet worden gelezen.");
  EXPECT_EQ(msg(Msg::confirmLeave),
            "Het huidige project is nog niet als bestand opgeslagen. Niet-opgeslagen werk gaat "
            "verloren. Doorgaan?");
  // The trailing underscore is needed because delete and export are C++ keywords.
  EXPECT_EQ(msg(Msg::delete_), "Verwijderen");
  EXPECT_EQ(msg(Msg::export_), "Exporteren");
  EXPECT_EQ(statusLabel(TaskStatus::in_progress), "In uitvoering");
  EXPECT_EQ(statusLabel(TaskStatus::completed), "Gereed");
  EXPECT_EQ(priorityLabel(TaskPriority::critical), "Kritiek");
}

// Only 1 takes the singular, so 0 reads "0 pagina's". An empty project number shows a dash, and
// "auto" gets the same label as "portrait".
TEST(Messages, Formatters) {
  EXPECT_EQ(projectLabel(""), "Project: \u2014");
  EXPECT_EQ(projectLabel("VB-2026-014"), "Project: VB-2026-014");
  EXPECT_EQ(savedLabel("plan.bwproj"), "Opgeslagen: plan.bwproj");
  EXPECT_EQ(pagesLabel(1), "1 pagina");
  EXPECT_EQ(pagesLabel(2), "2 pagina's");
  EXPECT_EQ(pagesLabel(0), "0 pagina's");
  EXPECT_EQ(pageFooterLabel(3, 12), "Planning - Pagina 3 van 12");
  EXPECT_EQ(daysLabel(1), "1 d");
  EXPECT_EQ(daysLabel(12), "12 d");
  EXPECT_EQ(orientationLabel("auto"), "Staand");
  EXPECT_EQ(orientationLabel("landscape"), "Liggend");
  EXPECT_EQ(orientationLabel("portrait"), "Staand");
}

}  // namespace
}  // namespace bw
