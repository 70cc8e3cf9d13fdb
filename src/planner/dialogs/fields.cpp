/*
 * Builds the input widgets of the forms and the two-column grid that holds them. Values go in
 * through constructors or setDate and come out as plain text, so a form can read unfinished input
 * and have it refused on saving. The signals separate the user's input from the form's own:
 * DateField::changed and NumberField::stepped report input, while setDate says nothing. The
 * predecessor list rests on one rule: row i of its model shows choice i, so a combo index serves
 * directly as an index into the choices.
 */
#include "planner/dialogs/fields.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QCalendarWidget>
#include <QCompleter>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QRegularExpression>
#include <QStringListModel>
#include <limits>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

#include "document/messages.h"
#include "print/qt_text.h"

namespace bw {

QLineEdit* makeTextField(const QString& text, QWidget* parent) {
  auto* edit = new QLineEdit(parent);
  // Nothing typed or pasted is cut: Qt's default keeps only the first 32 767 characters.
  edit->setMaxLength(std::numeric_limits<int>::max());
  // The limit has to be raised first, because QLineEdit cuts a text to the limit in force when it
  // is set.
  edit->setText(text);
  edit->setProperty("class", QStringLiteral("field"));
  return edit;
}

// ---- date ----

DateField::DateField(QWidget* parent) : QWidget(parent) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(4);
  edit_ = makeTextField(QString(), this);
  edit_->setPlaceholderText(qs(msg(Msg::dateFormat)));
  edit_->setAccessibleDescription(qs(msg(Msg::dateFormat)));
  // No length limit: "01-01-99999" stays as typed and is refused, never cut to year 9999.
  button_ = new QToolButton(this);
  button_->setObjectName(QStringLiteral("calendar-button"));
  button_->setText(QStringLiteral("▾"));
  button_->setToolTip(qs(msg(Msg::calendar)));
  button_->setAccessibleName(qs(msg(Msg::calendar)));
  button_->setFocusPolicy(Qt::TabFocus);
  row->addWidget(edit_, 1);
  row->addWidget(button_);
  // Focus given to the date field lands in its text; FormGrid::addRow also finds the line edit
  // through this proxy.
  setFocusProxy(edit_);
  // Every change of the text counts, typed or set from outside (a screen reader's text
  // interface, a paste): only the form's own setDate is quiet.
  connect(edit_, &QLineEdit::textChanged, this, [this](const QString& text) {
    if (quiet_) return;
    // A pasted yyyy-mm-dd is shown the Dutch way.
    static const QRegularExpression iso(QStringLiteral("^\\s*\\d{4}-\\d{2}-\\d{2}\\s*$"));
    if (iso.match(text).hasMatch()) {
      // The nested setText runs this slot again, which stops at quiet_, so changed is emitted once
      // and with the Dutch text already in place. 2027-01-05 becomes 05-01-2027; a text of this
      // shape that is no date stays as pasted and is still reported.
      if (auto d = parse(text)) setQuietly(QString::fromStdString(formatDate(*d)));
    }
    emit changed();
  });
  connect(button_, &QToolButton::clicked, this, &DateField::openCalendar);
  // Leaving the field shows a date typed short (1-1-27, 1.1.2027) in full: 01-01-2027.
  connect(edit_, &QLineEdit::editingFinished, this, [this] {
    if (auto d = parse(edit_->text())) {
      const QString full = QString::fromStdString(formatDate(*d));
      if (full != edit_->text()) setQuietly(full);  // the same date: no change
    }
  });
}

std::optional<IsoDate> DateField::parse(const QString& raw) {
  return parseTypedDate(raw.toStdString());
}

// Empty stands for a blank field as well as for a text that is no date.
std::string DateField::isoText() const {
  const auto d = parse(edit_->text());
  return d ? d->text() : std::string();
}

// Does not emit changed, so a caller whose other fields depend on this date has to update them
// itself, as the task form does after moving the end.
void DateField::setDate(IsoDate date) { setQuietly(QString::fromStdString(formatDate(date))); }

// textChanged is delivered during setText, so the flag covers just that call.
void DateField::setQuietly(const QString& text) {
  quiet_ = true;
  edit_->setText(text);
  quiet_ = false;
}

// The suffix lets a screen reader tell the button from the text field beside it.
void DateField::setAccessibleLabel(const QString& label) {
  edit_->setAccessibleName(label);
  button_->setAccessibleName(label + QStringLiteral(": kalender"));
}

// The popup is made anew for each opening and deletes itself on closing, so no pointer to it is
// kept. It starts on the typed date, or on today when the text is no date.
void DateField::openCalendar() {
  auto* popup = new QFrame(this, Qt::Popup);
  popup->setObjectName(QStringLiteral("calendar-popup"));
  popup->setAttribute(Qt::WA_DeleteOnClose);
  auto* column = new QVBoxLayout(popup);
  column->setContentsMargins(4, 4, 4, 4);
  auto* calendar = new QCalendarWidget(popup);
  calendar->setLocale(QLocale(QLocale::Dutch, QLocale::Netherlands));
  calendar->setFirstDayOfWeek(Qt::Monday);
  calendar->setGridVisible(false);
  calendar->setVerticalHeaderFormat(QCalendarWidget::ISOWeekNumbers);
  if (auto d = parse(edit_->text())) {
    calendar->setSelectedDate(QDate(d->year(), d->month(), d->day()));
  } else {
    const IsoDate today = todayIso();
    calendar->setSelectedDate(QDate(today.year(), today.month(), today.day()));
  }
  column->addWidget(calendar);
  // setDate is quiet, so changed has to be emitted here for the form to learn of the choice. With
  // the popup as receiver the connection ends when the popup is deleted.
  connect(calendar, &QCalendarWidget::activated, popup, [this, popup](QDate date) {
    if (auto d = IsoDate::parse(date.toString(QStringLiteral("yyyy-MM-dd")).toStdString())) {
      setDate(*d);
      emit changed();
    }
    popup->close();
    edit_->setFocus(Qt::OtherFocusReason);
  });
  // A single click chooses too: it is passed on as activated, which otherwise takes Enter or a
  // double click.
  connect(calendar, &QCalendarWidget::clicked, calendar, &QCalendarWidget::activated);
  popup->adjustSize();
  // A popup is a window of its own, so it is placed in screen coordinates: its top left corner at
  // the field's bottom left.
  popup->move(mapToGlobal(QPoint(0, height())));
  popup->show();
  calendar->setFocus(Qt::PopupFocusReason);
}

// ---- number ----

NumberField::NumberField(const QString& text, QWidget* parent, double minimum, double maximum,
                         double step)
    : QLineEdit(text, parent), minimum_(minimum), maximum_(maximum), step_(step) {
  setProperty("class", QStringLiteral("field"));
  setInputMethodHints(Qt::ImhFormattedNumbersOnly);
}

// Reads the text with a comma or a point, steps from there and clamps. With step 1 and bounds 0 to
// 100, Up turns "12,5" into 13.5 and "99.5" into 100. A text that is no number counts as the
// minimum, so Up on an empty field gives 1.
void NumberField::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) {
    bool ok = false;
    const double value = text().trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    const double base = ok ? value : minimum_;
    const double next = std::clamp(base + (event->key() == Qt::Key_Up ? step_ : -step_), minimum_, maximum_);
    setText(QString::number(next, 'g', 10));
    event->accept();
    // setText does not emit textEdited, so a form that listens for typing needs this signal to
    // hear of a step.
    emit stepped();
    return;
  }
  QLineEdit::keyPressEvent(event);
}

// ---- choices ----

ChoiceField::ChoiceField(const std::vector<std::pair<std::string, std::string>>& choices,
                         const std::string& current, QWidget* parent)
    : QComboBox(parent) {
  setProperty("class", QStringLiteral("field"));
  for (const auto& [value, text] : choices) addItem(qs(text), qs(value));
  const int index = findData(qs(current));
  // A stored value that is not in the list selects the first entry, and value() then returns that
  // one.
  setCurrentIndex(index >= 0 ? index : 0);
}

std::string ChoiceField::value() const { return currentData().toString().toStdString(); }

NotesField::NotesField(const QString& text, QWidget* parent) : QPlainTextEdit(text, parent) {
  setProperty("class", QStringLiteral("field"));
  // Tab moves on to the next field instead of putting a tab in the notes.
  setTabChangesFocus(true);
  setMinimumHeight(72);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
}

// ---- predecessor ----

PredecessorField::PredecessorField(Choices choices, const std::string& current, QWidget* parent)
    : QComboBox(parent), choices_(std::make_shared<const Choices>(std::move(choices))) {
  // Reads choices_, because the parameter has been moved from. The model is a child of this field
  // and goes with it.
  setUp(choiceModel(*choices_, this), current);
}

PredecessorField::PredecessorField(std::shared_ptr<const Choices> choices,
                                   QAbstractItemModel* model, const std::string& current,
                                   QWidget* parent)
    : QComboBox(parent), choices_(std::move(choices)) {
  // The model is the caller's here: it has to outlive the field's use of it, with its rows in the
  // order of the choices.
  setUp(model, current);
}

QAbstractItemModel* PredecessorField::choiceModel(const Choices& choices, QObject* parent) {
  QStringList texts;
  texts.reserve(static_cast<qsizetype>(choices.size()));
  for (const auto& choice : choices) texts << qs(choice.second);
  return new QStringListModel(texts, parent);
}

void PredecessorField::setUp(QAbstractItemModel* model, const std::string& current) {
  setProperty("class", QStringLiteral("field"));
  setEditable(true);
  // With Qt's default policy Enter would add the typed text as a new row, and the rows would no
  // longer match choices_.
  setInsertPolicy(QComboBox::NoInsert);
  // Measuring every entry for the size would cost as much as the list is long.
  setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  setMinimumContentsLength(20);
  setModel(model);
  // The completer looks in the same model for the typed text anywhere in an entry, whatever its
  // case.
  auto* completer = new QCompleter(model, this);
  completer->setCaseSensitivity(Qt::CaseInsensitive);
  completer->setFilterMode(Qt::MatchContains);
  completer->setCompletionMode(QCompleter::PopupCompletion);
  completer->setMaxVisibleItems(12);
  // Needs the line edit that setEditable made, and replaces the completer Qt gave it.
  setCompleter(completer);
  // An id that is not among the choices leaves row 0 chosen.
  int index = 0;
  for (std::size_t i = 0; i < choices_->size(); ++i) {
    if ((*choices_)[i].first == current) index = static_cast<int>(i);
  }
  setCurrentIndex(index);
  connect(completer, qOverload<const QString&>(&QCompleter::activated), this,
          [this](const QString& text) { choose(text); });
}

void PredecessorField::choose(const QString& text) {
  const int index = findText(text, Qt::MatchExactly);
  if (index >= 0) setCurrentIndex(index);
}

// Works while the user is still typing. With row 2 chosen, the full text of row 5 gives the id of
// row 5, even before focus leaves the field; a partial text still gives that of row 2. An empty
// list has index -1 and gives an empty id.
std::string PredecessorField::value() const {
  const int index = currentIndex();
  if (index < 0 || index >= static_cast<int>(choices_->size())) return {};
  // Typed text that names another entry exactly counts as choosing it.
  const int typed = findText(currentText(), Qt::MatchExactly);
  const int chosen = typed >= 0 ? typed : index;
  return (*choices_)[static_cast<std::size_t>(chosen)].first;
}

// Settles the typed text on leaving: an entry's full text chooses it, while a partial text is
// dropped and the earlier choice stands.
void PredecessorField::focusOutEvent(QFocusEvent* event) {
  const int typed = findText(currentText(), Qt::MatchExactly);
  if (typed >= 0) {
    setCurrentIndex(typed);
  } else {
    setEditText(itemText(currentIndex()));  // the field shows what is chosen
  }
  QComboBox::focusOutEvent(event);
}

// ---- grid ----

FormGrid::FormGrid(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("form"));
  grid_ = new QGridLayout(this);
  grid_->setContentsMargins(0, 0, 0, 0);
  grid_->setHorizontalSpacing(12);
  grid_->setVerticalSpacing(8);
  grid_->setColumnMinimumWidth(0, 140);
  grid_->setColumnStretch(1, 1);
}

QLabel* FormGrid::addRow(const QString& text, QWidget* field, bool top) {
  auto* label = new QLabel(text, this);
  label->setFixedWidth(140);
  if (top) {
    label->setProperty("class", QStringLiteral("top"));
    label->setContentsMargins(0, 6, 0, 0);
  }
  // A DateField passes focus to its line edit, so the label's buddy and name go to that edit.
  QWidget* target = field->focusProxy() ? field->focusProxy() : field;
  label->setBuddy(target);
  // A name set earlier is kept: the settings form adds its check boxes with an empty label, and
  // they already carry their own text as name.
  if (target->accessibleName().isEmpty()) target->setAccessibleName(text);
  // A searchable choice list types in its own field: a screen reader names that field too.
  if (auto* combo = qobject_cast<QComboBox*>(field); combo && combo->lineEdit()) {
    combo->lineEdit()->setAccessibleName(text);
  }
  if (auto* date = qobject_cast<DateField*>(field)) date->setAccessibleLabel(text);
  grid_->addWidget(label, rows_, 0, top ? Qt::AlignTop : Qt::AlignVCenter);
  grid_->addWidget(field, rows_, 1);
  ++rows_;
  return label;
}

// Takes the next row across both columns; rows_ is shared with addRow, so the order of the calls
// is the order on screen.
void FormGrid::addWide(QWidget* widget) {
  grid_->addWidget(widget, rows_, 0, 1, 2);
  ++rows_;
}

ErrorLine::ErrorLine(QWidget* parent) : QLabel(parent) {
  setObjectName(QStringLiteral("form-error"));
  setProperty("class", QStringLiteral("form-error"));
  setWordWrap(true);
  setMinimumHeight(fontMetrics().lineSpacing());
}

void ErrorLine::setMessage(const std::string& message) {
  setText(qs(message));
  // Clearing the line is not announced.
  if (!message.empty()) {
    // Read out at once: the label's text is its accessible name.
    QAccessibleEvent changed(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&changed);
    QAccessibleEvent alert(this, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
  }
}

}  // namespace bw
