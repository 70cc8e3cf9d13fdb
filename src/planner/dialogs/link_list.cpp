/*
 * Edits a list of predecessor links as lines of widgets, held in lines_ in the order they have on
 * screen. The widgets are the only store of the edits: rows() reads them back when asked. Adding
 * and removing a line both renumber the accessible names and emit linesChanged, while changed is
 * kept for edits made after the list is first filled.
 */
#include "planner/dialogs/link_list.h"

#include <QAbstractItemModel>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "app/form_rules.h"
#include "document/messages.h"
#include "planner/dialogs/fields.h"
#include "print/qt_text.h"

namespace bw {

// model_ is built from *sources_, so sources_ must stay declared before it in the class.
LinkListField::LinkListField(Choices sources, const std::vector<LinkRow>& rows, int firstNumber,
                             QWidget* parent)
    : QWidget(parent),
      sources_(std::make_shared<const Choices>(std::move(sources))),
      model_(PredecessorField::choiceModel(*sources_, this)),
      firstNumber_(firstNumber) {
  setObjectName(QStringLiteral("link-list"));
  layout_ = new QVBoxLayout(this);
  layout_->setContentsMargins(0, 0, 0, 0);
  layout_->setSpacing(6);
  add_ = new QPushButton(qmsg(Msg::addLink), this);
  add_->setProperty("class", QStringLiteral("btn"));
  add_->setObjectName(QStringLiteral("add-link"));
  add_->setAutoDefault(true);  // Enter on it adds a line, as Space does
  auto* addRow = new QHBoxLayout;
  addRow->addWidget(add_);
  addRow->addStretch(1);
  layout_->addLayout(addRow);
  for (const LinkRow& row : rows) addLine(row, false);
  // changed is emitted here and not in addLine, so filling the list from rows doesn't count as an
  // edit.
  connect(add_, &QPushButton::clicked, this, [this] {
    addLine(LinkRow{}, true);
    emit changed();
  });
}

LinkListField::~LinkListField() {
  // The lines go before the list they show.
  for (const Line& line : lines_) delete line.box;
}

void LinkListField::addLine(const LinkRow& row, bool focus) {
  Line line{};
  // The predecessor on a row of its own, so that its name is read whole; under it the type,
  // the wachttijd and the button that removes the line.
  line.box = new QWidget(this);
  auto* v = new QVBoxLayout(line.box);
  v->setContentsMargins(0, 0, 0, 4);
  v->setSpacing(4);
  line.source = new PredecessorField(sources_, model_, row.fromId, line.box);
  line.source->setMinimumContentsLength(12);
  line.type = new ChoiceField(linkTypeChoices(), std::string(toText(row.type)), line.box);
  // An empty lag is shown as 0.
  line.lag = new NumberField(QString::fromStdString(row.lag.empty() ? "0" : row.lag), line.box,
                             kMinLag, kMaxLag);
  line.lag->setFixedWidth(64);
  auto* unit = new QLabel(QStringLiteral("wd"), line.box);
  unit->setProperty("class", QStringLiteral("muted"));
  // A choice list is named by its label for a screen reader (its own name is its choice).
  line.typeLabel = new QLabel(qmsg(Msg::linkTypeLabel), line.box);
  line.typeLabel->setProperty("class", QStringLiteral("muted"));
  line.typeLabel->setBuddy(line.type);
  line.remove = new QPushButton(QStringLiteral("×"), line.box);
  line.remove->setProperty("class", QStringLiteral("btn"));
  line.remove->setToolTip(qmsg(Msg::removeLink));
  line.remove->setAutoDefault(true);
  auto* h = new QHBoxLayout;
  h->setSpacing(6);
  h->addWidget(line.typeLabel);
  h->addWidget(line.type, 1);
  h->addWidget(line.lag);
  h->addWidget(unit);
  h->addWidget(line.remove);
  v->addWidget(line.source);
  v->addLayout(h);
  // The line count is also the index of the button row: with two lines the new one goes in at 2
  // and the button row moves to 3.
  layout_->insertWidget(static_cast<int>(lines_.size()), line.box);

  // In the Tab order the new line comes after the one before it, before "Voorganger toevoegen".
  QWidget* before = lines_.empty() ? add_->previousInFocusChain() : lines_.back().remove;
  // Each call places its second widget after its first, so the calls must run from front to back.
  QWidget::setTabOrder(before, line.source);
  QWidget::setTabOrder(line.source, line.type);
  QWidget::setTabOrder(line.type, line.lag);
  QWidget::setTabOrder(line.lag, line.remove);
  QWidget::setTabOrder(line.remove, add_);

  // Connected only after the fields have their starting values, so setting those doesn't emit
  // changed.
  connect(line.source, &QComboBox::currentIndexChanged, this, &LinkListField::changed);
  connect(line.type, &QComboBox::currentIndexChanged, this, &LinkListField::changed);
  connect(line.lag, &QLineEdit::textChanged, this, &LinkListField::changed);
  QWidget* box = line.box;
  // Captures the box and not an index, because indexes shift when an earlier line is removed.
  connect(line.remove, &QPushButton::clicked, this, [this, box] { removeLine(box); });
  // Added only now, because the layout index and the Tab order above count on lines_ without the
  // new line.
  lines_.push_back(line);
  renumber();
  emit linesChanged();
  if (focus) line.source->setFocus(Qt::TabFocusReason);
}

void LinkListField::removeLine(QWidget* box) {
  const auto it =
      std::find_if(lines_.begin(), lines_.end(), [box](const Line& l) { return l.box == box; });
  if (it == lines_.end()) return;
  const std::size_t at = static_cast<std::size_t>(it - lines_.begin());
  lines_.erase(it);
  // The focus goes on to the line that takes its place, or to "Voorganger toevoegen".
  QWidget* next = at < lines_.size() ? static_cast<QWidget*>(lines_[at].source) : add_;
  next->setFocus(Qt::TabFocusReason);
  box->hide();
  layout_->removeWidget(box);
  // Deletion is deferred because this runs inside the clicked signal of a button that the box
  // owns.
  box->deleteLater();
  renumber();
  emit linesChanged();
  emit changed();
}

void LinkListField::renumber() {
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    // With firstNumber_ 3 the second line is 4; once the first is removed, it becomes 3.
    const std::string n = std::to_string(firstNumber_ + static_cast<int>(i));
    const Line& line = lines_[i];
    const QString source = qs(msgWith(Msg::linkRowSource, {{"n", n}}));
    line.source->setAccessibleName(source);
    if (line.source->lineEdit()) line.source->lineEdit()->setAccessibleName(source);
    line.type->setAccessibleName(qs(msgWith(Msg::linkRowType, {{"n", n}})));
    line.typeLabel->setAccessibleName(line.type->accessibleName());
    line.lag->setAccessibleName(qs(msgWith(Msg::linkRowLag, {{"n", n}})));
    line.remove->setAccessibleName(qs(msgWith(Msg::linkRowRemove, {{"n", n}})));
  }
}

// Gives one row per line in screen order, with the lag as typed and not checked here. A type text
// that can't be read becomes FS.
std::vector<LinkRow> LinkListField::rows() const {
  std::vector<LinkRow> out;
  out.reserve(lines_.size());
  for (const Line& line : lines_) {
    out.push_back(LinkRow{line.source->value(),
                          linkTypeFromText(line.type->value()).value_or(LinkType::FS),
                          line.lag->text().toStdString()});
  }
  return out;
}

}  // namespace bw
