// Where the window opens: the rules over screens of different sizes, and the kept place read back.

#include "desktop/window_place.h"

#include <gtest/gtest.h>

namespace bw {
namespace {

// Places are the frame's top-left corner with the window's own size.
TEST(WindowPlace, TheWindowOpensWithinTheScreen) {
  // A title bar of 40 pixels and no other borders. It counts towards the room needed: on the large
  // screen the top is (1080 - 900 - 40) / 2 = 70 and the left (1920 - 1440) / 2 = 240, and on the
  // laptop 900 - 40 leaves a height of 860.
  const QMargins frame(0, 40, 0, 0);
  const ScreenArea large{"groot", QRect(0, 0, 1920, 1080)};
  const ScreenArea laptop{"laptop", QRect(0, 0, 1440, 900)};
  const ScreenArea right{"rechts", QRect(1920, 0, 1280, 1024)};
  struct Case {
    const char* what;
    std::optional<WindowPlace> remembered;
    std::vector<ScreenArea> screens;
    QRect expected;
  } cases[] = {
      {"first start on a large screen: 1440 x 900, centred with its title bar",
       std::nullopt, {large}, QRect(240, 70, 1440, 900)},
      {"first start at 1440 x 900: shorter, so the foot of the window shows",
       std::nullopt, {laptop}, QRect(0, 0, 1440, 860)},
      {"remembered on a screen that is there",
       WindowPlace{QRect(2000, 100, 1000, 700), false, "rechts"}, {large, right},
       QRect(2000, 100, 1000, 700)},
      {"remembered partly off its screen: moved inside",
       WindowPlace{QRect(2800, 600, 1000, 700), false, "rechts"}, {large, right},
       QRect(2200, 284, 1000, 700)},
      {"remembered on a screen that is gone: centred on the primary one",
       WindowPlace{QRect(2000, 100, 1000, 700), false, "rechts"}, {large},
       QRect(240, 70, 1440, 900)},
      {"remembered larger than its screen is now: shrunk to it",
       WindowPlace{QRect(0, 40, 1920, 1040), false, "laptop"}, {laptop},
       QRect(0, 0, 1440, 860)},
  };
  // Worked through for the place partly off its screen: the right screen ends at 1920 + 1280 =
  // 3200, so the left becomes 3200 - 1000 = 2200, and the top becomes 1024 - 700 - 40 = 284.
  for (const Case& c : cases) {
    EXPECT_EQ(openingGeometry(c.remembered, c.screens, frame), c.expected) << c.what;
  }
}

TEST(WindowPlace, AKeptPlaceReadsBackAndADamagedOneIsNone) {
  const WindowPlace place{QRect(-20, 30, 1200, 800), true, "HDMI-1"};
  EXPECT_EQ(windowPlaceFromText(windowPlaceText(place)), place);
  // In order: nothing, a text cut short, an array instead of an object, a width that is a word,
  // and a width of zero. Each must give no place at all, not a partly filled one.
  for (const char* bad : {"", "{", "[]", R"({"x":1,"y":2,"width":"breed","height":3})",
                          R"({"x":1,"y":2,"width":0,"height":3})"}) {
    EXPECT_FALSE(windowPlaceFromText(bad)) << bad;
  }
}

}  // namespace
}  // namespace bw
