#pragma once
// The chart as assistive technology sees it: a list named "Planning" with one item per row.
// Each item reads as the label column shows it (kind, name, status, start, end, duration,
// progress); the selected row is selected, and focused while the chart has the focus.

#include <QAccessibleWidget>
#include <string>

namespace bw {

class ChartView;

// The text a row reads as.
std::string rowAccessibleText(const class ChartModel& model, std::size_t row);

class ChartAccessible : public QAccessibleWidget {
 public:
  explicit ChartAccessible(ChartView* chart);
  ~ChartAccessible() override;

  int childCount() const override;
  QAccessibleInterface* child(int index) const override;
  int indexOfChild(const QAccessibleInterface* child) const override;
  QAccessibleInterface* childAt(int x, int y) const override;
  QAccessibleInterface* focusChild() const override;
  QString text(QAccessible::Text t) const override;

  ChartView* chart() const;
  // The phase name field while it is open: a child after the rows.
  QWidget* renameField() const;
  // Forgets the row items after a render (their rows may have changed).
  void reset();

 private:
  mutable std::vector<QAccessible::Id> items_;
};

// Installs the factory that gives the chart its accessible list (once).
void installChartAccessibility();

}  // namespace bw
