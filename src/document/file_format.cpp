#include "document/file_format.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <unordered_set>

#include "document/messages.h"
#include "document/numbers.h"

namespace bw {
namespace {

using json = nlohmann::json;

ReadResult failure() { return ReadResult{std::nullopt, std::string(msg(Msg::invalidProject))}; }

bool isRecord(const json& v) { return v.is_object() || v.is_array(); }

// A member of a record; arrays have no members.
const json* member(const json& record, std::string_view key) {
  if (!record.is_object()) return nullptr;
  auto it = record.find(key);
  return it == record.end() ? nullptr : &*it;
}

std::string readText(const json* v) {
  return v && v->is_string() ? v->get_ref<const std::string&>() : std::string();
}

// Finite number or nothing. Integers of any size are read as doubles.
std::optional<double> numberOf(const json* v) {
  if (!v || !v->is_number()) return std::nullopt;
  const double d = v->get<double>();
  if (!std::isfinite(d)) return std::nullopt;
  return d;
}

double readNumber(const json* v, double fallback) { return numberOf(v).value_or(fallback); }

IsoDate readIsoDate(const json* v, IsoDate fallback) {
  if (!v || !v->is_string()) return fallback;
  return IsoDate::parse(v->get_ref<const std::string&>()).value_or(fallback);
}

const json::array_t* readList(const json* v) {
  return v && v->is_array() ? &v->get_ref<const json::array_t&>() : nullptr;
}

std::string trimmed(std::string_view s) { return std::string(trimNumericSpace(s)); }

// The text an array turns into when it is treated as text: its elements' text forms joined by
// commas, null as empty text, nested arrays the same way. Iterative, so nesting depth is free.
std::string arrayText(const json& array) {
  std::string out;
  struct Frame {
    const json* array;
    std::size_t index;
  };
  std::vector<Frame> stack{{&array, 0}};
  while (!stack.empty()) {
    Frame& f = stack.back();
    if (f.index >= f.array->size()) {
      stack.pop_back();
      continue;
    }
    if (f.index > 0) out += ',';
    const json& e = (*f.array)[f.index++];
    switch (e.type()) {
      case json::value_t::array: stack.push_back({&e, 0}); break;
      case json::value_t::string: out += e.get_ref<const std::string&>(); break;
      case json::value_t::boolean: out += e.get<bool>() ? "true" : "false"; break;
      case json::value_t::number_integer:
      case json::value_t::number_unsigned:
      case json::value_t::number_float: appendNumber(out, e.get<double>()); break;
      case json::value_t::object: out += "[object Object]"; break;
      default: break;  // null and discarded values are empty text
    }
  }
  return out;
}

Phase repairPhaseRecord(const json& e, bool& rejected) {
  Phase p;
  rejected = true;
  if (!isRecord(e)) return p;
  p.name = trimmed(readText(member(e, "name")));
  if (p.name.empty()) return p;
  p.id = readText(member(e, "id"));
  if (p.id.empty()) p.id = newId();
  p.order = readNumber(member(e, "order"), 0);
  const json* collapsed = member(e, "collapsed");
  p.collapsed = collapsed && collapsed->is_boolean() && collapsed->get<bool>();
  rejected = false;
  return p;
}

Phase generalPhase() { return Phase{newId(), std::string(msg(Msg::generalPhase)), 1, false}; }

// Text of a field that must be one of a fixed set of stored texts.
std::string_view enumText(const json* v) {
  return v && v->is_string() ? std::string_view(v->get_ref<const std::string&>())
                             : std::string_view();
}

// Keeps a link only if both ends are known tasks, the ends differ and the successor has no
// earlier link. A dropped link claims nothing.
template <typename LinkRange, typename TaskIdSet>
std::vector<std::size_t> survivingLinks(const LinkRange& links, const TaskIdSet& taskIds) {
  std::vector<std::size_t> kept;
  std::unordered_set<std::string_view> claimed;
  for (std::size_t i = 0; i < links.size(); ++i) {
    const Dependency& d = links[i];
    if (d.fromTaskId.empty() || d.toTaskId.empty()) continue;
    if (!taskIds.contains(d.fromTaskId) || !taskIds.contains(d.toTaskId)) continue;
    if (d.fromTaskId == d.toTaskId) continue;
    if (!claimed.insert(d.toTaskId).second) continue;
    kept.push_back(i);
  }
  return kept;
}

int clampProgress(double value) {
  if (!std::isfinite(value)) return 0;
  return static_cast<int>(std::clamp(roundHalfUp(value), 0.0, 100.0));
}

// Rewrites number literals that overflow a double as null (padded with spaces so the text
// keeps its length). Every reading rule treats an infinite number exactly like null, so the
// repaired document is the same as if the reader had taken the number as infinite.
std::string neutralizeOverflowingNumbers(std::string_view text) {
  std::string out(text);
  std::size_t i = 0;
  const std::size_t n = out.size();
  while (i < n) {
    const char c = out[i];
    if (c == '"') {
      ++i;
      while (i < n && out[i] != '"') i += out[i] == '\\' ? 2 : 1;
      ++i;
    } else if (c == '-' || (c >= '0' && c <= '9')) {
      std::size_t j = i;
      while (j < n && (out[j] == '-' || out[j] == '+' || out[j] == '.' || out[j] == 'e' ||
                       out[j] == 'E' || (out[j] >= '0' && out[j] <= '9'))) {
        ++j;
      }
      const double v = parseNumericText(std::string_view(out).substr(i, j - i));
      if (std::isinf(v) && j - i >= 4) {
        out.replace(i, 4, "null");
        std::fill(out.begin() + static_cast<std::ptrdiff_t>(i) + 4,
                  out.begin() + static_cast<std::ptrdiff_t>(j), ' ');
      }
      i = j;
    } else {
      ++i;
    }
  }
  return out;
}

// ---- writer ----

void indent(std::string& out, int level) { out.append(static_cast<std::size_t>(level) * 2, ' '); }

void appendMemberName(std::string& out, int level, std::string_view name) {
  indent(out, level);
  out += '"';
  out += name;
  out += "\": ";
}

void appendStringMember(std::string& out, int level, std::string_view name,
                        std::string_view value, bool last = false) {
  appendMemberName(out, level, name);
  appendJsonString(out, value);
  out += last ? "\n" : ",\n";
}

void appendDateMember(std::string& out, int level, std::string_view name, IsoDate value,
                      bool last = false) {
  appendMemberName(out, level, name);
  char buf[12];
  buf[0] = '"';
  value.writeTo(buf + 1);
  buf[11] = '"';
  out.append(buf, 12);
  out += last ? "\n" : ",\n";
}

void appendNumberMember(std::string& out, int level, std::string_view name, double value,
                        bool last = false) {
  appendMemberName(out, level, name);
  appendNumber(out, value);
  out += last ? "\n" : ",\n";
}

void appendBoolMember(std::string& out, int level, std::string_view name, bool value,
                      bool last = false) {
  appendMemberName(out, level, name);
  out += value ? "true" : "false";
  out += last ? "\n" : ",\n";
}

double finiteOr0(double v) { return std::isfinite(v) ? v : 0; }

}  // namespace

int readProgress(const json* v) {
  if (!v) return 0;
  switch (v->type()) {
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
    case json::value_t::number_float: return clampProgress(v->get<double>());
    case json::value_t::string:
      return clampProgress(parseNumericText(v->get_ref<const std::string&>()));
    case json::value_t::boolean: return v->get<bool>() ? 1 : 0;
    case json::value_t::array: return clampProgress(parseNumericText(arrayText(*v)));
    default: return 0;  // null, objects
  }
}

PrintSettings normalizePrintSettings(const json& value) {
  PrintSettings s;
  if (!isRecord(value)) return s;
  s.paperSize = paperSizeFromText(enumText(member(value, "paperSize"))).value_or(s.paperSize);
  s.orientation =
      orientationFromText(enumText(member(value, "orientation"))).value_or(s.orientation);
  s.fitMode = fitModeFromText(enumText(member(value, "fitMode"))).value_or(s.fitMode);
  s.margins = marginSizeFromText(enumText(member(value, "margins"))).value_or(s.margins);
  s.multiPage = multiPageFromText(enumText(member(value, "multiPage"))).value_or(s.multiPage);
  if (auto scale = numberOf(member(value, "customScale"))) {
    s.customScale = std::clamp(roundHalfUp(*scale), 25.0, 400.0);
  }
  if (auto pages = numberOf(member(value, "horizontalPages"))) {
    s.horizontalPages = static_cast<int>(std::clamp(roundHalfUp(*pages), 1.0, 24.0));
  }
  const json* fullPage = member(value, "fullPage");
  s.fullPage = !(fullPage && fullPage->is_boolean() && !fullPage->get<bool>());
  return s;
}

PrintSettings normalizePrintSettings(const PrintSettings& in) {
  PrintSettings s = in;
  s.customScale = std::isfinite(in.customScale) ? std::clamp(roundHalfUp(in.customScale), 25.0, 400.0)
                                                : 100.0;
  s.horizontalPages = std::clamp(in.horizontalPages, 1, 24);
  return s;
}

ReadResult parseProjectText(std::string_view text) {
  // The JSON library skips a byte-order mark; the file format does not allow one.
  if (text.size() >= 3 && static_cast<unsigned char>(text[0]) == 0xef &&
      static_cast<unsigned char>(text[1]) == 0xbb && static_cast<unsigned char>(text[2]) == 0xbf) {
    return failure();
  }
  json value;
  try {
    value = json::parse(text.begin(), text.end());
  } catch (const json::out_of_range&) {
    // A number too large for a double: read it as infinite.
    try {
      value = json::parse(neutralizeOverflowingNumbers(text));
    } catch (const json::exception&) {
      return failure();
    }
  } catch (const json::exception&) {
    return failure();
  }
  return normalizeProject(value);
}

ReadResult normalizeProject(const json& value) {
  if (!isRecord(value)) return failure();
  const json* projectValue = member(value, "project");
  if (!projectValue || !isRecord(*projectValue)) return failure();
  const json& pv = *projectValue;

  const IsoDate today = todayIso();
  ProjectFile file;
  file.version = 1;
  ProjectInfo& info = file.project;
  info.name = readText(member(pv, "name"));
  info.company = readText(member(pv, "company"));
  info.projectNumber = readText(member(pv, "projectNumber"));
  info.address = readText(member(pv, "address"));
  info.description = readText(member(pv, "description"));
  info.startDate = readIsoDate(member(pv, "startDate"), today);
  info.endDate = readIsoDate(member(pv, "endDate"), addDays(today, 90));
  info.logo = SharedText(readText(member(pv, "logo")));
  if (info.endDate < info.startDate) info.endDate = info.startDate;

  if (const auto* list = readList(member(value, "phases"))) {
    file.phases.reserve(list->size());
    for (const json& e : *list) {
      bool rejected = false;
      Phase p = repairPhaseRecord(e, rejected);
      if (!rejected) file.phases.push_back(std::move(p));
    }
  }
  if (file.phases.empty()) file.phases.push_back(generalPhase());

  std::unordered_set<std::string_view> phaseIds;
  phaseIds.reserve(file.phases.size());
  for (const Phase& p : file.phases) phaseIds.insert(p.id);
  const std::string& firstPhaseId = file.phases.front().id;

  if (const auto* list = readList(member(value, "tasks"))) {
    file.tasks.reserve(list->size());
    for (const json& e : *list) {
      if (!isRecord(e)) continue;
      Task t;
      t.startDate = readIsoDate(member(e, "startDate"), today);
      t.endDate = readIsoDate(member(e, "endDate"), t.startDate);
      if (t.endDate < t.startDate) t.endDate = t.startDate;
      t.id = readText(member(e, "id"));
      if (t.id.empty()) t.id = newId();
      const json* phaseId = member(e, "phaseId");
      if (phaseId && phaseId->is_string() &&
          phaseIds.contains(phaseId->get_ref<const std::string&>())) {
        t.phaseId = phaseId->get_ref<const std::string&>();
      } else {
        t.phaseId = firstPhaseId;
      }
      t.name = readText(member(e, "name"));
      t.progress = readProgress(member(e, "progress"));
      t.status = taskStatusFromText(enumText(member(e, "status"))).value_or(TaskStatus::not_started);
      t.priority =
          taskPriorityFromText(enumText(member(e, "priority"))).value_or(TaskPriority::normal);
      t.notes = readText(member(e, "notes"));
      t.order = readNumber(member(e, "order"), 0);
      file.tasks.push_back(std::move(t));
    }
  }

  std::unordered_set<std::string_view> taskIds;
  taskIds.reserve(file.tasks.size());
  for (const Task& t : file.tasks) taskIds.insert(t.id);

  if (const auto* list = readList(member(value, "dependencies"))) {
    std::vector<Dependency> links;
    links.reserve(list->size());
    for (const json& e : *list) {
      Dependency d;  // a rejected element stays with empty ends and is dropped below
      if (isRecord(e)) {
        d.fromTaskId = readText(member(e, "fromTaskId"));
        d.toTaskId = readText(member(e, "toTaskId"));
        if (!d.fromTaskId.empty() && !d.toTaskId.empty()) {
          d.id = readText(member(e, "id"));
          if (d.id.empty()) d.id = newId();
        }
      }
      links.push_back(std::move(d));
    }
    const std::vector<std::size_t> kept = survivingLinks(links, taskIds);
    file.dependencies.reserve(kept.size());
    for (std::size_t i : kept) file.dependencies.push_back(std::move(links[i]));
  }

  if (const auto* list = readList(member(value, "milestones"))) {
    for (const json& e : *list) {
      if (!isRecord(e)) continue;
      Milestone m;
      m.name = trimmed(readText(member(e, "name")));
      const json* date = member(e, "date");
      std::optional<IsoDate> parsed;
      if (date && date->is_string()) parsed = IsoDate::parse(date->get_ref<const std::string&>());
      if (m.name.empty() || !parsed) continue;
      m.date = *parsed;
      m.id = readText(member(e, "id"));
      if (m.id.empty()) m.id = newId();
      m.notes = readText(member(e, "notes"));
      file.milestones.push_back(std::move(m));
    }
  }

  const json* print = member(value, "print");
  file.print = print ? normalizePrintSettings(*print) : defaultPrintSettings();
  return ReadResult{std::move(file), {}};
}

void appendJsonString(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  std::size_t run = 0;  // start of the current run of characters that stand as themselves
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    out.append(text.data() + run, i - run);
    run = i + 1;
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        out += "\\u00";
        out += kHex[c >> 4];
        out += kHex[c & 0x0f];
    }
  }
  out.append(text.data() + run, text.size() - run);
  out += '"';
}

ProjectFile normalizeDocument(const ProjectFile& file) {
  const ReadResult r = parseProjectText(serializeProject(file));
  return *r.file;  // the canonical text always reads back
}

std::string serializeProject(const ProjectFile& file) {
  // The repair rules are applied while writing, so a valid document is written straight from
  // its records without an intermediate copy.
  std::string out;
  out.reserve(1024 + file.project.logo.size() + file.project.description.size() +
              file.phases.size() * 120 + file.tasks.size() * 330 + file.milestones.size() * 140 +
              file.dependencies.size() * 120);
  out += "{\n  \"version\": 1,\n  \"project\": {\n";
  const ProjectInfo& info = file.project;
  appendStringMember(out, 2, "name", info.name);
  appendStringMember(out, 2, "company", info.company);
  appendStringMember(out, 2, "projectNumber", info.projectNumber);
  appendStringMember(out, 2, "address", info.address);
  appendStringMember(out, 2, "description", info.description);
  appendDateMember(out, 2, "startDate", info.startDate);
  appendDateMember(out, 2, "endDate", std::max(info.startDate, info.endDate));
  appendStringMember(out, 2, "logo", info.logo.view(), true);
  out += "  },\n";

  // Phases: unnamed ones are dropped, names trimmed; a document without phases gets one.
  std::vector<Phase> added;  // phases that need a changed field (rare)
  added.reserve(file.phases.size() + 1);  // pointers into it must stay valid
  std::vector<const Phase*> phases;
  phases.reserve(file.phases.size());
  for (const Phase& p : file.phases) {
    const std::string_view name = trimNumericSpace(p.name);
    if (name.empty()) continue;
    if (name.size() != p.name.size() || p.id.empty() || !std::isfinite(p.order)) {
      added.push_back(Phase{p.id.empty() ? newId() : p.id, std::string(name), finiteOr0(p.order),
                            p.collapsed});
      phases.push_back(&added.back());
    } else {
      phases.push_back(&p);
    }
  }
  if (phases.empty()) {
    added.push_back(generalPhase());
    phases.push_back(&added.back());
  }
  std::unordered_set<std::string_view> phaseIds;
  phaseIds.reserve(phases.size());
  for (const Phase* p : phases) phaseIds.insert(p->id);
  const std::string& firstPhaseId = phases.front()->id;

  out += "  \"phases\": [\n";
  for (std::size_t i = 0; i < phases.size(); ++i) {
    const Phase& p = *phases[i];
    out += "    {\n";
    appendStringMember(out, 3, "id", p.id);
    appendStringMember(out, 3, "name", p.name);
    appendNumberMember(out, 3, "order", p.order);
    appendBoolMember(out, 3, "collapsed", p.collapsed, true);
    out += i + 1 < phases.size() ? "    },\n" : "    }\n";
  }
  out += "  ],\n";

  std::unordered_set<std::string_view> taskIds;
  taskIds.reserve(file.tasks.size());
  if (file.tasks.empty()) {
    out += "  \"tasks\": [],\n";
  } else {
    out += "  \"tasks\": [\n";
    for (std::size_t i = 0; i < file.tasks.size(); ++i) {
      const Task& t = file.tasks[i];
      out += "    {\n";
      if (t.id.empty()) {
        appendStringMember(out, 3, "id", newId());
      } else {
        appendStringMember(out, 3, "id", t.id);
        taskIds.insert(t.id);
      }
      appendStringMember(out, 3, "phaseId", phaseIds.contains(t.phaseId) ? t.phaseId : firstPhaseId);
      appendStringMember(out, 3, "name", t.name);
      appendDateMember(out, 3, "startDate", t.startDate);
      appendDateMember(out, 3, "endDate", std::max(t.startDate, t.endDate));
      appendNumberMember(out, 3, "progress", std::clamp(t.progress, 0, 100));
      appendStringMember(out, 3, "status", toText(t.status));
      appendStringMember(out, 3, "priority", toText(t.priority));
      appendStringMember(out, 3, "notes", t.notes);
      appendNumberMember(out, 3, "order", finiteOr0(t.order), true);
      out += i + 1 < file.tasks.size() ? "    },\n" : "    }\n";
    }
    out += "  ],\n";
  }

  std::vector<const Milestone*> milestones;
  milestones.reserve(file.milestones.size());
  for (const Milestone& m : file.milestones) {
    if (!trimNumericSpace(m.name).empty()) milestones.push_back(&m);
  }
  if (milestones.empty()) {
    out += "  \"milestones\": [],\n";
  } else {
    out += "  \"milestones\": [\n";
    for (std::size_t i = 0; i < milestones.size(); ++i) {
      const Milestone& m = *milestones[i];
      out += "    {\n";
      appendStringMember(out, 3, "id", m.id.empty() ? newId() : m.id);
      appendStringMember(out, 3, "name", trimNumericSpace(m.name));
      appendDateMember(out, 3, "date", m.date);
      appendStringMember(out, 3, "notes", m.notes, true);
      out += i + 1 < milestones.size() ? "    },\n" : "    }\n";
    }
    out += "  ],\n";
  }

  const std::vector<std::size_t> kept = survivingLinks(file.dependencies, taskIds);
  if (kept.empty()) {
    out += "  \"dependencies\": [],\n";
  } else {
    out += "  \"dependencies\": [\n";
    for (std::size_t i = 0; i < kept.size(); ++i) {
      const Dependency& d = file.dependencies[kept[i]];
      out += "    {\n";
      appendStringMember(out, 3, "id", d.id.empty() ? newId() : d.id);
      appendStringMember(out, 3, "fromTaskId", d.fromTaskId);
      appendStringMember(out, 3, "toTaskId", d.toTaskId, true);
      out += i + 1 < kept.size() ? "    },\n" : "    }\n";
    }
    out += "  ],\n";
  }

  const PrintSettings s = normalizePrintSettings(file.print);
  out += "  \"print\": {\n";
  appendStringMember(out, 2, "paperSize", toText(s.paperSize));
  appendStringMember(out, 2, "orientation", toText(s.orientation));
  appendStringMember(out, 2, "fitMode", toText(s.fitMode));
  appendStringMember(out, 2, "margins", toText(s.margins));
  appendStringMember(out, 2, "multiPage", toText(s.multiPage));
  appendNumberMember(out, 2, "customScale", s.customScale);
  appendBoolMember(out, 2, "fullPage", s.fullPage);
  appendNumberMember(out, 2, "horizontalPages", s.horizontalPages, true);
  out += "  }\n}\n";
  return out;
}

}  // namespace bw
