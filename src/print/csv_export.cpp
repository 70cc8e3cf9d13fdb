#include "print/csv_export.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "document/messages.h"
#include "document/numbers.h"
#include "planning/contract_report.h"
#include "planning/forecast.h"
#include "planning/network.h"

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

std::string buildCsv(const ProjectFile& file, bool withSlack) {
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
  // The predecessors with their types and lags, once the plan gives any link a lag or a type
  // other than einde-begin.
  const bool lags =
      std::any_of(file.dependencies.begin(), file.dependencies.end(),
                  [](const Dependency& d) { return d.lag != 0 || d.type != LinkType::FS; });
  std::unordered_map<std::string_view, std::string> predecessors;
  if (lags) {
    out += ';';
    appendCsvField(out, msg(Msg::predecessor));
    std::unordered_map<std::string_view, const std::string*> names;
    std::unordered_set<std::string_view> tasks;
    names.reserve(file.tasks.size() + file.milestones.size());
    for (const Task& t : file.tasks) {
      names.try_emplace(t.id, &t.name);
      tasks.insert(t.id);
    }
    for (const Milestone& m : file.milestones) names.try_emplace(m.id, &m.name);
    for (const Dependency& d : file.dependencies) {
      const auto from = names.find(d.fromTaskId);
      if (from == names.end() || !tasks.contains(d.toTaskId)) continue;
      std::string& text = predecessors[d.toTaskId];
      if (!text.empty()) text += ", ";
      text += *from->second;
      if (d.type != LinkType::FS) text += " " + std::string(linkTypeLabel(d.type));
      if (d.lag != 0) text += " " + lagText(d.lag);
    }
  }
  std::unordered_map<const Task*, long long> slack;
  if (withSlack) {
    out += ';';
    appendCsvField(out, msg(Msg::slackColumn));
    const PlanAnalysis plan = analysePlan(file, calendar);
    std::size_t i = 0;
    for (const Task& t : file.tasks) slack.emplace(&t, plan.tasks[i++].slack);
  }
  // With a basisplanning, the last column: each task's end against it in working days (late
  // positive), empty for a task that came later.
  std::unordered_map<const Task*, long long> variance;
  const bool baseline = file.project.baseline.has_value();
  if (baseline) {
    out += ';';
    appendCsvField(out, msg(Msg::varianceColumn));
    const IsoDate from = std::min(file.project.startDate, file.project.endDate);
    const IsoDate to = std::max(file.project.startDate, file.project.endDate);
    const WorkingDayTable days(calendar, from, to);
    for (const Task& t : file.tasks) {
      if (const BaselineDates* was = file.project.baseline->find(t.id)) {
        variance.emplace(&t, varianceDays(days, was->end, t.endDate));
      }
    }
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
    if (lags) {
      out += ';';
      if (const auto p = predecessors.find(t->id); p != predecessors.end())
        appendCsvField(out, p->second);
    }
    if (withSlack) {
      out += ';';
      out += std::to_string(slack.at(t));
    }
    if (baseline) {
      out += ';';
      if (const auto v = variance.find(t); v != variance.end()) out += std::to_string(v->second);
    }
    out += "\r\n";
  }
  return out;
}

std::string buildRegisterCsv(const ContractTerm& term, const WorkCalendar& calendar) {
  std::string out = "\xEF\xBB\xBF";
  const Msg headers[] = {Msg::registerDate,      Msg::registerPart,   Msg::registerCause,
                         Msg::registerHours,     Msg::registerStatus, Msg::registerRemark,
                         Msg::registerNotCounted};
  for (std::size_t i = 0; i < std::size(headers); ++i) {
    if (i > 0) out += ';';
    appendCsvField(out, msg(headers[i]));
  }
  out += "\r\n";
  const auto ignored = ignoredPerEntry(term, calendar);
  for (std::size_t i = 0; i < term.register_.size(); ++i) {
    const UnworkableDay& e = term.register_[i];
    std::string hours;
    if (e.hours) {
      appendNumber(hours, *e.hours);
      std::replace(hours.begin(), hours.end(), '.', ',');
    }
    const std::string fields[] = {
        formatDate(e.date),
        std::string(label(e.part)),
        std::string(label(e.cause)),
        hours,
        std::string(label(e.status)),
        e.remark,
        ignored[i] ? std::string(ignoredReasonText(*ignored[i])) : std::string()};
    for (std::size_t f = 0; f < std::size(fields); ++f) {
      if (f > 0) out += ';';
      appendCsvField(out, fields[f]);
    }
    out += "\r\n";
  }
  return out;
}

}  // namespace bw
