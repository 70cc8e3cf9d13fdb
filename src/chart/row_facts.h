#pragma once
// What a row of the chart is, as a screen reader and the painter's marks ask it: the text it
// reads as, whether it can be selected, is selected, folds, and is folded.

#include <optional>
#include <string>

#include "app/app_state.h"
#include "chart/chart_model.h"

namespace bw::chart {

// The text a row reads as: its kind, name, status, start, end, duration and progress, as the
// label column shows them.
std::string rowAccessibleText(const ChartModel& model, std::size_t row);

struct RowFacts {
  bool exists = false;
  bool selectable = false;  // every row but the milestones' section title
  bool selected = false;
  bool expandable = false;  // a phase
  bool collapsed = false;
};
RowFacts rowFacts(const ChartModel& model, const std::optional<Selection>& selection, std::size_t row);

// Whether a row shows the selected item.
bool isSelectedRowRef(const std::optional<Selection>& selection, const RowRef& row);
// The row of the selected item; none without a selection or when it has no row.
std::optional<std::size_t> selectedRowOf(const ChartModel& model, const std::optional<Selection>& selection);

}  // namespace bw::chart
