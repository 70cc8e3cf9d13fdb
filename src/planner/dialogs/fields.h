#pragma once
// The field widgets of the forms, as users of a Dutch desktop program expect them: a date field
// that shows and accepts dd-mm-jjjj (a pasted yyyy-mm-dd is taken too) with a calendar that
// starts on Monday, a number field that keeps what was typed, choice lists that show Dutch texts
// and carry stored values, a notes field, and a predecessor list that can be narrowed by typing.

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QWidget>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "document/calendar.h"

class QAbstractItemModel;
class QGridLayout;
class QToolButton;

namespace bw {

// A single-line field: white, bordered, full width of the field column.
QLineEdit* makeTextField(const QString& text, QWidget* parent);

class DateField : public QWidget {
  Q_OBJECT
 public:
  explicit DateField(QWidget* parent = nullptr);
  // The IsoDate text, or empty while no complete valid date is entered.
  std::string isoText() const;
  void setDate(IsoDate date);
  QLineEdit* edit() const { return edit_; }
  void setAccessibleLabel(const QString& label);
  // dd-mm-jjjj, d-m-jjjj (also with / or .), or yyyy-mm-dd: the date, or none.
  static std::optional<IsoDate> parse(const QString& text);

 signals:
  void changed();

 private:
  void openCalendar();
  // Sets the text without telling: the form's own values and the full form of a typed date.
  void setQuietly(const QString& text);

  QLineEdit* edit_;
  QToolButton* button_;
  bool quiet_ = false;
};

// Keeps the typed text (12.5 stays 12.5); Up and Down step within the bounds.
class NumberField : public QLineEdit {
  Q_OBJECT
 public:
  explicit NumberField(const QString& text, QWidget* parent = nullptr, double minimum = 0,
                       double maximum = 100, double step = 1);

 signals:
  // Up or Down changed the value.
  void stepped();

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  double minimum_, maximum_, step_;
};

// A choice list of (stored value, shown text).
class ChoiceField : public QComboBox {
  Q_OBJECT
 public:
  ChoiceField(const std::vector<std::pair<std::string, std::string>>& choices,
              const std::string& current, QWidget* parent = nullptr);
  std::string value() const;
};

class NotesField : public QPlainTextEdit {
  Q_OBJECT
 public:
  explicit NotesField(const QString& text, QWidget* parent = nullptr);
  std::string value() const { return toPlainText().toStdString(); }
  QSize sizeHint() const override { return {QPlainTextEdit::sizeHint().width(), 72}; }
};

// The predecessor list: "Geen" and "{phase} — {task}" entries; typing part of a phase or task
// name narrows the offered entries. Holds the choices in one list model, so that a plan of
// 50 000 tasks opens as fast as a small one.
class PredecessorField : public QComboBox {
  Q_OBJECT
 public:
  using Choices = std::vector<std::pair<std::string, std::string>>;
  PredecessorField(Choices choices, const std::string& current, QWidget* parent = nullptr);
  // Over choices held with others: `model` shows their texts in order (choiceModel), so that a
  // list of such fields holds one list.
  PredecessorField(std::shared_ptr<const Choices> choices, QAbstractItemModel* model,
                   const std::string& current, QWidget* parent = nullptr);
  static QAbstractItemModel* choiceModel(const Choices& choices, QObject* parent);
  std::string value() const;

 protected:
  void focusOutEvent(QFocusEvent* event) override;

 private:
  void setUp(QAbstractItemModel* model, const std::string& current);
  void choose(const QString& text);
  std::shared_ptr<const Choices> choices_;
};

// The two-column form: 140-pixel labels, fields taking the rest.
class FormGrid : public QWidget {
  Q_OBJECT
 public:
  explicit FormGrid(QWidget* parent = nullptr);
  // A labelled row; `top` aligns the label with the top of a tall field. The label becomes the
  // field's accessible name.
  QLabel* addRow(const QString& label, QWidget* field, bool top = false);
  // A full-width element (the hint, the error line).
  void addWide(QWidget* widget);

 private:
  QGridLayout* grid_;
  int rows_ = 0;
};

// The error line: one line high even when empty, read out when its text changes.
class ErrorLine : public QLabel {
  Q_OBJECT
 public:
  explicit ErrorLine(QWidget* parent = nullptr);
  void setMessage(const std::string& message);
};

}  // namespace bw
