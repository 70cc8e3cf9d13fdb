/*
 * Shows one dialog panel at a time over the window's modal region and keeps the keyboard inside
 * it. openDialog wraps the caller's body in a scroll area, adds the actions row, sizes the panel
 * through place and sets the focus; closeDialog takes the panel down and hands the focus back.
 * handleKey and focusNextInDialog answer keys that their caller passes in, while the event filter
 * re-centres the panel on a resize and swallows mouse presses. The submit handler is kept until
 * the dialog closes or another replaces it.
 */
#include "planner/dialogs/modal.h"

#include <QAbstractSpinBox>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGraphicsDropShadowEffect>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextEdit>
#include <QVBoxLayout>
#include <algorithm>

#include "print/qt_text.h"
#include "timeline/palette.h"

namespace bw {
namespace {

// Reports the dialog role and the modal flag for a panel that is a child widget, not a window Qt
// knows to be modal.
class DialogAccessible : public QAccessibleWidget {
 public:
  explicit DialogAccessible(QWidget* w) : QAccessibleWidget(w, QAccessible::Dialog) {}
  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.modal = true;
    return s;
  }
};

// Qt asks the factory with the class name from the meta-object, so the string must keep the
// namespace and follow any renaming of DialogPanel. Null leaves the object to the other factories.
QAccessibleInterface* dialogFactory(const QString& className, QObject* object) {
  if (className == QLatin1String("bw::DialogPanel") && object && object->isWidgetType()) {
    return new DialogAccessible(static_cast<QWidget*>(object));
  }
  return nullptr;
}

// isVisibleTo ignores whether the window itself is shown yet, but rules out widgets hidden inside
// it. A widget with a focus proxy is left out because setFocus on it would land on the proxy,
// which is judged by itself.
bool focusableInDialog(QWidget* w) {
  return w->isVisibleTo(w->window()) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) &&
         !w->focusProxy();
}

}  // namespace

// Climbs from the widget towards its window, since the focus may sit in an inner part, such as the
// line edit inside a spin box. A read-only text area answers false at once, without a look at its
// parents.
bool isTypingTarget(const QWidget* w) {
  for (; w; w = w->parentWidget()) {
    if (qobject_cast<const QLineEdit*>(w) || qobject_cast<const QComboBox*>(w) ||
        qobject_cast<const QAbstractSpinBox*>(w)) {
      return true;
    }
    if (auto* text = qobject_cast<const QPlainTextEdit*>(w)) return !text->isReadOnly();
    if (auto* text = qobject_cast<const QTextEdit*>(w)) return !text->isReadOnly();
    if (w->isWindow()) break;
  }
  return false;
}

bool isSingleLineField(const QWidget* w) {
  for (; w; w = w->parentWidget()) {
    // A check box too: Enter saves the form from it as from a text field.
    if (qobject_cast<const QLineEdit*>(w) || qobject_cast<const QComboBox*>(w) ||
        qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QCheckBox*>(w)) {
      return true;
    }
    if (qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QTextEdit*>(w)) return false;
    if (w->isWindow()) break;
  }
  return false;
}

DialogPanel::DialogPanel(QWidget* parent) : QFrame(parent) {
  static const bool installed = [] {
    QAccessible::installFactory(dialogFactory);
    return true;
  }();
  (void)installed;
  setObjectName(QStringLiteral("dialog"));
  setAttribute(Qt::WA_StyledBackground);
}

ModalHost::ModalHost(QWidget* modalRoot) : QObject(modalRoot), root_(modalRoot) {
  root_->installEventFilter(this);
  // A field that gets the keyboard in a form taller than its dialog is scrolled into view
  // whole (a text field's cursor line alone is not enough), with a little room around it.
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
    // closeDialog clears panel_ while the old scroll area lives on until its deferred deletion, so
    // scroll_ alone does not tell that a dialog is open.
    QWidget* body = panel_ && scroll_ ? scroll_->widget() : nullptr;
    if (!now || !body || !body->isAncestorOf(now)) return;
    const QPoint at = now->mapTo(body, QPoint(0, 0));
    const int halfW = now->width() / 2;
    const int halfH = now->height() / 2;
    // The centre of the field with half its size as margin covers it whole. A field 30 high at y
    // 400 gives centre 415 and margin 23, so 392 to 438 comes into view.
    scroll_->ensureVisible(at.x() + halfW, at.y() + halfH, halfW, halfH + 8);
  });
}

DialogPanel* ModalHost::openDialog(const QString& title, QWidget* body, QWidget* actions,
                                   Submit submit, int width, int height) {
  if (panel_) {
    panel_->hide();
    // Deferred, because a handler of a widget in the old panel may be what opens the new dialog.
    panel_->deleteLater();
    panel_ = nullptr;
  } else {
    // Taken when no dialog is open, so that a replaced dialog still leads back to the widget in
    // the window and not to a field of the deleted panel.
    focusBefore_ = QApplication::focusWidget();
  }
  submit_ = std::move(submit);
  width_ = width;
  height_ = height;
  auto* panel = new DialogPanel(root_);
  panel->setAccessibleName(title);
  auto* shadow = new QGraphicsDropShadowEffect(panel);
  shadow->setOffset(0, 16);
  shadow->setBlurRadius(40);
  shadow->setColor(qcolor(Palette::shadow, Palette::dialogShadowAlpha));
  panel->setGraphicsEffect(shadow);
  auto* column = new QVBoxLayout(panel);
  column->setContentsMargins(18, 16, 18, 14);
  column->setSpacing(0);
  auto* heading = new QLabel(title, panel);
  heading->setObjectName(QStringLiteral("dialog-title"));
  heading->setAccessibleName(title);
  column->addWidget(heading);
  column->addSpacing(14);
  auto* scroll = new QScrollArea(panel);
  scroll->setObjectName(QStringLiteral("dialog-scroll"));
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setFocusPolicy(Qt::NoFocus);
  scroll->setWidget(body);
  body->setObjectName(body->objectName().isEmpty() ? QStringLiteral("form") : body->objectName());
  column->addWidget(scroll, 1);
  if (actions) {
    column->addSpacing(14);
    column->addWidget(actions);
  }
  panel_ = panel;
  scroll_ = scroll;
  root_->show();
  root_->raise();
  // The toast and the drag tip stay above the overlay.
  for (const char* name : {"toast", "drag-tip"}) {
    if (QWidget* w = root_->parentWidget()->findChild<QWidget*>(QLatin1String(name),
                                                                  Qt::FindDirectChildrenOnly)) {
      w->raise();
    }
  }
  panel->show();
  place();
  // The focus starts on the first field in reading order.
  QWidget* first = nullptr;
  for (QWidget* w : body->findChildren<QWidget*>()) {
    if (focusableInDialog(w) && isTypingTarget(w)) {
      first = w;
      break;
    }
  }
  if (!first) {
    // Without a field to type in, the first widget that Tab can reach takes the focus, action
    // buttons included.
    for (QWidget* w : panel->findChildren<QWidget*>()) {
      if (focusableInDialog(w)) {
        first = w;
        break;
      }
    }
  }
  if (first) first->setFocus(Qt::OtherFocusReason);
  QAccessibleEvent opened(panel, QAccessible::DialogStart);
  QAccessible::updateAccessibility(&opened);
  return panel;
}

void ModalHost::place() {
  if (!panel_) return;
  const QSize window = root_->size();
  // A form keeps 16 pixels to the window's edges; the tall export dialog 12.
  int w = std::max(0, std::min(width_, window.width() - (height_ > 0 ? 24 : 32)));
  QLayout* layout = panel_->layout();
  layout->activate();
  // The body's own height at this width decides the panel's height, up to the window's.
  QWidget* body = scroll_ ? scroll_->widget() : nullptr;
  // The 36 is the left and right margin of 18 that openDialog gives the column.
  const int inner = w - 36;
  int bodyHeight = 0;
  if (body) {
    bodyHeight = body->hasHeightForWidth() ? body->heightForWidth(inner) : body->sizeHint().height();
  }
  const int heading = panel_->findChild<QLabel*>(QStringLiteral("dialog-title"))->sizeHint().height();
  QWidget* actions = panel_->findChild<QWidget*>(QStringLiteral("dialog-actions"));
  const int actionsHeight = actions ? actions->sizeHint().height() + 14 : 0;
  // The numbers repeat the column's margins and spacings from openDialog and must change with
  // them. A heading of 20, a body of 200 and actions of 32 give 16 + 20 + 14 + 200 + 46 + 14 + 2 =
  // 312.
  const int wanted = height_ > 0 ? height_ : 16 + heading + 14 + bodyHeight + actionsHeight + 14 + 2;
  const int h = std::min(wanted, std::max(0, window.height() - 48));
  if (height_ <= 0 && wanted > h && scroll_) {
    // The form scrolls: its scroll bar gets room of its own, so the fields keep their width and
    // nothing is cut at the left.
    const int bar = scroll_->verticalScrollBar()->sizeHint().width();
    w = std::min(w + bar, std::max(0, window.width() - 32));
  }
  panel_->setGeometry((window.width() - w) / 2, (window.height() - h) / 2, w, h);
}

void ModalHost::closeDialog() {
  submit_ = {};
  if (!panel_) return;
  DialogPanel* panel = panel_;
  // Cleared before the panel is hidden, so code that runs during the hiding finds no open dialog.
  panel_ = nullptr;
  QAccessibleEvent closed(panel, QAccessible::DialogEnd);
  QAccessible::updateAccessibility(&closed);
  // Read before hide, which takes the focus away from the panel's widgets.
  const bool hadFocus = panel->isAncestorOf(QApplication::focusWidget());
  panel->hide();
  panel->deleteLater();
  root_->hide();
  // The keyboard goes on where it was before the dialog.
  if (hadFocus && focusBefore_ && focusBefore_->isVisible()) focusBefore_->setFocus(Qt::OtherFocusReason);
  focusBefore_ = nullptr;
}

bool ModalHost::submitOpenDialog() {
  if (!submit_) return true;
  Submit submit = submit_;  // the handler may close the dialog, which clears submit_
  return submit();
}

bool ModalHost::handleKey(QWidget* target, QKeyEvent* event) {
  if (!panel_ || !target || !panel_->isAncestorOf(target)) return false;
  if (event->key() == Qt::Key_Escape) {
    closeDialog();
    return true;
  }
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
      isSingleLineField(target)) {
    // Enter counts as used even without a submit handler, so it does not travel on to the window
    // behind.
    if (submit_) submitOpenDialog();
    return true;
  }
  return false;
}

bool ModalHost::focusNextInDialog(bool next) {
  if (!panel_) return false;
  std::vector<QWidget*> chain;
  for (QWidget* w : panel_->findChildren<QWidget*>()) {
    if (focusableInDialog(w)) chain.push_back(w);
  }
  // Reading order: the order of the focus chain inside the panel.
  std::vector<QWidget*> ordered;
  QWidget* start = panel_;
  // The focus chain runs through the whole window, so it is filtered down to the widgets gathered
  // above.
  for (QWidget* w = start->nextInFocusChain(); w && w != start; w = w->nextInFocusChain()) {
    if (std::find(chain.begin(), chain.end(), w) != chain.end()) ordered.push_back(w);
  }
  // True even with nothing to focus: Tab must not leave the dialog.
  if (ordered.empty()) return true;
  QWidget* focused = QApplication::focusWidget();
  auto it = std::find(ordered.begin(), ordered.end(), focused);
  QWidget* target;
  // From outside the list, Tab enters at the first widget and Shift+Tab at the last; past either
  // end the focus wraps round.
  if (it == ordered.end()) {
    target = next ? ordered.front() : ordered.back();
  } else if (next) {
    target = (it + 1 == ordered.end()) ? ordered.front() : *(it + 1);
  } else {
    target = (it == ordered.begin()) ? ordered.back() : *(it - 1);
  }
  target->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
  return true;
}

bool ModalHost::eventFilter(QObject* watched, QEvent* event) {
  if (watched == root_ && event->type() == QEvent::Resize) place();
  // Presses on the dimmed area do nothing.
  if (watched == root_ && (event->type() == QEvent::MouseButtonPress ||
                           event->type() == QEvent::MouseButtonDblClick)) {
    return true;
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace bw
