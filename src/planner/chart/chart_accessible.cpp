#include "planner/chart/chart_accessible.h"

#include <QAccessible>
#include <QPointer>
#include <QWindow>

#include "document/messages.h"
#include "chart/chart_model.h"
#include "planner/chart_view.h"
#include "print/qt_text.h"

namespace bw {
namespace {

class RowAccessible : public QAccessibleInterface {
 public:
  RowAccessible(ChartView* chart, int row) : chart_(chart), row_(row) {}
  bool isValid() const override {
    return chart_ && chart_->model() &&
           row_ < static_cast<int>(chart_->model()->geometry().rows.size());
  }
  QObject* object() const override { return nullptr; }
  QWindow* window() const override { return chart_ ? chart_->window()->windowHandle() : nullptr; }
  QAccessibleInterface* parent() const override {
    return chart_ ? QAccessible::queryAccessibleInterface(chart_) : nullptr;
  }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QAccessible::Role role() const override { return QAccessible::ListItem; }
  QString text(QAccessible::Text t) const override {
    if (!isValid() || t != QAccessible::Name) return {};
    return qs(rowAccessibleText(*chart_->model(), static_cast<std::size_t>(row_)));
  }
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override {
    if (!isValid()) return {};
    const QRect local = chart_->rowRect(static_cast<std::size_t>(row_));
    return QRect(chart_->viewport()->mapToGlobal(local.topLeft()), local.size());
  }
  QAccessible::State state() const override {
    QAccessible::State s;
    if (!isValid()) {
      s.invalid = true;
      return s;
    }
    const RowRef& ref = chart_->model()->geometry().rows[static_cast<std::size_t>(row_)].ref;
    const bool selectable = ref.kind != RowKind::section;
    s.selectable = selectable;
    s.focusable = selectable;
    s.selected = chart_->isSelectedRow(static_cast<std::size_t>(row_));
    s.focused = s.selected && chart_->hasFocus();
    const QRect r = chart_->rowRect(static_cast<std::size_t>(row_));
    s.offscreen = !chart_->viewport()->rect().intersects(r);
    if (ref.kind == RowKind::phase) {
      s.expandable = true;
      const bool collapsed = chart_->isCollapsedPhase(static_cast<std::size_t>(row_));
      s.collapsed = collapsed;
      s.expanded = !collapsed;
    }
    return s;
  }
  int row() const { return row_; }

 private:
  QPointer<ChartView> chart_;
  int row_;
};

QAccessibleInterface* chartFactory(const QString& className, QObject* object) {
  if (className == QLatin1String("bw::ChartView") && object && object->isWidgetType()) {
    return new ChartAccessible(static_cast<ChartView*>(object));
  }
  return nullptr;
}

}  // namespace

std::string rowAccessibleText(const ChartModel& model, std::size_t row) {
  const auto& rows = model.geometry().rows;
  if (row >= rows.size()) return {};
  const RowRef& ref = rows[row].ref;
  const DocumentIndex& index = model.index();
  const auto field = [](Msg label, const std::string& value) {
    return " · " + std::string(msg(label)) + " " + value;
  };
  switch (ref.kind) {
    case RowKind::section: return std::string(msg(Msg::milestones));
    case RowKind::phase: {
      auto p = index.phases.find(ref.id);
      if (p == index.phases.end()) return {};
      std::string text = std::string(msg(Msg::phase)) + ": " + p->second->name;
      auto s = index.summaries.find(ref.id);
      if (s != index.summaries.end() && s->second) {
        text += field(Msg::start, formatDayMonth(s->second->start));
        text += field(Msg::end, formatDayMonth(s->second->end));
        text += field(Msg::duration,
                      model.calendar().durationLabel(s->second->start, s->second->end));
        text += field(Msg::progress, std::to_string(s->second->progress) + "%");
      }
      return text;
    }
    case RowKind::task: {
      auto t = index.tasks.find(ref.id);
      if (t == index.tasks.end()) return {};
      const Task& task = *t->second;
      std::string text = std::string(msg(Msg::task)) + ": " +
                         (task.name.empty() ? std::string(msg(Msg::unnamedTask)) : task.name) +
                         " · " + std::string(statusLabel(task.status));
      text += field(Msg::start, formatDayMonth(task.startDate));
      text += field(Msg::end, formatDayMonth(task.endDate));
      text += field(Msg::duration, model.calendar().durationLabel(task.startDate, task.endDate));
      text += field(Msg::progress, std::to_string(task.progress) + "%");
      return text;
    }
    case RowKind::milestone: {
      auto m = index.milestones.find(ref.id);
      if (m == index.milestones.end()) return {};
      return std::string(msg(Msg::milestone)) + ": " + m->second->name +
             field(Msg::date, formatDayMonth(m->second->date));
    }
  }
  return {};
}

ChartAccessible::ChartAccessible(ChartView* chart) : QAccessibleWidget(chart, QAccessible::List) {}

ChartAccessible::~ChartAccessible() { reset(); }

ChartView* ChartAccessible::chart() const { return static_cast<ChartView*>(widget()); }

void ChartAccessible::reset() {
  for (QAccessible::Id id : items_) {
    if (id != 0) QAccessible::deleteAccessibleInterface(id);
  }
  items_.clear();
}

QWidget* ChartAccessible::renameField() const {
  QWidget* field = chart()->renameField();
  return field && field->isVisible() ? field : nullptr;
}

static int rowCount(const ChartView* chart) {
  const ChartModel* model = chart->model();
  return model ? static_cast<int>(model->geometry().rows.size()) : 0;
}

int ChartAccessible::childCount() const {
  // The phase name field, while open, is read and typed in like any text field.
  return rowCount(chart()) + (renameField() ? 1 : 0);
}

QAccessibleInterface* ChartAccessible::child(int index) const {
  if (index < 0 || index >= childCount()) return nullptr;
  if (index == rowCount(chart())) return QAccessible::queryAccessibleInterface(renameField());
  if (items_.size() <= static_cast<std::size_t>(index)) items_.resize(static_cast<std::size_t>(index) + 1, 0);
  QAccessible::Id& id = items_[static_cast<std::size_t>(index)];
  if (id == 0) id = QAccessible::registerAccessibleInterface(new RowAccessible(chart(), index));
  return QAccessible::accessibleInterface(id);
}

int ChartAccessible::indexOfChild(const QAccessibleInterface* child) const {
  if (auto* row = dynamic_cast<const RowAccessible*>(child)) return row->row();
  if (child && child->object() && child->object() == renameField()) return rowCount(chart());
  return -1;
}

QAccessibleInterface* ChartAccessible::childAt(int x, int y) const {
  const QPoint local = chart()->viewport()->mapFromGlobal(QPoint(x, y));
  if (auto row = chart()->rowAtPoint(local)) return child(static_cast<int>(*row));
  return nullptr;
}

QAccessibleInterface* ChartAccessible::focusChild() const {
  if (QWidget* field = renameField(); field && field->hasFocus()) {
    return QAccessible::queryAccessibleInterface(field);
  }
  if (auto row = chart()->selectedRow()) return child(static_cast<int>(*row));
  return nullptr;
}

QString ChartAccessible::text(QAccessible::Text t) const {
  if (t == QAccessible::Name) return qs(msg(Msg::planning));
  return QAccessibleWidget::text(t);
}

void installChartAccessibility() {
  static const bool installed = [] {
    QAccessible::installFactory(chartFactory);
    return true;
  }();
  (void)installed;
}

}  // namespace bw
