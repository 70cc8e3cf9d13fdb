#pragma once
// The print layout engine: how one document is cut into printed pages for one set of print
// settings, in millimetres. The print pages, the preview, the PDF and the export dialog draw
// exactly these records and decide nothing about pagination themselves.

#include <string>
#include <vector>

#include "document/model.h"
#include "timeline/geometry.h"

namespace bw {

namespace printdim {
inline constexpr double headerHeight = 16;
inline constexpr double scaleHeight = 9;
inline constexpr double footerHeight = 7;
inline constexpr double minRowHeight = 5.5;
inline constexpr double defaultRowHeight = 6.8;
inline constexpr double maxRowHeight = 11;
inline constexpr double minChartWidth = 36;
inline constexpr double singleSliceDayWidth = 0.9;
inline constexpr double autoSliceDayWidth = 1.15;
inline constexpr double actualDayWidth = 2.6;
inline constexpr double actualRowHeight = 7.2;
inline constexpr double readableRowHeight = 5.45;
}  // namespace printdim

enum class HeaderMode { days, weeks, months, quarters };
std::string_view toText(HeaderMode mode);

struct TimeSlice {
  int start = 0;
  int count = 1;
  double dayWidth = 0;
  friend bool operator==(const TimeSlice&, const TimeSlice&) = default;
};

// One printed page. Row ids view the document the layout was made from.
struct PrintPage {
  int number = 1;
  int pageCount = 1;
  double paperWidth = 0;
  double paperHeight = 0;
  double margin = 0;
  double headerHeight = printdim::headerHeight;
  double scaleHeight = printdim::scaleHeight;
  double footerHeight = printdim::footerHeight;
  double labelWidth = 0;
  double chartLeft = 0;
  double chartWidth = 0;
  double dayWidth = 0;
  double rowHeight = 0;
  IsoDate rangeStart;
  int dayStart = 0;
  int dayCount = 1;
  std::vector<RowRef> rows;
  HeaderMode headerMode = HeaderMode::days;
  bool showLogo = false;
  IsoDate sliceStart;
  IsoDate sliceEnd;
  int column = 0;
  int band = 0;
};

struct PrintLayout {
  PageOrientation orientation = PageOrientation::landscape;  // never automatic
  double paperWidth = 0;
  double paperHeight = 0;
  std::vector<PrintPage> pages;  // never empty
  bool readable = true;
  std::string warning;
  int dayCount = 1;
  int rowCount = 0;
  int monthSpan = 1;
  int scalePercent = 100;
  int columns = 1;
  int rowBands = 1;
};

struct PaperRecommendation {
  PaperSize paperSize = PaperSize::A4;
  PageOrientation orientation = PageOrientation::landscape;
  std::string reason;
};

struct PrintPlan : PrintLayout {
  PrintSettings settings;  // as asked for: orientation may still be automatic
  PaperRecommendation recommendation;
};

PrintPlan buildPrintPlan(const ProjectFile& file);
PrintPlan buildPrintPlan(const ProjectFile& file, const PrintSettings& settings);
// `orientation` is landscape or portrait.
PrintLayout layoutPrint(const ProjectFile& file, const PrintSettings& settings,
                        PageOrientation orientation);
PaperRecommendation recommendPaper(const ProjectFile& file);
HeaderMode headerModeFor(double dayWidth);
bool isReadableDayWidth(double dayWidth);
int monthSpanOf(const ProjectFile& file);

// The steps of the engine, for the drawers and for tests.
double labelWidthFor(double printableWidth);
std::vector<TimeSlice> sliceTimeline(int days, double chartWidth, const PrintSettings& settings);
std::vector<TimeSlice> splitEvenly(int n, int k, double chartWidth, bool fullPage);
std::vector<TimeSlice> sliceByDayWidth(int n, double target, double chartWidth, bool fullPage);
struct RowMetrics {
  double height = 0;
  int perPage = 1;
};
RowMetrics rowMetrics(double bodyHeight, int rowCount, const PrintSettings& settings);
// Band sizes (numbers of rows) for the row kinds in order; one empty band for no rows.
std::vector<int> splitRowBands(std::span<const RowRef> rows, int perPage);
double smallestDayWidth(const std::vector<PrintPage>& pages);

// The warning of an unreadable layout.
inline constexpr std::string_view kUnreadableWarning =
    "De planning wordt te klein voor dit papier. Kies een groter formaat, liggend, of splits de "
    "tijdlijn.";

}  // namespace bw
