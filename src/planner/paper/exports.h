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
  // The document's PDF with its own print settings, rendered off the user-interface thread
  // (a progress box with "Annuleren" for long runs); then exportFile. `done` as exportFile's, or
  // none after a cancel.
  void exportPdf(std::function<void(std::optional<std::string> error)> done);
  bool pdfRunning() const { return pdfJob_ != nullptr; }

  // The system print dialog for the document's pages with their own settings; the pages are
  // built anew from the current document just before they are printed.
  void print();

 private:
  struct PdfJob {
    std::atomic<bool> cancelled{false};
    std::atomic<std::size_t> done{0};
    std::atomic<std::size_t> total{0};
  };
  AppState& state_;
  host::HostServices& host_;
  Toast toast_;
  QWidget* window_;
  std::shared_ptr<PdfJob> pdfJob_;
};

// Sends every page of the plan to the printer: the paper of the plan, margins 0, full colour,
// one page per sheet. Pages are painted one after another; none is kept as an image. False
// when the printer could not start.
// `onPage` (done, total) may stop the job by answering false: the printer then discards it.
bool printPlan(QPrinter& printer, const ProjectFile& file, const PrintPlan& plan,
               const std::function<bool(std::size_t, std::size_t)>& onPage = {});
// The printer's page layout for the plan: its paper in millimetres and margins of 0.
void applyPageSizeRule(QPrinter& printer, const PrintPlan& plan);

}  // namespace bw
