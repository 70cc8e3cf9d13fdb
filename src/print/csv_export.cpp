#include "print/csv_export.h"

#include <unordered_map>

#include "document/messages.h"

namespace bw {

std::string csvField(std::string_view text) {
  std::string field;
  field.reserve(text.size() + 2);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      field += ' ';
      ++i;
    } else if (text[i] == '\n') {
      field += ' ';
    } else {
      field += text[i];
    }
  }
  // A spreadsheet runs a cell that starts like this as a formula; a project file may come from
  // anyone, so such a text is marked as plain text.
  if (!field.empty() && (field[0] == '=' || field[0] == '+' || field[0] == '-' || field[0] == '@' ||
                         field[0] == '\t' || field[0] == '\r')) {
    field.insert(field.begin(), '\'');
  }
  if (field.find_first_of(";\"") == std::string::npos) return field;
  std::string quoted = "\"";
  for (char c : field) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  quoted += '"';
  return quoted;
}

std::string csvField(long long number) { return std::to_string(number); }

std::string buildCsv(const ProjectFile& file) {
  std::string out = "\xEF\xBB\xBF";
  const auto line = [&out](std::initializer_list<std::string> fields) {
    bool first = true;
    for (const std::string& f : fields) {
      if (!first) out += ';';
      out += f;
      first = false;
    }
    out += "\r\n";
  };
  line({csvField(msg(Msg::task)), csvField(msg(Msg::phase)), csvField(msg(Msg::start)),
        csvField(msg(Msg::end)), csvField(msg(Msg::duration)), csvField(msg(Msg::status)),
        csvField(msg(Msg::priority)), csvField(msg(Msg::progress)), csvField(msg(Msg::notes))});
  std::unordered_map<std::string_view, const Phase*> phases;
  for (const Phase& p : file.phases) phases.try_emplace(p.id, &p);
  for (const Task* t : tasksInDisplayOrder(file)) {
    line({csvField(t->name), csvField(phases.at(t->phaseId)->name), t->startDate.text(),
          t->endDate.text(), csvField(inclusiveDays(t->startDate, t->endDate)),
          csvField(statusLabel(t->status)), csvField(priorityLabel(t->priority)),
          csvField(t->progress), csvField(t->notes)});
  }
  return out;
}

}  // namespace bw
