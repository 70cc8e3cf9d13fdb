/*
 * Finds the row in two steps: plain arithmetic gives a target clamped to the list, then a walk
 * from there looks for the first row that is not a section.
 */
#include "chart/row_navigation.h"

#include <algorithm>

namespace bw::chart {

std::optional<std::size_t> rowAfterKey(std::span<const LaidOutRow> rows,
                                       std::optional<std::size_t> current, RowKey key, int page) {
  if (rows.empty()) return std::nullopt;
  const auto selectable = [&](long i) {
    return rows[static_cast<std::size_t>(i)].ref.kind != RowKind::section;
  };
  const long count = static_cast<long>(rows.size());
  const long at = current ? static_cast<long>(*current) : 0;
  long target = 0;
  switch (key) {
    case RowKey::first: target = 0; break;
    case RowKey::last: target = count - 1; break;
    case RowKey::up: target = current ? at - 1 : count - 1; break;
    case RowKey::down: target = current ? at + 1 : 0; break;
    case RowKey::pageUp: target = current ? at - page : 0; break;
    case RowKey::pageDown: target = current ? at + page : 0; break;
  }
  target = std::clamp(target, 0L, count - 1);
  const bool backwards = key == RowKey::up || key == RowKey::pageUp || key == RowKey::last;
  long step = backwards ? -1 : 1;
  long i = target;
  while (i >= 0 && i < count && !selectable(i)) i += step;
  // The walk ran off the list, so it starts again from the target the other way. With rows
  // section, task, task and up from row 1, the target is 0; the second walk goes down and returns
  // row 1.
  if (i < 0 || i >= count) {
    step = -step;
    i = target;
    while (i >= 0 && i < count && !selectable(i)) i += step;
  }
  if (i < 0 || i >= count) return std::nullopt;
  return static_cast<std::size_t>(i);
}

}  // namespace bw::chart
