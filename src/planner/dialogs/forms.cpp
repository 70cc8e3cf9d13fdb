/*
 * Builds the task, milestone and project settings dialogs and writes their values back to the
 * document. The three follow one path: read the document, make and fill the fields, connect the
 * rules that run during editing, then give the modal the form, its buttons and a submit function.
 * submit gathers the fields and calls a save command; a returned message goes to the error line
 * and leaves the dialog open, no message closes it. The lambdas outlive the opening call, so they
 * hold widgets by pointer and data by copy or shared pointer. The settings form adds a logo import
 * that runs in the background and can hold up a save.
 */
#include "planner/dialogs/forms.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QThreadPool>
#include <QTimer>
#include <QVBoxLayout>
#include <memory>

#include "app/commands.h"
#include "app/form_rules.h"
#include "document/edits.h"
#include "document/logo.h"
#include "document/messages.h"
#include "document/numbers.h"
#include "document/text.h"
#include "document/validation.h"
#include "planner/dialogs/fields.h"
#include "planner/dialogs/link_list.h"
#include "planner/dialogs/modal.h"
#include "planning/work_calendar_text.h"
#include "print/qt_text.h"

namespace bw {
namespace {

// The order matters: a new task for which no phase is given takes the first entry.
std::vector<std::pair<std::string, std::string>> phaseChoices(const ProjectFile& file) {
  std::vector<std::pair<std::string, std::string>> choices;
  for (const Phase* p : sortedPhases(file)) choices.emplace_back(p->id, p->name);
  return choices;
}

// Dates mended after a refusal take the refusal's message away at once (typed, picked or set
// from outside); other messages stay until the form is saved again. Without `end`, `start` is
// a single date.
void clearDateMessageWhenMended(ErrorLine* error, DateField* start, DateField* end) {
  // Captures the widget pointers by value, since it runs long after this function returns. The
  // error line is the receiver of both connections, so they end with it.
  const auto mend = [=] {
    // Two dates are judged as a pair: mending one does not clear the message while checkDates
    // still objects to the two together. A single date only has to be readable.
    const bool right =
        end ? !checkDates(start->isoText(), end->isoText()) : !start->isoText().empty();
    if (right && isDateMessage(error->text().toStdString())) error->setMessage(std::string());
  };
  QObject::connect(start, &DateField::changed, error, mend);
  if (end) QObject::connect(end, &DateField::changed, error, mend);
}

// The line under a form's links that says how they stand, hidden while none is broken.
QLabel* makeConflictLine(QWidget* parent) {
  auto* conflict = new QLabel(parent);
  conflict->setObjectName(QStringLiteral("predecessor-conflict"));
  conflict->setProperty("class", QStringLiteral("warning"));
  conflict->setWordWrap(true);
  conflict->hide();
  return conflict;
}

// A line of the list came or went: the dialog takes the new height once the form's layout has
// it.
void placeWhenLinesChange(LinkListField* links, ModalHost& modal) {
  // The zero timer runs after the pending layout work, and links as its context drops the call if
  // the form is gone by then. The modal is held by reference and has to outlive the form.
  QObject::connect(links, &LinkListField::linesChanged, links,
                   [links, &modal] { QTimer::singleShot(0, links, [&modal] { modal.place(); }); });
}

// True when the line came or went: the form is taller or shorter.
bool showConflict(QLabel* conflict, const std::string& text) {
  conflict->setText(qs(text));
  conflict->setAccessibleName(conflict->text());
  const bool shown = !text.empty();
  // isVisibleTo tells whether the line would show if its parent did. The first call comes before
  // the dialog opens, when isVisible would be false even for a line that is meant to show.
  if (shown == conflict->isVisibleTo(conflict->parentWidget())) return false;
  conflict->setVisible(shown);
  return true;
}

}  // namespace

// The variant is added to the base class: "danger" gives "btn danger", an empty one gives "btn".
QPushButton* makeButton(const QString& text, const QString& variant, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setProperty("class", variant.isEmpty() ? QStringLiteral("btn")
                                                 : QStringLiteral("btn ") + variant);
  button->setAutoDefault(true);  // Enter activates the focused button, and only that one
  button->setCursor(Qt::PointingHandCursor);
  return button;
}

// The returned widget has no parent yet; it is meant for openDialog. *row receives its layout,
// which belongs to the widget, so that the caller can add the buttons in its own order.
QWidget* makeActionsRow(QHBoxLayout** row) {
  auto* actions = new QWidget;
  actions->setObjectName(QStringLiteral("dialog-actions"));
  *row = new QHBoxLayout(actions);
  (*row)->setContentsMargins(0, 0, 0, 0);
  (*row)->setSpacing(8);
  return actions;
}

// Keeps references, so the state, the modal and the host have to outlive this object. The dialogs'
// lambdas reach them through this, so it has to outlive an open dialog too.
EditorDialogs::EditorDialogs(AppState& state, ModalHost& modal, host::HostServices& host)
    : state_(state), modal_(modal), host_(host) {}

// The stretch sets the delete button apart on the left from cancel and save on the right. Cancel
// closes the dialog here, but the two given actions have to close it themselves: a refused save
// must leave it open.
QWidget* EditorDialogs::standardActions(std::function<void()> deleteAction,
                                        std::function<void()> saveAction) {
  QHBoxLayout* row = nullptr;
  QWidget* actions = makeActionsRow(&row);
  auto* remove = makeButton(qmsg(Msg::delete_), QStringLiteral("danger"), actions);
  remove->setToolTip(qmsg(Msg::deleteTitle));
  auto* cancel = makeButton(qmsg(Msg::cancel), QString(), actions);
  auto* save = makeButton(qmsg(Msg::saveAction), QStringLiteral("primary"), actions);
  row->addWidget(remove);
  row->addStretch(1);
  row->addWidget(cancel);
  row->addWidget(save);
  QObject::connect(remove, &QPushButton::clicked, actions, std::move(deleteAction));
  QObject::connect(cancel, &QPushButton::clicked, actions, [this] { modal_.closeDialog(); });
  QObject::connect(save, &QPushButton::clicked, actions, std::move(saveAction));
  return actions;
}

// ---- task form ----

void EditorDialogs::openTaskDialog(std::optional<std::string> taskId,
                                   std::optional<std::string> phaseId) {
  // With a taskId the form edits that task, without one it makes a new task. The reference and the
  // task pointer below look into the live document and serve only to fill the fields; the lambdas
  // work with the id and state_.file instead.
  const ProjectFile& file = state_.file;
  const Task* task = nullptr;
  if (taskId) {
    for (const Task& t : file.tasks) {
      if (t.id == *taskId) task = &t;
    }
    // An id that is no longer in the document opens nothing, rather than an empty form that would
    // save a new task.
    if (!task) return;
  }
  const auto phases = phaseChoices(file);
  // A task needs a phase to lie in, and phases.front() below needs a non-empty list.
  if (phases.empty()) return;

  const IsoDate start = task ? task->startDate : defaultItemDate(file.project);
  const IsoDate end = task ? task->endDate : newTaskEnd(start);
  // A given phaseId counts for a new task alone; an existing task shows its own phase.
  const std::string phase = task ? task->phaseId : phaseId.value_or(phases.front().first);

  // The form is made without a parent and goes to openDialog at the end. The fields are its
  // children, so the pointers in the lambdas hold as long as the form does.
  auto* form = new FormGrid;
  auto* name = makeTextField(task ? qs(task->name) : QString(), form);
  auto* phaseField = new ChoiceField(phases, phase, form);
  auto* startField = new DateField(form);
  startField->setDate(start);
  auto* endField = new DateField(form);
  endField->setDate(end);
  auto* duration = new QLabel(form);
  duration->setProperty("class", QStringLiteral("readonly"));
  duration->setObjectName(QStringLiteral("duration"));
  // Shared by the lambdas below, which need it after this function has returned. It is built from
  // the settings as they are at opening.
  auto calendar = std::make_shared<WorkCalendar>(file.project.calendar);
  // A plan in working days gets its durations typed in them: the end follows.
  NumberField* workingDays = nullptr;
  if (file.project.calendar.durationInWorkingDays) {
    // The bounds 1 and 9999 limit the Up and Down keys, not typing; a typed text goes through
    // endForWorkingDays. The pointer stays null when the plan does not count in working days, so
    // later uses test it first.
    workingDays =
        new NumberField(QString::number(calendar->workingDaysBetween(start, end)), form, 1, 9999);
    workingDays->setObjectName(QStringLiteral("working-days"));
  }
  auto* status = new ChoiceField(enumChoices(taskStatuses, statusLabel),
                                 std::string(toText(task ? task->status : TaskStatus::not_started)),
                                 form);
  auto* priority = new ChoiceField(
      enumChoices(taskPriorities, priorityLabel),
      std::string(toText(task ? task->priority : TaskPriority::normal)), form);
  // Takes the default bounds 0 to 100 for stepping. The text itself is handed to the save command
  // as typed.
  auto* progress = new NumberField(task ? QString::number(task->progress) : QStringLiteral("0"), form);
  auto* predecessor = new PredecessorField(predecessorChoices(file, taskId),
                                           task ? predecessorOf(file, task->id) : std::string(), form);
  // For a new task the lag starts at 0. kMinLag and kMaxLag bound the stepping; as with progress,
  // the typed text is passed on unchanged.
  auto* lag = new NumberField(QString::number(task ? predecessorLag(file, task->id) : 0), form,
                              kMinLag, kMaxLag);
  lag->setAccessibleName(qmsg(Msg::lagLabel));
  auto* links =
      new LinkListField(linkSourceChoices(file, taskId),
                        task ? linkRowsOf(file, task->id) : std::vector<LinkRow>(), 2, form);
  auto* conflict = makeConflictLine(form);
  // The hint depends on the plan's setting, because an edit that ends a task later moves its
  // successors in one case and not in the other.
  auto* hint = new QLabel(qmsg(file.project.calendar.successorsFollow ? Msg::predecessorHintFollow
                                                                      : Msg::predecessorHint),
                          form);
  hint->setProperty("class", QStringLiteral("hint"));
  hint->setWordWrap(true);
  auto* notes = new NotesField(task ? qs(task->notes) : QString(), form);
  auto* error = new ErrorLine(form);

  form->addRow(qmsg(Msg::task), name);
  form->addRow(qmsg(Msg::phase), phaseField);
  form->addRow(qmsg(Msg::start), startField);
  form->addRow(qmsg(Msg::end), endField);
  form->addRow(qmsg(Msg::duration), duration);
  if (workingDays) form->addRow(qmsg(Msg::workingDaysField), workingDays);
  form->addRow(qmsg(Msg::status), status);
  form->addRow(qmsg(Msg::priority), priority);
  form->addRow(qmsg(Msg::progress), progress);
  form->addRow(qmsg(Msg::predecessor), predecessor);
  form->addRow(qmsg(Msg::lagLabel), lag);
  form->addRow(qmsg(Msg::moreLinksLabel), links, true);
  form->addWide(conflict);
  form->addWide(hint);
  form->addRow(qmsg(Msg::notes), notes, true);
  form->addWide(error);

  const auto updateDuration = [=] {
    // Takes the texts as they stand, so it also runs while a date is half typed and isoText is
    // empty.
    duration->setText(qs(durationText(startField->isoText(), endField->isoText(), *calendar)));
    duration->setAccessibleName(qmsg(Msg::duration) + QStringLiteral(": ") + duration->text());
  };
  // Setting the dates above emitted nothing, so the first text has to be worked out here.
  updateDuration();
  connect(startField, &DateField::changed, duration, updateDuration);
  connect(endField, &DateField::changed, duration, updateDuration);
  if (workingDays) {
    // Typed working days set the end; a new start keeps them; a new end counts them again.
    const auto endFromCount = [=] {
      // No result, as for a count that cannot be used, leaves the end as it is.
      if (const auto to = endForWorkingDays(startField->isoText(),
                                            workingDays->text().toStdString(), *calendar)) {
        endField->setDate(*to);  // quietly: the duration is said again here
        updateDuration();
      }
    };
    // textEdited is emitted for typing but not for setText. The count written back below therefore
    // does not return here and move the end the user has just set. Up and Down use setText as
    // well, which is why stepped is connected too.
    connect(workingDays, &QLineEdit::textEdited, endField, endFromCount);
    connect(workingDays, &NumberField::stepped, endField, endFromCount);
    // Slots run in the order they were connected. This one has to come before updateConflict on
    // the same signal, so that the links are judged with the end that belongs to the new start.
    connect(startField, &DateField::changed, endField, endFromCount);
    connect(endField, &DateField::changed, workingDays, [=] {
      const auto from = IsoDate::parse(startField->isoText());
      const auto to = IsoDate::parse(endField->isoText());
      // While one of the dates is unfinished or the end lies before the start, the last count
      // stays in the field.
      if (!from || !to || *to < *from) return;
      const QString count = QString::number(calendar->workingDaysBetween(*from, *to));
      // A span without a working day would give 0, below the field's minimum of 1, so the count is
      // then left alone. An equal text is not written again.
      if (count != workingDays->text() && calendar->workingDaysBetween(*from, *to) > 0) {
        workingDays->setText(count);
      }
    });
  }
  // The links' rules for the values as typed.
  const auto standing = [=, this] {
    // Uses state_.file and not the local file: a copying lambda that names a reference copies the
    // whole object, here the entire document. The false marks a task; the milestone form passes
    // true.
    return formLinksStanding(
        state_.file, FormLinks{predecessor->value(), lag->text().toStdString(), links->rows()},
        startField->isoText(), endField->isoText(), false, *calendar);
  };
  const auto updateConflict = [=, this] {
    // The dialog is placed anew only when the line came or went, not at each change of a field.
    if (showConflict(conflict, standing().text)) modal_.place();
  };
  // An existing task may open with a broken link, so the line is judged once before the first
  // edit.
  updateConflict();
  connect(startField, &DateField::changed, conflict, updateConflict);
  connect(endField, &DateField::changed, conflict, updateConflict);
  connect(lag, &QLineEdit::textChanged, conflict, updateConflict);
  // Follows the chosen entry, not the typed letters: a partial name does not change the index and
  // leaves the line as it was.
  connect(predecessor, &QComboBox::currentIndexChanged, conflict, updateConflict);
  connect(links, &LinkListField::changed, conflict, updateConflict);
  placeWhenLinesChange(links, modal_);
  if (!task) {
    // A new task starts on the earliest day its links allow, until a start is typed.
    auto startTyped = std::make_shared<bool>(false);
    // setDate is quiet, so this runs for changes by the user, including a pick in the calendar,
    // and not for the start that place sets. The flag is shared because this lambda and place each
    // hold their own copy of the pointer.
    connect(startField, &DateField::changed, form, [=] { *startTyped = true; });
    const auto place = [=] {
      // From the first change of the start by the user, the links no longer move the task.
      if (*startTyped) return;
      const auto earliest = standing().earliest;
      const auto from = IsoDate::parse(startField->isoText());
      const auto to = IsoDate::parse(endField->isoText());
      // Nothing to move when the links ask for no day, a date is unfinished, or the task already
      // starts on the day asked for.
      if (!earliest || !from || !to || *earliest == *from) return;
      // Its length kept: the working days when the plan counts them, else its calendar days.
      // Set quietly: a start set here is no start typed.
      const int length = daysBetween(*from, *to);
      // The start has to be set before endForWorkingDays reads it back below. Without working days
      // the span is moved as a whole: 1 to 5 March with an earliest day of 10 March has a length
      // of 4 and becomes 10 to 14 March.
      startField->setDate(*earliest);
      const auto counted = workingDays
                               ? endForWorkingDays(startField->isoText(),
                                                   workingDays->text().toStdString(), *calendar)
                               : std::nullopt;
      endField->setDate(counted.value_or(addDays(*earliest, length)));
      // The two dates were set quietly, so what depends on them is updated by hand. For the
      // conflict line this replaces the judgement that the same signal has just made with the old
      // dates.
      updateDuration();
      updateConflict();
    };
    // These come after the updateConflict connections on the same signals, so the text for the
    // moved task is the one that stays.
    connect(predecessor, &QComboBox::currentIndexChanged, form, place);
    connect(lag, &QLineEdit::textChanged, form, place);
    connect(links, &LinkListField::changed, form, place);
  }
  clearDateMessageWhenMended(error, startField, endField);

  // The id is kept instead of the task pointer, which would dangle once the task list changes
  // while the dialog is open.
  const std::optional<std::string> id = taskId;
  // Returns true once the values are saved and the dialog is closed, false when the form stays
  // open. It serves both the save button and the modal, so there is one way to save.
  auto submit = [=, this]() -> bool {
    TaskForm values;
    values.id = id;
    values.name = name->text().toStdString();
    values.phaseId = phaseField->value();
    values.startDate = startField->isoText();
    values.endDate = endField->isoText();
    // A text that names no status falls back to the same value a new task starts with; the
    // priority below does likewise.
    values.status = taskStatusFromText(status->value()).value_or(TaskStatus::not_started);
    values.priority = taskPriorityFromText(priority->value()).value_or(TaskPriority::normal);
    values.progress = progress->text().toStdString();
    values.notes = notes->value();
    values.predecessorId = predecessor->value();
    values.lag = lag->text().toStdString();
    values.links = links->rows();
    const Validation problem = saveTaskForm(state_, values);
    // Runs after success as well: no problem gives an empty text, which takes an earlier message
    // away.
    error->setMessage(problem.value_or(std::string()));
    if (problem) return false;
    // Comes last, since the fields may go with the dialog; by now their values have been read.
    modal_.closeDialog();
    return true;
  };
  // Closes first and then deletes, so no form is open on a task that no longer exists. A new task
  // has no id, and the button then just closes the form.
  auto remove = [=, this] {
    modal_.closeDialog();
    if (id) deleteTask(state_, *id);
  };
  // A task saved without a name would leave the title bar empty, so the general word takes its
  // place.
  const QString title =
      task ? (task->name.empty() ? qmsg(Msg::task) : qs(task->name)) : qmsg(Msg::newTask);
  modal_.openDialog(title, form, standardActions(remove, [submit] { submit(); }), submit);
}

// ---- milestone form ----

void EditorDialogs::openMilestoneDialog(std::optional<std::string> milestoneId) {
  // Follows the task form, with one date and no phase, so it also opens in a plan without phases.
  // The pointer again serves only to fill the fields.
  const Milestone* milestone = nullptr;
  if (milestoneId) {
    for (const Milestone& ms : state_.file.milestones) {
      if (ms.id == *milestoneId) milestone = &ms;
    }
    // An id that is not in the document opens nothing.
    if (!milestone) return;
  }
  auto* form = new FormGrid;
  auto* name = makeTextField(milestone ? qs(milestone->name) : QString(), form);
  auto* date = new DateField(form);
  date->setDate(milestone ? milestone->date : defaultItemDate(state_.file.project));
  auto* links = new LinkListField(
      linkSourceChoices(state_.file, milestoneId),
      milestone ? linkRowsOf(state_.file, milestone->id) : std::vector<LinkRow>(), 1, form);
  auto* conflict = makeConflictLine(form);
  auto* notes = new NotesField(milestone ? qs(milestone->notes) : QString(), form);
  auto* error = new ErrorLine(form);
  form->addRow(qmsg(Msg::milestone), name);
  form->addRow(qmsg(Msg::date), date);
  form->addRow(qmsg(Msg::linksLabel), links, true);
  form->addWide(conflict);
  form->addRow(qmsg(Msg::notes), notes, true);
  form->addWide(error);
  // Without an end field the message goes as soon as the one date can be read.
  clearDateMessageWhenMended(error, date, nullptr);

  auto calendar = std::make_shared<WorkCalendar>(state_.file.project.calendar);
  const auto standing = [=, this] {
    // A milestone has no length, so its date stands for both start and end. The predecessor and
    // lag stay empty because this form keeps its links in the list alone.
    return formLinksStanding(state_.file, FormLinks{{}, {}, links->rows()}, date->isoText(),
                             date->isoText(), true, *calendar);
  };
  const auto updateConflict = [=, this] {
    if (showConflict(conflict, standing().text)) modal_.place();
  };
  // Judged once at opening, for links that are already broken.
  updateConflict();
  connect(date, &DateField::changed, conflict, updateConflict);
  connect(links, &LinkListField::changed, conflict, updateConflict);
  placeWhenLinesChange(links, modal_);
  if (!milestone) {
    // A new milestone lies on the earliest day its links allow, until a date is typed.
    auto dateTyped = std::make_shared<bool>(false);
    // Quiet changes do not come here, so the flag means that the user chose a date.
    connect(date, &DateField::changed, form, [=] { *dateTyped = true; });
    // Connected after updateConflict on the same signal, so the line is first judged for the old
    // date and then, if the milestone moves, again for the new one.
    connect(links, &LinkListField::changed, form, [=] {
      if (*dateTyped) return;
      const auto earliest = standing().earliest;
      // Compares ISO texts, which are equal just when the days are. It avoids setting the same
      // date again.
      if (!earliest || date->isoText() == earliest->text()) return;
      date->setDate(*earliest);  // quietly: a date set here is no date typed
      updateConflict();
    });
  }

  const std::optional<std::string> id = milestoneId;
  // Same contract as in the task form: false keeps the dialog open with the message shown, true
  // means saved and closed.
  auto submit = [=, this]() -> bool {
    const Validation problem =
        saveMilestoneForm(state_, MilestoneForm{id, name->text().toStdString(), date->isoText(),
                                                notes->value(), links->rows()});
    error->setMessage(problem.value_or(std::string()));
    if (problem) return false;
    modal_.closeDialog();
    return true;
  };
  // The dialog goes before the milestone does; for a new one, without an id, closing is all that
  // happens.
  auto remove = [=, this] {
    modal_.closeDialog();
    if (id) deleteMilestone(state_, *id);
  };
  const QString title = milestone ? qs(milestone->name) : qmsg(Msg::newMilestone);
  modal_.openDialog(title, form, standardActions(remove, [submit] { submit(); }), submit);
}

// ---- project settings ----

namespace {

// The preview of the working copy's logo.
class LogoPreview : public QLabel {
 public:
  // The fixed size keeps the form from shifting when a logo comes or goes. It leaves a margin
  // around the largest picture of 168 by 64: 6 pixels left and right, 4 above and below.
  explicit LogoPreview(QWidget* parent) : QLabel(parent) {
    setObjectName(QStringLiteral("logo-preview"));
    setFixedSize(180, 72);
    setAlignment(Qt::AlignCenter);
  }
  // Can be called again for each change of the logo: both branches set the content, the class and
  // the accessible name anew, so nothing of the former state stays.
  void showLogo(const SharedText& logo, const std::string& company) {
    if (logo.empty()) {
      setPixmap(QPixmap());
      setText(qmsg(Msg::noLogo));
      setProperty("class", QStringLiteral("muted"));
      setAccessibleName(qmsg(Msg::noLogo));
    } else {
      const QImage image = renderLogo(logo.view(), 256);
      // Also clears an earlier picture, as a QLabel holds either a text or a pixmap. If the new
      // logo cannot be drawn, the preview is left blank instead of showing the old one.
      setText(QString());
      setProperty("class", QString());
      if (!image.isNull()) {
        // Fits the picture within the box without distorting it: 256 by 64 becomes 168 by 42, and
        // 256 by 256 becomes 64 by 64.
        setPixmap(QPixmap::fromImage(
            image.scaled(168, 64, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
      }
      setAccessibleName(company.empty() ? qmsg(Msg::logo) : qs(company));
    }
    // Qt does not apply a style sheet again when a property changes, so the new class takes effect
    // only after this.
    style()->unpolish(this);
    style()->polish(this);
  }
};

// The logo's place in the project form: its preview above "Logo uploaden", "Logo vervangen"
// and "Logo verwijderen".
struct LogoBlock {
  // Plain pointers to widgets that their Qt parents own, so the struct can be copied and dropped
  // freely.
  QWidget* widget;
  LogoPreview* preview;
  QPushButton* upload;
  QPushButton* replace;
  QPushButton* remove;
};

LogoBlock makeLogoBlock(QWidget* parent) {
  auto* block = new QWidget(parent);
  block->setObjectName(QStringLiteral("logo-block"));
  auto* column = new QVBoxLayout(block);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  auto* preview = new LogoPreview(block);
  auto* buttons = new QWidget(block);
  buttons->setObjectName(QStringLiteral("logo-actions"));
  auto* row = new QHBoxLayout(buttons);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(8);
  // The buttons are made without an action; openProjectSettings connects them, since the working
  // copy and the import are there.
  LogoBlock made{block, preview, makeButton(qmsg(Msg::uploadLogo), QString(), buttons),
                 makeButton(qmsg(Msg::replaceLogo), QString(), buttons),
                 makeButton(qmsg(Msg::removeLogo), QString(), buttons)};
  row->addWidget(made.upload);
  row->addWidget(made.replace);
  row->addWidget(made.remove);
  row->addStretch(1);
  column->addWidget(preview, 0, Qt::AlignLeft);
  column->addWidget(buttons);
  return made;
}

// A section's heading inside the settings form ("Werkkalender", "Contract").
void addSectionHeading(FormGrid* form, Msg text) {
  // Takes a full-width row of the grid, so the sections appear in the order in which their addTo
  // is called.
  auto* heading = new QLabel(qmsg(text), form);
  heading->setProperty("class", QStringLiteral("form-section"));
  heading->setAccessibleName(qmsg(text));
  heading->setContentsMargins(0, 10, 0, 0);
  form->addWide(heading);
}

// The "Werkkalender" section of the project settings: its fields, filled from the calendar.
struct CalendarFields {
  // makeCalendarFields fills this struct by position. Neighbours of the same type, such as the
  // check boxes, would swap without a compile error if the order here changed and the list there
  // did not.
  ChoiceField* region;
  ChoiceField* liberationDay;
  QCheckBox* goodFriday;
  QCheckBox* ascensionFriday;
  QCheckBox* workingDays;
  NotesField* bouwvak;
  NotesField* closingDays;
  QLabel* bouwvakState;  // the years of the plan whose bouwvak is not known, and the source
  QCheckBox* follow;     // successors follow an edit that ends a task later

  // Says which of the plan's years have no bouwvak the calendar knows, as the fields stand now.
  void showBouwvakState(int fromYear, int toYear) const {
    // Fills in just the region and the own weeks, the two things this note depends on; the other
    // settings keep their defaults.
    WorkCalendarSettings now;
    now.region = bouwvakRegionFromText(region->value()).value_or(BouwvakRegion::none);
    const auto parsed = parseBouwvakLines(bouwvak->value());
    // Lines that do not parse, as happens halfway through typing, count as no own weeks. The years
    // are then judged by the region alone until the text is readable again.
    if (const auto* weeks = std::get_if<std::vector<BouwvakWeeks>>(&parsed)) now.bouwvak = *weeks;
    QStringList lines;
    for (const int year : unknownBouwvakYears(fromYear, toYear, now)) {
      lines << qs(unknownBouwvakLine(year, now.region));
    }
    // Added whatever the loop found, so the source is also named when no year is unknown.
    lines << qs(publishedBouwvakSource());
    bouwvakState->setText(lines.join(u'\n'));
  }
  void addTo(FormGrid* form) const {
    addSectionHeading(form, Msg::workCalendar);
    // The region and the rule get a label; the check boxes below are added with an empty one,
    // because they carry their own text and should line up with the fields.
    form->addRow(qmsg(Msg::bouwvakRegion), region);
    form->addRow(qmsg(Msg::liberationRule), liberationDay);
    form->addRow(QString(), goodFriday);
    form->addRow(QString(), ascensionFriday);
    form->addRow(QString(), workingDays);
    form->addRow(QString(), follow);
    form->addRow(qmsg(Msg::bouwvakWeeks), bouwvak, true);
    form->addWide(hint(Msg::bouwvakWeeksHint, form));
    form->addWide(bouwvakState);
    form->addRow(qmsg(Msg::closingDays), closingDays, true);
    form->addWide(hint(Msg::closingDaysHint, form));
  }

  // The counterpart of makeCalendarFields: it writes the same members that were used there to fill
  // the widgets. A new setting needs both, or it is shown and lost on saving.
  void fill(ProjectSettingsForm& values) const {
    values.region = region->value();
    values.liberationDay = liberationDay->value();
    values.goodFriday = goodFriday->isChecked();
    values.fridayAfterAscension = ascensionFriday->isChecked();
    values.durationInWorkingDays = workingDays->isChecked();
    values.successorsFollow = follow->isChecked();
    values.bouwvak = bouwvak->value();
    values.closingDays = closingDays->value();
  }

  // Static, because makeCalendarFields needs it for the bouwvakState label before there is a
  // CalendarFields object.
  static QLabel* hint(Msg text, QWidget* parent) {
    auto* label = new QLabel(qmsg(text), parent);
    label->setProperty("class", QStringLiteral("hint"));
    label->setWordWrap(true);
    return label;
  }
};

CalendarFields makeCalendarFields(const WorkCalendarSettings& calendar, QWidget* parent) {
  // The settings go through the same form struct that is saved later, so the fields start in
  // exactly the text form that saving takes.
  ProjectSettingsForm shown;
  fillCalendarFields(shown, calendar);
  // Captures by reference, which holds because it is called only within this function.
  const auto check = [&](Msg text, bool checked) {
    auto* box = new QCheckBox(qmsg(text), parent);
    box->setAccessibleName(qmsg(text));
    box->setChecked(checked);
    return box;
  };
  const auto regionLabel = [](BouwvakRegion r) {
    // Indexed by the enum's number, so the names have to follow the order of BouwvakRegion, with
    // one for each region. The same goes for the rules below.
    static constexpr Msg kNames[] = {Msg::regionNone, Msg::regionNoord, Msg::regionMidden,
                                     Msg::regionZuid};
    return msg(kNames[static_cast<std::size_t>(r)]);
  };
  const auto ruleLabel = [](LiberationDayRule r) {
    static constexpr Msg kNames[] = {Msg::liberationLustrum, Msg::liberationEveryYear,
                                     Msg::liberationNever};
    return msg(kNames[static_cast<std::size_t>(r)]);
  };
  // In the order of the struct's members. The text given to bouwvakState is a first filling, which
  // followBouwvakState replaces.
  return CalendarFields{
      new ChoiceField(enumChoices(bouwvakRegions, regionLabel), shown.region, parent),
      new ChoiceField(enumChoices(liberationDayRules, ruleLabel), shown.liberationDay, parent),
      check(Msg::goodFridayOff, shown.goodFriday),
      check(Msg::fridayAfterAscensionOff, shown.fridayAfterAscension),
      check(Msg::durationInWorkingDays, shown.durationInWorkingDays),
      new NotesField(qs(shown.bouwvak), parent),
      new NotesField(qs(shown.closingDays), parent),
      CalendarFields::hint(Msg::bouwvakKnownSource, parent),
      check(Msg::successorsFollow, shown.successorsFollow)};
}

// The section's note on unknown bouwvak years follows the region and the own weeks as they are
// typed, over the years of the plan.
void followBouwvakState(const CalendarFields& fields, int fromYear, int toYear) {
  fields.bouwvakState->setObjectName(QStringLiteral("bouwvak-state"));
  // Copies the struct of pointers, because the caller's fields is gone by the time a signal
  // arrives. The label is the receiver, so the connections end with it.
  const auto update = [fields, fromYear, toYear] { fields.showBouwvakState(fromYear, toYear); };
  update();
  QObject::connect(fields.region, &QComboBox::currentIndexChanged, fields.bouwvakState, update);
  QObject::connect(fields.bouwvak, &QPlainTextEdit::textChanged, fields.bouwvakState, update);
}

// The "Contract" section of the project settings: the term the plan is held to. Its fields
// are enabled while the term is kept; the number or the date, as the kind asks.
struct ContractFields {
  // Filled by position in makeContractFields, like CalendarFields: the two date fields, the two
  // number fields and the three text fields must keep their order.
  QCheckBox* keep;
  DateField* start;
  ChoiceField* kind;
  NumberField* value;
  DateField* date;
  NumberField* extension;
  QLineEdit* penalty;
  QLineEdit* client;
  QLineEdit* reference;

  void addTo(FormGrid* form) const {
    addSectionHeading(form, Msg::contract);
    form->addRow(QString(), keep);
    form->addRow(qmsg(Msg::contractStart), start);
    start->setAccessibleLabel(qmsg(Msg::contractStart));
    form->addRow(qmsg(Msg::contractKind), kind);
    form->addRow(qmsg(Msg::contractValue), value);
    form->addRow(qmsg(Msg::contractDate), date);
    date->setAccessibleLabel(qmsg(Msg::contractDate));
    form->addRow(qmsg(Msg::contractExtension), extension);
    form->addRow(qmsg(Msg::contractPenalty), penalty);
    form->addRow(qmsg(Msg::contractClient), client);
    form->addRow(qmsg(Msg::contractReference), reference);
  }

  // Reads disabled fields as well, so the details of a term go along even when contractKept is
  // false. Numbers and dates are passed as text.
  void fill(ProjectSettingsForm& values) const {
    values.contractKept = keep->isChecked();
    values.contractStart = start->isoText();
    values.contractKind = kind->value();
    values.contractValue = value->text().toStdString();
    values.contractDate = date->isoText();
    values.contractExtension = extension->text().toStdString();
    values.contractPenalty = penalty->text().toStdString();
    values.contractClient = client->text().toStdString();
    values.contractReference = reference->text().toStdString();
  }

  // Sets the state of the eight fields from keep and kind alone, so it can run at any time and in
  // any order. With the term off they are disabled; with it on, the kind "date" opens the date and
  // closes the number, and another kind does the reverse.
  void enable() const {
    const bool on = keep->isChecked();
    const bool dated = kind->value() == toText(TermKind::date);
    for (QWidget* w :
         std::initializer_list<QWidget*>{start, kind, extension, penalty, client, reference}) {
      w->setEnabled(on);
    }
    value->setEnabled(on && !dated);
    date->setEnabled(on && dated);
  }
};

ContractFields makeContractFields(const ProjectInfo& project, QWidget* parent) {
  ProjectSettingsForm shown;
  fillContractFields(shown, project);
  auto* keep = new QCheckBox(qmsg(Msg::contractKeep), parent);
  keep->setAccessibleName(qmsg(Msg::contractKeep));
  keep->setChecked(shown.contractKept);
  auto* start = new DateField(parent);
  // A project without a start for its term gives a text that does not parse, and the field stays
  // blank instead of showing some default day.
  if (auto d = IsoDate::parse(shown.contractStart)) start->setDate(*d);
  auto* date = new DateField(parent);
  if (auto d = IsoDate::parse(shown.contractDate)) date->setDate(*d);
  // The number starts at 1 but the extension at 0, as a term may have none. The penalty is stored
  // with a point and shown with a comma: 250.5 appears as 250,5.
  const ContractFields fields{
      keep,
      start,
      new ChoiceField(enumChoices(termKinds, [](TermKind k) { return label(k); }),
                      shown.contractKind, parent),
      new NumberField(qs(shown.contractValue), parent, 1, contractLimits::kMaxTermValue),
      date,
      new NumberField(qs(shown.contractExtension), parent, 0, contractLimits::kMaxTermValue),
      makeTextField(QString::fromStdString(shown.contractPenalty).replace(u'.', u','), parent),
      makeTextField(qs(shown.contractClient), parent),
      makeTextField(qs(shown.contractReference), parent)};
  // The check box was set before its signal was connected, so the first state has to be applied
  // here.
  fields.enable();
  QObject::connect(keep, &QCheckBox::toggled, keep, [fields] { fields.enable(); });
  QObject::connect(fields.kind, &QComboBox::currentIndexChanged, keep,
                   [fields] { fields.enable(); });
  return fields;
}

}  // namespace

void EditorDialogs::openProjectSettings(const std::string& errorText) {
  // The working copy: the logo changes here and reaches the document only on save.
  auto copy = std::make_shared<ProjectInfo>(state_.file.project);
  // The texts are read from the copy once, to fill the fields; after that only its logo changes,
  // and submit takes the texts from the fields.
  auto* form = new FormGrid;
  auto* name = makeTextField(qs(copy->name), form);
  auto* company = makeTextField(qs(copy->company), form);
  auto* number = makeTextField(qs(copy->projectNumber), form);
  auto* address = makeTextField(qs(copy->address), form);
  auto* description = new NotesField(qs(copy->description), form);
  auto* start = new DateField(form);
  start->setDate(copy->startDate);
  auto* end = new DateField(form);
  end->setDate(copy->endDate);

  const LogoBlock logoBlock = makeLogoBlock(form);
  const CalendarFields calendar = makeCalendarFields(copy->calendar, form);
  const ContractFields contract = makeContractFields(*copy, form);
  QWidget* block = logoBlock.widget;
  LogoPreview* preview = logoBlock.preview;
  auto* error = new ErrorLine(form);
  // Lets the form open with a message already shown; an empty text leaves the line blank. If it is
  // about the dates, mending them clears it like one from saving.
  error->setMessage(errorText);

  form->addRow(qmsg(Msg::projectName), name);
  form->addRow(qmsg(Msg::company), company);
  form->addRow(qmsg(Msg::projectNumber), number);
  form->addRow(qmsg(Msg::address), address);
  form->addRow(qmsg(Msg::description), description, true);
  form->addRow(qmsg(Msg::start), start);
  form->addRow(qmsg(Msg::end), end);
  clearDateMessageWhenMended(error, start, end);
  form->addRow(qmsg(Msg::logo), block, true);
  calendar.addTo(form);
  followBouwvakState(calendar, copy->startDate.year(), copy->endDate.year());
  contract.addTo(form);
  form->addWide(error);
  preview->showLogo(copy->logo, copy->company);

  // Becomes null when the form is destroyed. The file choice and the import can end after the
  // dialog has closed, so their answers test it before they touch a widget.
  QPointer<QWidget> alive(block);
  // Keeps imports and saves apart. begin lets one import start, trySave refuses a save while it
  // runs, and end tells whether the refused save should now be done. It is shared so that submit
  // and the import's callbacks see the same state.
  auto import = std::make_shared<LogoImportGate>();

  auto submit = [=, this]() -> bool {
    if (!import->trySave()) return false;  // saved as soon as the logo is in
    // By position, so the order must be that of ProjectSettingsForm. The logo comes from the
    // working copy, the rest from the fields; the two calls below add the calendar and the
    // contract.
    ProjectSettingsForm values{name->text().toStdString(), company->text().toStdString(),
                               number->text().toStdString(), address->text().toStdString(),
                               description->value(), start->isoText(), end->isoText(), copy->logo};
    calendar.fill(values);
    contract.fill(values);
    const Validation problem = saveProjectSettings(state_, values);
    error->setMessage(problem.value_or(std::string()));
    // A refusal leaves the working copy as it is, so a newly chosen logo is still there at the
    // next attempt.
    if (problem) return false;
    modal_.closeDialog();
    return true;
  };

  // Built here and not with standardActions, because there is no delete button for the project.
  QHBoxLayout* row = nullptr;
  QWidget* actions = makeActionsRow(&row);
  row->addStretch(1);
  auto* cancel = makeButton(qmsg(Msg::cancel), QString(), actions);
  auto* save = makeButton(qmsg(Msg::saveAction), QStringLiteral("primary"), actions);
  row->addWidget(cancel);
  row->addWidget(save);
  connect(cancel, &QPushButton::clicked, actions, [this] { modal_.closeDialog(); });
  connect(save, &QPushButton::clicked, actions, [submit] { submit(); });

  // Ends an import whatever its outcome. It has to be the last step of a callback: it may submit
  // at once, which reads copy->logo and can close the dialog.
  auto importEnded = [=](LogoImportGate::Ending ending) {
    save->setEnabled(true);
    if (import->end(ending)) submit();
  };
  auto chooseLogo = [=, this] {
    // A second click on upload or replace while an import runs does nothing.
    if (!import->begin()) return;
    // Disabling the button does not stop a save altogether, since the modal has submit too. Such a
    // save is held back by trySave and taken up again in importEnded.
    save->setEnabled(false);
    host::OpenDialogOptions options;
    options.title = std::string(msg(Msg::logo));
    options.filters = {{std::string(msg(Msg::images)), {"png", "jpg", "jpeg", "svg"}}};
    host_.chooseImageFile(options, maxLogoBytes,
                          [=](host::Answer<std::optional<host::ChosenImage>> chosen) {
      // The dialog may have been closed while the file was being chosen; the widgets below would
      // then be gone.
      if (!alive) return;
      if (!chosen.ok()) {
        error->setMessage(std::string(msg(Msg::logoRead)));
        return importEnded(LogoImportGate::Ending::none);
      }
      // A cancelled choice leaves the logo and any message as they were.
      if (!*chosen.value) return importEnded(LogoImportGate::Ending::none);  // cancelled
      // Checking and shrinking a large image takes a moment: off the user-interface thread.
      auto image = std::make_shared<host::ChosenImage>(std::move(**chosen.value));
      // The worker reads just the image, held by a shared pointer because the host's answer is
      // gone when it runs. The widgets may be used on the user-interface thread alone, so the
      // result is handed back there.
      QThreadPool::globalInstance()->start([=] {
        auto result = std::make_shared<LogoImportResult>(
            importLogo(image->name, image->mediaType, image->size, image->bytes));
        // qApp lives on the user-interface thread, so a call from the worker is queued there and
        // runs from its event loop.
        QMetaObject::invokeMethod(qApp, [=] {
          // Tested again, because the dialog may have been closed during the import.
          if (!alive) return;
          // No data URL means the image was refused. The earlier logo stays in the working copy
          // and the reason is shown.
          if (!result->dataUrl) {
            error->setMessage(result->error);
            return importEnded(LogoImportGate::Ending::refused);
          }
          // Set before importEnded, so that a save that was waiting takes the new logo along.
          copy->logo = SharedText(std::move(*result->dataUrl));
          error->setMessage(std::string());
          // The name comes from the field and not from the copy, so the preview is read out with
          // the company as typed now.
          preview->showLogo(copy->logo, company->text().toStdString());
          importEnded(LogoImportGate::Ending::in);
        });
      });
    });
  };
  connect(logoBlock.upload, &QPushButton::clicked, block, chooseLogo);
  connect(logoBlock.replace, &QPushButton::clicked, block, chooseLogo);
  connect(logoBlock.remove, &QPushButton::clicked, block, [=] {
    // An empty text stands for no logo. Cancelling the dialog afterwards still leaves the
    // document's logo in place, because only the copy has changed.
    copy->logo = SharedText();
    preview->showLogo(copy->logo, company->text().toStdString());
  });

  modal_.openDialog(qmsg(Msg::settingsTitle), form, actions, submit);
}

}  // namespace bw
