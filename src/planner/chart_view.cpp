#include "planner/chart_view.h"

#include <QApplication>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QWheelEvent>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QTimer>
#include <QToolTip>
#include <algorithm>
#include <cmath>

#include "document/messages.h"
#include "document/text.h"
#include "timeline/palette.h"
#include "planner/qt_text.h"

namespace bw {
namespace {

QColor qcolor(std::string_view hex, int alpha = 255) {
  const Rgb c = parseColour(hex);
  return QColor(c.r, c.g, c.b, alpha);
}


// The label column's six columns: name takes the rest.
struct Columns {
  double nameX, nameW, statusX, startX, endX, durX, progressX;
};
Columns columnsFor(double labelWidth) {
  const double inner = labelWidth - 1 - 6 - 8;  // right border, inner space left and right
  const double fixed = 108 + 68 + 68 + 46 + 42 + 5 * 6;
  Columns c{};
  c.nameX = 6;
  c.nameW = std::max(0.0, inner - fixed);
  c.statusX = c.nameX + c.nameW + 6;
  c.startX = c.statusX + 108 + 6;
  c.endX = c.startX + 68 + 6;
  c.durX = c.endX + 68 + 6;
  c.progressX = c.durX + 46 + 6;
  return c;
}

QFont uiFont(int pixelSize, int weight = 400, double letterSpacingEm = 0) {
  static const QString family = [] {
    const QStringList families = QFontDatabase::families();
    return families.contains(QStringLiteral("Segoe UI")) ? QStringLiteral("Segoe UI")
                                                         : QGuiApplication::font().family();
  }();
  QFont f(family);
  f.setPixelSize(pixelSize);
  f.setWeight(static_cast<QFont::Weight>(weight));
  if (letterSpacingEm != 0) f.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacingEm * pixelSize);
  return f;
}

void drawCellText(QPainter& p, const QString& text, QRectF box, const QFont& font,
                  const QColor& colour, Qt::Alignment align = Qt::AlignLeft) {
  if (text.isEmpty() || box.width() <= 0) return;
  p.setFont(font);
  p.setPen(colour);
  const QString elided = p.fontMetrics().elidedText(text, Qt::ElideRight, static_cast<int>(box.width()));
  p.drawText(box, align | Qt::AlignVCenter | Qt::TextSingleLine, elided);
}

void fillRounded(QPainter& p, QRectF r, double radius, const QColor& colour) {
  if (r.width() <= 0 || r.height() <= 0) return;
  radius = std::min({radius, r.width() / 2, r.height() / 2});
  QPainterPath path;
  path.addRoundedRect(r, radius, radius);
  p.fillPath(path, colour);
}

constexpr std::size_t kLinkBlock = 64;

RowKind rowKindOf(SelectionKind kind) {
  switch (kind) {
    case SelectionKind::phase: return RowKind::phase;
    case SelectionKind::task: return RowKind::task;
    case SelectionKind::milestone: return RowKind::milestone;
  }
  return RowKind::task;
}
constexpr std::size_t kLongLinkRows = 4096;

}  // namespace

std::string taskTooltip(const Task& t) {
  return t.name + " · " + formatDate(t.startDate) + " – " + formatDate(t.endDate) + " · " +
         daysLabel(inclusiveDays(t.startDate, t.endDate)) + " · " + std::to_string(t.progress) + "%";
}

ChartView::ChartView(AppState& state, QWidget* parent) : QAbstractScrollArea(parent), state_(state) {
  setObjectName(QStringLiteral("planner"));
  setAccessibleName(QString::fromUtf8(msg(Msg::planning).data()));
  setFrameShape(QFrame::NoFrame);
  viewport()->setMouseTracking(true);
  viewport()->setAutoFillBackground(false);
  setFocusPolicy(Qt::StrongFocus);
  horizontalScrollBar()->setSingleStep(20);
  verticalScrollBar()->setSingleStep(36);
}

void ChartView::renderPlanner() {
  const ProjectFile& file = state_.file;
  const double px = zoomPixelsPerDay(state_.zoom);
  const TimelineRange range = computeTimelineRange(file);
  today_ = todayIso();
  ChartGeometry g;
  g.rangeStart = range.start;
  g.rangeEnd = range.end;
  g.dayCount = range.dayCount;
  g.px = px;
  g.labelWidth = kLabelWidth;
  g.rows = layoutRows(buildRowList(file));
  bodyHeight_ = g.rows.empty() ? 0 : g.rows.back().top + g.rows.back().height;
  scale_ = screenScaleBands(range, px, state_.zoom);

  index_ = indexDocument(file);
  taskRow_.clear();
  for (std::size_t i = 0; i < g.rows.size(); ++i) {
    if (g.rows[i].ref.kind == RowKind::task) taskRow_.try_emplace(g.rows[i].ref.id, i);
  }

  // Links whose both tasks have a row, indexed by the blocks of rows they span.
  links_.clear();
  longLinks_.clear();
  linkBlocks_.assign(g.rows.size() / kLinkBlock + 1, {});
  for (const Dependency& d : file.dependencies) {
    auto from = taskRow_.find(d.fromTaskId);
    auto to = taskRow_.find(d.toTaskId);
    if (from == taskRow_.end() || to == taskRow_.end()) continue;
    const std::size_t index = links_.size();
    links_.push_back({from->second, to->second, index_.tasks.at(d.fromTaskId), index_.tasks.at(d.toTaskId)});
    const std::size_t lo = std::min(from->second, to->second);
    const std::size_t hi = std::max(from->second, to->second);
    if (hi - lo > kLongLinkRows) {
      longLinks_.push_back(index);
    } else {
      for (std::size_t b = lo / kLinkBlock; b <= hi / kLinkBlock; ++b) linkBlocks_[b].push_back(index);
    }
  }
  geometry_ = std::move(g);
  hoverRow_.reset();
  updateScrollBars();
  placeRenameField();
  viewport()->update();
}

void ChartView::updateScrollBars() {
  if (!geometry_) return;
  const int timeline = static_cast<int>(std::ceil(geometry_->dayCount * geometry_->px));
  const int visibleW = std::max(0, viewport()->width() - static_cast<int>(geometry_->labelWidth));
  const int visibleH = std::max(0, viewport()->height() - kHeaderHeight);
  horizontalScrollBar()->setRange(0, std::max(0, timeline - visibleW));
  horizontalScrollBar()->setPageStep(std::max(1, visibleW));
  verticalScrollBar()->setRange(0, std::max(0, static_cast<int>(std::ceil(bodyHeight_)) - visibleH));
  verticalScrollBar()->setPageStep(std::max(1, visibleH));
}

void ChartView::refreshPlanner() {
  if (state_.dragging) return;
  const int h = horizontalScrollBar()->value();
  const int v = verticalScrollBar()->value();
  renderPlanner();
  if (state_.scrollAnchor) {
    scrollToDate(*state_.scrollAnchor);
    state_.scrollAnchor.reset();
    verticalScrollBar()->setValue(v);
    return;
  }
  if (state_.pendingScrollOpening) {
    state_.pendingScrollOpening = false;
    scrollToOpening();
    // Once more when the window has its final size.
    QTimer::singleShot(0, this, [this] { scrollToOpening(); });
    return;
  }
  horizontalScrollBar()->setValue(h);
  verticalScrollBar()->setValue(v);
}

int ChartView::visibleChartWidth() const {
  return std::max(200, viewport()->width() - static_cast<int>(kLabelWidth));
}

std::optional<IsoDate> ChartView::leftEdgeDate() const {
  if (!geometry_) return std::nullopt;
  const double offset = horizontalScrollBar()->value();
  long long i = static_cast<long long>(roundHalfUp(offset / geometry_->px));
  i = std::clamp<long long>(i, 0, geometry_->dayCount - 1);
  return addDays(geometry_->rangeStart, i);
}

void ChartView::scrollToDate(IsoDate date) {
  if (!geometry_) return;
  const double x = daysBetween(geometry_->rangeStart, date) * geometry_->px;
  horizontalScrollBar()->setValue(static_cast<int>(std::max(0.0, x)));
}

void ChartView::scrollToOpening() {
  if (!geometry_) return;
  const ProjectInfo& project = state_.file.project;
  const IsoDate today = todayIso();
  IsoDate focus = project.startDate <= today && today <= project.endDate ? today : project.startDate;
  focus = std::clamp(focus, geometry_->rangeStart, geometry_->rangeEnd);
  const double x = daysBetween(geometry_->rangeStart, focus) * geometry_->px -
                   0.15 * visibleChartWidth();
  horizontalScrollBar()->setValue(static_cast<int>(std::max(0.0, x)));
}

bool ChartView::scrollToToday() {
  if (!geometry_) return false;
  const IsoDate today = todayIso();
  if (today < geometry_->rangeStart || today > geometry_->rangeEnd) {
    if (toast) toast(std::string(msg(Msg::todayOutside)));
    return false;
  }
  const double x = daysBetween(geometry_->rangeStart, today) * geometry_->px - 0.2 * visibleChartWidth();
  horizontalScrollBar()->setValue(static_cast<int>(std::max(0.0, x)));
  return true;
}

double ChartView::viewportXOfDay(int dayIndex) const {
  if (!geometry_) return 0;
  return geometry_->labelWidth + dayIndex * geometry_->px - horizontalScrollBar()->value();
}

double ChartView::viewportYOfRow(std::size_t rowIndex) const {
  if (!geometry_ || rowIndex >= geometry_->rows.size()) return 0;
  return kHeaderHeight + geometry_->rows[rowIndex].top - verticalScrollBar()->value();
}

void ChartView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  updateScrollBars();
}

void ChartView::scrollContentsBy(int, int) {
  placeRenameField();
  viewport()->update();
}

std::optional<std::size_t> ChartView::rowAt(double viewportY) const {
  if (!geometry_ || viewportY < kHeaderHeight) return std::nullopt;
  const double y = viewportY - kHeaderHeight + verticalScrollBar()->value();
  const auto& rows = geometry_->rows;
  auto it = std::upper_bound(rows.begin(), rows.end(), y,
                             [](double value, const LaidOutRow& r) { return value < r.top; });
  if (it == rows.begin()) return std::nullopt;
  --it;
  if (y >= it->top + it->height) return std::nullopt;
  return static_cast<std::size_t>(it - rows.begin());
}

void ChartView::mouseMoveEvent(QMouseEvent* event) {
  const auto row = rowAt(event->position().y());
  bool overBar = false;
  if (row && geometry_ && event->position().x() >= geometry_->labelWidth) {
    const LaidOutRow& r = geometry_->rows[*row];
    if (r.ref.kind == RowKind::task) {
      auto t = index_.tasks.find(r.ref.id);
      if (t != index_.tasks.end()) {
        const PixelSpan bar = barGeometry(geometry_->rangeStart, t->second->startDate,
                                          t->second->endDate, geometry_->px);
        const double x = event->position().x() - geometry_->labelWidth + horizontalScrollBar()->value();
        const double y = event->position().y() - kHeaderHeight + verticalScrollBar()->value() - r.top;
        overBar = x >= bar.x && x < bar.x + bar.w && y >= 9 && y < 27;
      }
    }
  }
  if (row != hoverRow_ || overBar != hoverBar_) {
    hoverRow_ = row;
    hoverBar_ = overBar;
    viewport()->update();
  }
  QAbstractScrollArea::mouseMoveEvent(event);
}

void ChartView::wheelEvent(QWheelEvent* event) {
  if (event->modifiers() & Qt::ControlModifier) {
    const int steps = event->angleDelta().y();
    if (steps != 0 && zoomStep) zoomStep(steps > 0 ? -1 : 1);  // away from the user: finer
    event->accept();
    return;
  }
  QAbstractScrollArea::wheelEvent(event);
}

namespace {

// The text field of the inline rename: Enter commits by leaving the field, Escape cancels.
class RenameField : public QLineEdit {
 public:
  RenameField(QWidget* parent, std::function<void()> cancel)
      : QLineEdit(parent), cancel_(std::move(cancel)) {}

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
      event->accept();
      clearFocus();
      return;
    }
    if (event->key() == Qt::Key_Escape) {
      event->accept();
      if (cancel_) cancel_();
      return;
    }
    QLineEdit::keyPressEvent(event);
  }
  void focusOutEvent(QFocusEvent* event) override {
    QLineEdit::focusOutEvent(event);
    if (onLeave) onLeave();
  }

 public:
  std::function<void()> onLeave;

 private:
  std::function<void()> cancel_;
};

}  // namespace

void ChartView::startPhaseRename(const std::string& phaseId) {
  if (!geometry_ || renameField_) return;
  const auto phase = index_.phases.find(phaseId);
  if (phase == index_.phases.end()) return;
  const auto& rows = geometry_->rows;
  auto row = std::find_if(rows.begin(), rows.end(), [&](const LaidOutRow& r) {
    return r.ref.kind == RowKind::phase && r.ref.id == phaseId;
  });
  if (row == rows.end()) return;
  renamePhaseId_ = phaseId;
  renameOriginal_ = phase->second->name;
  auto* field = new RenameField(viewport(), [this] { finishRename(false); });
  field->setObjectName(QStringLiteral("phase-input"));
  field->setProperty("class", QStringLiteral("phase-input"));
  field->setAccessibleName(qs(msg(Msg::phase)));
  QFont f = field->font();
  f.setWeight(static_cast<QFont::Weight>(650));
  f.setCapitalization(QFont::AllUppercase);
  f.setLetterSpacing(QFont::AbsoluteSpacing, 0.04 * 12);
  f.setPixelSize(12);
  field->setFont(f);
  field->setText(qs(renameOriginal_));
  field->onLeave = [this] {
    // Commit after one turn, so that a command that took the focus sees the new name.
    QTimer::singleShot(0, this, [this] { finishRename(true); });
  };
  renameField_ = field;
  // Bring the row into view.
  const double top = row->top;
  const int v = verticalScrollBar()->value();
  const int visible = std::max(0, viewport()->height() - kHeaderHeight);
  if (top < v) verticalScrollBar()->setValue(static_cast<int>(top));
  if (top + row->height > v + visible) {
    verticalScrollBar()->setValue(static_cast<int>(top + row->height - visible));
  }
  placeRenameField();
  field->show();
  field->selectAll();
  field->setFocus(Qt::OtherFocusReason);
}

void ChartView::placeRenameField() {
  if (!renameField_ || !geometry_) return;
  const auto& rows = geometry_->rows;
  auto row = std::find_if(rows.begin(), rows.end(), [&](const LaidOutRow& r) {
    return r.ref.kind == RowKind::phase && r.ref.id == renamePhaseId_;
  });
  if (row == rows.end()) {
    renameField_->hide();
    return;
  }
  const Columns cols = columnsFor(geometry_->labelWidth);
  const double y = kHeaderHeight + row->top - verticalScrollBar()->value();
  const int h = 24;
  renameField_->setGeometry(static_cast<int>(cols.nameX + 24),
                            static_cast<int>(y + (row->height - h) / 2),
                            static_cast<int>(cols.nameW - 24), h);
  renameField_->setVisible(y + row->height > kHeaderHeight);
}

void ChartView::finishRename(bool commit) {
  if (!renameField_) return;  // finishes once
  QLineEdit* field = renameField_;
  renameField_ = nullptr;
  const std::string text(trimWhiteSpace(field->text().toStdString()));
  field->hide();
  field->deleteLater();
  const std::string id = renamePhaseId_;
  if (commit && !text.empty() && text != renameOriginal_ &&
      index_.phases.find(id) != index_.phases.end()) {
    state_.applyEdit([&](ProjectFile& f) {
      for (Phase& p : f.phases) {
        if (p.id == id) p.name = text;
      }
    });
  } else {
    state_.refreshView();
  }
  if (!hasFocus() && !QApplication::focusWidget()) setFocus(Qt::OtherFocusReason);
}

void ChartView::leaveEvent(QEvent* event) {
  hoverRow_.reset();
  hoverBar_ = false;
  viewport()->update();
  QAbstractScrollArea::leaveEvent(event);
}

bool ChartView::viewportEvent(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    const std::string text = tooltipAt(help->pos());
    if (text.empty()) {
      QToolTip::hideText();
      event->ignore();
    } else {
      QToolTip::showText(help->globalPos(), qs(text), viewport());
    }
    return true;
  }
  return QAbstractScrollArea::viewportEvent(event);
}

std::string ChartView::tooltipAt(QPoint pos) const {
  if (!geometry_) return {};
  const ChartGeometry& g = *geometry_;
  const Columns cols = columnsFor(g.labelWidth);
  const double hOff = horizontalScrollBar()->value();
  if (pos.y() < kHeaderHeight) {
    if (pos.x() < g.labelWidth) {
      if (pos.x() >= cols.progressX && pos.x() < cols.progressX + 42) return std::string(msg(Msg::progress));
      return {};
    }
    const int t = daysBetween(g.rangeStart, today_);
    const double flagX = g.labelWidth + t * g.px - hOff - 4;
    if (t >= 0 && t < g.dayCount && pos.y() < 6 && pos.x() >= flagX && pos.x() < flagX + 10) {
      return std::string(msg(Msg::today));
    }
    return {};
  }
  const auto index = rowAt(pos.y());
  if (!index) return {};
  const LaidOutRow& r = g.rows[*index];
  const double yIn = pos.y() - kHeaderHeight + verticalScrollBar()->value() - r.top;
  if (pos.x() < g.labelWidth) {
    switch (r.ref.kind) {
      case RowKind::task: {
        auto t = index_.tasks.find(r.ref.id);
        if (t == index_.tasks.end()) return {};
        const double dotX = cols.nameX + 18;
        if (pos.x() >= dotX && pos.x() < dotX + 8) return std::string(priorityLabel(t->second->priority));
        std::string text = taskTooltip(*t->second);
        if (!t->second->notes.empty()) text += "\n" + t->second->notes;
        return text;
      }
      case RowKind::milestone: {
        auto m = index_.milestones.find(r.ref.id);
        return m == index_.milestones.end() ? std::string() : m->second->notes;
      }
      case RowKind::phase: {
        auto ph = index_.phases.find(r.ref.id);
        if (ph == index_.phases.end()) return {};
        if (pos.x() >= cols.nameX && pos.x() < cols.nameX + 18) {
          return std::string(msg(ph->second->collapsed ? Msg::expand : Msg::collapse));
        }
        return {};
      }
      case RowKind::section: return {};
    }
  }
  const double x = pos.x() - g.labelWidth + hOff;
  if (r.ref.kind == RowKind::task) {
    auto t = index_.tasks.find(r.ref.id);
    if (t == index_.tasks.end()) return {};
    const PixelSpan bar = barGeometry(g.rangeStart, t->second->startDate, t->second->endDate, g.px);
    if (x >= bar.x && x < bar.x + bar.w && yIn >= 9 && yIn < 27) return taskTooltip(*t->second);
  } else if (r.ref.kind == RowKind::milestone) {
    auto m = index_.milestones.find(r.ref.id);
    if (m == index_.milestones.end()) return {};
    const double cx = daysBetween(g.rangeStart, m->second->date) * g.px + g.px / 2;
    if (x >= cx - 11 && x < cx + 11 && yIn >= 6 && yIn < 30) {
      return m->second->name + " · " + formatDate(m->second->date);
    }
  }
  return {};
}

// ---- painting ----

std::pair<std::vector<LaidOutRow>::const_iterator, std::vector<LaidOutRow>::const_iterator>
ChartView::visibleRows(int height) const {
  const auto& rows = geometry_->rows;
  const double vOff = verticalScrollBar()->value();
  auto first = std::upper_bound(rows.begin(), rows.end(), vOff,
                                [](double value, const LaidOutRow& r) { return value < r.top; });
  if (first != rows.begin()) --first;
  const double bottom = vOff + height - kHeaderHeight;
  auto last = std::lower_bound(first, rows.end(), bottom,
                               [](const LaidOutRow& r, double value) { return r.top < value; });
  return {first, last};
}

bool ChartView::isSelected(const RowRef& row) const {
  return state_.selection && row.kind != RowKind::section &&
         rowKindOf(state_.selection->kind) == row.kind && state_.selection->id == row.id;
}

void ChartView::paintEvent(QPaintEvent*) {
  QPainter p(viewport());
  const int w = viewport()->width();
  const int h = viewport()->height();
  p.fillRect(QRect(0, 0, w, h), Qt::white);
  if (!geometry_) return;
  paintBody(p, w, h);
  paintLabels(p, h);
  paintHeader(p, w);
}

void ChartView::paintBody(QPainter& p, int width, int height) const {
  const ChartGeometry& g = *geometry_;
  const double left = g.labelWidth;
  const double hOff = horizontalScrollBar()->value();
  const double vOff = verticalScrollBar()->value();
  const double top = kHeaderHeight;
  const double px = g.px;
  p.save();
  p.setClipRect(QRectF(left, top, width - left, height - top));
  const auto dayX = [&](double dayIndex) { return left + dayIndex * px - hOff; };
  const auto rowY = [&](double rowTop) { return top + rowTop - vOff; };

  // Visible days and rows.
  const int firstDay = std::max(0, static_cast<int>(std::floor(hOff / px)));
  const int lastDay = std::min(g.dayCount - 1, static_cast<int>(std::ceil((hOff + width - left) / px)));
  const auto& rows = g.rows;
  const auto [firstRow, lastRow] = visibleRows(height);

  // Background layer: weekend shading and month lines.
  if (bodyHeight_ > 0) {
    const QColor shade = qcolor("#1f4e79", 0x0f);
    IsoDate day = addDays(g.rangeStart, firstDay);
    for (int i = firstDay; i <= lastDay; ++i, day = addDays(day, 1)) {
      if (isWeekend(day)) p.fillRect(QRectF(dayX(i), top - vOff, px, bodyHeight_), shade);
      if (day.day() == 1) p.fillRect(QRectF(dayX(i), top - vOff, 1, bodyHeight_), qcolor("#c5ccd4"));
    }
  } else {
    p.setFont(uiFont(13));
    p.setPen(qcolor("#5c6772"));
    p.drawText(QRectF(16 - hOff, top + 28 - vOff, width, 20), Qt::AlignLeft | Qt::AlignVCenter,
               qs(msg(Msg::emptyPlan)));
  }

  // Rows: opaque backgrounds of phase and section rows, grid, bottom borders. The chart ends
  // with the timeline; what lies beyond it stays white.
  const double rowWidth = std::max(0.0, std::min<double>(width, dayX(g.dayCount)) - left);
  const bool grid = px >= 10;
  for (auto it = firstRow; it != lastRow; ++it) {
    const double y = rowY(it->top);
    if (it->ref.kind == RowKind::phase) p.fillRect(QRectF(left, y, rowWidth, it->height), qcolor(Palette::phaseRow));
    if (it->ref.kind == RowKind::section) p.fillRect(QRectF(left, y, rowWidth, it->height), qcolor(Palette::sectionRow));
    if (grid) {
      for (int i = firstDay; i <= lastDay; ++i) {
        p.fillRect(QRectF(dayX(i) + px - 1, y, 1, it->height), qcolor("#e6e9ed"));
      }
    }
    p.fillRect(QRectF(left, y + it->height - 1, rowWidth, 1), qcolor("#e6e9ed"));
  }

  // Bars, phase bars and milestone markers.
  p.setRenderHint(QPainter::Antialiasing, true);
  for (auto it = firstRow; it != lastRow; ++it) {
    const double y = rowY(it->top);
    const std::size_t index = static_cast<std::size_t>(it - rows.begin());
    switch (it->ref.kind) {
      case RowKind::task: {
        auto t = index_.tasks.find(it->ref.id);
        if (t == index_.tasks.end()) break;
        const Task& task = *t->second;
        const PixelSpan bar = barGeometry(g.rangeStart, task.startDate, task.endDate, px);
        const QRectF r(left + bar.x - hOff, y + 9, bar.w, 18);
        const std::string_view status = Palette::status(task.status);
        fillRounded(p, r, 3, qcolor(tintColor(status, taskTint)));
        if (task.progress > 0) {
          fillRounded(p, QRectF(r.x(), r.y(), r.width() * task.progress / 100.0, r.height()), 3, qcolor(status));
        }
        const bool selected = isSelected(it->ref);
        const bool hovered = hoverBar_ && hoverRow_ == index;
        if (selected || hovered) {
          const QColor handle(255, 255, 255, 0x59);
          p.fillRect(QRectF(r.x(), r.y(), std::min(8.0, r.width()), r.height()), handle);
          p.fillRect(QRectF(r.right() - std::min(8.0, r.width()), r.y(), std::min(8.0, r.width()), r.height()), handle);
        }
        break;
      }
      case RowKind::phase: {
        auto s = index_.summaries.find(it->ref.id);
        if (s == index_.summaries.end() || !s->second) break;
        const PixelSpan bar = barGeometry(g.rangeStart, s->second->start, s->second->end, px);
        const QRectF r(left + bar.x - hOff, y + 12, bar.w, 10);
        fillRounded(p, r, 2, qcolor(tintColor(Palette::phase, phaseTint)));
        if (s->second->progress > 0) {
          fillRounded(p, QRectF(r.x(), r.y(), r.width() * s->second->progress / 100.0, r.height()), 2,
                      qcolor(Palette::phaseProgress));
        }
        break;
      }
      case RowKind::milestone: {
        auto m = index_.milestones.find(it->ref.id);
        if (m == index_.milestones.end()) break;
        const double cx = left + daysBetween(g.rangeStart, m->second->date) * px + px / 2 - hOff;
        const double cy = y + 18;
        p.save();
        p.translate(cx, cy);
        p.rotate(45);
        p.fillRect(QRectF(-6, -6, 12, 12), Qt::white);
        p.fillRect(QRectF(-5, -5, 10, 10), qcolor(Palette::milestone));
        p.restore();
        break;
      }
      case RowKind::section: break;
    }
  }

  // Foreground: connectors, then the today line.
  if (!links_.empty() && firstRow != lastRow) {
    const std::size_t a = static_cast<std::size_t>(firstRow - rows.begin());
    const std::size_t b = static_cast<std::size_t>(lastRow - rows.begin());
    std::vector<std::size_t> visible;
    for (std::size_t block = a / kLinkBlock; block <= (b == 0 ? 0 : (b - 1) / kLinkBlock) && block < linkBlocks_.size(); ++block) {
      visible.insert(visible.end(), linkBlocks_[block].begin(), linkBlocks_[block].end());
    }
    visible.insert(visible.end(), longLinks_.begin(), longLinks_.end());
    std::sort(visible.begin(), visible.end());
    visible.erase(std::unique(visible.begin(), visible.end()), visible.end());
    QPen pen(qcolor(Palette::dep));
    pen.setWidthF(1.25);
    const double arrow = 0.875;  // one unit of the 10-unit arrowhead box at 7 line widths
    for (std::size_t index : visible) {
      const Link& link = links_[index];
      const LaidOutRow& from = rows[link.fromRow];
      const LaidOutRow& to = rows[link.toRow];
      const double x1 = left + (daysBetween(g.rangeStart, link.from->endDate) + 1) * px - hOff;
      const double x2 = left + daysBetween(g.rangeStart, link.to->startDate) * px - hOff;
      const double y1 = rowY(from.top) + from.height / 2;
      const double y2 = rowY(to.top) + to.height / 2;
      const auto points = connectorPoints(x1, y1, x2, y2);
      QPainterPath path(QPointF(points[0].x, points[0].y));
      for (std::size_t k = 1; k < points.size(); ++k) path.lineTo(points[k].x, points[k].y);
      p.strokePath(path, pen);
      QPainterPath head;
      head.moveTo(x2 - 9 * arrow, y2 - 5 * arrow);
      head.lineTo(x2 + arrow, y2);
      head.lineTo(x2 - 9 * arrow, y2 + 5 * arrow);
      head.closeSubpath();
      p.fillPath(head, qcolor(Palette::dep));
    }
  }
  p.setRenderHint(QPainter::Antialiasing, false);
  const int t = daysBetween(g.rangeStart, today_);
  if (t >= 0 && t < g.dayCount && bodyHeight_ > 0) {
    p.fillRect(QRectF(dayX(t), top - vOff, 2, bodyHeight_), qcolor(Palette::today, 230));
  }
  p.restore();
}

void ChartView::paintLabels(QPainter& p, int height) const {
  const ChartGeometry& g = *geometry_;
  const double vOff = verticalScrollBar()->value();
  const double top = kHeaderHeight;
  const double lw = g.labelWidth;
  const Columns cols = columnsFor(lw);
  p.save();
  p.setClipRect(QRectF(0, top, lw, height - top));
  p.fillRect(QRectF(0, top, lw, height - top), Qt::white);
  const auto& rows = g.rows;
  const auto [firstRow, lastRow] = visibleRows(height);
  const QFont cellFont = uiFont(12);
  const QColor cellColour = qcolor("#3c4652");
  for (auto it = firstRow; it != lastRow; ++it) {
    const std::size_t index = static_cast<std::size_t>(it - rows.begin());
    const double y = top + it->top - vOff;
    const double h = it->height;
    const bool selected = isSelected(it->ref);
    QColor background = Qt::white;
    if (it->ref.kind == RowKind::phase) background = qcolor(Palette::phaseRow);
    if (it->ref.kind == RowKind::section) background = qcolor(Palette::sectionRow);
    if (hoverRow_ == index && it->ref.kind != RowKind::phase && it->ref.kind != RowKind::section) background = qcolor("#f7fafc");
    if (selected) background = qcolor("#e7f0f8");
    p.fillRect(QRectF(0, y, lw, h), background);
    if (selected) p.fillRect(QRectF(0, y, 3, h), qcolor("#1f4e79"));
    p.fillRect(QRectF(0, y + h - 1, lw, 1), qcolor("#e6e9ed"));
    const auto cell = [&](double x, double w, const std::string& text) {
      drawCellText(p, qs(text), QRectF(x, y, w, h - 1), cellFont, cellColour);
    };
    switch (it->ref.kind) {
      case RowKind::section: {
        QFont f = uiFont(11, 700, 0.06);
        f.setCapitalization(QFont::AllUppercase);
        drawCellText(p, qs(msg(Msg::milestones)), QRectF(12, y, lw - 24, h - 1), f, qcolor("#5c6772"));
        break;
      }
      case RowKind::phase: {
        auto ph = index_.phases.find(it->ref.id);
        if (ph == index_.phases.end()) break;
        p.setFont(uiFont(13));
        p.setPen(qcolor("#5c6772"));
        p.drawText(QRectF(cols.nameX, y + (h - 18) / 2, 18, 18), Qt::AlignCenter,
                   ph->second->collapsed ? QStringLiteral("▸") : QStringLiteral("▾"));
        QFont f = uiFont(12, 650, 0.04);
        f.setCapitalization(QFont::AllUppercase);
        drawCellText(p, qs(ph->second->name), QRectF(cols.nameX + 24, y, cols.nameW - 24, h - 1), f,
                     cellColour);
        auto s = index_.summaries.find(it->ref.id);
        if (s != index_.summaries.end() && s->second) {
          cell(cols.startX, 68, formatDayMonth(s->second->start));
          cell(cols.endX, 68, formatDayMonth(s->second->end));
          cell(cols.durX, 46, daysLabel(inclusiveDays(s->second->start, s->second->end)));
          cell(cols.progressX, 42, std::to_string(s->second->progress) + "%");
        }
        break;
      }
      case RowKind::task: {
        auto t = index_.tasks.find(it->ref.id);
        if (t == index_.tasks.end()) break;
        const Task& task = *t->second;
        const double dotX = cols.nameX + 18;
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(Qt::NoPen);
        p.setBrush(qcolor(Palette::priority(task.priority)));
        p.drawEllipse(QRectF(dotX, y + (h - 8) / 2, 8, 8));
        p.setRenderHint(QPainter::Antialiasing, false);
        drawCellText(p, task.name.empty() ? qs(msg(Msg::unnamedTask)) : qs(task.name),
                     QRectF(dotX + 14, y, cols.nameW - 32, h - 1), uiFont(13), qcolor(Palette::text));
        cell(cols.statusX, 108, std::string(statusLabel(task.status)));
        cell(cols.startX, 68, formatDayMonth(task.startDate));
        cell(cols.endX, 68, formatDayMonth(task.endDate));
        cell(cols.durX, 46, daysLabel(inclusiveDays(task.startDate, task.endDate)));
        cell(cols.progressX, 42, std::to_string(task.progress) + "%");
        break;
      }
      case RowKind::milestone: {
        auto m = index_.milestones.find(it->ref.id);
        if (m == index_.milestones.end()) break;
        drawCellText(p, QStringLiteral("◆"), QRectF(cols.nameX + 18, y, 14, h - 1), uiFont(12),
                     qcolor(Palette::milestone));
        drawCellText(p, qs(m->second->name), QRectF(cols.nameX + 36, y, cols.nameW - 36, h - 1),
                     uiFont(13), qcolor(Palette::text));
        cell(cols.statusX, 108, std::string(msg(Msg::milestone)));
        cell(cols.startX, 68, formatDayMonth(m->second->date));
        break;
      }
    }
  }
  p.fillRect(QRectF(lw - 1, top, 1, height - top), qcolor("#d8dee4"));
  p.restore();
}

void ChartView::paintHeader(QPainter& p, int width) const {
  const ChartGeometry& g = *geometry_;
  const double lw = g.labelWidth;
  const double hOff = horizontalScrollBar()->value();
  const double px = g.px;
  p.save();
  // The header covers the label column and the timeline; beyond the timeline's end it is white
  // like the rest of the chart.
  const double timeEnd = std::min<double>(width, lw + g.dayCount * px - hOff);
  const double headWidth = std::max(lw, timeEnd);
  p.fillRect(QRectF(0, 0, headWidth, kHeaderHeight), qcolor(Palette::headerBand));
  // Time header.
  p.setClipRect(QRectF(lw, 0, std::max(0.0, timeEnd - lw), kHeaderHeight));
  p.fillRect(QRectF(lw, kBandHeight, width - lw, 1), qcolor("#e6e9ed"));
  const double visibleLeft = lw;
  const double visibleRight = width;
  const auto drawBand = [&](const std::vector<ScaleCell>& cells, double y, bool topBand) {
    // First cell that reaches into view.
    auto it = std::upper_bound(cells.begin(), cells.end(), hOff,
                               [](double value, const ScaleCell& c) { return value < c.x + c.width; });
    const QFont topFont = uiFont(12, 650);
    const QFont bottomFont = uiFont(11);
    const QFont todayFont = uiFont(11, 700);
    for (; it != cells.end(); ++it) {
      const double x = lw + it->x - hOff;
      if (x > visibleRight) break;
      const QRectF box(x, y + (topBand ? 0 : 1), it->width, kBandHeight - (topBand ? 0 : 1));
      if (it->weekend) p.fillRect(box, qcolor("#1f4e79", 0x0f));
      p.fillRect(QRectF(x, y, 1, kBandHeight), qcolor(it->weekStart ? "#c5ccd4" : "#e6e9ed"));
      p.save();
      p.setClipRect(box.intersected(QRectF(lw, 0, width - lw, kHeaderHeight)));
      if (topBand) {
        p.setFont(topFont);
        p.setPen(qcolor("#243040"));
        // The label stays at the visible left edge while its cell scrolls out, never past the
        // cell's end (with 8 pixels to spare).
        const double textW = p.fontMetrics().horizontalAdvance(qs(it->label));
        double labelX = std::max(x + 4, visibleLeft + 4);
        labelX = std::min(labelX, std::max(x + 4, x + it->width - 8 - textW));
        p.drawText(QRectF(labelX, y, it->width, kBandHeight), Qt::AlignLeft | Qt::AlignVCenter, qs(it->label));
      } else {
        p.setFont(it->today ? todayFont : bottomFont);
        p.setPen(it->today ? qcolor(Palette::today) : qcolor("#5c6772"));
        // Inner space on the left only: the text is cut at the cell's edge (the clip above).
        p.drawText(QRectF(x + 4, box.y(), std::max(0.0, it->width - 4) + 64, box.height()),
                   Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, qs(it->label));
      }
      p.restore();
    }
  };
  drawBand(scale_.top, 0, true);
  drawBand(scale_.bottom, kBandHeight, false);
  const int t = daysBetween(g.rangeStart, today_);
  if (t >= 0 && t < g.dayCount) {
    const double x = lw + t * px - hOff;
    p.fillRect(QRectF(x, 0, 2, kHeaderHeight), qcolor(Palette::today, 230));
    QPainterPath flag;
    flag.moveTo(x - 4, 0);
    flag.lineTo(x + 6, 0);
    flag.lineTo(x + 1, 6);
    flag.closeSubpath();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.fillPath(flag, qcolor(Palette::today));
    p.setRenderHint(QPainter::Antialiasing, false);
  }
  p.setClipping(false);
  // Label header.
  const Columns cols = columnsFor(lw);
  p.fillRect(QRectF(0, 0, lw, kHeaderHeight), qcolor(Palette::headerBand));
  const QFont head = uiFont(11, 600, 0.02);
  const QColor muted = qcolor("#5c6772");
  const double y = 0;
  drawCellText(p, qs(msg(Msg::task)), QRectF(cols.nameX, y, cols.nameW, kHeaderHeight - 1), head, muted);
  drawCellText(p, qs(msg(Msg::status)), QRectF(cols.statusX, y, 108, kHeaderHeight - 1), head, muted);
  drawCellText(p, qs(msg(Msg::start)), QRectF(cols.startX, y, 68, kHeaderHeight - 1), head, muted);
  drawCellText(p, qs(msg(Msg::end)), QRectF(cols.endX, y, 68, kHeaderHeight - 1), head, muted);
  drawCellText(p, qs(msg(Msg::duration)), QRectF(cols.durX, y, 46, kHeaderHeight - 1), head, muted);
  drawCellText(p, QStringLiteral("%"), QRectF(cols.progressX, y, 42, kHeaderHeight - 1), head, muted);
  p.fillRect(QRectF(lw - 1, 0, 1, kHeaderHeight), qcolor("#d8dee4"));
  p.fillRect(QRectF(0, kHeaderHeight - 1, headWidth, 1), qcolor("#d8dee4"));
  p.restore();
}

}  // namespace bw
