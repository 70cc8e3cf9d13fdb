#include "print/csv_export.h"

#include <unordered_map>

#include "document/messages.h"

namespace bw {

namespace {

bool startsLikeAFormula(char c) {
  return c == '=' || c == '+' || c == '-' || c == '@' || c == '\t' || c == '\r';
}

}  // namespace

void appendCsvField(std::string& out, std::string_view text) {
  // Line breaks (LF or CR LF) become spaces, so a text that starts with one does not start
  // like a formula; a lone CR stays and does.
  const bool formula = !text.empty() && startsLikeAFormula(text[0]) &&
                       !(text[0] == '\r' && text.size() > 1 && text[1] == '\n');
  const bool quote = text.find_first_of(";\"") != std::string_view::npos;
  if (quote) out += '"';
  // A spreadsheet runs a cell that starts like this as a formula; a project file may come from
  // anyone, so such a text is marked as plain text.
  if (formula) out += '\'';
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      out += ' ';
      ++i;
    } else if (c == '\n') {
      out += ' ';
    } else if (c == '"') {
      out += "\"\"";
    } else {
      out += c;
    }
  }
  if (quote) out += '"';
}

std::string csvField(std::string_view text) {
  std::string field;
  appendCsvField(field, text);
  return field;
}

std::string csvField(long long number) { return std::to_string(number); }

std::string buildCsv(const ProjectFile& file) {
  std::string out = "\xEF\xBB\xBF";
  // One allocation: the fixed columns take at most 60 bytes a line, quoting at most doubles.
  std::size_t size = 128;
  for (const Task& t : file.tasks) size += 60 + t.name.size() + t.notes.size() + 32;
  out.reserve(size);
  const Msg headers[] = {Msg::task, Msg::phase,    Msg::start,    Msg::end,  Msg::duration,
                         Msg::status, Msg::priority, Msg::progress, Msg::notes};
  for (std::size_t i = 0; i < std::size(headers); ++i) {
    if (i > 0) out += ';';
    appendCsvField(out, msg(headers[i]));
  }
  // A plan that counts in working days gets them in a last column of their own.
  const bool workingDays = file.project.calendar.durationInWorkingDays;
  const WorkCalendar calendar(file.project.calendar);
  if (workingDays) {
    out += ';';
    appendCsvField(out, msg(Msg::workingDays));
  }
  out += "\r\n";
  std::unordered_map<std::string_view, const Phase*> phases;
  phases.reserve(file.phases.size());
  for (const Phase& p : file.phases) phases.try_emplace(p.id, &p);
  char date[10];
  for (const Task* t : tasksInDisplayOrder(file)) {
    appendCsvField(out, t->name);
    out += ';';
    appendCsvField(out, phases.at(t->phaseId)->name);
    out += ';';
    t->startDate.writeTo(date);
    out.append(date, 10);
    out += ';';
    t->endDate.writeTo(date);
    out.append(date, 10);
    out += ';';
    out += std::to_string(inclusiveDays(t->startDate, t->endDate));
    out += ';';
    appendCsvField(out, statusLabel(t->status));
    out += ';';
    appendCsvField(out, priorityLabel(t->priority));
    out += ';';
    out += std::to_string(t->progress);
    out += ';';
    appendCsvField(out, t->notes);
    if (workingDays) {
      out += ';';
      out += std::to_string(calendar.workingDaysBetween(t->startDate, t->endDate));
    }
    out += "\r\n";
  }
  return out;
}

}  // namespace bw
