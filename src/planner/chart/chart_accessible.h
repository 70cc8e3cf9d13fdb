#pragma once
// The chart as assistive technology sees it: a list named "Planning" with one item per row.
// Each item reads as the label column shows it (kind, name, status, start, end, duration,
// progress); the selected row is selected, and focused while the chart has the focus.

#include <QAccessibleWidget>
#include <optional>
#include <string>

#include "app/app_state.h"
#include "chart/chart_model.h"

namespace bw {

// What the list reads of the chart widget: the model of its last render and the selection (the
// rows' facts come from the chart's pure rules), where the rows lie, and the rename field.
class ChartSurface {
 public:
  virtual ~ChartSurface() = default;
  virtual const ChartModel* model() const = 0;
  virtual const std::optional<Selection>& currentSelection() const = 0;
  // The viewport's rectangle of a row (empty when it has none), and the row at a point.
  virtual QRect rowRect(std::size_t row) const = 0;
  virtual std::optional<std::size_t> rowAtPoint(QPoint viewportPoint) const = 0;
  virtual QWidget* rowsWidget() const = 0;  // the viewport the rows are painted in
  virtual QWidget* renameWidget() const = 0;  // the phase name field while it is open
};

class ChartAccessible : public QAccessibleWidget {
 public:
  ChartAccessible(QWidget* widget, const ChartSurface* surface);
  ~ChartAccessible() override;

  int childCount() const override;
  QAccessibleInterface* child(int index) const override;
  int indexOfChild(const QAccessibleInterface* child) const override;
  QAccessibleInterface* childAt(int x, int y) const override;
  QAccessibleInterface* focusChild() const override;
  QString text(QAccessible::Text t) const override;

  const ChartSurface* surface() const { return surface_; }
  // The phase name field while it is open: a child after the rows.
  QWidget* renameField() const;
  // Forgets the row items after a render (their rows may have changed).
  void reset();

 private:
  const ChartSurface* surface_;
  mutable std::vector<QAccessible::Id> items_;
};

// Installs the factory that gives the chart its accessible list (once).
void installChartAccessibility();

}  // namespace bw
