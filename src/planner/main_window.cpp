#include "planner/main_window.h"

#include <QAccessible>
#include <QApplication>
#include <QCloseEvent>
#include <QGraphicsDropShadowEffect>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

#include "document/logo.h"
#include "document/messages.h"
#include "planner/chart_view.h"
#include "planner/dialogs/fields.h"
#include "planner/dialogs/modal.h"
#include "planner/focus_ring.h"
#include "planner/toolbar.h"
#include "planning/network.h"
#include "print/qt_text.h"
#include "timeline/palette.h"

namespace bw {
namespace {

// Line height 1.35 of the header's texts: the 18-pixel heading and the 12.5-pixel paragraphs,
// each paragraph 1 below the line above it.
constexpr int kHeadingLine = 24;    // 18 x 1.35 = 24.3
constexpr int kParagraphLine = 17;  // 12.5 x 1.35 = 16.9
constexpr int kParagraphGap = 1;
// The voorspelling's line under the project's name keeps this much room in a narrow window.
constexpr int kForecastMinWidth = 230;

}  // namespace

std::string windowTitleFor(const AppState& state) {
  const std::string& name = state.file.project.name;
  std::string title = std::string(msg(Msg::appName)) + " — " +
                      (name.empty() ? std::string(msg(Msg::unnamed)) : name);
  if (state.saveStatus == SaveStatus::unsaved || state.saveStatus == SaveStatus::error) title += " •";
  return title;
}

// ---- toast ----

Toast::Toast(QWidget* parent) : QLabel(parent) {
  setObjectName(QStringLiteral("toast"));
  setMaximumWidth(kToastMaxWidth);
  setFocusPolicy(Qt::NoFocus);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAccessibleDescription(QStringLiteral("status"));
  hideTimer_.setSingleShot(true);
  QObject::connect(&hideTimer_, &QTimer::timeout, this, [this] { hide(); });
  hide();
}

void Toast::show(const QString& text) {
  setText(text);
  // A screen reader reads and announces the message itself.
  setAccessibleName(text);
  place();
  QLabel::show();
  raise();
  QAccessibleEvent alert(this, QAccessible::Alert);
  QAccessible::updateAccessibility(&alert);
  hideTimer_.start(duration);
}

void Toast::place() {
  if (!parentWidget()) return;
  // One line as wide as the text; only a text wider than the 360-pixel box wraps.
  ensurePolished();
  setWordWrap(false);
  QSize size = sizeHint();
  if (size.width() > kToastMaxWidth) {
    setWordWrap(true);
    size = QSize(kToastMaxWidth, heightForWidth(kToastMaxWidth));
  }
  resize(size);
  move(parentWidget()->width() - size.width() - 16, parentWidget()->height() - size.height() - 16);
}

// ---- project header ----

ProjectHeader::ProjectHeader(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("project-header"));
  setAttribute(Qt::WA_StyledBackground);
  setMinimumHeight(68);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(14, 8, 14, 8);
  layout->setSpacing(14);
  // The critical path's toggle lives here, beside what the rules say of the plan (the
  // toolbar has no room left at the narrowest window).
  // The header's buttons: reached by Tab, a pointer click leaves the focus where it was.
  const auto headerButton = [this](QPushButton* b, const QString& name, Msg tip,
                                   std::function<void()> ProjectHeader::*action) {
    b->setObjectName(name);
    b->setToolTip(qmsg(tip));
    b->setAutoDefault(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setFocusPolicy(Qt::TabFocus);
    setStyleClass(b, QStringLiteral("btn"));
    connect(b, &QPushButton::clicked, this, [this, action] {
      if (this->*action) (this->*action)();
    });
  };
  critical_ = new StateButton(qmsg(Msg::criticalPath), StateButton::Kind::pressed, this);
  headerButton(critical_, QStringLiteral("critical-path"), Msg::criticalPathTitle,
               &ProjectHeader::onCriticalPath);
  // The register of onwerkbare dagen beside the term's line, for a plan that keeps a term (the
  // toolbar has no room left at the narrowest window).
  register_ = new QPushButton(qmsg(Msg::unworkableDays), this);
  headerButton(register_, QStringLiteral("unworkable-days"), Msg::unworkableDaysTitle,
               &ProjectHeader::onRegister);
  register_->hide();

  // The peildatum: its field, and the menu of what is measured against it.
  statusBox_ = new QWidget(this);
  statusBox_->setObjectName(QStringLiteral("status-date"));
  auto* statusRow = new QHBoxLayout(statusBox_);
  statusRow->setContentsMargins(0, 0, 0, 0);
  statusRow->setSpacing(6);
  auto* statusLabel = new QLabel(qmsg(Msg::statusDateField), statusBox_);
  statusLabel->setObjectName(QStringLiteral("status-date-label"));
  statusDate_ = new DateField(statusBox_);
  statusDate_->setAccessibleLabel(qmsg(Msg::statusDateField));
  // A whole date stays readable however narrow the window.
  statusDate_->edit()->setMinimumWidth(
      statusDate_->edit()->fontMetrics().horizontalAdvance(QStringLiteral("00-00-00000")) + 28);
  statusLabel->setBuddy(statusDate_->edit());
  statusRow->addWidget(statusLabel);
  statusRow->addWidget(statusDate_);
  connect(statusDate_->edit(), &QLineEdit::editingFinished, this, [this] { commitStatusDate(); });
  // A day picked from the calendar counts at once; a typed one when the field is left.
  connect(statusDate_, &DateField::changed, this, [this] {
    if (!statusDate_->edit()->hasFocus()) commitStatusDate();
  });
  progress_ = new StateButton(qmsg(Msg::progressMenu), StateButton::Kind::expanded, this);
  headerButton(progress_, QStringLiteral("progress-menu"), Msg::progressMenuTitle,
               &ProjectHeader::onProgressMenu);
  onProgressMenu = [this] { setProgressOpen(!progressPopup_->isVisible()); };
  // The menu's pop-up lies above the chart, a child of the window like the export menu's, so
  // that its commands are buttons a screen reader and the keyboard reach as any other.
  progressPopup_ = new QFrame(parent ? parent->window() : this);
  progressPopup_->setObjectName(QStringLiteral("menu-pop"));
  progressPopup_->setAttribute(Qt::WA_StyledBackground);
  progressPopup_->setAccessibleName(qmsg(Msg::progressMenu));
  auto* column = new QVBoxLayout(progressPopup_);
  column->setContentsMargins(4, 4, 4, 4);
  column->setSpacing(0);
  const auto item = [this, column](QPushButton* b, std::function<void()> ProjectHeader::*action) {
    b->setAutoDefault(true);
    b->setCursor(Qt::PointingHandCursor);
    column->addWidget(b);
    connect(b, &QPushButton::clicked, this, [this, action] {
      setProgressOpen(false);
      if (this->*action) (this->*action)();
    });
    return b;
  };
  const auto command = [&](Msg text, std::function<void()> ProjectHeader::*action) {
    return item(new QPushButton(qmsg(text), progressPopup_), action);
  };
  const auto toggle = [&](Msg text, std::function<void()> ProjectHeader::*action) {
    return static_cast<StateButton*>(
        item(new StateButton(qmsg(text), StateButton::Kind::pressed, progressPopup_), action));
  };
  command(Msg::baselineTake, &ProjectHeader::onTakeBaseline);
  clearBaseline_ = command(Msg::baselineClear, &ProjectHeader::onClearBaseline);
  showBaseline_ = toggle(Msg::baselineShow, &ProjectHeader::onToggleBaseline);
  command(Msg::shiftForecastMenu, &ProjectHeader::onShiftForecast);
  command(Msg::recalculateMenu, &ProjectHeader::onRecalculate);
  lookahead_ = toggle(Msg::lookaheadOnly, &ProjectHeader::onToggleLookahead);
  command(Msg::statusDateToday, &ProjectHeader::onStatusDateToday);
  auto* shadow = new QGraphicsDropShadowEffect(progressPopup_);
  shadow->setOffset(0, 8);
  shadow->setBlurRadius(24);
  shadow->setColor(qcolor(Palette::shadow, Palette::shadowAlpha));
  progressPopup_->setGraphicsEffect(shadow);
  progressPopup_->hide();
}

void ProjectHeader::setProgressOpen(bool open) {
  auto* button = static_cast<StateButton*>(progress_);
  if (open == progressPopup_->isVisible()) return;
  button->setStateOn(open);
  setStyleClass(button, open ? QStringLiteral("btn active") : QStringLiteral("btn"));
  if (open) {
    progressPopup_->adjustSize();
    QWidget* host = progressPopup_->parentWidget();
    const QPoint below = progress_->mapTo(host, QPoint(progress_->width(), progress_->height()));
    progressPopup_->move(std::max(0, below.x() - progressPopup_->width()), below.y() + 4);
    progressPopup_->show();
    progressPopup_->raise();
    // A click anywhere else or Escape closes it.
    qApp->installEventFilter(this);
    // Opened from the keyboard, the keyboard goes into it.
    if (progress_->hasFocus()) {
      for (QPushButton* b : progressPopup_->findChildren<QPushButton*>()) {
        if (b->isEnabled()) {
          b->setFocus(Qt::TabFocusReason);
          break;
        }
      }
    }
  } else {
    qApp->removeEventFilter(this);
    const bool hadFocus = progressPopup_->isAncestorOf(QApplication::focusWidget());
    progressPopup_->hide();
    if (hadFocus) progress_->setFocus(Qt::OtherFocusReason);
  }
}

bool ProjectHeader::eventFilter(QObject* watched, QEvent* event) {
  if (progressPopup_->isVisible()) {
    if (event->type() == QEvent::MouseButtonPress) {
      auto* widget = qobject_cast<QWidget*>(watched);
      const bool inside = widget && (progressPopup_ == widget ||
                                     progressPopup_->isAncestorOf(widget) || progress_ == widget);
      if (widget && !inside) setProgressOpen(false);
    } else if (event->type() == QEvent::KeyPress &&
               static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape &&
               (progressPopup_->isAncestorOf(QApplication::focusWidget()) ||
                QApplication::focusWidget() == progress_)) {
      setProgressOpen(false);
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void ProjectHeader::commitStatusDate() {
  const auto date = DateField::parse(statusDate_->edit()->text());
  if (date) {
    if (onStatusDate) onStatusDate(*date);
  } else if (onStatusDateInvalid) {
    onStatusDateInvalid();
  }
}

void ProjectHeader::build(const ProjectInfo& project, std::size_t conflicts, bool showCritical,
                          const std::string& termLine, bool termLate, const ProgressFacts& progress,
                          const std::string& pastPeriod, const std::string& planEnd) {
  QLayout* layout = this->layout();
  while (QLayoutItem* item = layout->takeAt(0)) {
    if (QWidget* old = item->widget();
        old && old != critical_ && old != register_ && old != statusBox_ && old != progress_) {
      old->hide();
      old->setParent(nullptr);  // out of the window at once; deleted when control returns
      old->deleteLater();
    }
    delete item;
  }
  auto* row = static_cast<QHBoxLayout*>(layout);
  if (!project.logo.empty()) {
    auto* logo = new QLabel(this);
    logo->setObjectName(QStringLiteral("project-logo"));
    logo->setAccessibleName(project.company.empty() ? qs(msg(Msg::logo)) : qs(project.company));
    if (!logoSource_.sharesBufferWith(project.logo)) {
      const QImage image = renderLogo(project.logo.view(), 512);
      // Drawn at the screen's own resolution: crisp on a high-density screen.
      const qreal ratio = devicePixelRatioF();
      if (image.isNull()) {
        logoPixmap_ = QPixmap();
      } else {
        logoPixmap_ = QPixmap::fromImage(image.scaled(QSize(132, 48) * ratio, Qt::KeepAspectRatio,
                                                      Qt::SmoothTransformation));
        logoPixmap_.setDevicePixelRatio(ratio);
      }
      logoSource_ = project.logo;
    }
    if (!logoPixmap_.isNull()) logo->setPixmap(logoPixmap_);
    row->addWidget(logo);
  }
  auto* titles = new QWidget(this);
  titles->setObjectName(QStringLiteral("project-titles"));
  auto* column = new QVBoxLayout(titles);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(kParagraphGap);
  auto* heading = new QLabel(project.name.empty() ? qs(msg(Msg::unnamed)) : qs(project.name), titles);
  heading->setObjectName(QStringLiteral("project-title"));
  heading->setAccessibleName(heading->text());
  heading->setFixedHeight(kHeadingLine);
  heading->setTextInteractionFlags(Qt::NoTextInteraction);
  column->addWidget(heading);
  if (!project.company.empty()) {
    auto* company = new QLabel(qs(project.company), titles);
    company->setObjectName(QStringLiteral("company"));
    company->setFixedHeight(kParagraphLine);
    column->addWidget(company);
  }
  std::string meta = projectLabel(project.projectNumber);
  if (!project.address.empty()) meta += " · " + project.address;
  auto* metaLabel = new QLabel(qs(meta), titles);
  metaLabel->setObjectName(QStringLiteral("meta"));
  metaLabel->setFixedHeight(kParagraphLine);
  column->addWidget(metaLabel);
  // What the peildatum says of the whole plan, under its name where the header has room.
  if (!progress.line.empty()) {
    auto* forecast = new QLabel(qs(progress.line), titles);
    forecast->setObjectName(progress.late ? QStringLiteral("forecast-end-late")
                                          : QStringLiteral("forecast-end"));
    forecast->setAccessibleName(forecast->text());
    forecast->setToolTip(forecast->text());
    // A narrow window wraps it at its " · " rather than cutting it off.
    forecast->setWordWrap(true);
    forecast->setMinimumWidth(kForecastMinWidth);
    column->addWidget(forecast);
  }
  // Tasks after the project's end date would fall off the chart and the paper unseen: said,
  // with the way to take them into the period.
  if (!pastPeriod.empty()) {
    auto* line = new QWidget(titles);
    line->setObjectName(QStringLiteral("past-period"));
    auto* lineRow = new QHBoxLayout(line);
    lineRow->setContentsMargins(0, 0, 0, 0);
    lineRow->setSpacing(8);
    auto* text = new QLabel(qs(pastPeriod), line);
    text->setObjectName(QStringLiteral("past-period-text"));
    text->setAccessibleName(text->text());
    text->setToolTip(text->text());
    text->setWordWrap(true);
    text->setMinimumWidth(kForecastMinWidth);
    auto* fit = new QPushButton(qmsg(Msg::fitProjectPeriod), line);
    fit->setObjectName(QStringLiteral("fit-project-period"));
    fit->setToolTip(qmsg(Msg::fitProjectPeriodHint));
    fit->setAccessibleDescription(qmsg(Msg::fitProjectPeriodHint));
    fit->setAutoDefault(true);
    fit->setCursor(Qt::PointingHandCursor);
    fit->setFocusPolicy(Qt::TabFocus);
    setStyleClass(fit, QStringLiteral("btn"));
    connect(fit, &QPushButton::clicked, this, [this] {
      if (onFitPeriod) onFitPeriod();
    });
    lineRow->addWidget(text, 1);
    lineRow->addWidget(fit, 0, Qt::AlignVCenter);
    column->addWidget(line);
  }
  // The lines keep their own heights and stay together, centred in the header.
  titles->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  row->addWidget(titles, 1, Qt::AlignVCenter);
  if (!planEnd.empty()) {
    // With the critical path: where the plan's end stands against the deadline.
    auto* end = new QLabel(qs(planEnd), this);
    end->setObjectName(QStringLiteral("plan-end"));
    end->setAccessibleName(end->text());
    end->setWordWrap(true);
    row->addWidget(end, 0, Qt::AlignRight | Qt::AlignVCenter);
  }
  if (conflicts > 0) {
    auto* warning = new QLabel(qs(conflictCountText(conflicts)), this);
    warning->setObjectName(QStringLiteral("link-conflicts"));
    warning->setAccessibleName(warning->text());
    row->addWidget(warning, 0, Qt::AlignRight | Qt::AlignVCenter);
  }
  if (!termLine.empty()) {
    auto* term = new QLabel(qs(termLine), this);
    term->setObjectName(termLate ? QStringLiteral("contract-term-late")
                                 : QStringLiteral("contract-term"));
    term->setAccessibleName(term->text());
    // In a narrow window the line breaks at its " · " rather than widening the window.
    term->setWordWrap(true);
    term->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(term, 0, Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(register_, 0, Qt::AlignRight | Qt::AlignVCenter);
  }
  register_->setVisible(!termLine.empty());
  // The field keeps what is being typed in it.
  if (!statusDate_->edit()->hasFocus()) statusDate_->setDate(progress.statusDate);
  row->addWidget(statusBox_, 0, Qt::AlignRight | Qt::AlignVCenter);
  clearBaseline_->setEnabled(progress.hasBaseline);
  showBaseline_->setEnabled(progress.hasBaseline);
  showBaseline_->setStateOn(progress.hasBaseline && progress.showBaseline);
  lookahead_->setStateOn(progress.lookaheadOnly);
  for (StateButton* b : {showBaseline_, lookahead_}) {
    setStyleClass(b, b->stateOn() ? QStringLiteral("on") : QString());
  }
  row->addWidget(progress_, 0, Qt::AlignRight | Qt::AlignVCenter);
  critical_->setStateOn(showCritical);
  setStyleClass(critical_, showCritical ? QStringLiteral("btn active") : QStringLiteral("btn"));
  row->addWidget(critical_, 0, Qt::AlignRight | Qt::AlignVCenter);
  auto* dates = new QLabel(
      qs(formatDate(project.startDate) + " – " + formatDate(project.endDate)), this);
  dates->setObjectName(QStringLiteral("project-dates"));
  row->addWidget(dates, 0, Qt::AlignRight | Qt::AlignVCenter);
}

// ---- window ----

MainWindow::MainWindow(AppState& state, QWidget* parent) : QWidget(parent), state_(state) {
  setObjectName(QStringLiteral("main"));
  setWindowTitle(qs(msg(Msg::appName)));
  setMinimumSize(1100, 700);
  resize(1440, 900);

  app_ = new QWidget(this);
  app_->setObjectName(QStringLiteral("app"));
  app_->setAttribute(Qt::WA_StyledBackground);
  auto* column = new QVBoxLayout(app_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  toolbar_ = new Toolbar(state_, app_);
  header_ = new ProjectHeader(app_);
  chart_ = new ChartView(state_, app_);
  column->addWidget(toolbar_);
  column->addWidget(header_);
  column->addWidget(chart_, 1);

  modalRoot_ = new QWidget(this);
  modalRoot_->setObjectName(QStringLiteral("modal-root"));
  modalRoot_->setAttribute(Qt::WA_StyledBackground);
  modalRoot_->hide();
  modal_ = new ModalHost(modalRoot_);
  focusRing_ = new FocusRing(this);
  toast_ = new Toast(this);
  dragTip_ = new QLabel(this);
  dragTip_->setObjectName(QStringLiteral("drag-tip"));
  dragTip_->setAttribute(Qt::WA_TransparentForMouseEvents);
  dragTip_->hide();
  printRoot_ = new QWidget(this);
  printRoot_->setObjectName(QStringLiteral("print-root"));
  printRoot_->hide();

  chart_->toast = [this](const std::string& text) { showToast(text); };
  chart_->dragTip = dragTip_;
  chart_->setFocus();
}

void MainWindow::placeInitially(const std::optional<WindowPlace>& remembered) {
  std::vector<ScreenArea> screens;
  const QScreen* primary = QGuiApplication::primaryScreen();
  if (primary) screens.push_back({primary->name(), primary->availableGeometry()});
  for (const QScreen* s : QGuiApplication::screens()) {
    if (s != primary) screens.push_back({s->name(), s->availableGeometry()});
  }
  // The window manager's frame is known only once the window shows: room for a title bar and
  // borders. A top-level window's position is its frame's.
  const QRect place = openingGeometry(remembered, screens, QMargins(2, 40, 2, 4));
  resize(place.size());
  move(place.topLeft());
  openMaximised_ = remembered && remembered->maximised &&
                   std::any_of(screens.begin(), screens.end(), [&](const ScreenArea& s) {
                     return s.name == remembered->screen;
                   });
}

void MainWindow::showPlaced() {
  if (openMaximised_) {
    showMaximized();
  } else {
    show();
  }
}

WindowPlace MainWindow::currentPlace() const {
  const QScreen* on = screen();
  const QRect normal = isMaximized() && normalGeometry().isValid() ? normalGeometry()
                                                                   : QRect(pos(), size());
  return {normal, isMaximized(), on ? on->name() : QString()};
}

void MainWindow::showStartupFailure(const QString& message) {
  for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) child->hide();
  auto* text = new QLabel(message, this);
  text->setObjectName(QStringLiteral("startup-failure"));
  text->setWordWrap(true);
  text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  text->setContentsMargins(16, 16, 16, 16);
  text->setTextInteractionFlags(Qt::TextSelectableByMouse);
  text->setGeometry(rect());
  text->show();
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(text);
}

void MainWindow::showToast(const std::string& text) {
  toast_->show(qs(text));
  dragTip_->raise();
}

void MainWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  app_->setGeometry(rect());
  modalRoot_->setGeometry(rect());
  modal_->place();
  toolbar_->placePopup();
  toast_->place();
}

bool MainWindow::focusNextPrevChild(bool next) {
  if (modal_->isDialogOpen()) return modal_->focusNextInDialog(next);
  return QWidget::focusNextPrevChild(next);
}

void MainWindow::closeEvent(QCloseEvent* event) {
  if (mayClose_ || !closeHandler_) {
    event->accept();
    return;
  }
  event->ignore();
  if (closing_) return;  // the pending work of an earlier request is still being written
  closing_ = true;
  // The handler may finish at once (nothing to write) or later (after a save).
  auto prevented = std::make_shared<bool>(false);
  auto inside = std::make_shared<bool>(true);
  auto closeNow = std::make_shared<bool>(false);
  closeHandler_([prevented] { *prevented = true; },
                [this, prevented, inside, closeNow] {
                  closing_ = false;
                  if (*prevented) return;
                  if (*inside) {
                    *closeNow = true;
                  } else {
                    destroyWindow();
                  }
                });
  *inside = false;
  if (*closeNow) {
    mayClose_ = true;
    event->accept();
  }
}

void MainWindow::destroyWindow() {
  mayClose_ = true;
  close();
}

}  // namespace bw
