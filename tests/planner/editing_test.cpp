// Editing from the window: the modal framework, the task, milestone and project forms, the
// toolbar and the keyboard shortcuts, driven through the real widgets on the fake host.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <functional>

#include "chart/row_facts.h"
#include "contract_plan.h"
#include "document/edits.h"
#include "document/file_format.h"
#include "document/sample.h"
#include "document/validation.h"
#include "fake_host.h"
#include "planner/application.h"
#include "planner/chart/chart_accessible.h"
#include "planner/chart_view.h"
#include "planner/dialogs/fields.h"
#include "planner/dialogs/forms.h"
#include "planner/dialogs/modal.h"
#include "planner/paper/export_dialog.h"
#include "planner/paper/print_preview.h"
#include "planner/toolbar.h"
#include "planning/forecast.h"

namespace bw {
namespace {

// Key under which the autosave shows up in the fake host's files. BuildingAScheduleFromNothing
// polls for it, so it has to equal the path the application writes to; with another value that
// test waits out its 10 seconds and then fails.
const std::string kAutosave = "/data/nl.balkwerk.planner/autosave.bwproj";

// Fixture that runs a whole Application on a fake host. Tests act through widgets found by their
// visible Dutch texts, then look at the document in state() or at the files and calls the host
// recorded. Host answers and Qt events arrive later than the click that caused them, so a test
// calls settle(), or waits on a condition, before it checks such a result.
class Editing : public ::testing::Test {
 protected:
  void SetUp() override {
    // Today is pinned before the application exists, because form defaults derive from it: 5
    // October 2026 is a Monday, so a new task runs to Friday 9 October and a new milestone falls
    // on the 5th.
    setTodaySource([] { return *IsoDate::parse("2026-10-05"); });
    auto fake = std::make_unique<bwtest::FakeHost>();
    // The plain pointer has to be taken before the move: afterwards `fake` is empty and the
    // application holds the host. It may be used for as long as `app` lives.
    host = fake.get();
    app = std::make_unique<Application>(std::move(fake));
    window().show();
    window().activateWindow();
    // Key clicks and QApplication::focusWidget() depend on an active window; without one there is
    // no focus widget. Being an ASSERT in SetUp, a failure here skips the test body, while
    // TearDown still runs.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
    bool ready = false;
    app->start([&] { ready = true; });
    // The start reports through its callback, which comes once the host has delivered its answers.
    // The loop is bounded at 100 rounds so that a start that does not finish fails the assertion
    // below instead of hanging the run.
    for (int i = 0; i < 100 && !ready; ++i) host->settle();
    ASSERT_TRUE(ready);
    settle();
  }
  void TearDown() override {
    // The application goes first, while today is still pinned for whatever runs during its
    // destruction; `host` must not be used after this. Clearing the date source afterwards keeps
    // the pinned day out of later tests in the same process.
    app.reset();
    setTodaySource({});
  }
  // Alternates host answers with a pass of Qt's event loop, since an answer may post events and an
  // event may lead to another host request. Five rounds cover short chains; work that takes real
  // time, such as reading a logo or the autosave delay, needs QTest::qWaitFor instead.
  void settle() {
    for (int i = 0; i < 5; ++i) {
      host->settle();
      QTest::qWait(0);
    }
  }
  MainWindow& window() { return app->window(); }
  AppState& state() { return app->state(); }
  ModalHost& modal() { return *window().modal(); }
  // Asked for anew at each call, because tests close one dialog and open the next. A pointer to a
  // field found in an earlier dialog must not be used for the new one.
  QWidget* dialog() { return modal().panel(); }
  // The field of a form row, by its label.
  template <typename T = QWidget>
  T* field(const char* label) {
    for (QLabel* l : dialog()->findChildren<QLabel*>()) {
      if (l->text() == QString::fromUtf8(label) && l->buddy()) {
        QWidget* target = l->buddy();
        // The buddy may be the wanted widget itself or an inner part of a compound field, so the
        // direct parent is tried too, one level up and no further. If the label exists but neither
        // has type T, the search goes on and ends in a test failure with a null pointer, which
        // callers mostly dereference at once.
        if (auto* typed = qobject_cast<T*>(target)) return typed;
        if (auto* typed = qobject_cast<T*>(target->parentWidget())) return typed;
      }
    }
    ADD_FAILURE() << "no field " << label;
    return nullptr;
  }
  // An empty text means that no message is shown. The label is dereferenced unchecked, so this
  // needs an open dialog that has a "form-error" label.
  QString error() { return dialog()->findChild<QLabel*>(QStringLiteral("form-error"))->text(); }
  QPushButton* button(QWidget* root, const QString& text) {
    for (QPushButton* b : root->findChildren<QPushButton*>()) {
      // The whole text has to match: a search by prefix could give "Opslaan als" for "Opslaan", as
      // the toolbar has both.
      if (b->text() == text) return b;
    }
    ADD_FAILURE() << "no button " << text.toStdString();
    return nullptr;
  }
  void type(QLineEdit* edit, const QString& text) {
    // With the old text selected, the first key replaces it. Real key events are used because
    // QLineEdit::setText emits textChanged but not textEdited, so code listening for typing would
    // not notice it.
    edit->selectAll();
    edit->setFocus();
    QTest::keyClicks(edit, text);
  }
  void pressSave() { QTest::mouseClick(button(dialog(), QStringLiteral("Opslaan")), Qt::LeftButton); }
  // Answers the next system confirmation box.
  void answerNextBox(bool ok) {
    // Must be called before the action that opens the box. The box blocks the test in its own
    // event loop, and the zero timer fires inside that loop. If events are processed before the
    // box is open, the timer goes off too early and finds no modal widget.
    QTimer::singleShot(0, [ok] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      box->button(ok ? QMessageBox::Ok : QMessageBox::Cancel)->click();
    });
  }
  // Searches by name, not by id, and gives null when no task has it, which tests use to show that
  // a task is gone. The pointer leads into the document's own list, so look the task up again
  // after an edit.
  const Task* task(const std::string& name) {
    for (const Task& t : state().file.tasks) {
      if (t.name == name) return &t;
    }
    return nullptr;
  }

  bwtest::FakeHost* host = nullptr;
  std::unique_ptr<Application> app;
};

TEST_F(Editing, TaskFormStartsWithTheDefaultsAndShowsTheDuration) {
  app->commands().addTask();
  ASSERT_TRUE(modal().isDialogOpen());
  EXPECT_EQ(dialog()->accessibleName(), QStringLiteral("Nieuwe taak"));
  // Role and modal state are read through the accessibility interface, so this checks what a
  // screen reader is told about the dialog, not just how it looks.
  QAccessibleInterface* a = QAccessible::queryAccessibleInterface(dialog());
  EXPECT_EQ(a->role(), QAccessible::Dialog);
  EXPECT_TRUE(a->state().modal);
  EXPECT_EQ(QApplication::focusWidget(), field<QLineEdit>("Taak"));
  auto* start = field<DateField>("Start");
  auto* end = field<DateField>("Einde");
  EXPECT_EQ(start->edit()->text(), QStringLiteral("05-10-2026"));
  EXPECT_EQ(end->isoText(), "2026-10-09");
  auto* duration = dialog()->findChild<QLabel*>(QStringLiteral("duration"));
  // Monday 5 to Friday 9 October, both ends counted, is 5 calendar days without a weekend, so both
  // numbers are 5.
  EXPECT_EQ(duration->text(), QStringLiteral("5 d · Werkdagen: 5"));
  EXPECT_EQ(field<QComboBox>("Fase")->currentText(), QStringLiteral("Voorbereiding"));
  EXPECT_EQ(field<QComboBox>("Status")->currentText(), QStringLiteral("Niet gestart"));
  EXPECT_EQ(field<QComboBox>("Prioriteit")->currentText(), QStringLiteral("Normaal"));
  EXPECT_EQ(field<QLineEdit>("Voortgang")->text(), QStringLiteral("0"));
  // The wait's arrow keys run over what may be typed: −99 … 999.
  auto* lag = field<QLineEdit>("Wachttijd (werkdagen)");
  lag->setFocus();
  QTest::keyClick(lag, Qt::Key_Down);
  EXPECT_EQ(lag->text(), QStringLiteral("-1"));
  lag->setText(QStringLiteral("-99"));
  QTest::keyClick(lag, Qt::Key_Down);
  EXPECT_EQ(lag->text(), QStringLiteral("-99"));
  lag->setText(QStringLiteral("100"));
  QTest::keyClick(lag, Qt::Key_Up);
  // Stepping from 100 to 101 shows that the wait is not held to the 0 to 100 range that progress
  // has.
  EXPECT_EQ(lag->text(), QStringLiteral("101"));
  lag->setText(QStringLiteral("0"));
  // An end before the start shows a dash at once; a pasted yyyy-mm-dd is taken.
  type(end->edit(), QStringLiteral("01-10-2026"));
  EXPECT_EQ(duration->text(), QStringLiteral("—"));
  end->edit()->clear();
  QTest::keyClicks(end->edit(), QStringLiteral("2026-10-20"));
  EXPECT_EQ(end->edit()->text(), QStringLiteral("20-10-2026"));
  // 5 to 20 October with both ends counted is 16 days. The weekends of 10-11 and 17-18 October
  // take 4 off, which leaves 12 working days.
  EXPECT_EQ(duration->text(), QStringLiteral("16 d · Werkdagen: 12"));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  EXPECT_FALSE(modal().isDialogOpen());

  // Today outside the project: the project's start.
  setTodaySource([] { return *IsoDate::parse("2027-03-01"); });
  // The date source changes while the application is running, so the form has to ask for today
  // when it opens; a date remembered from the start would give 5 October here.
  app->commands().addTask();
  EXPECT_EQ(field<DateField>("Start")->isoText(), "2026-09-01");
}

TEST_F(Editing, EveryFormFitsItsDialog) {
  window().resize(1440, 900);
  settle();
  // Openers are kept as functions so that one loop can run the same width checks on forms reached
  // by different routes. A new form joins the check by adding a row with a name for the trace and
  // the call that opens it.
  const std::pair<const char*, std::function<void()>> forms[] = {
      {"Projectinstellingen", [&] { app->dialogs().openProjectSettings(); }},
      {"Nieuwe taak", [&] { app->commands().addTask(); }},
      {"Taak bewerken", [&] { app->dialogs().openTaskDialog(std::string("task-walls"), std::nullopt); }},
      {"Nieuwe mijlpaal", [&] { app->commands().addMilestone(); }},
      {"PDF en afdrukken", [&] { app->exportDialog().open(); }},
  };
  for (const auto& [name, open] : forms) {
    SCOPED_TRACE(name);
    open();
    settle();
    QWidget* panel = dialog();
    ASSERT_NE(panel, nullptr);
    // Nothing sticks out at the sides of the dialog, or of the scrolling area it lies in.
    for (QWidget* w : panel->findChildren<QWidget*>()) {
      // Hidden widgets and those of zero width have no meaningful position, so they are left out.
      if (!w->isVisibleTo(panel) || w->width() == 0) continue;
      QWidget* frame = panel;
      for (QWidget* up = w->parentWidget(); up && up != panel; up = up->parentWidget()) {
        auto* area = qobject_cast<QAbstractScrollArea*>(up);
        // The nearest scroll area whose viewport contains the widget becomes its frame, since
        // content there is limited by the viewport and not by the dialog. An area's own scroll
        // bars lie outside its viewport and are therefore measured against whatever surrounds the
        // area. A print preview does not count as a frame, as its content may be larger than its
        // view.
        if (area && area->viewport()->isAncestorOf(w) && !qobject_cast<PrintPreview*>(area)) {
          frame = area->viewport();
          break;
        }
      }
      if (frame == panel && qobject_cast<PrintPreview*>(w->parentWidget())) continue;
      // Both edges are compared in the frame's coordinates. In a frame 400 wide, a widget at x 390
      // with width 20 ends at 410 and fails; one that ends at exactly 400 passes.
      const QPoint at = w->mapTo(frame, QPoint(0, 0));
      EXPECT_GE(at.x(), 0) << w->metaObject()->className() << " " << w->objectName().toStdString();
      EXPECT_LE(at.x() + w->width(), frame->width())
          << w->metaObject()->className() << " " << w->objectName().toStdString() << " "
          << w->accessibleName().toStdString();
    }
    for (QAbstractScrollArea* area : panel->findChildren<QAbstractScrollArea*>()) {
      if (qobject_cast<QPlainTextEdit*>(area) || qobject_cast<PrintPreview*>(area)) continue;  // scroll by design
      // A horizontal scroll bar with maximum 0 has nowhere to go, which means the content is no
      // wider than the viewport.
      EXPECT_EQ(area->horizontalScrollBar()->maximum(), 0) << area->objectName().toStdString();
    }
    // Tab through every control: the form never scrolls sideways.
    for (int i = 0; i < 30; ++i) {
      // Moving the focus can make a scroll area shift to bring the focused control into view. The
      // position is therefore checked after each step and not just once when the form opens.
      modal().focusNextInDialog(true);
      settle();
      for (QAbstractScrollArea* area : panel->findChildren<QAbstractScrollArea*>()) {
        if (qobject_cast<QPlainTextEdit*>(area) || qobject_cast<PrintPreview*>(area)) continue;
        EXPECT_EQ(area->horizontalScrollBar()->value(), 0) << area->objectName().toStdString();
      }
    }
    modal().closeDialog();
  }
}

TEST_F(Editing, LongNamesAreKeptWhole) {
  // QLineEdit cuts its text at 32767 characters unless its limit is raised, so 100000 characters
  // show whether the form's fields do that.
  const std::string name(100000, 'x');
  app->commands().addTask();
  field<QLineEdit>("Taak")->setText(QString::fromStdString(name));
  pressSave();
  // task() compares complete names, so a name that was cut on the way into the document would not
  // be found.
  ASSERT_NE(task(name), nullptr);
  app->dialogs().openProjectSettings();
  field<QLineEdit>("Projectnaam")->setText(QString::fromStdString(name + "p"));
  pressSave();
  // The project name has one extra letter at its end, which makes the expected size 100001; a cut
  // at the end would lose it.
  EXPECT_EQ(state().file.project.name.size(), name.size() + 1);
}

TEST(DateFieldText, ShortDatesAreShownInFullOnLeaving) {
  DateField field;
  field.edit()->setText(QStringLiteral("1-1-27"));
  // setText does not emit editingFinished, so the signal is raised by hand to stand for leaving
  // the field. The rewriting to the full form hangs on that signal.
  emit field.edit()->editingFinished();
  EXPECT_EQ(field.edit()->text(), QStringLiteral("01-01-2027"));
  EXPECT_EQ(field.isoText(), "2027-01-01");
  field.edit()->setText(QStringLiteral("31-02-27"));  // no date: left as typed for its message
  emit field.edit()->editingFinished();
  EXPECT_EQ(field.edit()->text(), QStringLiteral("31-02-27"));
}

TEST(DateFieldText, DutchDatesWithEverySeparator) {
  // Two-digit years count as 20xx, so 00 gives 2000 and 99 gives 2099, while a three-digit year
  // such as 026 is refused. Spaces are accepted around a date but not as separators. 29-2-27 fails
  // and 29-2-28 passes because 2028 is a leap year and 2027 is not. An empty second column means
  // that no date comes out.
  const std::pair<const char*, const char*> cases[] = {
      {"01-09-2026", "2026-09-01"}, {"1-9-2026", "2026-09-01"},  {"1.9.2026", "2026-09-01"},
      {"1/9/2026", "2026-09-01"},   {"31.12.2026", "2026-12-31"}, {" 2026-09-01 ", "2026-09-01"},
      {"1-1-27", "2027-01-01"},     {"1/1/00", "2000-01-01"},    {"31.12.99", "2099-12-31"},
      {"1 9 2026", ""},             {"31-02-2026", ""},          {"1-9-026", ""},
      {"29-2-27", ""},              {"29-2-28", "2028-02-29"},
  };
  for (const auto& [text, iso] : cases) {
    const auto date = DateField::parse(QString::fromUtf8(text));
    EXPECT_EQ(date ? date->text() : std::string(), iso) << text;
  }
}

// A screen reader sets a date field's whole text through the accessibility interface (no key is
// typed): the duration follows, and a date message goes once the dates are right.
TEST_F(Editing, DatesSetThroughTheAccessibilityInterfaceCountAsTyped) {
  app->commands().addTask();
  // Works on the inner line edit, not on the DateField around it, and replaces the range from 0 to
  // the character count, so nothing of the old text stays. The ASSERT leaves just this lambda; the
  // test itself goes on.
  const auto setText = [](DateField* date, const QString& text) {
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(date->edit());
    ASSERT_NE(a->editableTextInterface(), nullptr);
    a->editableTextInterface()->replaceText(0, a->textInterface()->characterCount(), text);
  };
  field<QLineEdit>("Taak")->setText(QStringLiteral("Stellen"));
  auto* start = field<DateField>("Start");
  auto* duration = dialog()->findChild<QLabel*>(QStringLiteral("duration"));
  setText(start, QStringLiteral("31-02-2026"));
  EXPECT_EQ(duration->text(), QStringLiteral("—"));
  pressSave();
  EXPECT_EQ(error(), QStringLiteral("Vul een geldige datum in."));
  setText(start, QStringLiteral("06-10-2026"));
  // Tuesday 6 to Friday 9 October is 4 days, all of them working days. The message about the
  // invalid date has to disappear with this change, without another press on "Opslaan".
  EXPECT_EQ(duration->text(), QStringLiteral("4 d · Werkdagen: 4"));
  EXPECT_EQ(error(), QString());
  // Another message stays until the form is saved again.
  field<QLineEdit>("Voortgang")->setText(QStringLiteral("101"));
  pressSave();
  // The message now on screen is about progress. A change of date may take away date messages, but
  // clearing this one would hide a value that is still wrong.
  setText(start, QStringLiteral("05-10-2026"));
  EXPECT_EQ(error(), QStringLiteral("Voortgang moet tussen 0 en 100 liggen."));

  // The project settings' dates alike: an end before the start, mended.
  modal().closeDialog();
  app->dialogs().openProjectSettings();
  setText(field<DateField>("Einde"), QStringLiteral("01-01-2026"));
  pressSave();
  EXPECT_EQ(error(), QStringLiteral("De einddatum kan niet vóór de startdatum liggen."));
  setText(field<DateField>("Einde"), QStringLiteral("31-12-2026"));
  EXPECT_EQ(error(), QString());
}

// A plan in working days: typed working days set the end and the duration says it; a new start
// keeps them; the predecessor's rule is said under it for the values as typed.
TEST_F(Editing, WorkingDaysTypedSetTheEndAndThePredecessorsRuleIsSaid) {
  // The setting is switched on before the form opens, as an edit to the document, so that the form
  // is built with its "Duur (werkdagen)" field in use.
  app->state().applyEdit([](ProjectFile& f) { f.project.calendar.durationInWorkingDays = true; });
  app->dialogs().openTaskDialog("task-permits", std::nullopt);  // after Planning, ends Fri 11-09
  auto* count = field<QLineEdit>("Duur (werkdagen)");
  auto* duration = dialog()->findChild<QLabel*>(QStringLiteral("duration"));
  auto* conflict = dialog()->findChild<QLabel*>(QStringLiteral("predecessor-conflict"));
  // The task starts on Monday 7 September and its predecessor ends on Friday the 11th, so it could
  // start on Monday the 14th at the earliest. The 7th up to and including the 11th are the 5
  // working days it is too early.
  EXPECT_EQ(conflict->text(),
            QStringLiteral("Begint 5 werkdagen te vroeg: voorganger Planning eindigt vr 11-09-2026"));
  count->setText(QStringLiteral("5"));
  // setText does not emit textEdited, so it is raised by hand to pass the new number off as typed.
  emit count->textEdited(count->text());
  EXPECT_EQ(field<DateField>("Einde")->isoText(), "2026-09-11");  // Monday 07-09 + 5 wd
  EXPECT_EQ(duration->text(), QStringLiteral("5 d · Werkdagen: 5"));
  // A start on Monday 14-09: the five working days kept, and in time for Planning.
  field<DateField>("Start")->edit()->setText(QStringLiteral("14-09-2026"));
  // Monday 14 September plus four more working days is Friday the 18th. Had the old end of 11
  // September been kept, it would now lie before the start.
  EXPECT_EQ(field<DateField>("Einde")->isoText(), "2026-09-18");
  EXPECT_EQ(duration->text(), QStringLiteral("5 d · Werkdagen: 5"));
  EXPECT_TRUE(conflict->text().isEmpty());
}

TEST_F(Editing, InvalidTaskValuesShowTheFirstFailingRuleAndChangeNothing) {
  // Each row fills in the four fields again, so no row depends on what an earlier one left behind,
  // and breaks a single rule while the other values stay valid. The name of three spaces shows
  // that a name is trimmed before it is judged empty.
  struct Case {
    const char* name;
    const char* start;
    const char* end;
    const char* progress;
    const char* message;
  } cases[] = {
      {"", "05-10-2026", "09-10-2026", "0", "Vul een naam in."},
      {"   ", "05-10-2026", "09-10-2026", "0", "Vul een naam in."},
      {"Stellen", "31-02-2026", "09-10-2026", "0", "Vul een geldige datum in."},
      {"Stellen", "05-10-2026", "", "0", "Vul een geldige datum in."},
      {"Stellen", "01-01-99999", "09-10-2026", "0", "Vul een geldige datum in."},  // never cut
      {"Stellen", "05-10-2026", "01-10-2026", "0", "De einddatum kan niet vóór de startdatum liggen."},
      {"Stellen", "05-10-2026", "09-10-2026", "", "Voortgang moet tussen 0 en 100 liggen."},
      {"Stellen", "05-10-2026", "09-10-2026", "101", "Voortgang moet tussen 0 en 100 liggen."},
      {"Stellen", "05-10-2026", "09-10-2026", "-1", "Voortgang moet tussen 0 en 100 liggen."},
  };
  app->commands().addTask();
  // A full copy of the document. Comparing against it after each refused save shows that no field
  // was written before the failing one was noticed.
  const ProjectFile before = state().file;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    field<QLineEdit>("Taak")->setText(QString::fromUtf8(c.name));
    field<DateField>("Start")->edit()->setText(QString::fromUtf8(c.start));
    field<DateField>("Einde")->edit()->setText(QString::fromUtf8(c.end));
    field<QLineEdit>("Voortgang")->setText(QString::fromUtf8(c.progress));
    pressSave();
    EXPECT_TRUE(modal().isDialogOpen());
    EXPECT_EQ(error(), QString::fromUtf8(c.message));
    EXPECT_EQ(state().file, before);
  }
  // A successor chosen as predecessor closes a cycle.
  modal().closeDialog();
  app->dialogs().openTaskDialog(std::string("task-walls"), std::nullopt);
  auto* predecessor = field<PredecessorField>("Voorganger");
  // The roof frame already comes after the walls. Making it the predecessor of the walls would
  // lead from walls to roof frame and back to walls. List entries read "phase — task".
  predecessor->setCurrentIndex(predecessor->findText(QStringLiteral("Dak — Dakconstructie")));
  pressSave();
  EXPECT_EQ(error(), QStringLiteral("Deze voorganger veroorzaakt een kring."));
  EXPECT_EQ(state().file, before);
}

TEST_F(Editing, SavingTasksRoundsProgressAndKeepsOrderNumbers) {
  app->commands().addTask();
  field<QLineEdit>("Taak")->setText(QStringLiteral("  Stellen  "));
  field<QComboBox>("Fase")->setCurrentIndex(field<QComboBox>("Fase")->findText(QStringLiteral("Dak")));
  field<QLineEdit>("Voortgang")->setText(QStringLiteral("12.5"));
  // The field must still show 12.5 here: rounding belongs to saving, where 12.5 becomes 13, and
  // not to typing.
  EXPECT_EQ(field<QLineEdit>("Voortgang")->text(), QStringLiteral("12.5"));  // kept as typed
  field<QPlainTextEdit>("Notities")->setPlainText(QStringLiteral("regel 1\nregel 2 "));
  auto* predecessor = field<PredecessorField>("Voorganger");
  EXPECT_EQ(predecessor->itemText(0), QStringLiteral("Geen"));
  predecessor->setCurrentIndex(predecessor->findText(QStringLiteral("Bouw — Muren")));
  pressSave();
  EXPECT_FALSE(modal().isDialogOpen());
  const Task* added = task("Stellen");
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(added->phaseId, "phase-roof");
  EXPECT_EQ(added->progress, 13);
  EXPECT_EQ(added->notes, "regel 1\nregel 2");
  EXPECT_EQ(added->order, 3);  // the roof phase holds orders 1 and 2
  // The link is kept apart from the task, in the document's dependencies, and is looked up through
  // predecessorOf. The undo count of 1 below shows that the task and its link are added in one
  // step.
  EXPECT_EQ(predecessorOf(state().file, added->id), "task-walls");
  EXPECT_EQ(state().selection, (Selection{SelectionKind::task, added->id}));
  EXPECT_EQ(state().undo.size(), 1u);

  // An existing task moved to another phase keeps its order; the list leaves it out.
  const double order = task("Muren")->order;
  app->dialogs().openTaskDialog(std::string("task-walls"), std::nullopt);
  EXPECT_EQ(dialog()->accessibleName(), QStringLiteral("Muren"));
  auto* list = field<PredecessorField>("Voorganger");
  EXPECT_EQ(list->findText(QStringLiteral("Bouw — Muren")), -1);
  EXPECT_EQ(list->count(), static_cast<int>(state().file.tasks.size()));  // "Geen" + the others
  field<QComboBox>("Fase")->setCurrentIndex(field<QComboBox>("Fase")->findText(QStringLiteral("Afwerking")));
  // Enter in a single-line field submits.
  field<QLineEdit>("Taak")->setFocus();
  QTest::keyClick(field<QLineEdit>("Taak"), Qt::Key_Return);
  EXPECT_FALSE(modal().isDialogOpen());
  EXPECT_EQ(task("Muren")->phaseId, "phase-finish");
  EXPECT_EQ(task("Muren")->order, order);
}

TEST_F(Editing, EnterInNotesAddsALineAndEscapeDropsTheForm) {
  app->dialogs().openTaskDialog(std::string("task-walls"), std::nullopt);
  auto* notes = field<QPlainTextEdit>("Notities");
  notes->setFocus();
  QTest::keyClicks(notes, QStringLiteral("a"));
  QTest::keyClick(notes, Qt::Key_Return);
  QTest::keyClicks(notes, QStringLiteral("b"));
  EXPECT_TRUE(modal().isDialogOpen());
  // The exact comparison rests on the walls having no notes in the sample project; notes there
  // would show up in this text.
  EXPECT_EQ(notes->toPlainText(), QStringLiteral("a\nb"));
  field<QLineEdit>("Taak")->setText(QStringLiteral("Anders"));
  // Escape is sent to the notes field, which must pass it on to the dialog. The name changed just
  // before and the typed notes are both dropped, and no undo step is left.
  QTest::keyClick(notes, Qt::Key_Escape);
  EXPECT_FALSE(modal().isDialogOpen());
  EXPECT_NE(task("Muren"), nullptr);
  EXPECT_TRUE(state().undo.empty());
}

TEST_F(Editing, DeleteInTheForm) {
  const auto count = state().file.tasks.size();
  app->commands().addTask();
  // A new task is not in the document until it is saved, so deleting it just closes the form. The
  // undo count of 1 at the end belongs to the deletion of "Muren" alone.
  QTest::mouseClick(button(dialog(), QStringLiteral("Verwijderen")), Qt::LeftButton);
  EXPECT_FALSE(modal().isDialogOpen());
  EXPECT_EQ(state().file.tasks.size(), count);
  app->dialogs().openTaskDialog(std::string("task-walls"), std::nullopt);
  QTest::mouseClick(button(dialog(), QStringLiteral("Verwijderen")), Qt::LeftButton);
  EXPECT_EQ(state().file.tasks.size(), count - 1);
  EXPECT_EQ(task("Muren"), nullptr);
  EXPECT_EQ(state().undo.size(), 1u);
}

// A screen reader can name every control a keyboard user reaches, in the forms and the toolbar.
TEST_F(Editing, EveryFocusableControlHasAnAccessibleName) {
  const auto unnamed = [](QWidget* root) {
    // Gathers class and object names instead of a yes or no, so that the comparison with an empty
    // list prints which controls have no name.
    std::vector<std::string> missing;
    for (QWidget* w : root->findChildren<QWidget*>()) {
      // Controls that Tab does not stop at and hidden ones are passed over. A widget with a focus
      // proxy hands its focus on, so the proxy is the one that needs the name.
      if (!(w->focusPolicy() & Qt::TabFocus) || w->focusProxy() || !w->isVisibleTo(root)) continue;
      QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
      if (!a || a->text(QAccessible::Name).trimmed().isEmpty()) {
        missing.push_back(w->metaObject()->className() + std::string(" ") + w->objectName().toStdString());
      }
    }
    return missing;
  };
  EXPECT_EQ(unnamed(window().toolbar()), std::vector<std::string>{});
  app->dialogs().openTaskDialog(std::string("task-walls"), std::nullopt);
  EXPECT_EQ(unnamed(dialog()), std::vector<std::string>{});
  modal().closeDialog();
  app->dialogs().openProjectSettings();
  EXPECT_EQ(unnamed(dialog()), std::vector<std::string>{});
  modal().closeDialog();
  app->exportDialog().open();
  EXPECT_EQ(unnamed(dialog()), std::vector<std::string>{});
}

TEST_F(Editing, TabStaysInsideTheDialog) {
  app->commands().addMilestone();
  // Counts the different widgets that got the focus. Without it, a Tab key that stays stuck on one
  // control inside the dialog would pass the check in the loop.
  std::set<QWidget*> seen;
  for (int i = 0; i < 30; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    EXPECT_TRUE(dialog()->isAncestorOf(focus)) << focus->metaObject()->className();
    seen.insert(focus);
  }
  // Name, date, calendar, notes, and the three buttons.
  EXPECT_GE(seen.size(), 7u);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
  EXPECT_TRUE(dialog()->isAncestorOf(QApplication::focusWidget()));
}

TEST_F(Editing, SaveShortcutSubmitsTheOpenFormFirst) {
  // The document has a path, so a save writes to it without asking for a name. That makes the
  // host's file list show whether the shortcut went through.
  state().loadDocument(sampleProject(), std::string("/p/plan.bwproj"), true, SaveStatus::saved);
  app->commands().addMilestone();
  QWidget* name = field<QLineEdit>("Mijlpaal");
  QTest::keyClick(name, Qt::Key_S, Qt::ControlModifier);
  settle();
  EXPECT_TRUE(modal().isDialogOpen());
  EXPECT_EQ(error(), QStringLiteral("Vul een naam in."));
  // A form that is refused must stop the save as well; otherwise the file would be written without
  // what is still open in the form.
  EXPECT_EQ(host->files.count("/p/plan.bwproj"), 0u);

  field<QLineEdit>("Mijlpaal")->setText(QStringLiteral("Keuring"));
  QTest::keyClick(field<QLineEdit>("Mijlpaal"), Qt::Key_S, Qt::ControlModifier);
  settle();
  EXPECT_FALSE(modal().isDialogOpen());
  // The file is read back as text from the host. Finding "Keuring" in it proves the order of
  // steps: the form was submitted first and the document written after it.
  const auto saved = parseProjectText(host->files["/p/plan.bwproj"]);
  ASSERT_TRUE(saved.ok());
  EXPECT_EQ(saved.file->milestones.back().name, "Keuring");
  EXPECT_EQ(saved.file->milestones.back().date.text(), "2026-10-05");
}

TEST_F(Editing, UndoKeysLeaveTextFieldsAlone) {
  // Gives the document one step that could be undone, so that a Ctrl+Z leaking through from the
  // text field would show as a changed project name.
  state().applyEdit([](ProjectFile& f) { f.project.name = "Een"; });
  app->dialogs().openTaskDialog(std::string("task-walls"), std::nullopt);
  auto* name = field<QLineEdit>("Taak");
  name->setFocus();
  QTest::keyClicks(name, QStringLiteral("xyz"));
  QTest::keyClick(name, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(state().file.project.name, "Een");  // the document is not undone
  EXPECT_EQ(name->text(), QStringLiteral("Muren"));  // the typing is
  QTest::keyClick(name, Qt::Key_Escape);
  window().chart()->setFocus();
  QTest::keyClick(window().chart(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(state().file.project.name, "Voorbeeld bouwproject");
  QTest::keyClick(window().chart(), Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(state().file.project.name, "Een");
  // Ctrl+Shift+Z is a redo, like Ctrl+Y. If it were taken for Ctrl+Z, the name would go back to
  // "Voorbeeld bouwproject".
  QTest::keyClick(window().chart(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(state().file.project.name, "Een");  // nothing left to redo
}

TEST_F(Editing, DeleteAndEnterKeysWorkOnTheSelection) {
  window().chart()->setFocus();
  QTest::keyClick(window().chart(), Qt::Key_Return);  // nothing selected: nothing happens
  EXPECT_FALSE(modal().isDialogOpen());
  state().selection = Selection{SelectionKind::task, "task-walls"};
  QTest::keyClick(window().chart(), Qt::Key_Return);
  ASSERT_TRUE(modal().isDialogOpen());
  EXPECT_EQ(dialog()->accessibleName(), QStringLiteral("Muren"));
  // Delete is ignored while a dialog is open.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  state().selection = Selection{SelectionKind::task, "task-walls"};
  QTest::keyClick(window().chart(), Qt::Key_Delete);
  EXPECT_EQ(task("Muren"), nullptr);
  // A phase with tasks asks; Cancel keeps it.
  state().selection = Selection{SelectionKind::phase, "phase-roof"};
  // The answer is lined up before the key press, because the press does not return until the
  // question is answered. With Cancel the six phases stay; the second round, with Ok, leaves five.
  answerNextBox(false);
  QTest::keyClick(window().chart(), Qt::Key_Delete);
  EXPECT_EQ(state().file.phases.size(), 6u);
  answerNextBox(true);
  QTest::keyClick(window().chart(), Qt::Key_Delete);
  EXPECT_EQ(state().file.phases.size(), 5u);
  // Enter with a phase selected starts the rename.
  state().selection = Selection{SelectionKind::phase, "phase-build"};
  QTest::keyClick(window().chart(), Qt::Key_Return);
  EXPECT_NE(window().chart()->renameField(), nullptr);
}

TEST_F(Editing, ProjectSettingsLogoAndScroll) {
  const SharedText logo = state().file.project.logo;
  ASSERT_FALSE(logo.empty());
  app->dialogs().openProjectSettings();
  EXPECT_EQ(dialog()->accessibleName(), QStringLiteral("Projectinstellingen"));
  QTest::mouseClick(button(dialog(), QStringLiteral("Logo verwijderen")), Qt::LeftButton);
  EXPECT_EQ(dialog()->findChild<QLabel*>(QStringLiteral("logo-preview"))->text(), QStringLiteral("Geen logo"));
  QTest::mouseClick(button(dialog(), QStringLiteral("Annuleren")), Qt::LeftButton);
  EXPECT_EQ(state().file.project.logo, logo);

  // A file that is not an image, then a valid SVG.
  app->dialogs().openProjectSettings();
  // Answers are handed out in order, one for each press on a logo button. The first has an
  // accepted neither name nor type: a text file of 5 bytes. The second gets its content and
  // matching size below.
  host->imageAnswers = {host::ChosenImage{"notities.txt", "", 5, "hallo"},
                        host::ChosenImage{"logo.svg", "image/svg+xml", 0, ""}};
  const std::string svg =
      R"(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="10"><rect width="20" height="10" fill="#123456"/></svg>)";
  host->imageAnswers.back()->bytes = svg;
  host->imageAnswers.back()->size = svg.size();
  QTest::mouseClick(button(dialog(), QStringLiteral("Logo uploaden")), Qt::LeftButton);
  // The verdict on the chosen file arrives later, through the event loop, so the test waits for
  // the message to appear and, after the second file, for it to go.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !error().isEmpty(); }, 5000));
  EXPECT_EQ(error(), QStringLiteral("Gebruik een PNG-, JPG- of SVG-bestand."));
  QTest::mouseClick(button(dialog(), QStringLiteral("Logo vervangen")), Qt::LeftButton);
  EXPECT_TRUE(QTest::qWaitFor([&] { return error().isEmpty(); }, 5000));
  EXPECT_EQ(state().file.project.logo, logo);  // only on save
  // Changing the name alone keeps the scroll position; the start date returns to the opening.
  field<QLineEdit>("Projectnaam")->setText(QStringLiteral("Dak"));
  pressSave();
  EXPECT_EQ(state().file.project.name, "Dak");
  EXPECT_NE(state().file.project.logo, logo);
  EXPECT_FALSE(state().pendingScrollOpening);
  app->dialogs().openProjectSettings();
  field<QLineEdit>("Projectnaam")->clear();
  pressSave();
  EXPECT_EQ(error(), QStringLiteral("Vul een projectnaam in."));
  field<QLineEdit>("Projectnaam")->setText(QStringLiteral("Dak"));
  field<DateField>("Start")->edit()->setText(QStringLiteral("15-08-2026"));
  const int before = window().chart()->horizontalScrollBar()->value();
  // The chart is first moved 400 pixels away from where it was. If saving a new start date left
  // the scroll position alone, the value would still be before + 400, and the last check would
  // catch it.
  window().chart()->horizontalScrollBar()->setValue(before + 400);
  pressSave();
  EXPECT_EQ(state().file.project.startDate.text(), "2026-08-15");
  EXPECT_NE(window().chart()->horizontalScrollBar()->value(), before + 400);
}

// Saving the settings form unchanged changes nothing, also what the form does not show: the
// basisplanning, the peildatum, the register, every calendar choice and the logo.
TEST_F(Editing, SavingTheSettingsUnchangedKeepsEveryMember) {
  // The plan is filled with values that differ from the defaults, many of which the form does not
  // show. A form that rebuilt the project from its own fields would lose them. Give a new project
  // member a value here as well, or its loss goes unnoticed.
  ProjectFile plan = bwtest::contractPlan();
  plan.project.logo = sampleProject().project.logo;
  plan.project.description = "Acht rijwoningen";
  plan.project.address = "Kerkstraat 12, Utrecht";
  WorkCalendarSettings& calendar = plan.project.calendar;
  calendar.holidays.goodFriday = true;
  calendar.holidays.liberationDay = LiberationDayRule::everyYear;
  calendar.bouwvak.push_back({2027, 31, 33});
  calendar.closingDays.push_back(
      {"Kerstsluiting", *IsoDate::parse("2027-12-27"), *IsoDate::parse("2027-12-31")});
  calendar.durationInWorkingDays = true;
  calendar.successorsFollow = true;
  plan.project.contract->extension = 3;
  plan.project.statusDate = *IsoDate::parse("2027-03-19");
  plan.project.baseline = takeBaseline(plan, "2027-03-01T09:30:00");
  state().loadDocument(plan, std::string("/p/plan.bwproj"), true, SaveStatus::saved);
  // The text is taken after loading, from the document as the application holds it. Comparing it
  // as well as the project covers what lies outside the project settings, such as tasks and links.
  const std::string before = serializeProject(state().file);
  app->dialogs().openProjectSettings();
  pressSave();
  EXPECT_FALSE(modal().isDialogOpen()) << error().toStdString();
  EXPECT_EQ(state().file.project, plan.project);
  EXPECT_EQ(serializeProject(state().file), before);
}

// Enter on a check box saves the form, as Enter in a text field does.
TEST_F(Editing, EnterOnACheckBoxSavesTheForm) {
  const bool before = state().file.project.calendar.durationInWorkingDays;
  app->dialogs().openProjectSettings();
  QCheckBox* box = nullptr;
  for (QCheckBox* b : dialog()->findChildren<QCheckBox*>()) {
    if (b->accessibleName() == QStringLiteral("Duur in werkdagen")) box = b;
  }
  ASSERT_NE(box, nullptr);
  box->setFocus();
  // Space toggles the box and Enter submits. The changed value in the document shows that the
  // toggle happened once and was saved: an Enter that toggled the box too would put the old value
  // back.
  QTest::keyClick(box, Qt::Key_Space);
  QTest::keyClick(box, Qt::Key_Return);
  EXPECT_FALSE(modal().isDialogOpen());
  EXPECT_EQ(state().file.project.calendar.durationInWorkingDays, !before);
}

// A plan that runs past its project period says so in the header; "Projectperiode aanpassen"
// moves the end date to the plan's last day in one undo step.
TEST_F(Editing, APlanPastItsPeriodIsSaidAndThePeriodFitted) {
  EXPECT_EQ(window().projectHeader()->findChild<QLabel*>(QStringLiteral("past-period-text")),
            nullptr);
  const IsoDate end = state().file.project.endDate;
  // One task is made to end 30 days after the project does, which is why the header uses the
  // singular "1 taak" and names that same day.
  state().applyEdit([&](ProjectFile& f) { f.tasks.edit(0).endDate = addDays(end, 30); });
  settle();
  auto* line = window().projectHeader()->findChild<QLabel*>(QStringLiteral("past-period-text"));
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->text().toStdString(), "1 taak loopt door tot " + formatDate(addDays(end, 30)) +
                                            ", na de einddatum van het project");
  // Counted before the click, since the edit above already left a step of its own; fitting the
  // period must add exactly one.
  const std::size_t steps = state().undo.size();
  QTest::mouseClick(button(window().projectHeader(), QStringLiteral("Projectperiode aanpassen")),
                    Qt::LeftButton);
  settle();
  EXPECT_EQ(state().file.project.endDate, addDays(end, 30));
  EXPECT_EQ(state().undo.size(), steps + 1);
  EXPECT_EQ(window().projectHeader()->findChild<QLabel*>(QStringLiteral("past-period-text")),
            nullptr);
}

// A document replaced under an open dialog (a reload after another program changed the file)
// closes the dialog: its rows and fields belonged to the document that is gone.
TEST_F(Editing, ReplacingTheDocumentClosesTheOpenDialog) {
  state().loadDocument(bwtest::contractPlan(), std::string("/p/plan.bwproj"), true,
                       SaveStatus::saved);
  app->dialogs().openRegister();
  ASSERT_TRUE(modal().isDialogOpen());
  // The same plan is loaded a second time, so the dialog has to close because of the replacement
  // itself and not because the content differs.
  state().loadDocument(bwtest::contractPlan(), std::string("/p/plan.bwproj"), true,
                       SaveStatus::saved);
  EXPECT_FALSE(modal().isDialogOpen());
  // An edit of the document itself leaves a dialog open.
  app->dialogs().openRegister();
  setStatusDate(state(), *IsoDate::parse("2027-03-10"));
  EXPECT_TRUE(modal().isDialogOpen());
}

// The "Werkkalender" section: what is chosen and typed reaches the document on "Opslaan", a
// line that cannot be read is named and keeps the dialog open, and the label column counts
// working days when asked.
TEST_F(Editing, TheWorkingCalendarSectionSetsTheProjectsCalendar) {
  // A project end in October 2027 brings the summer of 2027 into the plan. Its bouwvak has to be
  // typed, and that is what makes the notice further down appear.
  state().applyEdit([](ProjectFile& f) { f.project.endDate = *IsoDate::parse("2027-10-01"); });
  app->dialogs().openProjectSettings();
  auto* region = field<QComboBox>("Bouwvakregio");
  auto* known = dialog()->findChild<QLabel*>(QStringLiteral("bouwvak-state"));
  ASSERT_NE(known, nullptr);
  const QString source = QStringLiteral(
      "Het bouwvakadvies per regio is ingebouwd voor 2024 en 2026 (zoals de werkgevers in de "
      "bouw het publiceerden); voor andere jaren vul je de weken zelf in.");
  EXPECT_EQ(known->text(), source);  // no region: nothing is missing
  auto* liberation = field<QComboBox>("Bevrijdingsdag vrij");
  ASSERT_TRUE(region && liberation);
  EXPECT_EQ(region->currentText(), QStringLiteral("Geen"));
  EXPECT_EQ(liberation->currentText(), QStringLiteral("In lustrumjaren (2025, 2030, …)"));
  region->setFocus();
  // Key presses are used in place of setCurrentIndex so that the box changes as it does for a
  // user. Two steps down from "Geen" reach "Midden".
  QTest::keyClick(region, Qt::Key_Down);
  QTest::keyClick(region, Qt::Key_Down);
  EXPECT_EQ(region->currentText(), QStringLiteral("Midden"));
  // The plan runs into 2027, whose bouwvak is not built in: the section says so until the weeks
  // are typed.
  EXPECT_EQ(known->text(),
            QStringLiteral("Bouwvak 2027 (Midden): nog niet bekend — vul de weken in\n") + source);
  QCheckBox* workingDays = nullptr;
  for (QCheckBox* box : dialog()->findChildren<QCheckBox*>()) {
    if (box->text() == QStringLiteral("Duur in werkdagen")) workingDays = box;
  }
  ASSERT_NE(workingDays, nullptr);
  workingDays->setFocus();
  QTest::keyClick(workingDays, Qt::Key_Space);
  auto* bouwvak = field<QPlainTextEdit>("Eigen bouwvak");
  auto* closing = field<QPlainTextEdit>("Eigen sluitingsdagen");
  ASSERT_TRUE(bouwvak && closing);
  bouwvak->setFocus();
  QTest::keyClicks(bouwvak, QStringLiteral("2027: week 30-32"));
  QTest::keyClick(bouwvak, Qt::Key_Return);  // a new line, not "Opslaan"
  QTest::keyClicks(bouwvak, QStringLiteral("zomer"));
  closing->setFocus();
  QTest::keyClicks(closing, QStringLiteral("28-12-2026 t/m 31-12-2026 Roostervrije dagen"));
  pressSave();
  EXPECT_EQ(error(), QStringLiteral("Regel 2 van de eigen bouwvak is onleesbaar; schrijf bijvoorbeeld "
                                    "2027: week 30–32."));
  EXPECT_TRUE(modal().isDialogOpen());
  // The region, the check box and the closing days were valid, yet none of them may have reached
  // the document: the section is saved as a whole or not at all.
  EXPECT_TRUE(state().file.project.calendar.isDefault());
  bouwvak->setPlainText(QStringLiteral("2027: week 30–32"));
  EXPECT_EQ(known->text(), source);
  pressSave();
  EXPECT_FALSE(modal().isDialogOpen());
  WorkCalendarSettings expected;
  expected.region = BouwvakRegion::midden;
  expected.durationInWorkingDays = true;
  expected.bouwvak = {{2027, 30, 32}};
  expected.closingDays = {{"Roostervrije dagen", *IsoDate::parse("2026-12-28"),
                           *IsoDate::parse("2026-12-31")}};
  EXPECT_EQ(state().file.project.calendar, expected);

  // The label column reads in working days: "Planning" runs Tuesday 1 to Friday 11 September.
  const ChartModel& model = *window().chart()->model();
  const auto row = model.rowOf(RowKind::task, "task-planning");
  ASSERT_TRUE(row);
  // 1 to 11 September 2026 is 11 calendar days; without the weekend of the 5th and 6th, 9 working
  // days remain.
  EXPECT_NE(chart::rowAccessibleText(model, *row).find("Duur 9 wd"), std::string::npos)
      << chart::rowAccessibleText(model, *row);
  // Opened again, the section shows what is kept, the lists as lines.
  app->dialogs().openProjectSettings();
  EXPECT_EQ(field<QComboBox>("Bouwvakregio")->currentText(), QStringLiteral("Midden"));
  EXPECT_EQ(field<QPlainTextEdit>("Eigen bouwvak")->toPlainText(), QStringLiteral("2027: week 30–32"));
  EXPECT_EQ(field<QPlainTextEdit>("Eigen sluitingsdagen")->toPlainText(),
            QStringLiteral("28-12-2026 t/m 31-12-2026 Roostervrije dagen"));
  QTest::mouseClick(button(dialog(), QStringLiteral("Annuleren")), Qt::LeftButton);
  state().undoEdit();  // one undo step takes the whole section back
  EXPECT_TRUE(state().file.project.calendar.isDefault());
}

TEST_F(Editing, SavingWhileALogoIsReadWaitsForTheLogo) {
  app->dialogs().openProjectSettings();
  const std::string svg =
      R"(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="10"><rect width="20" height="10" fill="#654321"/></svg>)";
  host->imageAnswers = {host::ChosenImage{"nieuw.svg", "image/svg+xml", svg.size(), svg}};
  // Keeps back the host's answer to the file choice, so that the form stays in the state of
  // waiting for a logo until release() is called.
  host->hold("chooseImageFile");
  QTest::mouseClick(button(dialog(), QStringLiteral("Logo uploaden")), Qt::LeftButton);
  QPushButton* save = button(dialog(), QStringLiteral("Opslaan"));
  EXPECT_FALSE(save->isEnabled());
  // Enter (or Ctrl+S) in the form: the form waits for the logo instead of dropping it.
  EXPECT_FALSE(modal().submitOpenDialog());
  EXPECT_TRUE(modal().isDialogOpen());
  host->release("chooseImageFile");
  ASSERT_TRUE(QTest::qWaitFor([&] {
    host->settle();
    return !modal().isDialogOpen();
  }, 5000));
  // The logo is stored as a data URL. This prefix shows that the chosen SVG went into the document
  // before the remembered save was carried out.
  EXPECT_NE(state().file.project.logo.view().find("data:image/svg+xml"), std::string::npos);
}

TEST_F(Editing, AHandedOverFileWaitsForAModalWindow) {
  ProjectFile other = state().file;
  other.project.name = "Overgedragen";
  host->files["/werk/ander.bwproj"] = serializeProject(other);
  QDialog question(&window());
  // The dialog is opened with show() and not exec(), so the test keeps control while the
  // application still has a modal window.
  question.setWindowModality(Qt::ApplicationModal);
  question.show();
  app->handleRequest("/werk/ander.bwproj");
  // Gives the request time in which it could wrongly go through. The calls are checked as well as
  // the project name, because the file should not even be touched while the question is open.
  for (int i = 0; i < 5; ++i) {
    settle();
    QTest::qWait(30);
  }
  for (const auto& call : host->calls) EXPECT_NE(call.path, "/werk/ander.bwproj");
  EXPECT_NE(state().file.project.name, "Overgedragen");
  question.close();
  EXPECT_TRUE(QTest::qWaitFor([&] {
    host->settle();
    return state().file.project.name == "Overgedragen";
  }, 5000));
}

TEST_F(Editing, FocusComesBackAfterASystemQuestion) {
  window().chart()->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == window().chart(); }, 2000));
  // Set up before askOkCancel, which does not return until the box is closed. Escape counts as
  // Cancel, hence the false result.
  QTimer::singleShot(0, [] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    QTest::keyClick(box, Qt::Key_Escape);
  });
  EXPECT_FALSE(askOkCancel(&window(), "Doorgaan?"));
  EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == window().chart(); }, 2000));
  EXPECT_FALSE(qobject_cast<QPushButton*>(QApplication::focusWidget()));
}

TEST_F(Editing, ToolbarTextsStatesAndMenu) {
  Toolbar& bar = *window().toolbar();
  const std::pair<const char*, const char*> buttons[] = {
      {"Nieuw project", "Nieuw project (Ctrl+N)"}, {"Openen", "Openen (Ctrl+O)"},
      {"Opslaan", "Opslaan (Ctrl+S)"}, {"Opslaan als", "Opslaan als (Ctrl+Shift+S)"},
      {"Instellingen", "Projectinstellingen"}, {"Taak", "Taak"}, {"Fase", "Fase"},
      {"Mijlpaal", "Mijlpaal"}, {"Dag", "Dag"}, {"Week", "Week"}, {"Maand", "Maand"},
      {"Kwartaal", "Kwartaal"}, {"Vandaag", "Vandaag"}, {"Exporteren", "Exporteren"},
      {"Afdrukken", "Afdrukken"},
  };
  for (const auto& [text, tip] : buttons) {
    QPushButton* b = button(&bar, QString::fromUtf8(text));
    ASSERT_NE(b, nullptr) << text;
    EXPECT_EQ(b->toolTip(), QString::fromUtf8(tip)) << text;
    EXPECT_TRUE(b->focusPolicy() & Qt::TabFocus) << text;
  }
  EXPECT_TRUE(button(&bar, QStringLiteral("Taak"))->property("class").toString().contains(QLatin1String("primary")));
  // Reads the checked state from the accessibility interface, so the zoom buttons are judged by
  // what a screen reader hears about them.
  const auto pressed = [&](const char* text) {
    return QAccessible::queryAccessibleInterface(button(&bar, QString::fromUtf8(text)))->state().checked;
  };
  EXPECT_TRUE(pressed("Week"));
  EXPECT_FALSE(pressed("Dag"));
  QTest::mouseClick(button(&bar, QStringLiteral("Dag")), Qt::LeftButton);
  EXPECT_EQ(state().zoom, ZoomLevel::day);
  EXPECT_TRUE(pressed("Dag"));
  EXPECT_FALSE(pressed("Week"));
  // The zoom level belongs to the view and not to the document, so changing it must not add an
  // undo step.
  EXPECT_TRUE(state().undo.empty());

  // The save indicator follows the status.
  struct Case {
    SaveStatus status;
    std::optional<std::string> path;
    bool touched;
    const char* text;
  } cases[] = {
      {SaveStatus::saving, std::nullopt, true, "Opslaan..."},
      {SaveStatus::error, std::nullopt, true, "Opslaan mislukt"},
      {SaveStatus::unsaved, std::string("/p/a.bwproj"), true, "Niet-opgeslagen wijzigingen"},
      {SaveStatus::saved, std::string("C:\\p\\Planning.bwproj"), true, "Opgeslagen · Planning.bwproj"},
      {SaveStatus::saved, std::nullopt, true, "Opgeslagen · concept"},
      {SaveStatus::saved, std::nullopt, false, "Niet-opgeslagen wijzigingen"},
  };
  for (const Case& c : cases) {
    state().filePath = c.path;
    state().touched = c.touched;
    // Comes after the path and `touched` are set, so that the text read on the next line can
    // reflect all three. In the last row the status equals the one before, and the text still has
    // to change.
    state().setSaveStatus(c.status);
    EXPECT_EQ(bar.saveIndicator()->text(), QString::fromUtf8(c.text));
  }

  // The export menu: open and close by its button, closed by a press elsewhere.
  QPushButton* exportButton = button(&bar, QStringLiteral("Exporteren"));
  QAccessibleInterface* exportA = QAccessible::queryAccessibleInterface(exportButton);
  EXPECT_FALSE(exportA->state().expanded);
  QTest::mouseClick(exportButton, Qt::LeftButton);
  EXPECT_TRUE(bar.menuOpen());
  EXPECT_TRUE(exportA->state().expanded);
  EXPECT_TRUE(bar.menu()->property("class").toString().contains(QLatin1String("open")));
  QTest::mouseClick(exportButton, Qt::LeftButton);
  EXPECT_FALSE(bar.menuOpen());
  QTest::mouseClick(exportButton, Qt::LeftButton);
  QTest::mousePress(window().chart()->viewport(), Qt::LeftButton, {}, QPoint(700, 400));
  QTest::mouseRelease(window().chart()->viewport(), Qt::LeftButton, {}, QPoint(700, 400));
  EXPECT_FALSE(bar.menuOpen());
  // Clears what the start and the earlier clicks recorded, so that calls[0] is the first request
  // made by the CSV export.
  host->calls.clear();
  QTest::mouseClick(exportButton, Qt::LeftButton);
  QTest::mouseClick(button(bar.menuPopup(), QStringLiteral("CSV")), Qt::LeftButton);
  settle();
  EXPECT_FALSE(bar.menuOpen());
  ASSERT_FALSE(host->calls.empty());
  EXPECT_EQ(host->calls[0].op, "saveFileDialog");
  EXPECT_EQ(host->calls[0].path, "Exporteren");
}

// From an empty new project, with the toolbar and the forms only: a phase, three linked tasks and
// a milestone, each step undoable and written by the autosave.
TEST_F(Editing, BuildingAScheduleFromNothing) {
  state().loadDocument(newProjectFile(), std::nullopt, false, SaveStatus::unsaved);
  Toolbar& bar = *window().toolbar();
  QTest::mouseClick(button(&bar, QStringLiteral("Fase")), Qt::LeftButton);
  QLineEdit* rename = window().chart()->renameField();
  ASSERT_NE(rename, nullptr);
  rename->setText(QStringLiteral("Ruwbouw"));
  QTest::keyClick(rename, Qt::Key_Return);
  settle();
  const std::string names[] = {"Fundering", "Muren", "Dak"};
  for (const std::string& name : names) {
    QTest::mouseClick(button(&bar, QStringLiteral("Taak")), Qt::LeftButton);
    ASSERT_TRUE(modal().isDialogOpen());
    // The phase is chosen by name because the new project already has a phase of its own besides
    // "Ruwbouw".
    field<QComboBox>("Fase")->setCurrentIndex(field<QComboBox>("Fase")->findText(QStringLiteral("Ruwbouw")));
    type(field<QLineEdit>("Taak"), QString::fromStdString(name));
    auto* predecessor = field<PredecessorField>("Voorganger");
    // The last entry in the list is the task added in the previous round, so the tasks form a
    // chain: Fundering, Muren, Dak. The first task keeps "Geen", which gives two links for three
    // tasks.
    if (name != "Fundering") predecessor->setCurrentIndex(predecessor->count() - 1);
    pressSave();
    ASSERT_FALSE(modal().isDialogOpen()) << error().toStdString();
  }
  QTest::mouseClick(button(&bar, QStringLiteral("Mijlpaal")), Qt::LeftButton);
  type(field<QLineEdit>("Mijlpaal"), QStringLiteral("Oplevering"));
  pressSave();
  settle();
  const ProjectFile& f = state().file;
  EXPECT_EQ(f.tasks.size(), 3u);
  EXPECT_EQ(f.dependencies.size(), 2u);
  EXPECT_EQ(predecessorOf(f, task("Dak")->id), task("Muren")->id);
  EXPECT_EQ(f.milestones.size(), 1u);
  // Phase, rename, three tasks, milestone: six steps, each undone by Ctrl+Z.
  EXPECT_EQ(state().undo.size(), 6u);
  // The autosave writes after its own delay.
  EXPECT_TRUE(QTest::qWaitFor([&] {
    host->settle();
    return host->files.count(kAutosave) > 0 && state().saveStatus == SaveStatus::saved;
  }, 10000));
  const auto written = parseProjectText(host->files[kAutosave]);
  ASSERT_TRUE(written.ok());
  EXPECT_EQ(written.file->milestones.size(), 1u);
  window().chart()->setFocus();
  for (int i = 0; i < 6; ++i) QTest::keyClick(window().chart(), Qt::Key_Z, Qt::ControlModifier);
  // One phase is left after six undos: the one a new project starts with. The added "Ruwbouw" is
  // gone, along with the tasks.
  EXPECT_EQ(state().file.phases.size(), 1u);
  EXPECT_TRUE(state().file.tasks.empty());
}

}  // namespace
}  // namespace bw
