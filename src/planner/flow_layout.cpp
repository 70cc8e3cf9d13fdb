/*
 * Places items in rows that wrap at the width given. arrange serves two callers: heightForWidth
 * runs it without applying, to learn the height, and setGeometry runs it to place the items, so
 * both break the lines by the same rule. The layout owns its items and deletes them in its
 * destructor.
 */
#include "planner/flow_layout.h"

#include <QWidget>
#include <algorithm>

namespace bw {

FlowLayout::FlowLayout(QWidget* parent, int spacing) : QLayout(parent), gap_(spacing) {}

FlowLayout::~FlowLayout() {
  while (QLayoutItem* item = takeAt(0)) delete item;
}

void FlowLayout::addItem(QLayoutItem* item) { items_.append(item); }

QLayoutItem* FlowLayout::takeAt(int index) {
  if (index < 0 || index >= items_.size()) return nullptr;
  return items_.takeAt(index);
}

// The largest item is enough, as the others can wrap onto lines of their own.
QSize FlowLayout::minimumSize() const {
  QSize size;
  for (QLayoutItem* item : items_) size = size.expandedTo(item->minimumSize());
  const QMargins m = contentsMargins();
  return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize FlowLayout::sizeHint() const {
  int width = 0;
  int height = 0;
  for (QLayoutItem* item : items_) {
    if (item->isEmpty()) continue;
    width += item->sizeHint().width() + gap_;
    height = std::max(height, item->sizeHint().height());
  }
  const QMargins m = contentsMargins();
  return {width + m.left() + m.right(), height + m.top() + m.bottom()};
}

void FlowLayout::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  arrange(rect, true);
}

// Breaks the items into lines first, since a line's height and free space are known after its last
// item. In a width of 200 with gaps of 8, two items of 90 end at 188; a third of 50 would run from
// 196 to 246, so it wraps.
int FlowLayout::arrange(const QRect& rect, bool apply) const {
  const QMargins m = contentsMargins();
  const QRect area = rect.adjusted(m.left(), m.top(), -m.right(), -m.bottom());
  struct Placed {
    QLayoutItem* item;
    QSize size;
    int x;
    bool right;  // after the stretch point
  };
  std::vector<std::vector<Placed>> lines(1);
  int x = 0;
  for (qsizetype i = 0; i < items_.size(); ++i) {
    QLayoutItem* item = items_[i];
    if (item->isEmpty()) continue;
    const QSize size = item->sizeHint();
    const bool right = stretchAt_ >= 0 && i >= stretchAt_;
    // The stretch point itself needs at least one gap of free space.
    const int extra = (right && stretchAt_ == i) ? gap_ : 0;
    // An item wider than the area stays on its line when that line is empty.
    if (!lines.back().empty() && x + extra + size.width() > area.width()) {
      lines.emplace_back();
      x = 0;
    }
    lines.back().push_back({item, size, x + (lines.back().empty() ? 0 : extra), right});
    x = lines.back().back().x + size.width() + gap_;
  }
  int y = area.y();
  for (auto& line : lines) {
    if (line.empty()) continue;
    int height = 0;
    int used = 0;
    for (const Placed& p : line) {
      height = std::max(height, p.size.height());
      used = std::max(used, p.x + p.size.width());
    }
    // The free space goes before the items past the stretch point: 300 wide with 188 used moves
    // them 112 to the right.
    const int shift = std::max(0, area.width() - used);
    if (apply) {
      for (const Placed& p : line) {
        const int px = area.x() + p.x + (p.right ? shift : 0);
        p.item->setGeometry(QRect(QPoint(px, y + (height - p.size.height()) / 2), p.size));
      }
    }
    y += height + gap_;
  }
  // y stands one gap below the last line, so that gap comes off.
  return y - gap_ - area.y() + m.top() + m.bottom();
}

}  // namespace bw
