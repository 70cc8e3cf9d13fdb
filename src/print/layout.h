#pragma once
// The print layout engine: how one document is cut into printed pages for one set of print
// settings, in millimetres. The print pages, the preview, the PDF and the export dialog draw
// exactly these records and decide nothing about pagination themselves.

#include <iterator>
#include <memory>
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

// The pages of a layout, in order: row bands top to bottom, within each band the time slices
// left to right. The list holds the bands and slices and makes a page when it is asked for, so
// its memory and the time to build it do not grow with the number of pages (a project period
// of thousands of years gives millions of pages). Copies share their data.
class PageList {
 public:
  struct Data {
    PrintPage common;                 // the fields every page shares (no rows)
    std::vector<RowRef> rows;         // all rows of the document, in order
    std::vector<std::size_t> bandStart;  // first row of each band, then the end
    std::vector<TimeSlice> slices;
  };
  class Iterator {
   public:
    using iterator_category = std::input_iterator_tag;
    using value_type = PrintPage;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = PrintPage;
    Iterator(const PageList* list, std::size_t index) : list_(list), index_(index) {}
    PrintPage operator*() const { return (*list_)[index_]; }
    Iterator& operator++() {
      ++index_;
      return *this;
    }
    friend bool operator==(const Iterator& a, const Iterator& b) { return a.index_ == b.index_; }

   private:
    const PageList* list_;
    std::size_t index_;
  };

  PageList() = default;
  explicit PageList(std::shared_ptr<const Data> data) : data_(std::move(data)) {}
  std::size_t size() const;
  bool empty() const { return size() == 0; }
  // The page at this index (0 is page 1).
  PrintPage operator[](std::size_t index) const;
  PrintPage at(std::size_t index) const;
  PrintPage front() const { return (*this)[0]; }
  PrintPage back() const { return (*this)[size() - 1]; }
  Iterator begin() const { return {this, 0}; }
  Iterator end() const { return {this, size()}; }

 private:
  std::shared_ptr<const Data> data_;
};

struct PrintLayout {
  PageOrientation orientation = PageOrientation::landscape;  // never automatic
  double paperWidth = 0;
  double paperHeight = 0;
  PageList pages;  // never empty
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
HeaderMode headerModeFor(double dayWidth);
bool isReadableDayWidth(double dayWidth);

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

}  // namespace bw
