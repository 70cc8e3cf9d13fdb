#pragma once
// Moving the selection through the chart's rows with the keyboard.

#include <optional>
#include <span>

#include "chart/chart_model.h"

namespace bw::chart {

enum class RowKey { up, down, pageUp, pageDown, first, last };

// The row the key selects, from the selected row (none: the keys start at an end), `page`
// rows a page; section rows are skipped in the direction of travel, or back from an end.
// None when no row can be selected.
std::optional<std::size_t> rowAfterKey(std::span<const LaidOutRow> rows,
                                       std::optional<std::size_t> current, RowKey key, int page);

}  // namespace bw::chart
