/*
 * Exports the project as CSV, MS Project XML or PDF and prints it. The file exports share one
 * path: ask for a file name, write through the host, then call done with an error, or with nothing
 * after success or a cancel. The full PDF asks for its name first and renders on a pool thread;
 * the result returns to the GUI thread, where jobs_, the progress boxes and the writing are
 * handled. Printing stays on the GUI thread and lets events run between pages, so both work from a
 * copy of the document. The idle signal is sent when a job or print ends and busy() is false.
 */
#include "planner/paper/exports.h"

#include <QApplication>
#include <QLoggingCategory>
#include <QPainter>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QThreadPool>
#include <QTimer>
#include <algorithm>
#include <cctype>

#include "app/file_names.h"
#include "document/messages.h"
#include "interchange/interchange.h"
#include "planner/focus_return.h"
#include "planner/progress_box.h"
#include "planning/forecast.h"
#include "print/csv_export.h"
#include "print/pdf_renderer.h"
#include "print/print_pages.h"
#include "print/qt_text.h"

Q_LOGGING_CATEGORY(bwPrint, "bw.print")

namespace bw {

// Compares without regard to case but returns the name as typed. With "pdf", "Plan.PDF" stays as
// it is and "plan.v2" becomes "plan.v2.pdf". The extension is expected in lower case and without
// its dot.
std::string withExtension(const std::string& chosen, const std::string& extension) {
  std::string lower = chosen;
  // The cast to unsigned char is needed because tolower() is undefined for negative values, which
  // bytes of UTF-8 text can be where char is signed.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const std::string suffix = "." + extension;
  // The size is tested first, since the subtraction would wrap around for a name shorter than the
  // suffix.
  if (lower.size() >= suffix.size() && lower.compare(lower.size() - suffix.size(), suffix.size(), suffix) == 0) {
    return chosen;
  }
  return chosen + suffix;
}

// What one PDF export shares between threads. The worker writes done and total and reads
// cancelled; the GUI thread does the reverse, hence the atomics. The box is a widget and belongs
// to the GUI thread alone.
struct Exports::PdfJob {
  std::atomic<bool> cancelled{false};
  std::atomic<std::size_t> done{0};
  std::atomic<std::size_t> total{0};
  QPointer<QProgressDialog> box;
};

Exports::Exports(AppState& state, host::HostServices& host, Toast toast, QWidget* window)
    : QObject(window), state_(state), host_(host), toast_(std::move(toast)), window_(window) {}

// Does not wait for the workers. They see the cancel flag at their next progress call, and their
// result is dropped because the QPointer to this object is then null.
Exports::~Exports() { cancelRunning(); }

void Exports::askPath(const std::string& defaultName, const std::string& extension,
                      const std::string& filterName,
                      std::function<void(host::Answer<std::optional<std::string>>)> chosen) {
  host::SaveDialogOptions options;
  options.title = std::string(msg(Msg::export_));
  options.defaultPath = defaultName;
  options.filters = {{filterName, {extension}}};
  QPointer<Exports> alive(this);
  // Everything is captured by value, because the reference parameters may be gone when the answer
  // comes.
  host_.saveFileDialog(options, [=](host::Answer<std::optional<std::string>> answer) {
    if (!alive) return;
    // The answer has three forms: an error, an empty value for a cancelled dialog, or a path. Only
    // a path gets the extension.
    if (answer.ok() && *answer.value) answer.value = withExtension(**answer.value, extension);
    chosen(std::move(answer));
  });
}

void Exports::write(const std::string& path, std::shared_ptr<const ExportData> data,
                    std::function<void(std::optional<std::string>)> done) {
  QPointer<Exports> alive(this);
  auto written = [=, this](host::Answer<host::Done> answer) {
    // The host may answer after this object is destroyed; then neither the toast nor done is run.
    if (!alive) return;
    if (!answer.ok()) return done(answer.error);
    if (toast_) toast_(savedLabel(baseName(path)));
    done(std::nullopt);
  };
  // The flag tells binary content from text. Binary content such as a PDF goes to the host as
  // base64, text goes as it is.
  if (data->bytes) {
    host_.writeBase64File(path, bytesToBase64(data->content), written);
  } else {
    host_.writeTextFile(path, data->content, written);
  }
}

void Exports::exportFile(const std::string& defaultName, const std::string& extension,
                         const std::string& filterName, ExportData data,
                         std::function<void(std::optional<std::string>)> done) {
  // The content is made before the dialog opens, so later edits do not reach the file. Sharing it
  // spares a copy each time a callback is copied.
  auto payload = std::make_shared<const ExportData>(std::move(data));
  askPath(defaultName, extension, filterName,
          [=, this](host::Answer<std::optional<std::string>> chosen) {
            // done is called on each way out: here with the error, below for a cancel, and
            // otherwise by write().
            if (!chosen.ok()) return done(chosen.error);
            if (!*chosen.value) return done(std::nullopt);  // cancelled: nothing, no message
            write(**chosen.value, payload, done);
          });
}

// The log gets the technical cause, while the user sees only a general message that the file could
// not be written.
void Exports::reportWriteFailure(const char* what, const std::string& error) {
  qCWarning(bwPrint) << what << "failed:" << error.c_str();
  if (toast_) toast_(std::string(msg(Msg::fileWrite)));
}

void Exports::exportCsvFile() {
  exportFile(safeFileName(state_.file.project.name, "csv"), "csv", "CSV",
             ExportData{buildCsv(state_.file, state_.showCritical), false},
             [this](std::optional<std::string> error) {
               if (error) reportWriteFailure("CSV export", *error);
             });
}

void Exports::exportMspdiFile() {
  exportFile(safeFileName(state_.file.project.name, "xml"), "xml", std::string(msg(Msg::filterMspdi)),
             ExportData{writeMspdi(state_.file), false}, [this](std::optional<std::string> error) {
               if (error) reportWriteFailure("MS Project XML export", *error);
             });
}

void Exports::exportWeekReport(IsoWeek week) {
  // Without a contract there is no week report, so no dialog opens either.
  if (!state_.file.project.contract) return;
  // The week has two digits, so the names sort by week: week 7 of 2025 ends in "2025-W07".
  const std::string name = std::string(msg(Msg::weekReport)) + " " + std::to_string(week.year) +
                           "-W" + (week.week < 10 ? "0" : "") + std::to_string(week.week);
  std::string bytes;
  // Rendered before the file is asked for, so a failure is reported without a save dialog first.
  try {
    bytes = renderWeekReport(state_.file, week);
  } catch (const std::exception& e) {
    return reportWriteFailure("weekrapport", e.what());
  }
  exportFile(safeFileName(name, "pdf"), "pdf", "PDF", ExportData{std::move(bytes), true},
             [this](std::optional<std::string> error) {
               if (error) reportWriteFailure("weekrapport", *error);
             });
}

void Exports::exportLookahead() {
  const IsoDate statusDate = statusDateOf(state_.file);
  // Title, project name and status date, parted by spaces. The project name brings its own space,
  // so an empty name does not leave two in a row.
  const std::string name =
      msgWith(Msg::lookaheadTitle, {{"n", std::to_string(kDefaultLookaheadWeeks)}}) + " " +
      (state_.file.project.name.empty() ? std::string() : state_.file.project.name + " ") +
      statusDate.text();
  std::string bytes;
  try {
    bytes = renderLookahead(state_.file, statusDate, kDefaultLookaheadWeeks,
                            state_.file.print.paperSize);
  } catch (const std::exception& e) {
    return reportWriteFailure("vooruitblik", e.what());
  }
  exportFile(safeFileName(name, "pdf"), "pdf", "PDF", ExportData{std::move(bytes), true},
             [this](std::optional<std::string> error) {
               if (error) reportWriteFailure("vooruitblik", *error);
             });
}

void Exports::exportPdf(std::function<void(std::optional<std::string>)> done) {
  // The document as it is now (a copy shares its records): the user may go on editing while
  // the file is chosen and the pages are rendered.
  auto copy = std::make_shared<const ProjectFile>(state_.file);
  // Read now, along with the copy: the worker must not touch the application state, which the user
  // may be changing.
  const bool registerSection = state_.registerOnPaper;
  const bool baselineBars = state_.showBaseline;
  // The file is asked for first: nothing may open over the save dialog while it is shown.
  askPath(safeFileName(copy->project.name, "pdf"), "pdf", "PDF",
          [=, this](host::Answer<std::optional<std::string>> chosen) {
    if (!chosen.ok()) return done(chosen.error);
    if (!*chosen.value) return done(std::nullopt);  // cancelled: nothing, no message
    const std::string path = **chosen.value;
    auto job = std::make_shared<PdfJob>();
    // The list keeps the job known until finishJob() takes it out. It is added before the worker
    // starts, so the job is listed when the result arrives.
    jobs_.push_back(job);
    showProgressWhenFree(job);
    QPointer<Exports> alive(this);
    QThreadPool::globalInstance()->start([=, this] {
      std::optional<std::string> bytes;
      std::string failure;
      // An exception must not leave the pool task, so its text is carried to the GUI thread and
      // passed to done there.
      try {
        bytes = renderPdf(
            *copy, copy->print,
            [job](std::size_t n, std::size_t total) {
              // Called on the worker thread. Returning false asks the renderer to stop, so a
              // cancel takes effect at the next call and not at once.
              job->done = n;
              job->total = total;
              return !job->cancelled.load();
            },
            registerSection, baselineBars);
      } catch (const std::exception& e) {
        failure = e.what();
      }
      // qApp lives on the GUI thread, so the call is queued to run there. The check of alive, the
      // change of jobs_ and the deletion of the box all depend on that. The lambda is mutable so
      // that the bytes can be moved out.
      QMetaObject::invokeMethod(qApp, [=, this]() mutable {
        if (!alive) return;
        finishJob(job);
        // Tested before the result, so a cancel that comes after the last page still leaves no
        // file behind.
        if (job->cancelled) return done(std::nullopt);  // stopped: nothing written
        if (!failure.empty()) return done(failure);
        if (!bytes) return done(std::nullopt);
        write(path, std::make_shared<const ExportData>(ExportData{std::move(*bytes), true}), done);
      });
    });
  });
}

// Shows the progress box after a short delay, so a quick export shows none. The timers hold the
// job weakly and do not keep a finished one alive.
void Exports::showProgressWhenFree(const std::shared_ptr<PdfJob>& job) {
  std::weak_ptr<PdfJob> weak = job;
  QTimer::singleShot(progressDelayMs, this, [this, weak] {
    auto running = weak.lock();
    if (!running || running->cancelled || running->box) return;
    // The worker's callbacks may still hold a job that finishJob() has already removed, so a
    // successful lock() alone does not prove that it is running.
    if (std::find(jobs_.begin(), jobs_.end(), running) == jobs_.end()) return;
    // Never over another modal window (a file dialog, a question): the user could no longer
    // reach that window. Wait until it is closed.
    if (QApplication::activeModalWidget() || !window_ || !window_->isVisible()) {
      // Tries again by starting over, so the normal delay is added to these 100 ms.
      QTimer::singleShot(100, this, [this, weak] {
        if (auto again = weak.lock()) showProgressWhenFree(again);
      });
      return;
    }
    // Not modal: the window stays usable, and closing it stops the export.
    QProgressDialog* progress = makeProgressBox(window_, qs(msg(Msg::exportPdfAction)));
    // An empty range shows a busy indicator until the number of pages is known.
    progress->setRange(0, 0);
    // Only sets the flag and hides the box. finishJob() deletes it once the worker has returned.
    connect(progress, &QProgressDialog::canceled, progress, [weak, progress] {
      if (auto stopped = weak.lock()) stopped->cancelled = true;
      progress->hide();
    });
    // Polls the counters, because the worker may not touch widgets itself. As a child of the box,
    // the timer ends with it.
    auto* ticker = new QTimer(progress);
    connect(ticker, &QTimer::timeout, progress, [progress, weak] {
      auto rendering = weak.lock();
      if (!rendering) return;
      const auto total = rendering->total.load();
      if (total > 0) {
        // The cap keeps the count within the range of int before the cast.
        progress->setRange(0, static_cast<int>(std::min<std::size_t>(total, 1 << 30)));
        progress->setValue(
            static_cast<int>(std::min<std::size_t>(rendering->done.load(), 1 << 30)));
      }
    });
    ticker->start(100);
    running->box = progress;
    progress->show();
  });
}

void Exports::finishJob(const std::shared_ptr<PdfJob>& job) {
  jobs_.erase(std::remove(jobs_.begin(), jobs_.end(), job), jobs_.end());
  // The pointer is null when the job ended before a box was made; deleting null does nothing.
  delete job->box.data();
  if (!busy()) emit idle();
}

// Only requests the stop. The jobs remain in the list until their workers return and finishJob()
// removes them.
void Exports::cancelRunning() {
  for (const auto& job : jobs_) {
    job->cancelled = true;
    if (job->box) job->box->hide();
  }
}

// Gives the first box found, or null when no running job has one yet.
QWidget* Exports::progressBox() const {
  for (const auto& job : jobs_) {
    if (job->box) return job->box;
  }
  return nullptr;
}

void applyPageSizeRule(QPrinter& printer, const PrintPlan& plan) {
  const QSizeF size(plan.paperWidth, plan.paperHeight);
  // A page size wider than high is the landscape sheet of the same paper.
  const QPageSize pageSize(size.width() <= size.height() ? size : size.transposed(),
                           QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
  // The page size is given upright and the orientation separately. A plan of 297 by 210 mm becomes
  // a 210 by 297 sheet set to landscape; one of 210 by 297 is passed unchanged as portrait.
  printer.setPageLayout(QPageLayout(pageSize,
                                    size.width() > size.height() ? QPageLayout::Landscape
                                                                 : QPageLayout::Portrait,
                                    QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
  // Together with the zero margins this puts the origin at the corner of the paper instead of the
  // printable area.
  printer.setFullPage(true);
  printer.setColorMode(QPrinter::Color);
}

// Returns false when the painter cannot start, when onPage asks to stop, or when the painter
// cannot finish.
bool printPlan(QPrinter& printer, const ProjectFile& file, const PrintPlan& plan,
               const std::function<bool(std::size_t, std::size_t)>& onPage, bool baselineBars) {
  // Must come before begin(), so that the first page already has the right size.
  applyPageSizeRule(printer, plan);
  QPainter painter;
  if (!painter.begin(&printer)) return false;
  const PrintContext context = makePrintContext(file, baselineBars);
  // The resolution is in dots per inch and an inch is 25.4 mm: 600 dpi gives about 23.6 units per
  // millimetre.
  const double unitsPerMm = printer.resolution() / 25.4;
  const std::size_t total = plan.pages.size();
  for (std::size_t i = 0; i < total; ++i) {
    // begin() has already opened the first page, so asking for one there would print an empty
    // sheet.
    if (i > 0) printer.newPage();
    renderPrintPage(painter, context, plan.pages[i], unitsPerMm);
    // Called after a page is painted, with the number of finished pages starting at 1.
    if (onPage && !onPage(i + 1, total)) {
      printer.abort();
      painter.end();
      return false;
    }
  }
  return painter.end();
}

void Exports::print() {
  // The print dialog and the progress both run the event loop, so a second print command can
  // arrive while this one is still going.
  if (printing_) return;
  QPrinter printer(QPrinter::HighResolution);
  // The before-print rule: the pages of the current document with its own settings.
  applyPageSizeRule(printer, buildPrintPlan(state_.file));
  {
    printing_ = true;
    FocusReturn focus(window_);
    QPrintDialog dialog(&printer, window_);
    dialog.setWindowTitle(qs(msg(Msg::print)));
    const bool accepted = dialog.exec() == QDialog::Accepted;
    // Lowered before busy() is asked below, and so that a cancelled dialog does not block the next
    // print.
    printing_ = false;
    if (!accepted) {
      if (!busy()) emit idle();
      return;
    }
  }
  // The pages are painted from a copy: the event loop runs between pages, and nothing that
  // happens meanwhile (an edit, a loaded file) may change or free what is being printed.
  const ProjectFile copy = state_.file;
  // The earlier plan only prepared the print dialog. printPlan() sets the page size again from
  // this one, so paper and pages agree.
  const PrintPlan plan = buildPrintPlan(copy);
  printing_ = true;
  // A long job shows its progress and can be stopped; the window keeps answering.
  QProgressDialog progress(qs(msg(Msg::print)) + QStringLiteral("…"), qs(msg(Msg::cancel)), 0,
                           static_cast<int>(std::min<std::size_t>(plan.pages.size(), 1 << 30)), window_);
  progress.setWindowTitle(qs(msg(Msg::print)));
  progress.setWindowModality(Qt::WindowModal);
  progress.setMinimumDuration(400);
  const auto onPage = [&](std::size_t done, std::size_t) {
    progress.setValue(static_cast<int>(std::min<std::size_t>(done, 1 << 30)));
    // Lets a click on cancel arrive between pages; the return value then makes printPlan() abort
    // the job.
    QCoreApplication::processEvents();
    return !progress.wasCanceled();
  };
  const bool printed = printPlan(printer, copy, plan, onPage, state_.showBaseline);
  printing_ = false;
  // Stopping by the user also gives false, so only the other failures are logged.
  if (!printed && !progress.wasCanceled()) qCWarning(bwPrint) << "the printer could not start";
  if (!busy()) emit idle();
}

}  // namespace bw
