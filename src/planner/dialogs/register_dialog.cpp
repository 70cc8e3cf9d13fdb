// The register of onwerkbare dagen: a table of the days in date order above the fields of one
// day. Everything works from the keyboard: the arrows choose a day, its fields follow; Enter in
// a field saves it (a new day when none is chosen); Delete on the table removes the chosen day.
// Every saved change is one undo step.

#include <QAbstractItemView>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <memory>

#include "app/commands.h"
#include "document/messages.h"
#include "planner/dialogs/fields.h"
#include "planner/dialogs/forms.h"
#include "planner/dialogs/modal.h"
#include "planning/contract_report.h"
#include "print/qt_text.h"

namespace bw {
namespace {

// Delete and Backspace on the table remove the chosen day.
class RegisterTable : public QTableWidget {
 public:
  using QTableWidget::QTableWidget;
  std::function<void()> onDelete;

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    if ((event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) && onDelete &&
        currentRow() >= 0) {
      onDelete();
      return;
    }
    QTableWidget::keyPressEvent(event);
  }
};

// Pairs the stored text of a value with its label: the form below sets and reads its choices by
// the first and shows the second.
template <typename E, std::size_t N>
std::vector<std::pair<std::string, std::string>> labelledChoices(const std::array<E, N>& all) {
  std::vector<std::pair<std::string, std::string>> out;
  for (const E v : all) out.emplace_back(std::string(toText(v)), std::string(label(v)));
  return out;
}

// Six significant digits without trailing zeros and with a decimal comma: 7.5 becomes "7,5" and 8
// becomes "8"; no hours give an empty cell.
QString hoursText(const std::optional<double>& hours) {
  if (!hours) return QString();
  return QString::number(*hours, 'g', 6).replace(u'.', u',');
}

}  // namespace

// Builds the table and the fields, then ties them together with lambdas: refresh rebuilds the
// table from the document, showFields and startNew fill the fields, submit and deleteChosen change
// the document and refresh afterwards. The lambdas live on in signal connections and in the modal
// host after this method returns, which is why the chosen row and its day sit behind shared
// pointers that the copies have in common.
void EditorDialogs::openRegister() {
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);

  auto* table = new RegisterTable(0, 6, body);
  table->setObjectName(QStringLiteral("register-table"));
  table->setAccessibleName(qmsg(Msg::unworkableDays));
  table->setHorizontalHeaderLabels({qmsg(Msg::registerDate), qmsg(Msg::registerPart),
                                    qmsg(Msg::registerCause), qmsg(Msg::registerHours),
                                    qmsg(Msg::registerStatus), qmsg(Msg::registerRemark)});
  table->setSelectionBehavior(QAbstractItemView::SelectRows);
  table->setSelectionMode(QAbstractItemView::SingleSelection);
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Tab leaves the table for the fields and does not walk through its cells.
  table->setTabKeyNavigation(false);
  table->verticalHeader()->hide();
  table->horizontalHeader()->setStretchLastSection(true);
  table->setMinimumHeight(200);
  column->addWidget(table, 1);

  auto* totals = new QLabel(body);
  totals->setObjectName(QStringLiteral("register-totals"));
  totals->setWordWrap(true);
  column->addWidget(totals);

  auto* form = new FormGrid(body);
  auto* date = new DateField(form);
  date->setAccessibleLabel(qmsg(Msg::registerDate));
  auto* part = new ChoiceField(labelledChoices(dayParts), "whole", form);
  auto* cause = new ChoiceField(labelledChoices(weatherCauses), "frost", form);
  auto* hours = new NumberField(QString(), form, 0, contractLimits::kMaxHours, 0.5);
  auto* status = new ChoiceField(labelledChoices(entryStatuses), "reported", form);
  auto* remark = makeTextField(QString(), form);
  form->addRow(qmsg(Msg::registerDate), date);
  form->addRow(qmsg(Msg::registerPart), part);
  form->addRow(qmsg(Msg::registerCause), cause);
  form->addRow(qmsg(Msg::registerHours), hours);
  form->addRow(qmsg(Msg::registerStatus), status);
  form->addRow(qmsg(Msg::registerRemark), remark);
  auto* error = new ErrorLine(form);
  form->addWide(error);
  column->addWidget(form);

  QHBoxLayout* dayRow = nullptr;
  QWidget* dayActions = makeActionsRow(&dayRow);
  auto* fresh = makeButton(qmsg(Msg::registerNew), QString(), dayActions);
  auto* remove = makeButton(qmsg(Msg::registerDelete), QStringLiteral("danger"), dayActions);
  auto* saveDay = makeButton(qmsg(Msg::registerSave), QStringLiteral("primary"), dayActions);
  dayRow->addWidget(fresh);
  dayRow->addWidget(remove);
  dayRow->addStretch(1);
  dayRow->addWidget(saveDay);
  column->addWidget(dayActions);

  QHBoxLayout* row = nullptr;
  QWidget* actions = makeActionsRow(&row);
  row->addStretch(1);
  auto* close = makeButton(qmsg(Msg::registerClose), QString(), actions);
  row->addWidget(close);
  connect(close, &QPushButton::clicked, actions, [this] { modal_.closeDialog(); });

  // The row being edited, and the day as its fields were filled from it; none while a new day
  // is typed. Saving and deleting find the day again by its values.
  auto editing = std::make_shared<std::optional<std::size_t>>();
  auto original = std::make_shared<std::optional<UnworkableDay>>();

  const auto showFields = [=](const RegisterEntryForm& values) {
    if (auto d = IsoDate::parse(values.date)) {
      date->setDate(*d);
    } else {
      date->edit()->clear();
    }
    part->setCurrentIndex(part->findData(qs(values.part)));
    cause->setCurrentIndex(cause->findData(qs(values.cause)));
    hours->setText(qs(values.hours).replace(u'.', u','));
    status->setCurrentIndex(status->findData(qs(values.status)));
    remark->setText(qs(values.remark));
  };

  // Fills the table anew and makes `chosen` the edited day; no row, or one past the end, leaves
  // none chosen.
  const auto refresh = [=, this](std::optional<std::size_t> chosen) {
    const auto& contract = state_.file.project.contract;
    const std::vector<UnworkableDay> none;
    const std::vector<UnworkableDay>& entries = contract ? contract->register_.items() : none;
    // Why a day counts nothing (a day entered twice: its second entry), by row.
    std::vector<std::optional<IgnoredReason>> ignored(entries.size());
    // The loop below reads this by row, so it needs one element per entry, in the register's
    // order.
    if (contract) ignored = ignoredPerEntry(*contract, WorkCalendar(state_.file.project.calendar));
    // Rebuilding moves the current cell. Without the blocker currentCellChanged would run its
    // handler halfway, change the edited day and overwrite the fields.
    const QSignalBlocker quiet(table);
    table->setRowCount(static_cast<int>(entries.size()));
    for (std::size_t i = 0; i < entries.size(); ++i) {
      const UnworkableDay& e = entries[i];
      const int r = static_cast<int>(i);
      const QString cells[] = {qs(dayText(e.date)), qs(label(e.part)),   qs(label(e.cause)),
                               hoursText(e.hours),  qs(label(e.status)), qs(e.remark)};
      const QString why =
          ignored[i]
              ? qs(msgWith(Msg::registerIgnored, {{"reden", ignoredReasonText(*ignored[i])}}))
              : QString();
      for (int c = 0; c < 6; ++c) {
        auto* item = new QTableWidgetItem(cells[c]);
        if (!why.isEmpty()) {
          item->setToolTip(why);
          item->setForeground(qcolor(Palette::notCounted));
        }
        if (c == 0 && !why.isEmpty()) item->setText(cells[c] + QStringLiteral(" — ") + why);
        table->setItem(r, c, item);
      }
    }
    table->resizeColumnsToContents();
    totals->setText(qs(registerTotalsText(registerTotals(entries))));
    *editing = chosen && *chosen < entries.size() ? chosen : std::nullopt;
    *original = *editing ? std::optional<UnworkableDay>(entries[**editing]) : std::nullopt;
    if (*editing) {
      table->setCurrentCell(static_cast<int>(**editing), 0);
      table->selectRow(static_cast<int>(**editing));
    } else {
      table->clearSelection();
      table->setCurrentCell(-1, -1);
    }
    remove->setEnabled(editing->has_value());
  };

  // A new day starts empty; its date is the weekday after the one typed last.
  const auto startNew = [=] {
    // Read first, because showFields below replaces the date.
    const std::string typed = date->isoText();
    *editing = std::nullopt;
    *original = std::nullopt;
    showFields(RegisterEntryForm{std::string(), "whole", "frost", std::string(), "reported",
                                 std::string()});
    {
      const QSignalBlocker quiet(table);
      table->clearSelection();
      table->setCurrentCell(-1, -1);
    }
    remove->setEnabled(false);
    if (auto d = IsoDate::parse(typed)) {
      // After a Friday this steps over Saturday and Sunday to Monday; holidays are not looked at.
      IsoDate next = addDays(*d, 1);
      while (isWeekend(next)) next = addDays(next, 1);
      date->setDate(next);
    }
    error->setMessage(std::string());
  };

  connect(table, &QTableWidget::currentCellChanged, table, [=, this](int current) {
    if (current < 0) return;
    const auto& contract = state_.file.project.contract;
    // The rows are a copy from the last refresh, so the row number is checked against the register
    // as it is now.
    if (!contract || current >= static_cast<int>(contract->register_.size())) return;
    *editing = static_cast<std::size_t>(current);
    *original = contract->register_[static_cast<std::size_t>(current)];
    remove->setEnabled(true);
    showFields(registerEntryForm(**original));
    error->setMessage(std::string());
  });

  // Runs for the save button and, through the modal host, for Enter in a field. It leaves the
  // dialog open, so true means saved or nothing to save, not closed.
  const auto submit = [=, this]() -> bool {
    // A form left empty has nothing to save.
    if (!*editing && date->edit()->text().trimmed().isEmpty()) return true;
    RegisterEntryForm values{date->isoText(), part->value(),
                             cause->value(),  hours->text().toStdString(),
                             status->value(), remark->text().toStdString()};
    std::size_t saved = 0;
    // Read before refresh, which sets the edited day anew.
    const bool wasNew = !editing->has_value();
    // An empty `original` stands for a new day. On success `saved` is the row that refresh chooses
    // below; it can differ from the old row when the date was changed, as the days stand in date
    // order.
    const Validation problem = saveRegisterEntry(state_, *original, values, &saved);
    // Set on success too, which wipes the message of an earlier attempt.
    error->setMessage(problem.value_or(std::string()));
    if (problem) return false;
    if (wasNew) {
      // The table takes in the new day, then the fields move on to the next weekday with the date
      // selected, so a run of days can be entered without the mouse.
      refresh(std::nullopt);
      startNew();
      date->edit()->setFocus(Qt::OtherFocusReason);
      date->edit()->selectAll();
    } else {
      refresh(saved);
    }
    return true;
  };

  const auto deleteChosen = [=, this] {
    if (!*editing || !*original) return;
    const std::size_t index = **editing;
    // Fails when the register no longer holds this day; the table and the fields then stay as they
    // are.
    if (!deleteRegisterEntry(state_, **original)) {
      error->setMessage(std::string(msg(Msg::registerEntryGone)));
      return;
    }
    const auto& contract = state_.file.project.contract;
    const std::size_t count = contract ? contract->register_.size() : 0;
    // The row number stays where it was unless the last row went: of 5 days, deleting row 2
    // chooses row 2 again, and deleting row 4 gives min(4, 3) = 3.
    refresh(count == 0 ? std::nullopt : std::optional<std::size_t>(std::min(index, count - 1)));
    if (!*editing) startNew();
  };
  table->onDelete = deleteChosen;
  connect(remove, &QPushButton::clicked, body, deleteChosen);
  connect(saveDay, &QPushButton::clicked, body, [submit] { submit(); });
  connect(fresh, &QPushButton::clicked, body, [=] {
    startNew();
    date->edit()->setFocus(Qt::OtherFocusReason);
  });

  refresh(std::nullopt);
  error->setMessage(state_.file.project.contract ? std::string()
                                                 : std::string(msg(Msg::registerNoContract)));
  // Without a contract term the fields stay, and saving says where to switch it on.
  if (state_.file.project.contract) {
    const auto& entries = state_.file.project.contract->register_;
    // startNew steps on from the date in the field, so the last day's date is put there first:
    // after a Thursday the form proposes Friday. An empty register proposes today.
    date->setDate(entries.empty() ? todayIso() : entries.back().date);
    if (!entries.empty()) startNew();
  }
  modal_.openDialog(qmsg(Msg::unworkableDays), body, actions, submit, 760);
  // Comes after openDialog, which sets the focus itself.
  date->edit()->setFocus(Qt::OtherFocusReason);
}

// Asks for an ISO week and hands it to `chosen` once the text parses and the project has a
// contract. The field starts with the current week.
void EditorDialogs::openWeekReport(std::function<void(IsoWeek)> chosen) {
  auto* form = new FormGrid;
  const IsoWeek now = isoWeekOf(todayIso());
  // The year is the ISO week's own, which around New Year can differ from the calendar year. The
  // week is padded to two digits: 7 becomes W07.
  const QString shown =
      QStringLiteral("%1-W%2").arg(now.year).arg(now.week, 2, 10, QLatin1Char('0'));
  auto* week = makeTextField(shown, form);
  form->addRow(qmsg(Msg::weekReportAsk), week);
  auto* error = new ErrorLine(form);
  form->addWide(error);
  if (!state_.file.project.contract) error->setMessage(std::string(msg(Msg::registerNoContract)));

  const auto submit = [=, this]() -> bool {
    // Tested again here, since the form can be opened and submitted without a contract.
    if (!state_.file.project.contract) {
      error->setMessage(std::string(msg(Msg::registerNoContract)));
      return false;
    }
    const auto parsed = parseWeekText(week->text().trimmed().toStdString(), now.year);
    if (!parsed) {
      error->setMessage(std::string(msg(Msg::weekReportBadWeek)));
      return false;
    }
    // The dialog closes before `chosen` runs, so a dialog that `chosen` opens is not the one
    // closed here. closeDialog defers the panel's deletion, so this lambda and what it captured
    // outlive the call.
    modal_.closeDialog();
    chosen(*parsed);
    return true;
  };
  QHBoxLayout* row = nullptr;
  QWidget* actions = makeActionsRow(&row);
  row->addStretch(1);
  auto* cancel = makeButton(qmsg(Msg::cancel), QString(), actions);
  auto* make = makeButton(qmsg(Msg::export_), QStringLiteral("primary"), actions);
  row->addWidget(cancel);
  row->addWidget(make);
  connect(cancel, &QPushButton::clicked, actions, [this] { modal_.closeDialog(); });
  connect(make, &QPushButton::clicked, actions, [submit] { submit(); });
  modal_.openDialog(qmsg(Msg::weekReport), form, actions, submit, 460);
  // Comes after openDialog, so that typing replaces the proposed week.
  week->selectAll();
}

}  // namespace bw
