/*
 * Presents chart rows, which are painted and have no widgets of their own, to assistive technology
 * as list items. Qt gets the list from the factory, and the list makes a row item when that row is
 * first asked for, keeping its id in items_. A row item holds just an index and reads text, place
 * and state from the ChartSurface at each call. A change of rows must be followed by reset(),
 * which deletes the items made for the old ones.
 */
#include "planner/chart/chart_accessible.h"

#include <QAccessible>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include "chart/row_facts.h"
#include "document/messages.h"
#include "print/qt_text.h"

namespace bw {
namespace {

class RowAccessible : public QAccessibleInterface {
 public:
  RowAccessible(QWidget* chart, const ChartSurface* surface, int row)
      : chart_(chart), surface_(surface), row_(row) {}
  // chart_ is tested first because chartFactory() passes one object as both widget and surface:
  // once the widget is gone, surface_ dangles. With 5 rows, index 5 is already invalid.
  bool isValid() const override {
    return chart_ && surface_->model() &&
           row_ < static_cast<int>(surface_->model()->geometry().rows.size());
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
    return qs(chart::rowAccessibleText(*surface_->model(), static_cast<std::size_t>(row_)));
  }
  void setText(QAccessible::Text, const QString&) override {}
  // Accessibility rectangles are in screen coordinates while rowRect() counts from the viewport,
  // so the mapping goes through rowsWidget() and not the chart.
  QRect rect() const override {
    if (!isValid()) return {};
    const QRect local = surface_->rowRect(static_cast<std::size_t>(row_));
    return QRect(surface_->rowsWidget()->mapToGlobal(local.topLeft()), local.size());
  }
  QAccessible::State state() const override {
    QAccessible::State s;
    if (!isValid()) {
      s.invalid = true;
      return s;
    }
    const auto row = static_cast<std::size_t>(row_);
    const chart::RowFacts facts =
        chart::rowFacts(*surface_->model(), surface_->currentSelection(), row);
    s.selectable = facts.selectable;
    s.focusable = facts.selectable;
    s.selected = facts.selected;
    // A row has no widget that could take the focus, so the selected row reports the chart's focus
    // as its own.
    s.focused = s.selected && chart_->hasFocus();
    // Rows scrolled out of view remain items: in a viewport 400 high, a row at y 410 does not
    // touch it and is offscreen.
    s.offscreen = !surface_->rowsWidget()->rect().intersects(surface_->rowRect(row));
    if (facts.expandable) {
      s.expandable = true;
      s.collapsed = facts.collapsed;
      s.expanded = !facts.collapsed;
    }
    return s;
  }
  int row() const { return row_; }

 private:
  QPointer<QWidget> chart_;
  const ChartSurface* surface_;
  int row_;
};

// The dynamic_cast crosses from QObject to the unrelated base ChartSurface and gives null when the
// object lacks it. A null result lets Qt try its other factories.
QAccessibleInterface* chartFactory(const QString& className, QObject* object) {
  if (className == QLatin1String("bw::ChartView") && object && object->isWidgetType()) {
    if (const auto* surface = dynamic_cast<const ChartSurface*>(object)) {
      return new ChartAccessible(static_cast<QWidget*>(object), surface);
    }
  }
  return nullptr;
}

}  // namespace

ChartAccessible::ChartAccessible(QWidget* widget, const ChartSurface* surface)
    : QAccessibleWidget(widget, QAccessible::List), surface_(surface) {}

ChartAccessible::~ChartAccessible() { reset(); }

// Pointers handed out by child() dangle after this. An id of 0 marks a row that was never asked
// for.
void ChartAccessible::reset() {
  for (QAccessible::Id id : items_) {
    if (id != 0) QAccessible::deleteAccessibleInterface(id);
  }
  items_.clear();
}

QWidget* ChartAccessible::renameField() const {
  QWidget* field = surface_->renameWidget();
  return field && field->isVisible() ? field : nullptr;
}

static int rowCount(const ChartSurface* surface) {
  const ChartModel* model = surface->model();
  return model ? static_cast<int>(model->geometry().rows.size()) : 0;
}

int ChartAccessible::childCount() const {
  // The phase name field, while open, is read and typed in like any text field.
  return rowCount(surface_) + (renameField() ? 1 : 0);
}

// With 8 rows and the rename field open, 0 to 7 are rows and 8 is the field; 8 passes the range
// check only while that field shows. items_ grows on demand: asking for row 4 first gives five
// slots, the other four still 0.
QAccessibleInterface* ChartAccessible::child(int index) const {
  if (index < 0 || index >= childCount()) return nullptr;
  if (index == rowCount(surface_)) return QAccessible::queryAccessibleInterface(renameField());
  if (items_.size() <= static_cast<std::size_t>(index)) items_.resize(static_cast<std::size_t>(index) + 1, 0);
  QAccessible::Id& id = items_[static_cast<std::size_t>(index)];
  if (id == 0) id = QAccessible::registerAccessibleInterface(new RowAccessible(widget(), surface_, index));
  return QAccessible::accessibleInterface(id);
}

// Row items have no QObject, so they are recognised by their type and the rename field by its
// object. A null child falls through to -1.
int ChartAccessible::indexOfChild(const QAccessibleInterface* child) const {
  if (auto* row = dynamic_cast<const RowAccessible*>(child)) return row->row();
  if (child && child->object() && child->object() == renameField()) return rowCount(surface_);
  return -1;
}

QAccessibleInterface* ChartAccessible::childAt(int x, int y) const {
  const QPoint local = surface_->rowsWidget()->mapFromGlobal(QPoint(x, y));
  if (auto row = surface_->rowAtPoint(local)) return child(static_cast<int>(*row));
  return nullptr;
}

// An open rename field with the focus goes before the selected row. That row is returned even when
// the chart lacks the focus; the item's state tells the two cases apart.
QAccessibleInterface* ChartAccessible::focusChild() const {
  if (QWidget* field = renameField(); field && field->hasFocus()) {
    return QAccessible::queryAccessibleInterface(field);
  }
  if (!surface_->model()) return nullptr;
  if (auto row = chart::selectedRowOf(*surface_->model(), surface_->currentSelection())) return child(static_cast<int>(*row));
  return nullptr;
}

QString ChartAccessible::text(QAccessible::Text t) const {
  if (t == QAccessible::Name) return qs(msg(Msg::planning));
  return QAccessibleWidget::text(t);
}

// The static's initialiser runs at the first call only, so each canvas can call this from its
// constructor.
void installChartAccessibility() {
  static const bool installed = [] {
    QAccessible::installFactory(chartFactory);
    return true;
  }();
  (void)installed;
}

}  // namespace bw
