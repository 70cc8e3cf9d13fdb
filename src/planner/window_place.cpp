/*
 * Chooses the rectangle the window opens in, and turns a window's place into JSON text and back.
 * Text without a usable rectangle reads as no place at all. A remembered place is used only when a
 * screen of the same name exists; otherwise a default size is centred on the first screen. Both
 * ways end in the same fitting step.
 */
#include "planner/window_place.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

namespace bw {
namespace {

constexpr int kWidth = 1440;
constexpr int kHeight = 900;
constexpr int kSmallest = 320;

// The rectangle moved and, where it must, shrunk so that it and its frame lie inside `area`.
QRect inside(QRect wanted, const QRect& area, const QMargins& frame) {
  // The lower bound keeps std::clamp valid, which needs its low end not above its high end. With
  // less than 320 of room the window sticks out at the right or bottom.
  const int roomW = std::max(kSmallest, area.width() - frame.left() - frame.right());
  const int roomH = std::max(kSmallest, area.height() - frame.top() - frame.bottom());
  wanted.setWidth(std::clamp(wanted.width(), kSmallest, roomW));
  wanted.setHeight(std::clamp(wanted.height(), kSmallest, roomH));
  const int minX = area.left() + frame.left();
  const int minY = area.top() + frame.top();
  // QRect::right() is left + width - 1, hence the + 1: an area 1920 wide from 0, without a frame,
  // lets a 1440 window start at 480 at most.
  const int maxX = std::max(minX, area.right() + 1 - frame.right() - wanted.width());
  const int maxY = std::max(minY, area.bottom() + 1 - frame.bottom() - wanted.height());
  wanted.moveTo(std::clamp(wanted.x(), minX, maxX), std::clamp(wanted.y(), minY, maxY));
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
  QRect centred(0, 0, kWidth, kHeight);
  // Fitted before centring, so that the offsets are worked out from the final size.
  centred = inside(centred, area, frame);
  const QRect outer = centred.marginsAdded(frame);
  centred.moveTo(area.x() + (area.width() - outer.width()) / 2 + frame.left(),
                 area.y() + (area.height() - outer.height()) / 2 + frame.top());
  // A window larger than its area gets a negative offset from the centring; this brings its top
  // left corner back inside.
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
    // Clamped while still a double, because casting a value outside the range of int is undefined.
    return static_cast<int>(std::clamp(o.value(QLatin1StringView(key)).toDouble(), -100000.0, 100000.0));
  };
  WindowPlace place;
  place.normal = QRect(number("x"), number("y"), number("width"), number("height"));
  place.maximised = o.value(QLatin1StringView("maximised")).toBool();
  place.screen = o.value(QLatin1StringView("screen")).toString();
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
