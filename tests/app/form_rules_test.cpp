// What the forms and the export dialog read and decide, without their widgets.

#include <gtest/gtest.h>

#include "app/form_rules.h"

namespace bw {
namespace {

TEST(ExportControls, OutOfRangeNumbersAreCorrected) {
  const std::pair<const char*, double> scales[] = {{"", 100}, {"0", 100}, {"abc", 100}, {"10", 25},
                                                   {"1000", 400}, {"37.5", 37.5}, {"400", 400}};
  for (const auto& [text, value] : scales) EXPECT_EQ(readScaleField(text), value) << text;
  const std::pair<const char*, int> pages[] = {{"", 1}, {"0", 1}, {"x", 1}, {"2.5", 3}, {"30", 24},
                                               {"-4", 1}, {"12", 12}};
  for (const auto& [text, value] : pages) EXPECT_EQ(readPagesField(text), value) << text;
}

// The settings form's "Opslaan" while a logo is read: it waits, and saves when the logo is in
// or none came; a refused logo drops the wait.
TEST(LogoImportGate, SaveWaitsForTheLogo) {
  using Ending = LogoImportGate::Ending;
  struct Case {
    const char* what;
    bool saveWhileReading;
    Ending ending;
    bool savesAtTheEnd;
  } cases[] = {
      {"no save asked", false, Ending::in, false},
      {"the logo came in", true, Ending::in, true},
      {"no logo came", true, Ending::none, true},
      {"the logo was refused", true, Ending::refused, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LogoImportGate gate;
    EXPECT_TRUE(gate.trySave());  // nothing read: save at once
    ASSERT_TRUE(gate.begin());
    EXPECT_FALSE(gate.begin());  // one logo at a time
    if (c.saveWhileReading) {
      EXPECT_FALSE(gate.trySave());
    }
    EXPECT_EQ(gate.end(c.ending), c.savesAtTheEnd);
    EXPECT_FALSE(gate.running());
    EXPECT_FALSE(gate.end(Ending::in));  // the wait is over
    EXPECT_TRUE(gate.trySave());
  }
}

}  // namespace
}  // namespace bw
