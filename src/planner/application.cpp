/*
 * Puts the planner together and runs it from start-up to the end of the session. The Application
 * constructor makes the window first, then the host and screen ports, then persistence, dialogs,
 * commands and exports on top of them, and ties the toolbar, header and chart callbacks to these.
 * They share one state, whose change notices reach onChange, which refreshes toolbar, chart,
 * header and window title. start() begins a restore and finishStart loads its result; files handed
 * over and requests to end that come earlier are held until then. An end from outside runs through
 * endSession, which writes pending work or else tries a recovery copy.
 */
#include "planner/application.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileDialog>
#include <QIcon>
#include <QLibraryInfo>
#include <QMenu>
#include <QTranslator>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QPushButton>
#include <QPainter>
#ifndef BW_PNG_ICONS
#include <QSvgRenderer>
#endif
#include <QEventLoop>
#include <QPointer>
#include <QSessionManager>
#include <QTimer>
#include <algorithm>

#include "app/file_names.h"
#include "desktop/termination.h"
#include "document/file_format.h"
#include "document/messages.h"
#include "planner/chart_view.h"
#include "planner/dialogs/fields.h"
#include "planner/dialogs/forms.h"
#include "planner/dialogs/modal.h"
#include "planner/focus_return.h"
#include "planner/input_rules.h"
#include "planner/paper/export_dialog.h"
#include "planner/paper/exports.h"
#include "planner/progress_box.h"
#include "planner/toolbar.h"
#include "planning/contract_report.h"
#include "print/print_pages.h"
#include "print/qt_text.h"
#include "timeline/palette.h"

Q_LOGGING_CATEGORY(bwUi, "bw.ui")

namespace bw {
namespace {


// Builds the filter string Qt's file dialogs take. A filter "Project" with extensions "abc" and
// "xml" becomes "Project (*.abc *.xml)", and several filters are joined by ";;". Extensions are
// therefore given without a dot.
QString filterText(const std::vector<host::DialogFilter>& filters) {
  QStringList parts;
  for (const host::DialogFilter& f : filters) {
    QStringList patterns;
    for (const std::string& e : f.extensions) patterns << QStringLiteral("*.") + qs(e);
    parts << qs(f.name) + QStringLiteral(" (") + patterns.join(u' ') + QStringLiteral(")");
  }
  return parts.join(QStringLiteral(";;"));
}

// Answers after the current turn of event handling, as the host always does.
template <typename T>
void answerLater(QObject* context, host::Callback<T> done, host::Answer<T> answer) {
  // A zero timer fires once control is back in the event loop, so the caller has finished its own
  // work before the answer comes. If the context object is destroyed first, the answer is dropped.
  // The lambda is mutable because it moves the answer out.
  QTimer::singleShot(0, context, [done = std::move(done), answer = std::move(answer)]() mutable {
    if (done) done(std::move(answer));
  });
}

}  // namespace

// Blocks in a nested event loop until the user chooses. Escape or closing the box counts as
// Cancel, so false covers every way out but OK.
bool askOkCancel(QWidget* parent, const std::string& question) {
  FocusReturn focus(parent);
  QMessageBox box(QMessageBox::Question, qs(msg(Msg::appName)), qs(question),
                  QMessageBox::Ok | QMessageBox::Cancel, parent);
  box.button(QMessageBox::Ok)->setText(QStringLiteral("OK"));
  box.button(QMessageBox::Cancel)->setText(qs(msg(Msg::cancel)));
  // Enter on an unread question answers no: these questions guard deletions and replacements.
  box.setDefaultButton(QMessageBox::Cancel);
  return box.exec() == QMessageBox::Ok;
}

// Gives the icon in six sizes, so that a small title bar and a large task switcher each find a
// picture near the size they need instead of scaling one.
QIcon programIcon() {
  QIcon icon;
#ifdef BW_PNG_ICONS
  // Drawn from the SVG when the program was built (see the icons in the resources).
  for (int size : {16, 24, 32, 48, 64, 256}) {
    icon.addFile(QStringLiteral(":/balkwerk/icons/%1.png").arg(size), QSize(size, size));
  }
  return icon;
#else
  QSvgRenderer renderer(QStringLiteral(":/balkwerk/icon.svg"));
  for (int size : {16, 24, 32, 48, 64, 256}) {
    QPixmap pixmap(size, size);
    // A new QPixmap holds undefined pixels; without this fill they would show through the
    // transparent parts of the drawing.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    renderer.render(&painter);
    // The painter must let go of the pixmap before the icon takes its copy.
    painter.end();
    icon.addPixmap(pixmap);
  }
  return icon;
#endif
}

// Loads Qt's own Dutch texts, such as those in its standard dialogs. The application object owns
// each installed translator. A missing translation is logged and the program goes on with Qt's
// built-in texts.
void installDutchTranslations(QCoreApplication& app) {
  const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  for (const char* name : {"qtbase_nl"}) {
    auto* translator = new QTranslator(&app);
    if (translator->load(QString::fromLatin1(name), folder)) {
      QCoreApplication::installTranslator(translator);
    } else {
      qCWarning(bwUi) << "no Dutch translation" << name << "in" << folder;
      delete translator;
    }
  }
}

// The style sheet with its "@name" colours taken from the palette.
QString styleSheet() {
  // Compiled-in resource; if it cannot be opened the result is an empty sheet, which leaves the
  // widgets in their default look.
  QFile file(QStringLiteral(":/balkwerk/balkwerk.qss"));
  if (!file.open(QIODevice::ReadOnly)) return {};
  QString sheet = QString::fromUtf8(file.readAll());
  for (const NamedColour& c : styleSheetColours()) {
    // Plain text replacement of every occurrence, in the order of the list. If one name begins
    // another, as "line" begins "line-strong", the longer one has to come first in the list, or
    // its start is replaced by the shorter one's colour.
    sheet.replace(QLatin1Char('@') + qs(c.name), qs(c.value));
  }
#ifdef BW_PNG_ICONS
  // Without Qt's SVG image plugin the sheet's SVG images come as PNG files drawn when the
  // program was built.
  sheet.replace(QStringLiteral(":/balkwerk/chevron-down.svg"),
                QStringLiteral(":/balkwerk/icons/chevron-down.png"));
#endif
  return sheet;
}

// ---- desktop host ----

std::string dialogStartPath(const std::optional<std::string>& currentFile,
                            const std::string& lastFolder, const std::string& home,
                            const std::string& defaultName) {
  // An absolute default name already says where to go, so it is returned whole and the folders
  // below play no part.
  if (!defaultName.empty() && QDir::isAbsolutePath(qs(defaultName))) return defaultName;
  std::string folder = home;
  // The folder of the open file goes before the last folder used, and home is left for when
  // neither is known. With /a/plan open, last folder /b and default name "out.pdf" the result is
  // /a/out.pdf; with no file open it is /b/out.pdf.
  if (currentFile && !currentFile->empty()) {
    folder = QFileInfo(qs(*currentFile)).absolutePath().toStdString();
  } else if (!lastFolder.empty()) {
    folder = lastFolder;
  }
  // An open dialog passes no name and gets the bare folder to start in.
  if (defaultName.empty()) return folder;
  return QDir(qs(folder)).filePath(qs(defaultName)).toStdString();
}

// currentFile is a callback set from outside, asked anew for each dialog so that it follows the
// document now open. Left unset, it counts as no open file.
QString DesktopHost::startPath(const std::string& name) const {
  return qs(dialogStartPath(currentFile ? currentFile() : std::nullopt, lastFolder_,
                            QDir::homePath().toStdString(), name));
}

// A cancelled dialog gives an empty path and leaves the remembered folder as it was.
void DesktopHost::remember(const QString& path) {
  if (!path.isEmpty()) lastFolder_ = QFileInfo(path).absolutePath().toStdString();
}

void DesktopHost::openFileDialog(host::OpenDialogOptions options,
                                 host::Callback<std::optional<std::string>> done) {
  // The lambda limits the life of the focus guard to the dialog itself: it ends before the path is
  // remembered and the answer is queued.
  const QString path = [&] {
    FocusReturn focus(window_);
    return QFileDialog::getOpenFileName(window_, qs(options.title), startPath({}),
                                        filterText(options.filters));
  }();
  remember(path);
  // Cancelling is not a failure: the answer is a success without a value, and callers must check
  // for that before using the path.
  answerLater<std::optional<std::string>>(
      window_, std::move(done),
      host::Answer<std::optional<std::string>>::success(
          path.isEmpty() ? std::nullopt : std::optional(path.toStdString())));
}

// Works like openFileDialog, but the start path takes the caller's default name into account,
// which may be a bare file name or an absolute path.
void DesktopHost::saveFileDialog(host::SaveDialogOptions options,
                                 host::Callback<std::optional<std::string>> done) {
  const QString path = [&] {
    FocusReturn focus(window_);
    return QFileDialog::getSaveFileName(window_, qs(options.title), startPath(options.defaultPath),
                                        filterText(options.filters));
  }();
  remember(path);
  answerLater<std::optional<std::string>>(
      window_, std::move(done),
      host::Answer<std::optional<std::string>>::success(
          path.isEmpty() ? std::nullopt : std::optional(path.toStdString())));
}

// Picks the file here and leaves the reading, with its limit of maxBytes, to readImageFile, which
// also takes over the callback. Only a cancelled dialog is answered from this method, with a
// success that holds no image.
void DesktopHost::chooseImageFile(host::OpenDialogOptions options, std::size_t maxBytes,
                                  host::Callback<std::optional<host::ChosenImage>> done) {
  const QString path = [&] {
    FocusReturn focus(window_);
    return QFileDialog::getOpenFileName(window_, qs(options.title), startPath({}),
                                        filterText(options.filters));
  }();
  remember(path);
  if (path.isEmpty()) {
    answerLater<std::optional<host::ChosenImage>>(
        window_, std::move(done), host::Answer<std::optional<host::ChosenImage>>::success(std::nullopt));
    return;
  }
  readImageFile(path.toStdString(), maxBytes, std::move(done));
}

// The callback is optional, and it hears success even when no window is attached.
void DesktopHost::setWindowTitle(std::string title, host::Callback<host::Done> done) {
  if (window_) window_->setWindowTitle(qs(title));
  if (done) answerLater<host::Done>(window_, std::move(done), host::Answer<host::Done>::success({}));
}

void DesktopHost::registerCloseHandler(host::CloseHandler handler) {
  if (window_) window_->setCloseHandler(std::move(handler));
}

void DesktopHost::destroyWindow() {
  if (window_) window_->destroyWindow();
}

// ---- the screen port ----

void WidgetUi::confirm(const std::string& question, std::function<void(bool)> answer) {
  // The answer runs before confirm returns, unlike the host's dialogs, whose answers come in a
  // later turn of the event loop.
  answer(askOkCancel(&window_, question));
}

void WidgetUi::askOutsideChange(std::function<void(OutsideChange)> answer) {
  // Stays none when the user cancels, presses Escape or closes the box, so leaving the question
  // changes nothing.
  OutsideChange choice = OutsideChange::none;
  {
    // The inner block ends the message box and its focus guard before the answer runs: the answer
    // may well open the next dialog, for example after "save as".
    FocusReturn focus(&window_);
    QMessageBox box(QMessageBox::Warning, qs(msg(Msg::appName)), qs(msg(Msg::outsideChange)),
                    QMessageBox::NoButton, &window_);
    QPushButton* reload = box.addButton(qs(msg(Msg::reload)), QMessageBox::ActionRole);
    QPushButton* saveAs = box.addButton(qs(msg(Msg::saveAsEllipsis)), QMessageBox::ActionRole);
    QPushButton* overwrite = box.addButton(qs(msg(Msg::overwrite)), QMessageBox::DestructiveRole);
    QPushButton* cancel = box.addButton(qs(msg(Msg::cancel)), QMessageBox::RejectRole);
    // Enter keeps both versions: the safe choice.
    box.setDefaultButton(saveAs);
    // With several custom buttons Qt may not find the one Escape stands for, so it is named.
    box.setEscapeButton(cancel);
    box.exec();
    if (box.clickedButton() == reload) choice = OutsideChange::reload;
    if (box.clickedButton() == saveAs) choice = OutsideChange::saveAs;
    if (box.clickedButton() == overwrite) choice = OutsideChange::overwrite;
  }
  answer(choice);
}

// Called again and again during one read. The first call makes the box, later ones move its bar;
// each call also replaces the cancel function, which the button looks up when it is pressed rather
// than keeping the first one.
void WidgetUi::showReadProgress(int percent, std::function<void()> cancel) {
  readCancel_ = std::move(cancel);
  if (!readBox_) {
    // Not modal: the window keeps answering (and can be closed) while the file is read.
    QProgressDialog* box = makeProgressBox(&window_, qs(msg(Msg::open)));
    box->setObjectName(QStringLiteral("readProgress"));
    box->setRange(0, 100);
    // Closing the box, as hideReadProgress does, also deletes it. The hide() after a cancel leaves
    // it in existence.
    box->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(box, &QProgressDialog::canceled, box, [this, box] {
      if (readCancel_) readCancel_();
      box->hide();
    });
    readBox_ = box;
  }
  // The button is set up once, while the box is still hidden. A read that gives no cancel function
  // gets a box without a button.
  const bool firstTime = !readBox_->isVisible();
  if (firstTime) {
    if (readCancel_) {
      readBox_->setCancelButtonText(qs(msg(Msg::cancel)));
    } else {
      readBox_->setCancelButton(nullptr);
    }
  }
  // Percentages outside the range are clamped, so 104 shows as 100. The value is set before the
  // box is shown, so it opens at the right place.
  readBox_->setValue(std::clamp(percent, 0, 100));
  if (firstTime) readBox_->show();
}

void WidgetUi::showImportReport(const std::vector<std::string>& notFitted) {
  FocusReturn focus(&window_);
  QMessageBox box(QMessageBox::Information, qs(msg(Msg::importTitle)),
                  qs(msg(notFitted.empty() ? Msg::importAllFitted : Msg::importNotFitted)),
                  QMessageBox::NoButton, &window_);
  box.setObjectName(QStringLiteral("importReport"));
  QStringList lines;
  for (const std::string& line : notFitted) lines << QStringLiteral("• ") + qs(line);
  box.setInformativeText(lines.join(u'\n'));
  // The report can be selected, and "Kopiëren" puts all of it on the clipboard (for a mail to
  // whoever made the file).
  box.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  // With nothing left out there is nothing to copy, so the button is absent and copy stays null;
  // the loop below tests for that.
  QPushButton* copy =
      notFitted.empty() ? nullptr : box.addButton(qs(msg(Msg::copyReport)), QMessageBox::ActionRole);
  QPushButton* close = box.addButton(qs(msg(Msg::close)), QMessageBox::AcceptRole);
  box.setDefaultButton(close);
  box.setEscapeButton(close);
  // Any button ends exec(), also the copy button. The loop opens the report again after a copy, so
  // that it closes only when the user chooses to close it.
  do {
    box.exec();
    if (copy && box.clickedButton() == copy) {
      QGuiApplication::clipboard()->setText(box.text() + u'\n' + lines.join(u'\n') + u'\n');
    }
  } while (copy && box.clickedButton() == copy);
}

void WidgetUi::hideReadProgress() {
  // Cleared before closing: QProgressDialog emits canceled when it is closed, and a cancel
  // function still in place would then stop a read that may have ended well.
  readCancel_ = {};
  if (readBox_) readBox_->close();
}

void WidgetUi::openProjectSettings(const std::string& message) {
  // The dialogs are made after this object and handed in by setDialogs; until then the request is
  // dropped.
  if (dialogs_) dialogs_->openProjectSettings(message);
}

bool WidgetUi::isDialogOpen() { return window_.modal()->isDialogOpen(); }

void WidgetUi::closeDialog() { window_.modal()->closeDialog(); }

// ---- the editing commands' port ----

void WindowEditor::openTaskDialog(std::optional<std::string> taskId,
                                  std::optional<std::string> phaseId) {
  dialogs_.openTaskDialog(std::move(taskId), std::move(phaseId));
}

void WindowEditor::openMilestoneDialog(std::optional<std::string> milestoneId) {
  dialogs_.openMilestoneDialog(std::move(milestoneId));
}

void WindowEditor::startPhaseRename(const std::string& phaseId) {
  window_.chart()->startPhaseRename(phaseId);
}

void WindowEditor::confirmDelete(const std::string& question, std::function<void(bool)> answer) {
  // Answers before it returns, so the command that asked carries on within the same call.
  answer(askOkCancel(&window_, question));
}

bool WindowEditor::isDialogOpen() { return window_.modal()->isDialogOpen(); }

std::optional<IsoDate> WindowEditor::leftEdgeDate() { return window_.chart()->leftEdgeDate(); }

// Makes the field being edited apply its change by taking the focus from it, then finds a place
// for the keyboard. endSession relies on this before the document is written.
void WidgetUi::releaseFocus() {
  // Guarded pointer: losing the focus can delete the field, and the pointer is then null in the
  // check below.
  QPointer<QWidget> focused = QApplication::focusWidget();
  // Only a field being typed in holds a change that leaving it applies; the chart or a button
  // keeps the focus, so the keyboard does not lose its place over a save, New or Open.
  if (!focused || focused == &window_ || !isTypingTarget(focused)) return;
  focused->clearFocus();
  // The field stays (a form's field after Ctrl+S) or is gone (the phase name field closes):
  // the keyboard goes back to it, or to the chart.
  if (focused && focused->isVisible() && focused->isEnabled()) {
    focused->setFocus(Qt::OtherFocusReason);
  } else if (window_.chart()) {
    window_.chart()->setFocus(Qt::OtherFocusReason);
  }
}

// ---- application ----

Application::Application(std::unique_ptr<host::HostServices> host, std::unique_ptr<UiPort> ui) {
  // Every widget writes in the interface font; the style sheet only sets the sizes.
  if (QApplication::font().family() != interfaceFontFamily()) {
    // Starts from the present application font, so that only the family changes and size and
    // weight stay.
    QFont font = QApplication::font();
    font.setFamily(interfaceFontFamily());
    QApplication::setFont(font);
  }
  // Made before the ports, because the default host and the default screen port are both built
  // around this window.
  window_ = std::make_unique<MainWindow>(state_);
  if (host) {
    host_ = std::move(host);
  } else {
    auto desktop = std::make_unique<DesktopHost>();
    desktop->attach(window_.get());
    // Reads the path from the state at each call, so dialogs follow the document after New, Open
    // or Save as.
    desktop->currentFile = [this] { return state_.filePath; };
    host_ = std::move(desktop);
  }
  // A screen port passed in replaces the widgets; it must be ready for use now, since persistence
  // gets it next.
  ui_ = ui ? std::move(ui) : std::make_unique<WidgetUi>(*window_);
  scheduler_ = makeQtScheduler();
  persistence_ = std::make_unique<Persistence>(state_, *host_, *ui_, *scheduler_);
  dialogs_ = std::make_unique<EditorDialogs>(state_, *window_->modal(), *host_);
  // The screen port came first, so it gets the dialogs afterwards. A port of another type is left
  // alone.
  if (auto* widgets = dynamic_cast<WidgetUi*>(ui_.get())) widgets->setDialogs(dialogs_.get());
  editor_ = std::make_unique<WindowEditor>(*window_, *dialogs_);
  commands_ = std::make_unique<EditingCommands>(state_, *editor_);
  exports_ = new Exports(state_, *host_, [this](const std::string& text) { ui_->showToast(text); },
                         window_.get());
  exportDialog_ = new ExportDialog(state_, *window_->modal(), *exports_);
  // Wired last: the callbacks reach into the objects made above through this.
  wireToolbar();
  installInputRules();
}

// Connects each button and header callback to the object that does the work. The callbacks capture
// this and look the members up when they run, so they must not be called once the members are
// gone.
void Application::wireToolbar() {
  Toolbar::Actions actions;
  actions.newProject = [this] { persistence_->newCommand(); };
  actions.open = [this] { persistence_->openCommand(); };
  actions.save = [this] { persistence_->saveCommand(false); };
  actions.saveAs = [this] { persistence_->saveCommand(true); };
  actions.settings = [this] { dialogs_->openProjectSettings(); };
  actions.addTask = [this] { commands_->addTask(); };
  actions.addPhase = [this] { commands_->addPhase(); };
  actions.addMilestone = [this] { commands_->addMilestone(); };
  actions.today = [this] { window_->chart()->scrollToToday(); };
  actions.zoom = [this](ZoomLevel level) { commands_->setZoom(level); };
  actions.exportPdf = [this] { exportDialog_->open(); };
  actions.print = [this] { exportDialog_->open(); };
  actions.exportCsv = [this] { exports_->exportCsvFile(); };
  actions.exportMspdi = [this] { exports_->exportMspdiFile(); };
  // Two steps: the dialog asks for the week, and its callback then exports that week.
  actions.weekReport = [this] {
    dialogs_->openWeekReport([this](IsoWeek week) { exports_->exportWeekReport(week); });
  };
  actions.lookahead = [this] { exports_->exportLookahead(); };
  actions.fillRecent = [this](QMenu* menu) { fillRecentMenu(menu); };
  window_->toolbar()->setActions(std::move(actions));
  window_->projectHeader()->onCriticalPath = [this] { commands_->toggleCriticalPath(); };
  window_->projectHeader()->onRegister = [this] { dialogs_->openRegister(); };
  window_->projectHeader()->onFitPeriod = [this] { fitProjectPeriod(state_); };
  wireProgress();
  window_->chart()->zoomStep = [this](int direction) { commands_->stepZoom(direction); };
  window_->chart()->openTaskDialog = [this](const std::string& id) {
    dialogs_->openTaskDialog(id, std::nullopt);
  };
  window_->chart()->openMilestoneDialog = [this](const std::string& id) {
    dialogs_->openMilestoneDialog(id);
  };
}

void Application::wireProgress() {
  ProjectHeader* header = window_->projectHeader();
  header->onStatusDate = [this](IsoDate date) {
    // The field shows today when the plan has no peildatum of its own: keeping today there
    // changes nothing.
    if (!state_.file.project.statusDate && date == todayIso()) return;
    setStatusDate(state_, date);
  };
  header->onStatusDateInvalid = [this, header] {
    window_->showToast(std::string(msg(Msg::statusDateInvalid)));
    // The field still holds the refused entry, so it is put back on the date the plan counts with.
    header->statusDateField()->setDate(statusDateOf(state_.file));
  };
  // Removes the plan's own date instead of storing today's, so the plan goes on following the
  // calendar day.
  header->onStatusDateToday = [this] { setStatusDate(state_, std::nullopt); };
  // Taking a baseline over an existing one loses the old one, so that is asked first; a first
  // baseline is taken at once.
  header->onTakeBaseline = [this] {
    if (const auto& baseline = state_.file.project.baseline) {
      const std::string question =
          msgWith(Msg::baselineReplaceAsk, {{"basisplanning", baselineLabel(*baseline)}});
      if (!askOkCancel(window_.get(), question)) return;
    }
    state_.showBaseline = true;  // a new basisplanning is shown, whatever was chosen before
    takeBaselineNow(state_);
    window_->showToast(baselineLabel(*state_.file.project.baseline));
  };
  header->onClearBaseline = [this] {
    const auto& baseline = state_.file.project.baseline;
    if (!baseline) return;
    // The label is made into text before the baseline is cleared, as the reference above points
    // into the state.
    const std::string question =
        msgWith(Msg::baselineClearAsk, {{"basisplanning", baselineLabel(*baseline)}});
    if (askOkCancel(window_.get(), question)) clearBaseline(state_);
  };
  header->onToggleBaseline = [this] {
    state_.showBaseline = !state_.showBaseline;
    state_.notifyChange(ChangeKind::all);
  };
  header->onToggleLookahead = [this] {
    state_.lookaheadOnly = !state_.lookaheadOnly;
    state_.notifyChange(ChangeKind::all);
  };
  header->onRecalculate = [this] { recalculate(); };
  header->onShiftForecast = [this] {
    // Worked out afresh at the click, so that the question names the number and end date of the
    // plan as it now stands.
    const Forecast forecast = currentForecast(state_);
    // A cycle is reported but does not stop the command: whatever can still move is offered below.
    if (!forecast.cycle.empty()) window_->showToast(forecastCycleMessage(forecast.cycle));
    if (forecast.moving.empty()) {
      window_->showToast(std::string(msg(Msg::shiftForecastNothing)));
      return;
    }
    // Reached only with something to move; the forecast must then have an end date, as it is read
    // without a check.
    const std::string end = dayText(*forecast.end);
    const std::string question =
        forecast.moving.size() == 1
            ? msgWith(Msg::shiftForecastAskOne, {{"datum", end}})
            : msgWith(Msg::shiftForecastAsk,
                      {{"n", std::to_string(forecast.moving.size())}, {"datum", end}});
    if (askOkCancel(window_.get(), question)) shiftToForecast(state_);
  };
}

void Application::installInputRules() {
  // The keyboard's counterpart of the toolbar wiring: both lead to the same persistence and
  // command objects, so a shortcut and its button behave alike apart from saving, which goes
  // through saveShortcut.
  InputRules::Handlers handlers;
  handlers.save = [this](bool saveAs) { saveShortcut(saveAs); };
  handlers.open = [this] { persistence_->openCommand(); };
  handlers.newProject = [this] { persistence_->newCommand(); };
  // Undo and redo wait while a drag holds an item: the drag ends on the document it began on.
  handlers.undo = [this] { if (!window_->chart()->dragging()) state_.undoEdit(); };
  handlers.redo = [this] { if (!window_->chart()->dragging()) state_.redoEdit(); };
  handlers.deleteSelection = [this] { commands_->deleteSelection(); };
  handlers.openSelection = [this] { commands_->openSelection(); };
  handlers.recalculate = [this] { recalculate(); };
  new InputRules(*window_, *window_->modal(), *window_->toolbar(), std::move(handlers));
}

void Application::recalculate() {
  // Not while a drag holds an item: the drag ends on the document it began on.
  if (window_->chart()->dragging()) return;
  window_->showToast(recalculatePlanNow(state_));
}

// Saves in three steps: the focused field applies its change, an open form is submitted, and the
// document is written. With a wrong value in an open form the submit fails, the focus goes back to
// the field and nothing is saved.
void Application::saveShortcut(bool saveAs) {
  // Remembered before the commit, which can move the focus or delete the field; the guarded
  // pointer is null in the latter case.
  QPointer<QWidget> focused = QApplication::focusWidget();
  persistence_->commitFocusedField([this, saveAs, focused] {
    ModalHost& modal = *window_->modal();
    if (modal.isDialogOpen() && !modal.submitOpenDialog()) {
      // The form shows its message; the user goes on where they were.
      if (focused && modal.isDialogOpen()) focused->setFocus(Qt::OtherFocusReason);
      return;
    }
    persistence_->saveCommand(saveAs);
  });
}

Application::~Application() {
  // Goes before everything else, so that no termination signal calls into a half-dismantled
  // application. The session manager's connection hangs on the same object and ends with it.
  signals_.reset();
  // The persistence goes first: no host answer may reach it once it is gone.
  persistence_.reset();
}

void Application::endSession(std::function<void()> done) {
  // A second request while one is under way is ignored, and its done is not called.
  if (ending_) return;
  ending_ = true;
  exports_->cancelRunning();
  // A field being edited applies its change before the document is written.
  ui_->releaseFocus();
  // Shared by the two callbacks below, which may run after this function has returned.
  auto failed = std::make_shared<bool>(false);
  // The first callback is the handler's way to hold the window open. Here it cannot be held, so
  // the call is noted as work that was not saved.
  persistence_->closeRequestHandler([failed] { *failed = true; },
                                    [this, failed, done = std::move(done)] {
    // Clears the flag before calling done, so that done may itself begin a new end of session.
    auto finish = [this, done] {
      ending_ = false;
      if (done) done();
    };
    if (!*failed) return finish();
    qCWarning(bwUi) << "the pending work could not be written; writing a recovery copy";
    // Set before the copy is tried: endSessionAndQuit ends the program with this code, even when
    // the copy succeeds.
    exitCode_ = 1;
    writeRecoveryCopy(finish);
  });
}

namespace {

// The folders an emergency copy may go to, in order, and the copy's contents.
struct RecoveryJob {
  std::string name;
  std::string text;
  // Tried from front to back until one takes the file.
  std::vector<std::string> folders;
  // Empty when the program's paths could not be found; the copy is then written without a session
  // record pointing to it.
  std::optional<std::string> sessionPath;
  // Called at the end of every route, with or without a copy written, so that the end of the
  // session is not held up.
  std::function<void()> then;
};

// Writes to folder i and, if that fails, calls itself from the answer with i + 1. With three
// folders of which the first refuses, the second gets the copy and the third is not touched. The
// host must live until the last answer; the job is kept alive by the callbacks.
void tryRecoveryFolder(host::HostServices& host, std::shared_ptr<RecoveryJob> job, std::size_t i) {
  if (i >= job->folders.size()) {
    qCCritical(bwUi) << "no recovery copy could be written; the last changes are lost";
    return job->then();
  }
  const std::string path = QDir(qs(job->folders[i])).filePath(qs(job->name)).toStdString();
  host.writeTextFile(path, job->text, [&host, job, i, path](host::Answer<host::Done> written) {
    if (!written.ok()) return tryRecoveryFolder(host, job, i + 1);
    qCCritical(bwUi) << "the work that could not be saved is in the recovery copy" << path.c_str();
    if (!job->sessionPath) return job->then();
    // The next start opens the copy and says what it is.
    host.writeTextFile(*job->sessionPath, serializeSessionRecord(SessionRecord{path, false}),
                       [job](host::Answer<host::Done> recorded) {
                         // The copy itself is already on disk, so a failed record is logged and
                         // the ending goes on.
                         if (!recorded.ok()) qCWarning(bwUi) << "session:" << recorded.error.c_str();
                         job->then();
                       });
  });
}

}  // namespace

void Application::writeRecoveryCopy(std::function<void()> then) {
  auto job = std::make_shared<RecoveryJob>();
  // The same clock names the copies of held-back saves.
  const LocalTime now = scheduler_->localTime();
  job->name = recoveryFileName(now.year, now.month, now.day, now.hour, now.minute, now.second);
  // Turned into text now, so the copy holds the document as it was here, however long the writes
  // take.
  job->text = serializeProject(state_.file);
  job->then = std::move(then);
  host_->appPaths([this, job](host::Answer<host::AppPaths> paths) {
    // The same folders the next start looks in, the data folder first when there is one.
    job->folders = Persistence::recoveryFolders(
        paths.ok() ? QFileInfo(qs(paths.value->autosave)).absolutePath().toStdString()
                   : std::string());
    if (paths.ok()) {
      job->sessionPath = paths.value->session;
    } else {
      // Without paths an empty data folder was passed in, so the first entry is not a real place
      // and is dropped. The list must hold at least that entry.
      job->folders.erase(job->folders.begin());
    }
    tryRecoveryFolder(*host_, job, 0);
  });
}

void Application::fillRecentMenu(QMenu* menu) {
  // May refer to the list that loadRecent refreshes, so it is read before that call at the end and
  // not after it.
  const std::vector<RecentProject>& recent = persistence_->recentProjects();
  if (recent.empty()) menu->addAction(qmsg(Msg::recentNone))->setEnabled(false);
  for (const RecentProject& project : recent) {
    const QFileInfo file(qs(project.path));
    QString text = file.fileName() + QStringLiteral(" — ") + file.absolutePath();
    if (project.missing) {
      std::string missing(msg(Msg::recentMissing));
      // The 6 is the length of "{naam}". The message text must contain that placeholder, since the
      // position found is used unchecked.
      missing.replace(missing.find("{naam}"), 6, file.fileName().toStdString());
      text = qs(missing);
    }
    QAction* action = menu->addAction(text);
    action->setToolTip(qs(project.path));
    // Copied for the handler below, which runs long after this loop has moved on.
    const std::string path = project.path;
    const bool missing = project.missing;
    QObject::connect(action, &QAction::triggered, window_.get(), [this, path, missing] {
      // Choosing a file that is gone takes it off the list instead of trying to open it.
      if (missing) return persistence_->forgetRecent(path);
      persistence_->openPath(path);
    });
  }
  if (!recent.empty()) {
    menu->addSeparator();
    QObject::connect(menu->addAction(qmsg(Msg::recentClear)), &QAction::triggered, window_.get(),
            [this] { persistence_->forgetRecent(std::string()); });
  }
  // Whether the files are still there is looked at again for the next time the menu opens.
  persistence_->loadRecent(state_.filePath);
}

// Brings the window in line with the state. A change of kind all rebuilds toolbar, chart and
// header; other kinds refresh just the save status. The title is set either way.
void Application::onChange(ChangeKind kind) {
  // A generation other than the one last shown means another document has been loaded. A dialog
  // still open belongs to the old one and is closed.
  const bool sameDocument = state_.documentGeneration == shownGeneration_;
  if (!sameDocument) {
    shownGeneration_ = state_.documentGeneration;
    if (window_->modal()->isDialogOpen()) window_->modal()->closeDialog();
  }
  if (kind == ChangeKind::all) {
    window_->toolbar()->rebuild();
    window_->chart()->refreshPlanner();
    // Read after refreshPlanner, so that the header below speaks of the plan as just changed. It
    // can be null, hence the fallbacks.
    const ChartModel* model = window_->chart()->model();
    // An edit that moves the plan further past the project's end (a push, Doorschuiven) says so.
    const auto past = pastPeriodOf(model);
    // Speaks up when the plan first passes the period, ends later than before, or has more items
    // beyond it. Going from 2 items to 3 gives a message, from 3 to 2 with the same last day does
    // not. A newly loaded document gives none.
    if (sameDocument && past &&
        (!shownPast_ || past->last > shownPast_->last ||
         past->tasks + past->milestones > shownPast_->tasks + shownPast_->milestones)) {
      window_->showToast(pastPeriodText(*past) + ".");
    }
    // Stored also when nothing is past the period, so that a later crossing counts as new.
    shownPast_ = past;
    std::optional<TermSummary> term;
    const IsoDate statusDate = statusDateOf(state_.file);
    if (state_.file.project.contract) {
      // Uses the chart's calendar when there is one, and otherwise builds the same from the
      // project's settings.
      term = model
                 ? termSummary(state_.file, model->calendar(), statusDate)
                 : termSummary(state_.file, WorkCalendar(state_.file.project.calendar), statusDate);
    }
    window_->projectHeader()->build(
        state_.file.project, model ? model->planning().conflicts : 0, state_.showCritical,
        term ? term->line : std::string(), term && term->late, progressFacts(model),
        past ? pastPeriodText(*past) : std::string(),
        state_.showCritical
            ? planEndText(state_.file,
                          model ? model->calendar() : WorkCalendar(state_.file.project.calendar),
                          term ? std::optional(term->outcome.deadline) : std::nullopt)
            : std::string());
  } else {
    window_->toolbar()->refreshSaveStatus();
  }
  host_->setWindowTitle(windowTitleFor(state_), [](host::Answer<host::Done> answer) {
    if (!answer.ok()) qCWarning(bwUi) << "title:" << answer.error.c_str();
  });
}

std::optional<PastPeriod> Application::pastPeriodOf(const ChartModel* model) const {
  // The phases' spans tell at once whether any task ends after the period (the common case:
  // none); only then are the tasks counted.
  if (model && !state_.lookaheadOnly &&
      model->index().phases.size() == state_.file.phases.size()) {
    // The shortcut holds only if the model covers the whole plan, hence the test on the
    // vooruitblik and the number of phases. Milestones are compared one by one; tasks through the
    // end of their phase, where an empty summary is skipped. An item on the end date itself is
    // still inside.
    const IsoDate end = state_.file.project.endDate;
    bool beyond = std::any_of(state_.file.milestones.begin(), state_.file.milestones.end(),
                              [&](const Milestone& m) { return m.date > end; });
    for (const auto& [id, summary] : model->index().summaries) {
      beyond = beyond || (summary && summary->end > end);
    }
    if (!beyond) return std::nullopt;
  }
  // The full count, reached when something lies beyond the period or the model could not tell.
  return pastProjectPeriod(state_.file);
}

ProgressFacts Application::progressFacts(const ChartModel* model) {
  ProgressFacts facts;
  facts.statusDate = statusDateOf(state_.file);
  facts.hasBaseline = state_.file.project.baseline.has_value();
  facts.showBaseline = state_.showBaseline;
  facts.lookaheadOnly = state_.lookaheadOnly;
  // The chart may show only the vooruitblik: the line speaks of the whole plan.
  std::optional<Forecast> whole;
  // Points either into the chart's model or to the local copy above, which is declared out here so
  // that it lives as long as the pointer. It stays null, and the line empty, when the plan has
  // neither a status date nor a baseline.
  const Forecast* forecast = nullptr;
  if (state_.file.project.statusDate || state_.file.project.baseline) {
    if (model && model->forecast() && !state_.lookaheadOnly) {
      forecast = &*model->forecast();
    } else {
      whole = currentForecast(state_);
      forecast = &*whole;
    }
  }
  if (forecast && forecast->end) {
    facts.line = msgWith(Msg::forecastEnd, {{"datum", dayText(*forecast->end)}});
    // The counts are added only when above zero, with wording of their own for one. One task
    // behind and two milestones at risk give three parts separated by dots: the end date, the
    // single form and the plural form.
    if (forecast->behind > 0) {
      facts.line +=
          " · " + (forecast->behind == 1
                       ? std::string(msg(Msg::taskBehind))
                       : msgWith(Msg::tasksBehind, {{"n", std::to_string(forecast->behind)}}));
    }
    if (forecast->atRisk > 0) {
      facts.line +=
          " · " + (forecast->atRisk == 1
                       ? std::string(msg(Msg::milestoneAtRiskCount))
                       : msgWith(Msg::milestonesAtRisk, {{"n", std::to_string(forecast->atRisk)}}));
    }
    // Late means the forecast ends after the plan's own last day; the same day is not late, and
    // neither is a plan without a last day.
    const auto last = planLastDay(state_.file);
    facts.late = last && *forecast->end > *last;
  }
  return facts;
}

void Application::start(std::function<void()> ready, std::optional<std::string> file) {
  // From here on an end from outside is never the default one (the process killed): before the
  // restored project is on screen it waits for it, then ends the session like any other.
  signals_ = std::make_unique<TerminationSignals>([this] {
    // Three cases: a running program ends its session, one whose start failed just exits, and one
    // still starting remembers the signal for finishStart or startupFailed to act on.
    if (started_) return endSessionAndQuit();
    if (startFailed_) return QCoreApplication::exit(exitCode_);  // nothing of the user's is open
    signalBeforeStart_ = true;
  });
  persistence_->installHooks();
  // Subscribed before the restore begins, so that no change notice from the loading on is missed.
  state_.subscribe(this, [this](ChangeKind kind) { onChange(kind); });
  // Receives the restored project. An exception is turned into the failure screen here, since it
  // must not travel on into the event loop; ready is then not called.
  auto loaded = [this, ready](RestoredProject restored) {
    try {
      finishStart(std::move(restored));
    } catch (const std::exception& e) {
      startupFailed(e.what());
      return;
    } catch (...) {
      startupFailed(std::string(msg(Msg::unknownError)));
      return;
    }
    if (ready) ready();
  };
  if (file) {
    persistence_->restoreWithFile(*file, loaded);
  } else {
    persistence_->restoreLastProject(loaded);
  }
}

// Serves a request to show the window, with or without a file. An empty path just brings the
// window forward.
void Application::handleRequest(const std::string& path) {
  // Removes the minimised flag and keeps the rest, so a maximised window comes back maximised.
  window_->setWindowState((window_->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
  window_->show();
  window_->raise();
  window_->activateWindow();
  if (path.empty()) return;
  // There is room for one file: a newer request replaces one still waiting.
  heldFile_ = path;
  openHeldFile();
}

// A running export counts as well, although it need not have a modal window.
bool Application::modalOperationRunning() const {
  return QApplication::activeModalWidget() != nullptr || exports_->busy();
}

void Application::openHeldFile() {
  if (!heldFile_ || heldWaiting_ || !started_) return;  // start-up opens it when it is done
  if (modalOperationRunning()) {
    // Checked again shortly: modal dialogs and message boxes give no signal when they close.
    heldWaiting_ = true;
    QTimer::singleShot(100, window_.get(), [this] {
      heldWaiting_ = false;
      openHeldFile();
    });
    return;
  }
  // Taken out and cleared before opening, so that a call arriving while the file is being opened
  // does not open it twice.
  const std::string path = std::move(*heldFile_);
  heldFile_.reset();
  persistence_->openPath(path);
}

void Application::startupFailed(const std::string& message) {
  qCCritical(bwUi) << "start-up failed:" << message.c_str();
  startFailed_ = true;
  window_->showStartupFailure(qs(message));
  // The signal came too early to be handled; with no project open there is no session to write, so
  // the program exits directly.
  if (signalBeforeStart_) QCoreApplication::exit(exitCode_);
}

void Application::finishStart(RestoredProject restored) {
  state_.loadDocument(std::move(restored.file), std::move(restored.filePath), restored.touched,
                      restored.saveStatus);
  // One message at most: what the restore has to say goes before the notice about a recovery copy.
  const std::string message = persistence_->takeRestoreMessage();
  if (!message.empty()) {
    ui_->showToast(message);
  } else if (state_.filePath && isRecoveryFile(*state_.filePath)) {
    // The emergency copy of a session that could not save its work at the end.
    ui_->showToast(std::string(msg(Msg::recoveryOpened)));
  }
  host_->registerCloseHandler([this](host::PreventClose prevent, std::function<void()> finished) {
    // A PDF still being rendered is given up: a half-made export is never written.
    exports_->cancelRunning();
    persistence_->closeRequestHandler(std::move(prevent), std::move(finished));
  });
  // The cast gives null when the application object has no GUI, and there is then no session
  // manager to listen to.
  if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    // The desktop session is ending: the session manager waits until this returns.
    QObject::connect(gui, &QGuiApplication::commitDataRequest, signals_.get(),
                     [this](QSessionManager&) {
                       // An end is already under way, and endSession would ignore a second call
                       // without calling back, leaving the loop below waiting.
                       if (ending_) return;
                       QEventLoop loop;
                       // endSession may finish before it returns. A quit() given to a loop that is
                       // not yet running has no effect, so this flag decides whether to enter the
                       // loop at all.
                       auto finished = std::make_shared<bool>(false);
                       // The callback can outlive this handler and its local loop; the guarded
                       // pointer is null by then.
                       QPointer<QEventLoop> waiting(&loop);
                       endSession([finished, waiting] {
                         *finished = true;
                         if (waiting) waiting->quit();
                       });
                       if (!*finished) loop.exec();
                     }, Qt::DirectConnection);
  }
  persistence_->loadRecent(state_.filePath);
  // Once the restored plan has been painted, the next start need not be wary of it.
  QTimer::singleShot(0, window_.get(), [this] {
    // Paints at once instead of queuing it, so that the plan has really been drawn before it is
    // marked as shown.
    window_->repaint();
    persistence_->restoredProjectShown();
  });
  // Must be set before openHeldFile, which does nothing until then. A signal that came during
  // start-up goes first, and a held file is then left unopened.
  started_ = true;
  if (signalBeforeStart_) return endSessionAndQuit();
  // A file handed over while the last project was being restored is opened now.
  openHeldFile();
}

// The window and the event loop go only after endSession has reported back, so the pending writes
// still have a loop to finish in.
void Application::endSessionAndQuit() {
  endSession([this] {
    host_->destroyWindow();
    QCoreApplication::exit(exitCode_);
  });
}

}  // namespace bw
