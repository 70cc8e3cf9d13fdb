#pragma once
// The printed pages drawn with QPainter from the page records: one painter for the preview on
// screen and for the system printer. Positions come in millimetres from the PrintPage; the
// caller says how many device units make one millimetre. Texts are in points.

#include <QImage>
#include <optional>
#include <string>

#include "planning/contract_term.h"
#include "print/layout.h"

class QPainter;

namespace bw {

// The interface font, screen and paper alike: the built-in Liberation Sans (loaded on first
// use; needs the GUI application), else the system's interface font.
QString interfaceFontFamily();

// The label of a printed row: "Mijlpalen", the phase name in capitals, the task or milestone
// name; empty when the item is gone.
std::string printRowLabel(const DocumentIndex& index, const RowRef& row);

// What every page of one plan shares: the document's lookups, today, and the logo drawn once.
struct PrintContext {
  const ProjectFile* file = nullptr;
  DocumentIndex index;
  IsoDate today;
  QImage logo;  // null without a logo
  std::optional<TermOutcome> term;  // the contract's deadlines, for a plan that keeps a term
  std::optional<IsoDate> statusDate;   // the peildatum, for a plan that keeps one or a baseline
  const Baseline* baseline = nullptr;  // its bars, when they are drawn
};
// `baselineBars`: a plan with a basisplanning shows its bars.
PrintContext makePrintContext(const ProjectFile& file, bool baselineBars = true);

// Draws the page with its top-left corner at the painter's origin. `unitsPerMm` converts
// millimetres to the painter's units (a printer's resolution, or 96 dpi on screen); fonts are
// sized in points for the painter's device.
void renderPrintPage(QPainter& painter, const PrintContext& context, const PrintPage& page,
                     double unitsPerMm);

// Pixels per millimetre at 96 dpi.
inline constexpr double kPixelsPerMm = 3.7795275591;
// The preview's scale for a page of this width in an area this many pixels wide.
double previewScale(double paperWidthMm, double availablePixels);
// "A4 · Liggend · 2 pagina's · Schaal 63%"
std::string previewCaption(const PrintPlan& plan);

}  // namespace bw
