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
#include <cctype>

#include "app/file_names.h"
#include "document/messages.h"
#include "planner/qt_text.h"
#include "print/csv_export.h"
#include "print/pdf_renderer.h"
#include "print/print_pages.h"

Q_LOGGING_CATEGORY(bwPrint, "bw.print")

namespace bw {

std::string withExtension(const std::string& chosen, const std::string& extension) {
  std::string lower = chosen;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const std::string suffix = "." + extension;
  if (lower.size() >= suffix.size() && lower.compare(lower.size() - suffix.size(), suffix.size(), suffix) == 0) {
    return chosen;
  }
  return chosen + suffix;
}

Exports::Exports(AppState& state, host::HostServices& host, Toast toast, QWidget* window)
    : QObject(window), state_(state), host_(host), toast_(std::move(toast)), window_(window) {}

void Exports::exportFile(const std::string& defaultName, const std::string& extension,
                         const std::string& filterName, ExportData data,
                         std::function<void(std::optional<std::string>)> done) {
  host::SaveDialogOptions options;
  options.title = std::string(msg(Msg::export_));
  options.defaultPath = defaultName;
  options.filters = {{filterName, {extension}}};
  auto payload = std::make_shared<ExportData>(std::move(data));
  QPointer<Exports> alive(this);
  host_.saveFileDialog(options, [=, this](host::Answer<std::optional<std::string>> chosen) {
    if (!alive) return;
    if (!chosen.ok()) return done(chosen.error);
    if (!*chosen.value) return done(std::nullopt);  // cancelled: nothing, no message
    const std::string path = withExtension(**chosen.value, extension);
    auto written = [=, this](host::Answer<host::Done> answer) {
      if (!alive) return;
      if (!answer.ok()) return done(answer.error);
      if (toast_) toast_(savedLabel(baseName(path)));
      done(std::nullopt);
    };
    if (payload->bytes) {
      host_.writeBase64File(path, bytesToBase64(payload->content), written);
    } else {
      host_.writeTextFile(path, payload->content, written);
    }
  });
}

void Exports::reportWriteFailure(const char* what, const std::string& error) {
  qCWarning(bwPrint) << what << "failed:" << error.c_str();
  if (toast_) toast_(std::string(msg(Msg::fileWrite)));
}

void Exports::exportCsvFile() {
  exportFile(safeFileName(state_.file.project.name, "csv"), "csv", "CSV",
             ExportData{buildCsv(state_.file), false}, [this](std::optional<std::string> error) {
               if (error) reportWriteFailure("CSV export", *error);
             });
}

void Exports::exportPdf(std::function<void(std::optional<std::string>)> done) {
  // The rendering works on its own copy: the user may go on editing meanwhile.
  auto copy = std::make_shared<const ProjectFile>(cloneProject(state_.file));
  auto job = std::make_shared<PdfJob>();
  pdfJob_ = job;
  auto* progress = new QProgressDialog(window_);
  progress->setWindowTitle(qs(msg(Msg::exportPdfAction)));
  progress->setLabelText(qs(msg(Msg::exportPdfAction)) + QStringLiteral("…"));
  progress->setCancelButtonText(qs(msg(Msg::cancel)));
  progress->setWindowModality(Qt::WindowModal);
  progress->setMinimumDuration(400);  // short runs never show it
  progress->setRange(0, 0);
  progress->setAutoClose(false);
  progress->setAutoReset(false);
  connect(progress, &QProgressDialog::canceled, progress, [job] { job->cancelled = true; });
  auto* ticker = new QTimer(progress);
  connect(ticker, &QTimer::timeout, progress, [progress, job] {
    const auto total = job->total.load();
    if (total > 0) {
      progress->setRange(0, static_cast<int>(std::min<std::size_t>(total, 1 << 30)));
      progress->setValue(static_cast<int>(std::min<std::size_t>(job->done.load(), 1 << 30)));
    }
  });
  ticker->start(100);
  QPointer<Exports> alive(this);
  QPointer<QProgressDialog> box(progress);
  QThreadPool::globalInstance()->start([=, this] {
    std::optional<std::string> bytes;
    std::string failure;
    try {
      bytes = renderPdf(*copy, copy->print, [job](std::size_t n, std::size_t total) {
        job->done = n;
        job->total = total;
        return !job->cancelled.load();
      });
    } catch (const std::exception& e) {
      failure = e.what();
    }
    QMetaObject::invokeMethod(qApp, [=, this]() mutable {
      if (box) box->deleteLater();
      if (!alive) return;
      if (pdfJob_ == job) pdfJob_.reset();
      if (!failure.empty()) return done(failure);
      if (!bytes) return done(std::nullopt);  // cancelled: nothing written
      exportFile(safeFileName(copy->project.name, "pdf"), "pdf", "PDF",
                 ExportData{std::move(*bytes), true}, done);
    });
  });
}

void applyPageSizeRule(QPrinter& printer, const PrintPlan& plan) {
  const QSizeF size(plan.paperWidth, plan.paperHeight);
  // A page size wider than high is the landscape sheet of the same paper.
  const QPageSize pageSize(size.width() <= size.height() ? size : size.transposed(),
                           QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
  printer.setPageLayout(QPageLayout(pageSize,
                                    size.width() > size.height() ? QPageLayout::Landscape
                                                                 : QPageLayout::Portrait,
                                    QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
  printer.setFullPage(true);
  printer.setColorMode(QPrinter::Color);
}

bool printPlan(QPrinter& printer, const ProjectFile& file, const PrintPlan& plan,
               const std::function<bool(std::size_t, std::size_t)>& onPage) {
  applyPageSizeRule(printer, plan);
  QPainter painter;
  if (!painter.begin(&printer)) return false;
  const PrintContext context = makePrintContext(file);
  const double unitsPerMm = printer.resolution() / 25.4;
  const std::size_t total = plan.pages.size();
  for (std::size_t i = 0; i < total; ++i) {
    if (i > 0) printer.newPage();
    renderPrintPage(painter, context, plan.pages[i], unitsPerMm);
    if (onPage && !onPage(i + 1, total)) {
      printer.abort();
      painter.end();
      return false;
    }
  }
  return painter.end();
}

void Exports::print() {
  QPrinter printer(QPrinter::HighResolution);
  // The before-print rule: the pages of the current document with its own settings.
  applyPageSizeRule(printer, buildPrintPlan(state_.file));
  QPrintDialog dialog(&printer, window_);
  dialog.setWindowTitle(qs(msg(Msg::print)));
  if (dialog.exec() != QDialog::Accepted) return;
  const PrintPlan plan = buildPrintPlan(state_.file);
  // A long job shows its progress and can be stopped; the window keeps answering.
  QProgressDialog progress(qs(msg(Msg::print)) + QStringLiteral("…"), qs(msg(Msg::cancel)), 0,
                           static_cast<int>(std::min<std::size_t>(plan.pages.size(), 1 << 30)), window_);
  progress.setWindowTitle(qs(msg(Msg::print)));
  progress.setWindowModality(Qt::WindowModal);
  progress.setMinimumDuration(400);
  const bool printed = printPlan(printer, state_.file, plan, [&](std::size_t done, std::size_t) {
    progress.setValue(static_cast<int>(std::min<std::size_t>(done, 1 << 30)));
    QCoreApplication::processEvents();
    return !progress.wasCanceled();
  });
  if (!printed && !progress.wasCanceled()) qCWarning(bwPrint) << "the printer could not start";
}

}  // namespace bw
