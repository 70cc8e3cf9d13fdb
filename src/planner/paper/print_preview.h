#pragma once
// The export dialog's preview: the plan's pages stacked in a column, scaled to the width of the
// area (never enlarged, never below 12 %), scrolling in both directions. Only the pages in view
// are painted, so a plan of thousands of pages costs no more than one of two.

#include <QAbstractScrollArea>
#include <memory>
#include <optional>

#include "print/layout.h"
#include "print/print_pages.h"

namespace bw {

class PrintPreview : public QAbstractScrollArea {
  Q_OBJECT
 public:
  explicit PrintPreview(QWidget* parent = nullptr);
  // Shows the plan of the document (both must outlive the next show or clear).
  void showPlan(const ProjectFile& file, PrintPlan plan, bool baselineBars = true);
  double scale() const { return scale_; }
  // The size of the scaled page stack: the box of the preview.
  QSize stackSize() const;
  const std::optional<PrintPlan>& plan() const { return plan_; }
  // The width the preview scales to: the area inside the border, at least 280 (640 before the
  // area has a width).
  int availableWidth() const;
  // How many pages the last paint drew (those in view).
  std::size_t pagesPainted() const { return pagesPainted_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void layoutStack();
  std::optional<PrintPlan> plan_;
  std::unique_ptr<PrintContext> context_;
  double scale_ = 1;
  std::size_t pagesPainted_ = 0;
};

}  // namespace bw
