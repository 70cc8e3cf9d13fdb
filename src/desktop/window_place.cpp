/*
 * Chooses the window's opening rectangle and converts a remembered place to and from a line of
 * JSON. A remembered place counts only if its screen is found by name; otherwise the first screen
 * is used. Both ways end in the same fitting step, which settles the size before the position,
 * because the room left for the corner depends on the size. The maximised flag is stored but does
 * not affect the rectangle.
 */
#include "desktop/window_place.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

namespace bw {
namespace {

constexpr int kWidth = 1440;
constexpr int kHeight = 900;
constexpr int kSmallest = 320;

// The place moved and, where it must, shrunk so that the window with its frame lies inside
// `area`. A place is the frame's top-left corner with the window's own size.
QRect inside(QRect wanted, const QRect& area, const QMargins& frame) {
  const int extraW = frame.left() + frame.right();
  const int extraH = frame.top() + frame.bottom();
  // The inner max keeps the clamp's bounds in order when the area is tiny; the smallest size then
  // wins over fitting.
  wanted.setWidth(std::clamp(wanted.width(), kSmallest, std::max(kSmallest, area.width() - extraW)));
  wanted.setHeight(std::clamp(wanted.height(), kSmallest, std::max(kSmallest, area.height() - extraH)));
  // QRect's right() is left + width - 1, hence the + 1. In an area 1920 wide from 0, a 1440 window
  // with 10 of frame can start at 470 at most.
  const int maxX = std::max(area.left(), area.right() + 1 - extraW - wanted.width());
  const int maxY = std::max(area.top(), area.bottom() + 1 - extraH - wanted.height());
  wanted.moveTo(std::clamp(wanted.x(), area.left(), maxX), std::clamp(wanted.y(), area.top(), maxY));
  return wanted;
}

}  // namespace

QRect openingGeometry(const std::optional<WindowPlace>& remembered,
                      const std::vector<ScreenArea>& screens, QMargins frame) {
  if (screens.empty()) return QRect(0, 0, kWidth, kHeight);
  if (remembered && remembered->normal.isValid()) {
    for (const ScreenArea& s : screens) {
      if (s.name == remembered->screen) return inside(remembered->normal, s.available, frame);
    }
  }
  const QRect area = screens.front().available;
  QRect centred = inside(QRect(0, 0, kWidth, kHeight), area, frame);
  const int outerW = centred.width() + frame.left() + frame.right();
  const int outerH = centred.height() + frame.top() + frame.bottom();
  centred.moveTo(area.x() + (area.width() - outerW) / 2, area.y() + (area.height() - outerH) / 2);
  // Matters when the smallest window with its frame exceeds the area: the centring offset is then
  // negative, and this puts the corner back on the area's edge.
  return inside(centred, area, frame);
}

std::optional<WindowPlace> windowPlaceFromText(const std::string& text) {
  const QJsonDocument json = QJsonDocument::fromJson(QByteArray::fromStdString(text));
  if (!json.isObject()) return std::nullopt;
  const QJsonObject o = json.object();
  for (const char* key : {"x", "y", "width", "height"}) {
    if (!o.value(QLatin1StringView(key)).isDouble()) return std::nullopt;
  }
  const auto number = [&](const char* key) {
    // Clamped before the cast, since converting a double outside int's range is undefined.
    return static_cast<int>(std::clamp(o.value(QLatin1StringView(key)).toDouble(), -100000.0, 100000.0));
  };
  WindowPlace place;
  place.normal = QRect(number("x"), number("y"), number("width"), number("height"));
  // Unlike the four numbers, these two may be absent: they become false and an empty name.
  place.maximised = o.value(QLatin1StringView("maximised")).toBool();
  place.screen = o.value(QLatin1StringView("screen")).toString();
  // A width or height of zero or less is rejected here.
  if (!place.normal.isValid()) return std::nullopt;
  return place;
}

std::string windowPlaceText(const WindowPlace& place) {
  QJsonObject o;
  o.insert(QLatin1StringView("x"), place.normal.x());
  o.insert(QLatin1StringView("y"), place.normal.y());
  o.insert(QLatin1StringView("width"), place.normal.width());
  o.insert(QLatin1StringView("height"), place.normal.height());
  o.insert(QLatin1StringView("maximised"), place.maximised);
  o.insert(QLatin1StringView("screen"), place.screen);
  return QJsonDocument(o).toJson(QJsonDocument::Compact).toStdString() + "\n";
}

}  // namespace bw
