/*
 * Builds the toolbar as a flow of buttons with a joined zoom group, an export pop-up and a save
 * status label, and describes them to screen readers. The constructor creates the widgets once and
 * ends in rebuild, which copies the zoom level and save status from the shared AppState into them
 * and closes the pop-up. A command button changes no state itself: it calls its entry in actions_,
 * if one is set. The accessible classes read the live widgets and are chosen by a factory that the
 * first StateButton installs.
 */
#include "timeline/palette.h"
#include "planner/toolbar.h"

#include <QAccessible>
#include <QApplication>
#include <algorithm>
#include <QAccessibleWidget>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QStyle>
#include <QVBoxLayout>

#include "app/file_names.h"
#include "document/messages.h"
#include "planner/flow_layout.h"
#include "print/qt_text.h"

namespace bw {
namespace {

// Tells assistive tools about a StateButton by reading the widget at each question, so there is no
// second copy of its text or state to keep in step.
class StateButtonAccessible : public QAccessibleWidget {
 public:
  explicit StateButtonAccessible(StateButton* b) : QAccessibleWidget(b, QAccessible::Button) {}
  StateButton* button() const { return static_cast<StateButton*>(widget()); }
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name) return button()->text();
    if (t == QAccessible::Description) return button()->toolTip();
    return QAccessibleWidget::text(t);
  }
  // A pressed-kind button reports itself as a toggle, checked and pressed together. The other kind
  // reports a pop-up and sets exactly one of expanded and collapsed.
  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    if (button()->kind() == StateButton::Kind::pressed) {
      s.checkable = true;
      s.checked = button()->stateOn();
      s.pressed = button()->stateOn();
    } else {
      s.expandable = true;
      s.expanded = button()->stateOn();
      s.collapsed = !button()->stateOn();
      s.hasPopup = true;
    }
    return s;
  }
  QStringList actionNames() const override { return {pressAction()}; }
  // Goes through click(), so a screen reader's press runs the same handlers as the mouse and does
  // nothing on a disabled button.
  void doAction(const QString& name) override {
    if (name == pressAction()) button()->click();
  }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }
};

// The zoom group lists its buttons left to right, whatever lies on top.
class GroupAccessible : public QAccessibleWidget {
 public:
  explicit GroupAccessible(QWidget* w) : QAccessibleWidget(w, QAccessible::Grouping) {}
  int childCount() const override { return static_cast<int>(buttons().size()); }
  // Count, child and index all come from the same sorted list, so an index from one is valid in
  // the others. An index out of range gives null.
  QAccessibleInterface* child(int index) const override {
    const auto list = buttons();
    if (index < 0 || index >= static_cast<int>(list.size())) return nullptr;
    return QAccessible::queryAccessibleInterface(list[static_cast<std::size_t>(index)]);
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    const auto list = buttons();
    for (std::size_t i = 0; i < list.size(); ++i) {
      if (child && child->object() == list[i]) return static_cast<int>(i);
    }
    return -1;
  }

 private:
  // findChildren follows the stacking order of the children, which raise() changes, so the list is
  // sorted by the "order" number that addZoomGroup gives each button.
  std::vector<QPushButton*> buttons() const {
    auto list = widget()->findChildren<QPushButton*>(Qt::FindDirectChildrenOnly);
    std::vector<QPushButton*> sorted(list.begin(), list.end());
    std::sort(sorted.begin(), sorted.end(), [](QPushButton* a, QPushButton* b) {
      return a->property("order").toInt() < b->property("order").toInt();
    });
    return sorted;
  }
};

// Qt asks with the object's class name and then with those of its base classes. Null means no
// special interface at this step and lets the search go on.
QAccessibleInterface* toolbarFactory(const QString& className, QObject* object) {
  if (!object || !object->isWidgetType()) return nullptr;
  if (className == QLatin1String("bw::StateButton")) {
    return new StateButtonAccessible(static_cast<StateButton*>(object));
  }
  // JoinedGroup has no Q_OBJECT and so reports the class name QWidget; the object name is what
  // tells it apart.
  if (object->objectName() == QLatin1String("zoom")) {
    return new GroupAccessible(static_cast<QWidget*>(object));
  }
  // The toolbar is matched when the search reaches its base class QWidget, so the object name set
  // in the constructor has to stay the same as here.
  if (className == QLatin1String("QWidget") && object->objectName() == QLatin1String("toolbar")) {
    return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::ToolBar);
  }
  return nullptr;
}

// The zoom buttons joined into one bar: each button after the first overlaps the previous
// one's border by one pixel; the one after the active one leaves that pixel to it.
class JoinedGroup : public QWidget {
 public:
  // Named at once: the accessible interface, chosen by the name, may be asked for as soon as
  // the group exists.
  explicit JoinedGroup(QWidget* parent) : QWidget(parent) { setObjectName(QStringLiteral("zoom")); }
  // The order of the calls is the order from left to right. The group keeps plain pointers; the
  // buttons belong to their Qt parent.
  void add(QPushButton* button) { buttons_.push_back(button); }
  // Each button counts one pixel less for the overlap, and the last one gets its pixel back:
  // widths of 40, 50 and 60 give 39 + 49 + 59 + 1 = 148.
  QSize sizeHint() const override {
    int width = 0;
    int height = 0;
    for (QPushButton* b : buttons_) {
      width += b->sizeHint().width() - 1;
      height = std::max(height, b->sizeHint().height());
    }
    return {width + 1, height};
  }
  QSize minimumSizeHint() const override { return sizeHint(); }
  // Places the buttons and then updates the border marks. With widths of 40, 50 and 60 they start
  // at 0, 39 and 88, and the last ends at 148, the width of sizeHint. The marks are read from the
  // "class" property, so the active class has to be set before this is called, as rebuild does.
  void arrange() {
    int x = 0;
    for (QPushButton* b : buttons_) {
      const QSize s = b->sizeHint();
      b->setGeometry(x, (height() - s.height()) / 2, s.width(), s.height());
      x += s.width() - 1;
    }
    // The active button's whole border shows: the button after it draws no left border over
    // it. (Raising the active button instead would reorder the group for screen readers.)
    bool previousActive = false;
    for (QPushButton* b : buttons_) {
      if (b->property("afterActive").toBool() != previousActive) {
        b->setProperty("afterActive", previousActive);
        // A style sheet does not look at a changed property by itself; polishing again makes its
        // selectors apply.
        b->style()->unpolish(b);
        b->style()->polish(b);
      }
      previousActive = b->property("class").toString().contains(QLatin1String("active"));
    }
  }

 protected:
  void resizeEvent(QResizeEvent*) override { arrange(); }

 private:
  std::vector<QPushButton*> buttons_;
};

}  // namespace

// Sets the classes that the style sheet selects on and polishes the widget again, since a changed
// property alone does not restyle it. Unchanged classes return early, which spares that work on
// each refresh.
void setStyleClass(QWidget* widget, const QString& classes) {
  if (widget->property("class").toString() == classes) return;
  widget->setProperty("class", classes);
  widget->style()->unpolish(widget);
  widget->style()->polish(widget);
  widget->update();
}

StateButton::StateButton(const QString& text, Kind kind, QWidget* parent)
    : QPushButton(text, parent), kind_(kind) {
  // The static initialiser runs once per process, so the factory is installed with the first
  // button and not again for later ones.
  static const bool installed = [] {
    QAccessible::installFactory(toolbarFactory);
    return true;
  }();
  (void)installed;
  // Auto-default lets Enter press the button that has the keyboard focus, outside a dialog too.
  setAutoDefault(true);
  setCursor(Qt::PointingHandCursor);
}

// Records the state and announces the change; how the button looks is left to setStyleClass. The
// flags in the event name the states that changed, not their new values. A listener reads those
// through StateButtonAccessible::state, so on_ is stored before the event goes out.
void StateButton::setStateOn(bool on) {
  if (on_ == on) return;
  on_ = on;
  QAccessible::State changed;
  if (kind_ == Kind::pressed) {
    changed.checked = true;
    changed.pressed = true;
  } else {
    changed.expanded = true;
    changed.collapsed = true;
  }
  QAccessibleStateChangeEvent event(this, changed);
  QAccessible::updateAccessibility(&event);
}

// Only the saved status depends on more than itself: with a file path it adds the file's base
// name, with a touched plan and no path it adds the draft text. A plan that has neither reads as
// unsaved, although its status is saved.
std::string saveStatusText(const AppState& state) {
  switch (state.saveStatus) {
    case SaveStatus::saving: return std::string(msg(Msg::saving));
    case SaveStatus::error: return std::string(msg(Msg::saveFailed));
    case SaveStatus::unsaved: return std::string(msg(Msg::unsaved));
    case SaveStatus::saved: break;
  }
  if (state.filePath) return std::string(msg(Msg::saved)) + " · " + baseName(*state.filePath);
  if (state.touched) return std::string(msg(Msg::saved)) + " · " + std::string(msg(Msg::draft));
  return std::string(msg(Msg::unsaved));
}

// The four zoom levels as one joined group of pressed-state buttons.
void Toolbar::addZoomGroup() {
  auto* zoom = new JoinedGroup(this);
  zoom->setProperty("class", QStringLiteral("zoom"));
  zoom->setAccessibleName(qmsg(Msg::planning));
  struct Level {
    ZoomLevel level;
    Msg text;
    const char* name;
  };
  // rebuild finds the active button by comparing its index here with the number of state_.zoom, so
  // this order has to follow the values of ZoomLevel.
  const Level levels[] = {{ZoomLevel::day, Msg::zoomDay, "day"},
                          {ZoomLevel::week, Msg::zoomWeek, "week"},
                          {ZoomLevel::month, Msg::zoomMonth, "month"},
                          {ZoomLevel::quarter, Msg::zoomQuarter, "quarter"}};
  for (std::size_t i = 0; i < std::size(levels); ++i) {
    const auto [level, key, name] = levels[i];
    auto* b = new StateButton(qmsg(key), StateButton::Kind::pressed, zoom);
    b->setToolTip(qmsg(key));
    b->setObjectName(QStringLiteral("zoom-") + QLatin1String(name));
    // The sort key of GroupAccessible::buttons.
    b->setProperty("order", static_cast<int>(i));
    b->setProperty("position", i == 0 ? QStringLiteral("first")
                               : i + 1 == std::size(levels) ? QStringLiteral("last")
                                                            : QStringLiteral("middle"));
    // The lambda keeps its own copy of the level, because the binding ends with each pass of the
    // loop.
    connect(b, &QPushButton::clicked, this, [this, level = level] {
      if (actions_.zoom) actions_.zoom(level);
    });
    zoom->add(b);
    zoomButtons_.push_back(b);
  }
  flow_->addWidget(zoom);
}

// "Exporteren" with its pop-up of PDF and CSV, which lies above the chart.
void Toolbar::addExportMenu(QWidget* parent) {
  menu_ = new QWidget(this);
  menu_->setObjectName(QStringLiteral("menu"));
  menu_->setProperty("class", QStringLiteral("menu"));
  auto* menuRow = new QHBoxLayout(menu_);
  menuRow->setContentsMargins(0, 0, 0, 0);
  exportButton_ = new StateButton(qmsg(Msg::export_), StateButton::Kind::expanded, menu_);
  exportButton_->setObjectName(QStringLiteral("export-button"));
  exportButton_->setToolTip(qmsg(Msg::export_));
  setStyleClass(exportButton_, QStringLiteral("btn"));
  menuRow->addWidget(exportButton_);
  flow_->addWidget(menu_);
  // The click flips what is on screen now; setMenuOpen brings the button's state and the pop-up in
  // line.
  connect(exportButton_, &QPushButton::clicked, this, [this] { setMenuOpen(!menuOpen()); });

  // The pop-up lies above the chart: a child of the window, not of the toolbar.
  popup_ = new QFrame(parent ? parent->window() : this);
  popup_->setObjectName(QStringLiteral("menu-pop"));
  popup_->setAttribute(Qt::WA_StyledBackground);
  popup_->setAccessibleName(qmsg(Msg::export_));
  auto* popupColumn = new QVBoxLayout(popup_);
  popupColumn->setContentsMargins(4, 4, 4, 4);
  popupColumn->setSpacing(0);
  // Adds one entry to the pop-up. The member pointer names the action and is looked up in actions_
  // at the click, so a function set after the toolbar was built is still found.
  const auto item = [&](Msg key, std::function<void()> Actions::*action) {
    auto* b = new QPushButton(qmsg(key), popup_);
    // The object name is made from the visible text, so changing that text changes the name too.
    b->setObjectName(QStringLiteral("menu-") + qmsg(key).toLower());
    b->setToolTip(qmsg(key));
    b->setAutoDefault(true);
    b->setCursor(Qt::PointingHandCursor);
    popupColumn->addWidget(b);
    connect(b, &QPushButton::clicked, this, [this, action] {
      // Closing first hands the keyboard focus back to the export button before the action opens
      // anything of its own.
      setMenuOpen(false);
      if (actions_.*action) (actions_.*action)();
    });
  };
  item(Msg::exportPdf, &Actions::exportPdf);
  item(Msg::exportCsv, &Actions::exportCsv);
  item(Msg::exportMspdi, &Actions::exportMspdi);
  item(Msg::weekReportMenu, &Actions::weekReport);
  item(Msg::lookaheadMenu, &Actions::lookahead);
  popup_->setMinimumWidth(140);
  auto* shadow = new QGraphicsDropShadowEffect(popup_);
  shadow->setOffset(0, 8);
  shadow->setBlurRadius(24);
  shadow->setColor(qcolor(Palette::shadow, Palette::shadowAlpha));
  popup_->setGraphicsEffect(shadow);
  // Without an explicit hide, a child made before its window is shown would appear together with
  // it.
  popup_->hide();
}

Toolbar::Toolbar(AppState& state, QWidget* parent) : QWidget(parent), state_(state) {
  setObjectName(QStringLiteral("toolbar"));
  // A plain QWidget subclass does not paint the background of its style sheet without this
  // attribute.
  setAttribute(Qt::WA_StyledBackground);
  setAccessibleName(qmsg(Msg::toolbar));
  flow_ = new FlowLayout(this, 8);
  flow_->setContentsMargins(12, 8, 12, 8);

  button(qmsg(Msg::newProject), qmsg(Msg::newTitle), QString(), &Actions::newProject);
  button(qmsg(Msg::open), qmsg(Msg::openTitle), QString(), &Actions::open);
  addRecentMenu();
  button(qmsg(Msg::save), qmsg(Msg::saveTitle), QString(), &Actions::save);
  button(qmsg(Msg::saveAs), qmsg(Msg::saveAsTitle), QString(), &Actions::saveAs);
  separator();
  button(qmsg(Msg::settings), qmsg(Msg::settingsTitle), QString(), &Actions::settings);
  separator();
  button(qmsg(Msg::addTask), qmsg(Msg::addTask), QStringLiteral("primary"), &Actions::addTask);
  button(qmsg(Msg::addPhase), qmsg(Msg::addPhase), QString(), &Actions::addPhase);
  button(qmsg(Msg::addMilestone), qmsg(Msg::addMilestone), QString(), &Actions::addMilestone);
  separator();

  addZoomGroup();
  button(qmsg(Msg::today), qmsg(Msg::today), QString(), &Actions::today);

  flow_->addStretchPoint();
  addExportMenu(parent);

  button(qmsg(Msg::print), qmsg(Msg::print), QString(), &Actions::print);
  saveStatus_ = new QLabel(this);
  saveStatus_->setObjectName(QStringLiteral("save-status"));
  saveStatus_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  flow_->addWidget(saveStatus_);
  // A click with the pointer leaves the keyboard focus where the user works (the chart), so a
  // later Enter never presses a toolbar button by surprise; Tab still reaches every button.
  for (QPushButton* b : findChildren<QPushButton*>()) b->setFocusPolicy(Qt::TabFocus);
  // The pop-up normally belongs to the window, so the search through the toolbar's own children
  // misses its buttons.
  for (QPushButton* b : popup_->findChildren<QPushButton*>()) b->setFocusPolicy(Qt::TabFocus);
  // Last, because it uses the zoom buttons, the pop-up and the status label made above.
  rebuild();
}

// Makes a command button and adds it at the end of the flow, so the order of the calls is the
// order on screen. A variant is added to the base class: "primary" gives "btn primary". The action
// is looked up at the click, and an empty one does nothing.
QPushButton* Toolbar::button(const QString& text, const QString& tip, const QString& variant,
                             std::function<void()> Actions::*action) {
  auto* b = new QPushButton(text, this);
  b->setToolTip(tip);
  setStyleClass(b, variant.isEmpty() ? QStringLiteral("btn") : QStringLiteral("btn ") + variant);
  b->setAutoDefault(true);
  b->setCursor(Qt::PointingHandCursor);
  connect(b, &QPushButton::clicked, this, [this, action] {
    if (actions_.*action) (actions_.*action)();
  });
  flow_->addWidget(b);
  return b;
}

void Toolbar::addRecentMenu() {
  // Beside "Openen": the last projects, in a menu of their own.
  auto* b = new QPushButton(QStringLiteral("▾"), this);
  b->setObjectName(QStringLiteral("recent"));
  b->setToolTip(qmsg(Msg::recentProjects));
  b->setAccessibleName(qmsg(Msg::recentProjects));
  setStyleClass(b, QStringLiteral("btn"));
  b->setCursor(Qt::PointingHandCursor);
  auto* menu = new QMenu(b);
  menu->setObjectName(QStringLiteral("recent-menu"));
  menu->setAccessibleName(qmsg(Msg::recentProjects));
  // The list is emptied and filled again just before it shows, so it is current and entries do not
  // pile up from one opening to the next.
  connect(menu, &QMenu::aboutToShow, this, [this, menu] {
    menu->clear();
    if (actions_.fillRecent) actions_.fillRecent(menu);
  });
  b->setMenu(menu);
  flow_->addWidget(b);
}

void Toolbar::separator() {
  auto* line = new QFrame(this);
  line->setObjectName(QStringLiteral("sep"));
  line->setProperty("class", QStringLiteral("sep"));
  line->setFixedSize(1, 20);
  line->setAttribute(Qt::WA_StyledBackground);
  line->setFocusPolicy(Qt::NoFocus);
  flow_->addWidget(line);
}

// Brings the widgets in line with the state and can be called again at will; an open export pop-up
// closes each time.
void Toolbar::rebuild() {
  for (std::size_t i = 0; i < zoomButtons_.size(); ++i) {
    const bool active = static_cast<int>(i) == static_cast<int>(state_.zoom);
    zoomButtons_[i]->setStateOn(active);
    setStyleClass(zoomButtons_[i], active ? QStringLiteral("btn active") : QStringLiteral("btn"));
  }
  // After the loop, because arrange reads the classes set there. The cast relies on addZoomGroup
  // having made the buttons children of the JoinedGroup.
  if (!zoomButtons_.empty()) static_cast<JoinedGroup*>(zoomButtons_.front()->parentWidget())->arrange();
  setMenuOpen(false);
  refreshSaveStatus();
}

void Toolbar::refreshSaveStatus() {
  const QString text = qs(saveStatusText(state_));
  setStyleClass(saveStatus_, QStringLiteral("save-status ") + qs(toText(state_.saveStatus)));
  // The font may come from the style sheet, so the label is polished before its text is measured.
  saveStatus_->ensurePolished();
  // One width whatever the state says, so that the toolbar never wraps or unwraps (and the
  // chart below never jumps) when the state changes: the widest fixed text and some; a longer
  // file name is shortened in its middle, and the whole text is the tooltip and what a screen
  // reader reads.
  const QFontMetrics metrics(saveStatus_->font());
  int width = 0;
  for (Msg fixed : {Msg::unsaved, Msg::saving, Msg::saveFailed}) {
    width = std::max(width, metrics.horizontalAdvance(qmsg(fixed)));
  }
  width = std::max(width, metrics.horizontalAdvance(qmsg(Msg::saved) + QStringLiteral(" · ") + qmsg(Msg::draft)));
  // Room for a file name of a dozen letters, which the toolbar has to spare at 1440 px (with
  // the menu of recent projects beside "Openen").
  width += metrics.horizontalAdvance(QStringLiteral("nnnn"));
  // If the widest fixed text takes 90 px and the extra letters 32, the label is 122 px wide in
  // each state.
  saveStatus_->setFixedWidth(width);
  const QString shown = metrics.elidedText(text, Qt::ElideMiddle, width);
  saveStatus_->setText(shown);
  // The tooltip is set when the text was shortened and cleared when it fits, so no old file name
  // stays behind.
  saveStatus_->setToolTip(shown == text ? QString() : text);
  saveStatus_->setAccessibleName(text);
}

bool Toolbar::menuOpen() const { return popup_->isVisible(); }

void Toolbar::setMenuOpen(bool open) {
  // Both are compared because they can differ: isVisible is also false while the window is hidden,
  // though the button may still be on. A call to close then goes on and resets the button.
  if (open == exportButton_->stateOn() && open == popup_->isVisible()) return;
  setStyleClass(menu_, open ? QStringLiteral("menu open") : QStringLiteral("menu"));
  exportButton_->setStateOn(open);
  if (open) {
    // The size comes before the place, since placePopup aligns the right edge by the pop-up's
    // width.
    popup_->adjustSize();
    placePopup();
    popup_->show();
    popup_->raise();
    // The toast and the drag tip stay above every pop-up.
    for (const char* name : {"modal-root", "toast", "drag-tip"}) {
      // These are looked up as direct children of the window, where raising them puts them above
      // the pop-up. The last one raised ends on top, so the drag tip lies over the toast.
      if (QWidget* w = window()->findChild<QWidget*>(QLatin1String(name),
                                                      Qt::FindDirectChildrenOnly)) {
        if (w->isVisible()) w->raise();
      }
    }
  } else {
    // The keyboard's place in the closing menu goes back to the button that opened it.
    const bool hadFocus = popup_->isAncestorOf(QApplication::focusWidget());
    // Hiding moves the focus out of the pop-up, which is why it was looked up beforehand.
    popup_->hide();
    if (hadFocus) exportButton_->setFocus(Qt::OtherFocusReason);
  }
}

// Puts the pop-up 4 px under the export button with their right edges in line. A button whose
// bottom right corner is at (900, 40) and a pop-up 140 wide give the position (760, 44). The
// corner is mapped into the pop-up's parent, because move() counts from there; that parent has to
// be an ancestor of the button.
void Toolbar::placePopup() {
  if (!popup_->parentWidget()) return;
  const QPoint bottomRight =
      exportButton_->mapTo(popup_->parentWidget(), QPoint(exportButton_->width(), exportButton_->height()));
  popup_->move(bottomRight.x() - popup_->width(), bottomRight.y() + 4);
}

}  // namespace bw
