#pragma once
// Getting the plan out of the window: writing an export through the native save dialog and the
// host (CSV text, PDF bytes), the CSV export, system printing of the print pages, and the PDF
// rendering of a large plan off the user-interface thread with progress and cancel.

#include <QObject>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "host/host_services.h"
#include "print/layout.h"

class QPrinter;
class QWidget;

namespace bw {

struct ExportData {
  std::string content;
  bool bytes = false;  // bytes go through write_base64_file, text through write_text_file
};

// The file name the extension rule gives: the chosen path, with "." and the extension appended
// unless its lower-case form already ends so.
std::string withExtension(const std::string& chosen, const std::string& extension);

class Exports : public QObject {
  Q_OBJECT
 public:
  using Toast = std::function<void(const std::string&)>;
  Exports(AppState& state, host::HostServices& host, Toast toast, QWidget* window);
  // A render still running stops: the program must not wait for it when it ends.
  ~Exports() override;

  // The native save dialog titled "Exporteren" with one filter, then the write and the toast
  // "Opgeslagen: {name}". `done` gets none after success or cancel, or the failure's text.
  void exportFile(const std::string& defaultName, const std::string& extension,
                  const std::string& filterName, ExportData data,
                  std::function<void(std::optional<std::string> error)> done);
  // A failed export: the diagnostic log, and the toast "Het projectbestand kon niet worden
  // opgeslagen.".
  void reportWriteFailure(const char* what, const std::string& error);
  // The task list as CSV; a failure shows the write toast.
  void exportCsvFile();
  // "MS Project XML": the plan as an MSPDI file, for other planners.
  void exportMspdiFile();
  // The weekrapport of the plan's contract term for the week, as PDF.
  void exportWeekReport(IsoWeek week);
  // "Vooruitblik 4 weken" at the plan's peildatum, on landscape A4 (A3 when the plan prints on
  // larger paper).
  void exportLookahead();
  // The document's PDF with its own print settings: first the save dialog, then the rendering
  // of the document as it was when the export began, off the user-interface thread (a progress
  // box with "Annuleren" for long runs, never over another modal window), then the write and
  // the toast. `done` as exportFile's, or none after a cancel.
  void exportPdf(std::function<void(std::optional<std::string> error)> done);
  // Stops every PDF still being rendered: nothing of it is written (the window is closing).
  void cancelRunning();
  // True while a PDF is being rendered or pages go to the printer.
  bool busy() const { return !jobs_.empty() || printing_; }
  // The progress box of a running PDF export, once it is shown.
  QWidget* progressBox() const;

  // The system print dialog for the document's pages with their own settings; the pages are
  // built anew from the current document just before they are printed, and printed from a copy
  // of it, so that nothing that happens meanwhile can change or free what is being printed.
  void print();

  // How long a PDF export runs before its progress box shows (tests shorten it).
  int progressDelayMs = 400;

 signals:
  // A PDF render or a print job has ended; work held back meanwhile may go on.
  void idle();

 private:
  struct PdfJob;
  void askPath(const std::string& defaultName, const std::string& extension,
               const std::string& filterName,
               std::function<void(host::Answer<std::optional<std::string>>)> chosen);
  void write(const std::string& path, std::shared_ptr<const ExportData> data,
             std::function<void(std::optional<std::string>)> done);
  void showProgressWhenFree(const std::shared_ptr<PdfJob>& job);
  void finishJob(const std::shared_ptr<PdfJob>& job);

  AppState& state_;
  host::HostServices& host_;
  Toast toast_;
  QWidget* window_;
  std::vector<std::shared_ptr<PdfJob>> jobs_;
  bool printing_ = false;
};

// Sends every page of the plan to the printer: the paper of the plan, margins 0, full colour,
// one page per sheet. Pages are painted one after another; none is kept as an image. False
// when the printer could not start.
// `onPage` (done, total) may stop the job by answering false: the printer then discards it.
// `baselineBars`: a plan with a basisplanning shows its bars.
bool printPlan(QPrinter& printer, const ProjectFile& file, const PrintPlan& plan,
               const std::function<bool(std::size_t, std::size_t)>& onPage = {},
               bool baselineBars = true);
// The printer's page layout for the plan: its paper in millimetres and margins of 0.
void applyPageSizeRule(QPrinter& printer, const PrintPlan& plan);

}  // namespace bw
