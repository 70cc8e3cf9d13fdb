/*
 * Shows a print plan as a scrolling column of pages, painted straight into the viewport without
 * child widgets. showPlan stores the plan with a context made from the document; layoutStack then
 * derives the scale from the width and the scroll ranges from the scaled stack. paintEvent turns
 * the scroll positions into an offset and draws the pages in view. A resize runs layoutStack
 * again, so scale and ranges follow the new width.
 */
#include "timeline/palette.h"
#include "print/qt_text.h"
#include "planner/paper/print_preview.h"

#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

namespace bw {

PrintPreview::PrintPreview(QWidget* parent) : QAbstractScrollArea(parent) {
  setObjectName(QStringLiteral("export-preview"));
  setFrameShape(QFrame::NoFrame);
  viewport()->setAutoFillBackground(false);
  setFocusPolicy(Qt::NoFocus);
}

int PrintPreview::availableWidth() const {
  // The area inside its border, inner space included, without a scroll bar.
  const int width = viewport()->width();
  return width <= 1 ? 640 : std::max(280, width);
}

void PrintPreview::showPlan(const ProjectFile& file, PrintPlan plan, bool baselineBars) {
  plan_ = std::move(plan);
  // paintEvent uses the context unchecked once the plan has pages, so the two are replaced
  // together.
  context_ = std::make_unique<PrintContext>(makePrintContext(file, baselineBars));
  layoutStack();
  viewport()->update();
}

QSize PrintPreview::stackSize() const {
  if (!plan_) return {};
  const double n = static_cast<double>(plan_->pages.size());
  const double w = plan_->paperWidth * kPixelsPerMm * scale_ + 8;
  const double h = (n * plan_->paperHeight * kPixelsPerMm + std::max(0.0, n - 1) * 6 * kPixelsPerMm) * scale_ + 12;
  // The cap keeps the conversion to int defined for a huge plan, and leaves room for the 12 that
  // layoutStack adds.
  return {static_cast<int>(std::ceil(w)), static_cast<int>(std::min(h, 2.0e9))};
}

void PrintPreview::layoutStack() {
  if (!plan_) return;
  scale_ = previewScale(plan_->paperWidth, availableWidth());
  const QSize stack = stackSize();
  // The stack starts 12 in; the box's own 8 spare pixels take the inner space at the right.
  horizontalScrollBar()->setRange(0, std::max(0, stack.width() + 12 - viewport()->width()));
  horizontalScrollBar()->setPageStep(viewport()->width());
  verticalScrollBar()->setRange(0, std::max(0, stack.height() + 12 - viewport()->height()));
  verticalScrollBar()->setPageStep(viewport()->height());
  verticalScrollBar()->setSingleStep(40);
}

void PrintPreview::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  layoutStack();
}

void PrintPreview::paintEvent(QPaintEvent*) {
  QPainter p(viewport());
  p.fillRect(viewport()->rect(), qcolor(Palette::previewBackdrop));
  pagesPainted_ = 0;
  if (!plan_ || plan_->pages.empty()) return;
  const double pageW = plan_->paperWidth * kPixelsPerMm * scale_;
  const double pageH = plan_->paperHeight * kPixelsPerMm * scale_;
  const double gap = 6 * kPixelsPerMm * scale_;
  const double x0 = 12 - horizontalScrollBar()->value();
  const double y0 = 12 - verticalScrollBar()->value();
  // Only the pages that reach into view.
  const double pitch = pageH + gap;
  // With a pitch of 500 and a scroll value of 1200, y0 is -1188 and the first page is index 2. At
  // the top -y0 is negative, and the clamp to 0 keeps the cast to an unsigned type valid.
  const auto first = static_cast<std::size_t>(std::max(0.0, std::floor(-y0 / pitch)));
  for (std::size_t i = first; i < plan_->pages.size(); ++i) {
    const double top = y0 + static_cast<double>(i) * pitch;
    if (top > viewport()->height()) break;
    // The page's shadow, then the page.
    p.fillRect(QRectF(x0 + 1, top + 3, pageW, pageH), qcolor(Palette::shadow, Palette::shadowAlpha));
    p.save();
    p.translate(x0, top);
    // The page is rendered at full size per millimetre and shrunk by the painter.
    p.scale(scale_, scale_);
    renderPrintPage(p, *context_, plan_->pages[i], kPixelsPerMm);
    p.restore();
    ++pagesPainted_;
  }
}

}  // namespace bw
