#pragma once
// Paints the chart from a ChartModel and a viewport: only the visible rows and days, with the
// header and the label column pinned. Reads state, changes nothing; its colours and fonts are
// made once.

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QStaticText>
#include <QString>
#include <memory>
#include <unordered_map>
#include <array>
#include <optional>

#include "app/app_state.h"
#include "chart/chart_model.h"

class QPainter;

namespace bw {

// What the painter marks beside the document: the selection, the row and bar under the
// pointer, and whether the chart has the keyboard focus.
struct ChartMarks {
  std::optional<Selection> selection;
  std::optional<std::size_t> hoverRow;
  bool hoverBar = false;
  bool focused = false;
  bool showCritical = false;  // critical tasks' bars outlined
  bool showBaseline = true;   // the basisplanning's bars, when the plan has one
};


class ChartPainter {
 public:
  ChartPainter();
  void paint(QPainter& p, const ChartModel& model, const chart::Viewport& v,
             const ChartMarks& marks) const;

  // The interface font at a pixel size and weight.
  static QFont uiFont(int pixelSize, int weight = 400, double letterSpacingEm = 0);

 private:
  struct BodyArea;
  // The body, layer by layer: days (weekends, month lines), the rows' backgrounds and grid,
  // each row's bar, the links, the today line.
  void paintBody(QPainter& p, const ChartModel& model, const chart::Viewport& v,
                 const ChartMarks& marks) const;
  void paintDays(QPainter& p, const ChartModel& model, const chart::Viewport& v,
                 const BodyArea& a) const;
  void paintRowGrid(QPainter& p, const ChartModel& model, const chart::Viewport& v,
                    const BodyArea& a) const;
  void paintRowBar(QPainter& p, const ChartModel& model, const chart::Viewport& v,
                   const BodyArea& a, std::size_t row, const ChartMarks& marks) const;
  void paintLinks(QPainter& p, const ChartModel& model, const chart::Viewport& v, const BodyArea& a,
                  std::size_t drivingLink) const;
  void paintLabels(QPainter& p, const ChartModel& model, const chart::Viewport& v,
                   const ChartMarks& marks) const;
  void paintHeader(QPainter& p, const ChartModel& model, const chart::Viewport& v) const;
  // The contract's deadline lines in the body (dashed: the expected deadline).
  void paintDeadline(QPainter& p, const ChartModel& model, const chart::Viewport& v, IsoDate day,
                     bool dashed, double top, double height) const;
  // The register's days hatched in the timescale, and the deadlines with their flag.
  void paintTermHeader(QPainter& p, const ChartModel& model, const chart::Viewport& v,
                       const ChartModel::TermMarks& marks) const;
  // The peildatum's line through the header with its flag "Peildatum 19-03-2027".
  void paintStatusDateHeader(QPainter& p, const ChartModel& model, const chart::Viewport& v) const;
  // The ISO week numbers in the top band, where they fit beside the months' names (`taken`).
  void paintWeekNumbers(QPainter& p, const std::vector<ScaleCell>& weeks,
                        const chart::Viewport& v,
                        const std::vector<std::pair<double, double>>& taken) const;
  // One line of text in a cell, elided with an ellipsis (at its end, or in the middle for names
  // that differ at their ends: "Installaties E+W … 1-2"), vertically centred.
  void cellText(QPainter& p, const QString& text, QRectF box, const QFont& font,
                const QColor& colour, Qt::TextElideMode elide = Qt::ElideRight) const;
  void paintFocus(QPainter& p, const ChartModel& model, const chart::Viewport& v,
                  const ChartMarks& marks) const;

  struct Style {
    QColor white, text, cell, muted, heading, grid, border, weekend, dayOff, monthLine, today,
        todayLine, deadline, hatch, phaseRow, sectionRow, hoverRow, selectedRow, accent, dep,
        conflict, critical, handle, milestone, phaseBar, phaseProgress, headerBand, statusDate,
        baseline, forecast;
    QFont cell12, name13, phase12, section11, chevron13, head11, top12, bottom11, today11, flag10,
        empty13, marker12;
    // By enumerator: status colours, their bar tints, priority colours.
    std::array<QColor, 5> status, statusTint;
    std::array<QColor, 4> priority;
  } s_;
  std::unique_ptr<QFontMetricsF> topMetrics_, bottomMetrics_, todayMetrics_, flagMetrics_;
  mutable std::unordered_map<QString, QStaticText> textCache_;
};

}  // namespace bw
