#pragma once
// Where the planner's window opens: where it was left (size, place and whether it filled the
// screen), when that screen is still there, else centred at 1440 × 900 or less, always within
// the screen's available area so that nothing of it (the scroll bar at its foot) lies off screen.

#include <QMargins>
#include <QRect>
#include <QString>
#include <optional>
#include <string>
#include <vector>

namespace bw {

struct WindowPlace {
  QRect normal;  // the window's own area (without the frame) when not maximised
  bool maximised = false;
  QString screen;  // the name of the screen it was on
  friend bool operator==(const WindowPlace&, const WindowPlace&) = default;
};

struct ScreenArea {
  QString name;
  QRect available;  // without panels and task bars
};

// The window's own area at the start. `frame` is the room the window manager's frame takes
// around it (the title bar above); `screens` the screens there are, the primary one first.
QRect openingGeometry(const std::optional<WindowPlace>& remembered,
                      const std::vector<ScreenArea>& screens, QMargins frame);

// The place as the data folder keeps it ("venster.json"); a file that cannot be read is none.
std::optional<WindowPlace> windowPlaceFromText(const std::string& text);
std::string windowPlaceText(const WindowPlace& place);

}  // namespace bw
