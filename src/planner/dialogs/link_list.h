#pragma once
// The forms' "Voorgangers" list: one line per link into the item (the predecessor, searchable
// by typing; the type; the wachttijd; a button that removes the line) and "Voorganger
// toevoegen" under them. It works by keyboard alone: Tab runs through the lines in order, a new
// line takes the focus, and every field is named with its line's number for a screen reader
// ("Voorganger 2", "Koppeling 2", "Wachttijd 2 (werkdagen)").

#include <QWidget>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "document/validation.h"

class QAbstractItemModel;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace bw {

class ChoiceField;
class NumberField;
class PredecessorField;

class LinkListField : public QWidget {
  Q_OBJECT
 public:
  using Choices = std::vector<std::pair<std::string, std::string>>;
  // `sources` are the predecessors offered ("Geen" first); lines are numbered from
  // `firstNumber` on (the task form's own "Voorganger" is the first).
  LinkListField(Choices sources, const std::vector<LinkRow>& rows, int firstNumber,
                QWidget* parent = nullptr);
  ~LinkListField() override;
  std::vector<LinkRow> rows() const;

 signals:
  // A value changed, or a line came or went.
  void changed();
  // A line came or went: the list is taller or shorter.
  void linesChanged();

 private:
  struct Line {
    QWidget* box;
    PredecessorField* source;
    ChoiceField* type;
    QLabel* typeLabel;
    NumberField* lag;
    QPushButton* remove;
  };
  void addLine(const LinkRow& row, bool focus);
  void removeLine(QWidget* box);
  void renumber();

  std::shared_ptr<const Choices> sources_;
  QAbstractItemModel* model_;
  int firstNumber_;
  std::vector<Line> lines_;
  QVBoxLayout* layout_;
  QPushButton* add_;
};

}  // namespace bw
