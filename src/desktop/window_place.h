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
  QRect normal;  // where its frame's top-left corner is, and its own size, when not maximised
  bool maximised = false;
  QString screen;  // the name of the screen it was on
  friend bool operator==(const WindowPlace&, const WindowPlace&) = default;
};

struct ScreenArea {
  QString name;
  QRect available;  // without panels and task bars
};

// Where the window's frame starts and the window's own size at the start: the frame's position,
// because the window manager puts the frame there (the window's own area is below the title bar).
// `frame` is the room the frame takes around the window (at least); `screens` the screens there
// are, the primary one first.
QRect openingGeometry(const std::optional<WindowPlace>& remembered,
                      const std::vector<ScreenArea>& screens, QMargins frame);

// The place as the data folder keeps it ("venster.json"); a file that cannot be read is none.
std::optional<WindowPlace> windowPlaceFromText(const std::string& text);
std::string windowPlaceText(const WindowPlace& place);

}  // namespace bw
