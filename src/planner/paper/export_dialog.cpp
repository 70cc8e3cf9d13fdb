/*
 * Builds a modal dialog that edits a working copy of the document's print settings beside a
 * preview of the pages. open() copies the settings, makes the widgets from them and connects them.
 * A change in a setting's control then runs readControls(), saves the copy into the document and
 * rebuilds the plan behind the preview, the caption and the recommendation. Printing and PDF
 * export first go through readyToExport(), because Exports works from the document in the
 * application state and does not see the working copy.
 */
#include "planner/paper/export_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QMouseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

#include "app/commands.h"
#include "app/form_rules.h"
#include "document/file_format.h"
#include "document/messages.h"
#include "document/numbers.h"
#include "document/validation.h"
#include "planner/dialogs/fields.h"
#include "planner/dialogs/forms.h"
#include "planner/dialogs/modal.h"
#include "planner/paper/exports.h"
#include "planner/paper/print_preview.h"
#include "print/qt_text.h"
#include "print/layout.h"
#include "print/print_pages.h"

namespace bw {
namespace {

// These lists name the values offered by the choice fields; makeSettingFields() pairs each value
// with its label.
constexpr std::array<PageOrientation, 3> kOrientations = {
    PageOrientation::automatic, PageOrientation::landscape, PageOrientation::portrait};
// Choosing custom is what brings the scale row into view, see readControls().
constexpr std::array<FitMode, 5> kFits = {FitMode::automatic, FitMode::width, FitMode::height,
                                          FitMode::actual, FitMode::custom};
constexpr std::array<MarginSize, 3> kMargins = {MarginSize::small, MarginSize::normal, MarginSize::large};
// Choosing manual does the same for the row with the number of pages.
constexpr std::array<MultiPageMode, 3> kMultiPage = {MultiPageMode::off, MultiPageMode::automatic,
                                                     MultiPageMode::manual};

// A label that toggles its check box when clicked.
class ClickLabel : public QLabel {
 public:
  ClickLabel(const QString& text, QWidget* parent, std::function<void()> onClick)
      : QLabel(text, parent), onClick_(std::move(onClick)) {}

 protected:
  // QLabel handles the release first, then the callback runs. The test matters because calling an
  // empty std::function throws.
  void mouseReleaseEvent(QMouseEvent* event) override {
    QLabel::mouseReleaseEvent(event);
    if (onClick_) onClick_();
  }

 private:
  std::function<void()> onClick_;
};

// A labelled control: the label above it, 3 apart.
QWidget* exportField(const QString& label, QWidget* control, QWidget* parent) {
  auto* field = new QWidget(parent);
  field->setObjectName(QStringLiteral("export-field"));
  auto* column = new QVBoxLayout(field);
  column->setContentsMargins(0, 8, 0, 0);
  column->setSpacing(3);
  auto* text = new QLabel(label, field);
  text->setProperty("class", QStringLiteral("export-label"));
  // The buddy and the accessible name tie the control to its label, as the two are separate
  // widgets.
  text->setBuddy(control);
  control->setAccessibleName(label);
  // makeSettingFields() names no parent for the controls, so this gives them an owner: they are
  // destroyed together with their row.
  control->setParent(field);
  control->setFixedHeight(28);
  control->setMinimumWidth(0);
  // By default a combo box may ask for the width of its longest entry. Here its hint is based on
  // eight characters, so a long label cannot push the row past the narrow column, which has no
  // horizontal scroll bar.
  if (auto* choice = qobject_cast<QComboBox*>(control)) {
    choice->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    choice->setMinimumContentsLength(8);
  }
  column->addWidget(text);
  column->addWidget(control);
  return field;
}

}  // namespace

// The modal host is the QObject parent and so destroys this object. The state and the exports are
// held by reference and must outlive it.
ExportDialog::ExportDialog(AppState& state, ModalHost& modal, Exports& exports)
    : QObject(&modal), state_(state), modal_(modal), exports_(exports) {}

// panel_ is a QPointer and turns null when the panel is destroyed. Comparing it with the host's
// current panel also gives false when the host shows another dialog.
bool ExportDialog::isOpen() const { return panel_ && modal_.panel() == panel_; }

namespace {

// The recommendation box at the top of the fields column, with its "use" button.
QFrame* makeRecommendBox(QWidget* parent, QLabel** text, QPushButton** useButton) {
  // The text stays empty here: refreshPreview() fills it from each new plan. The button goes back
  // to open(), which connects it.
  auto* recommend = new QFrame(parent);
  recommend->setObjectName(QStringLiteral("recommend"));
  auto* recColumn = new QVBoxLayout(recommend);
  recColumn->setContentsMargins(10, 8, 10, 8);
  recColumn->setSpacing(0);
  auto* recHeading = new QLabel(qmsg(Msg::recommended), recommend);
  recHeading->setObjectName(QStringLiteral("recommend-heading"));
  *text = new QLabel(recommend);
  (*text)->setObjectName(QStringLiteral("recommend-text"));
  (*text)->setWordWrap(true);
  *useButton = makeButton(qmsg(Msg::useRecommendation), QString(), recommend);
  recColumn->addWidget(recHeading);
  recColumn->addSpacing(4);
  recColumn->addWidget(*text);
  recColumn->addSpacing(8);
  recColumn->addWidget(*useButton, 0, Qt::AlignLeft);
  return recommend;
}

}  // namespace

// The settings' controls, holding the document's print settings.
void ExportDialog::makeSettingFields() {
  // Each entry carries the toText() form of its value, which readControls() turns back with the
  // matching FromText function. The two forms must agree, or a choice would be read as its
  // default. For paper sizes that text is the label as well.
  std::vector<std::pair<std::string, std::string>> papers;
  for (PaperSize p : paperSizeList) papers.emplace_back(std::string(toText(p)), std::string(toText(p)));
  paper_ = new ChoiceField(papers, std::string(toText(working_.paperSize)));
  orientation_ = new ChoiceField(enumChoices(kOrientations, [](PageOrientation o) {
                                   return std::string(o == PageOrientation::automatic ? msg(Msg::orientationAuto)
                                                      : o == PageOrientation::landscape ? msg(Msg::landscape)
                                                                                        : msg(Msg::portrait));
                                 }),
                                 std::string(toText(working_.orientation)));
  fit_ = new ChoiceField(enumChoices(kFits, [](FitMode f) {
                           // There is no default case, so a compiler can warn when a new fit mode
                           // has no label.
                           switch (f) {
                             case FitMode::automatic: return std::string(msg(Msg::fitAuto));
                             case FitMode::width: return std::string(msg(Msg::fitWidth));
                             case FitMode::height: return std::string(msg(Msg::fitHeight));
                             case FitMode::actual: return std::string(msg(Msg::fitActual));
                             case FitMode::custom: return std::string(msg(Msg::fitCustom));
                           }
                           // Reached only by a value outside the enumerators; the function must
                           // still return something.
                           return std::string();
                         }),
                         std::string(toText(working_.fitMode)));
  // Up to ten significant digits without trailing zeros: 85.0 shows as 85 and 87.5 as 87.5.
  scale_ = new NumberField(QString::number(working_.customScale, 'g', 10), nullptr, printLimits::minScale,
                           printLimits::maxScale, 5);
  margins_ = new ChoiceField(enumChoices(kMargins, [](MarginSize s) {
                               return std::string(s == MarginSize::small ? msg(Msg::marginSmall)
                                                  : s == MarginSize::normal ? msg(Msg::marginNormal)
                                                                            : msg(Msg::marginLarge));
                             }),
                             std::string(toText(working_.margins)));
  multiPage_ = new ChoiceField(enumChoices(kMultiPage, [](MultiPageMode s) {
                                 return std::string(s == MultiPageMode::off ? msg(Msg::splitOff)
                                                    : s == MultiPageMode::automatic ? msg(Msg::splitAuto)
                                                                                    : msg(Msg::splitManual));
                               }),
                               std::string(toText(working_.multiPage)));
  pages_ = new NumberField(QString::number(working_.horizontalPages), nullptr, printLimits::minPages,
                           printLimits::maxPages, 1);
}

// The fields column: the recommendation, the settings, the full-page check box, the message.
namespace {

// A check box with its text to the right, wrapping in the narrow column; a click on the text
// toggles it. `row` gets the row to place.
QCheckBox* checkBoxRow(const QString& text, QWidget* parent, QWidget** row) {
  *row = new QWidget(parent);
  (*row)->setObjectName(QStringLiteral("check-row"));
  auto* line = new QHBoxLayout(*row);
  line->setContentsMargins(0, 0, 0, 0);
  line->setSpacing(8);
  // The box has no text of its own, since a QCheckBox does not wrap its text. The accessible name
  // stands in for it.
  auto* box = new QCheckBox(*row);
  box->setAccessibleName(text);
  // toggle() emits the toggled signal just as a click on the box does, so both ways run the same
  // handlers. The raw pointer is fine here because box and label are children of the same row.
  auto* label = new ClickLabel(text, *row, [box] { box->toggle(); });
  label->setWordWrap(true);
  label->setBuddy(box);
  line->addWidget(box, 0, Qt::AlignTop);
  line->addWidget(label, 1);
  return box;
}

}  // namespace

// Makes the left column and sets the members that readControls() and refreshPreview() use later.
// working_ must already hold the document's settings, as the controls take their first values from
// it.
QWidget* ExportDialog::makeFieldsColumn(QWidget* body, QPushButton** useButton) {
  auto* fieldsScroll = new QScrollArea(body);
  fieldsScroll->setObjectName(QStringLiteral("export-fields"));
  fieldsScroll->setFrameShape(QFrame::NoFrame);
  // The inner widget follows the width of the area, so the labels wrap inside the fixed 280 and
  // only the height scrolls.
  fieldsScroll->setWidgetResizable(true);
  fieldsScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  fieldsScroll->setFixedWidth(280);
  fieldsScroll->setFocusPolicy(Qt::NoFocus);  // its controls take the focus, not the area
  auto* fields = new QWidget(fieldsScroll);
  auto* list = new QVBoxLayout(fields);
  list->setContentsMargins(0, 0, 4, 0);
  list->setSpacing(0);
  // Paper shows the project's period: what runs past its end is said before anything is made.
  if (const auto past = pastProjectPeriod(state_.file)) {
    auto* note = new QLabel(qs(pastPeriodNotice(*past, state_.file.project.endDate)), fields);
    note->setObjectName(QStringLiteral("past-period-text"));
    note->setAccessibleName(note->text());
    note->setWordWrap(true);
    note->setContentsMargins(0, 0, 0, 8);
    list->addWidget(note);
  }
  list->addWidget(makeRecommendBox(fields, &recommendation_, useButton));
  // Must come before the rows below, which place the controls made here.
  makeSettingFields();
  list->addWidget(exportField(qmsg(Msg::paper), paper_, fields));
  list->addWidget(exportField(qmsg(Msg::orientation), orientation_, fields));
  list->addWidget(exportField(qmsg(Msg::fit), fit_, fields));
  // The whole row is kept, not just the field, so that label and control are hidden together.
  scaleRow_ = exportField(qmsg(Msg::scale), scale_, fields);
  list->addWidget(scaleRow_);
  list->addWidget(exportField(qmsg(Msg::margin), margins_, fields));
  list->addWidget(exportField(qmsg(Msg::splitTimeline), multiPage_, fields));
  pagesRow_ = exportField(qmsg(Msg::horizontalPages), pages_, fields);
  list->addWidget(pagesRow_);
  // Made after the fields: the keyboard reaches it after the last of them, as it is shown.
  // The check box with its text to the right, wrapping in the narrow column.
  QWidget* checkRow = nullptr;
  fullPage_ = checkBoxRow(qmsg(Msg::fullPage), fields, &checkRow);
  // Set before open() connects the toggled signal, so the starting state does not count as a
  // change and saves nothing.
  fullPage_->setChecked(working_.fullPage);
  list->addSpacing(10);
  list->addWidget(checkRow);
  // A plan with a contract term may end with its register of onwerkbare dagen (PDF).
  if (state_.file.project.contract) {
    QWidget* registerRow = nullptr;
    // This choice lives in the application state and not in the print settings. It therefore
    // bypasses commitPrintSettings() and leaves the preview as it is; exportPdf() reads it when
    // the export starts.
    QCheckBox* box = checkBoxRow(qmsg(Msg::registerSectionOption), fields, &registerRow);
    box->setChecked(state_.registerOnPaper);
    connect(box, &QCheckBox::toggled, this, [this](bool on) { state_.registerOnPaper = on; });
    list->addSpacing(6);
    list->addWidget(registerRow);
  }
  list->addSpacing(8);
  message_ = new ErrorLine(fields);
  list->addWidget(message_);
  // Takes up the spare height, so the rows stay together at the top.
  list->addStretch(1);
  // The layout is filled before the widget is handed over, as QScrollArea expects; the area then
  // owns it.
  fieldsScroll->setWidget(fields);
  return fieldsScroll;
}

// The preview column: its heading, the caption and the pages.
QWidget* ExportDialog::makePreviewColumn(QWidget* body) {
  auto* previewColumn = new QWidget(body);
  previewColumn->setObjectName(QStringLiteral("export-preview-wrap"));
  auto* previewList = new QVBoxLayout(previewColumn);
  previewList->setContentsMargins(0, 0, 0, 0);
  previewList->setSpacing(0);
  auto* previewHeading = new QLabel(qmsg(Msg::preview), previewColumn);
  previewHeading->setObjectName(QStringLiteral("preview-heading"));
  // Empty until refreshPreview() writes the caption of the current plan.
  caption_ = new QLabel(previewColumn);
  caption_->setObjectName(QStringLiteral("preview-caption"));
  preview_ = new PrintPreview(previewColumn);
  preview_->setAccessibleName(qmsg(Msg::preview));
  previewList->addWidget(previewHeading);
  previewList->addSpacing(6);
  previewList->addWidget(caption_);
  previewList->addSpacing(10);
  // The stretch gives the pages all height left by the heading and the caption.
  previewList->addWidget(preview_, 1);
  return previewColumn;
}

void ExportDialog::open() {
  // Comes first: the controls made below read their starting values from this copy.
  working_ = state_.file.print;
  auto* body = new QWidget;
  body->setObjectName(QStringLiteral("export-layout"));
  auto* columns = new QHBoxLayout(body);
  columns->setContentsMargins(0, 0, 0, 0);
  columns->setSpacing(14);
  QPushButton* useButton = nullptr;
  columns->addWidget(makeFieldsColumn(body, &useButton));
  // The fields column has a fixed width, so the stretch lets the preview take the rest.
  columns->addWidget(makePreviewColumn(body), 1);

  // Actions.
  QHBoxLayout* row = nullptr;
  QWidget* actions = makeActionsRow(&row);
  row->addStretch(1);
  auto* close = makeButton(qmsg(Msg::close), QString(), actions);
  auto* print = makeButton(qmsg(Msg::print), QString(), actions);
  auto* pdf = makeButton(qmsg(Msg::exportPdfAction), QStringLiteral("primary"), actions);
  row->addWidget(close);
  row->addWidget(print);
  row->addWidget(pdf);

  // Saves first and redraws after. This one handler serves all setting controls, so a new control
  // only has to be connected to it and read in readControls().
  const auto changed = [this] {
    commitPrintSettings();
    refreshPreview();
  };
  for (ChoiceField* choice : {paper_, orientation_, fit_, margins_, multiPage_}) {
    // activated is emitted for a choice by the user and not for setCurrentIndex(). That lets
    // useRecommendation() change two choices and save them in a single step.
    connect(choice, &QComboBox::activated, this, changed);
  }
  for (NumberField* number : {scale_, pages_}) {
    // Emitted on Enter or when the field loses focus, so a number that is half typed is not saved
    // at each key.
    connect(number, &QLineEdit::editingFinished, this, changed);
    connect(number, &NumberField::stepped, this, changed);
  }
  connect(fullPage_, &QCheckBox::toggled, this, changed);
  connect(useButton, &QPushButton::clicked, this, [this] { useRecommendation(); });
  connect(close, &QPushButton::clicked, this, [this] { modal_.closeDialog(); });
  connect(print, &QPushButton::clicked, this, [this] { printFromDialog(); });
  connect(pdf, &QPushButton::clicked, this, [this] { exportPdfFromDialog(); });

  // panel_ has to be set before the refresh below, because refreshPreview() does nothing while
  // isOpen() is false.
  panel_ = modal_.openDialog(qmsg(Msg::exportSettings), body, actions, {}, 1100, 820);
  panel_->setProperty("class", QStringLiteral("dialog export-dialog"));
  refreshPreview();
  // Once more when the dialog has its final size and the preview area its real width.
  QTimer::singleShot(0, this, [this] {
    // The dialog may have been closed before the timer fires, and its widgets may then be gone.
    if (isOpen()) refreshPreview();
  });
}

// Brings working_ and the visible rows in line with the controls. The dialog's widgets must exist,
// as the members are plain pointers. A choice that cannot be parsed falls back to a default, for
// example A4 for the paper.
void ExportDialog::readControls() {
  working_.paperSize = paperSizeFromText(paper_->value()).value_or(PaperSize::A4);
  working_.orientation = orientationFromText(orientation_->value()).value_or(PageOrientation::automatic);
  working_.fitMode = fitModeFromText(fit_->value()).value_or(FitMode::automatic);
  working_.margins = marginSizeFromText(margins_->value()).value_or(MarginSize::normal);
  working_.multiPage = multiPageFromText(multiPage_->value()).value_or(MultiPageMode::automatic);
  // Both numbers are read even while their row is hidden, so a custom scale is kept when the user
  // switches to another fit and back.
  working_.customScale = readScaleField(scale_->text().toStdString());
  working_.horizontalPages = readPagesField(pages_->text().toStdString());
  working_.fullPage = fullPage_->isChecked();
  scaleRow_->setVisible(working_.fitMode == FitMode::custom);
  pagesRow_->setVisible(working_.multiPage == MultiPageMode::manual);
}

void ExportDialog::refreshPreview() {
  if (!isOpen()) return;
  readControls();
  // Built from the working copy, so the preview follows the controls even where they differ from
  // what the document holds.
  PrintPlan plan = buildPrintPlan(state_.file, working_);
  // Set on each refresh, so it also replaces a validation message left by readyToExport().
  message_->setMessage(plan.warning);
  const PaperRecommendation& r = plan.recommendation;
  recommendation_->setText(qs(std::string(toText(r.paperSize)) + " " +
                              std::string(orientationLabel(toText(r.orientation))) + ". " + r.reason));
  caption_->setText(qs(previewCaption(plan)));
  // The plan is moved away here, so this must stay the last use: r refers into it and the caption
  // reads it too.
  preview_->showPlan(state_.file, std::move(plan), state_.showBaseline);
}

void ExportDialog::commitPrintSettings() {
  readControls();
  savePrintSettings(state_, working_);
}

// Takes over the recommended paper and orientation only; fit, margins and the other settings stay
// as the user set them. The controls are read first so that the plan, and with it the
// recommendation, matches what is on screen.
void ExportDialog::useRecommendation() {
  readControls();
  const PrintPlan plan = buildPrintPlan(state_.file, working_);
  // The entries are looked up by their toText() value, not by the label shown.
  paper_->setCurrentIndex(paper_->findData(qs(toText(plan.recommendation.paperSize))));
  orientation_->setCurrentIndex(orientation_->findData(qs(toText(plan.recommendation.orientation))));
  commitPrintSettings();
  refreshPreview();
}

bool ExportDialog::readyToExport() {
  readControls();
  // A filled result means there is a problem. Without one the message line is left alone, so a
  // warning about the plan remains readable.
  const Validation problem = commitExportSettings(state_, working_);
  if (problem) message_->setMessage(*problem);
  return !problem;
}

void ExportDialog::printFromDialog() {
  // print() builds its pages from the document, which is why the settings have to be committed
  // before it.
  if (readyToExport()) exports_.print();
}

void ExportDialog::exportPdfFromDialog() {
  if (!readyToExport()) return;
  // The callback may come long after the dialog was closed, as the rendering runs in the
  // background. It therefore touches no widget of the dialog. No error means either written or
  // cancelled, and neither needs a report here.
  exports_.exportPdf([this](std::optional<std::string> error) {
    if (error) exports_.reportWriteFailure("PDF export", *error);
  });
}

}  // namespace bw
