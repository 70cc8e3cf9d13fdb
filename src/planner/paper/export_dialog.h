#pragma once
// The export dialog "PDF en afdrukken": the print settings with a live preview and a paper
// recommendation, printing through the system print dialog and exporting a PDF. Every committed
// control change is one undoable edit of the document's print settings, only when it changes
// something; the dialog keeps its working copy.

#include <QObject>
#include <QPointer>
#include <functional>

#include "app/app_state.h"
#include "document/model.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace bw {

class ChoiceField;
class ErrorLine;
class Exports;
class ModalHost;
class PrintPreview;

class ExportDialog : public QObject {
  Q_OBJECT
 public:
  ExportDialog(AppState& state, ModalHost& modal, Exports& exports);
  void open();
  bool isOpen() const;
  // For tests: the widgets of the open dialog.
  PrintPreview* preview() const { return preview_; }
  QLabel* caption() const { return caption_; }
  QLabel* recommendation() const { return recommendation_; }
  ErrorLine* message() const { return message_; }

  void readControls();
  void refreshPreview();
  void commitPrintSettings();
  // Before printing or exporting: the settings are kept when the project is valid, else its
  // message shows. False when not ready.
  bool readyToExport();
  void useRecommendation();
  void printFromDialog();
  void exportPdfFromDialog();

 private:
  // The parts of the dialog, made by open().
  void makeSettingFields();
  QWidget* makeFieldsColumn(QWidget* body, QPushButton** useButton);
  QWidget* makePreviewColumn(QWidget* body);
  AppState& state_;
  ModalHost& modal_;
  Exports& exports_;
  PrintSettings working_;
  QPointer<QWidget> panel_;
  ChoiceField* paper_ = nullptr;
  ChoiceField* orientation_ = nullptr;
  ChoiceField* fit_ = nullptr;
  class NumberField* scale_ = nullptr;
  QWidget* scaleRow_ = nullptr;
  ChoiceField* margins_ = nullptr;
  ChoiceField* multiPage_ = nullptr;
  class NumberField* pages_ = nullptr;
  QWidget* pagesRow_ = nullptr;
  QCheckBox* fullPage_ = nullptr;
  QLabel* recommendation_ = nullptr;
  ErrorLine* message_ = nullptr;
  QLabel* caption_ = nullptr;
  PrintPreview* preview_ = nullptr;
};

}  // namespace bw
