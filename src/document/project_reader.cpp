// Reading a project text: the JSON events are turned straight into records (no JSON tree is
// built), then the repair rules that need the whole document are applied.

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <unordered_set>

#include "document/file_format.h"
#include "document/json_reader.h"
#include "document/messages.h"
#include "document/numbers.h"
#include "document/repair_rules.h"
#include "document/text.h"

namespace bw {
namespace {

using json = nlohmann::json;

// Deeper than this, nested arrays and objects make a text no project.
constexpr std::size_t kMaxNesting = 256;
// A calendar holds a few dozen values; a text with far more in it is not read past this.
constexpr std::size_t kMaxCalendarValues = 100'000;

// ---- the members the reader knows ----

enum class Key : std::uint8_t {
  none,
  // root
  project,
  phases,
  tasks,
  milestones,
  dependencies,
  links,
  print,
  // records
  id,
  name,
  company,
  projectNumber,
  address,
  description,
  startDate,
  endDate,
  logo,
  order,
  collapsed,
  phaseId,
  progress,
  status,
  priority,
  notes,
  date,
  fromTaskId,
  toTaskId,
  fromId,
  toId,
  type,
  paperSize,
  orientation,
  fitMode,
  margins,
  multiPage,
  customScale,
  fullPage,
  horizontalPages,
  calendar,
  lag,
  contract,
  statusDate,
  baseline,
  taken,
  dates,
  start,
  end,
};

Key keyOf(std::string_view k) {
  static const std::pair<std::string_view, Key> kKeys[] = {
      {"project", Key::project},
      {"phases", Key::phases},
      {"tasks", Key::tasks},
      {"milestones", Key::milestones},
      {"dependencies", Key::dependencies},
      {"links", Key::links},
      {"print", Key::print},
      {"id", Key::id},
      {"name", Key::name},
      {"company", Key::company},
      {"projectNumber", Key::projectNumber},
      {"address", Key::address},
      {"description", Key::description},
      {"startDate", Key::startDate},
      {"endDate", Key::endDate},
      {"logo", Key::logo},
      {"order", Key::order},
      {"collapsed", Key::collapsed},
      {"phaseId", Key::phaseId},
      {"progress", Key::progress},
      {"status", Key::status},
      {"priority", Key::priority},
      {"notes", Key::notes},
      {"date", Key::date},
      {"fromTaskId", Key::fromTaskId},
      {"toTaskId", Key::toTaskId},
      {"fromId", Key::fromId},
      {"toId", Key::toId},
      {"type", Key::type},
      {"paperSize", Key::paperSize},
      {"orientation", Key::orientation},
      {"fitMode", Key::fitMode},
      {"margins", Key::margins},
      {"multiPage", Key::multiPage},
      {"customScale", Key::customScale},
      {"fullPage", Key::fullPage},
      {"horizontalPages", Key::horizontalPages},
      {"calendar", Key::calendar},
      {"lag", Key::lag},
      {"contract", Key::contract},
      {"statusDate", Key::statusDate},
      {"baseline", Key::baseline},
      {"taken", Key::taken},
      {"dates", Key::dates},
      {"start", Key::start},
      {"end", Key::end},
  };
  for (const auto& [text, key] : kKeys) {
    if (text == k) return key;
  }
  return Key::none;
}

// One scalar JSON value, or the fact that the value is an object or an array.
struct Value {
  enum Kind : std::uint8_t { null, boolean, number, string, object, array } kind = null;
  bool b = false;
  double n = 0;
  std::string* s = nullptr;  // the parser's buffer for strings (may be moved from)
};

std::string takeText(const Value& v) {
  if (v.kind != Value::string) return {};
  // Long texts (the logo) are moved out of the parser's buffer instead of copied.
  return v.s->size() > 64 ? std::move(*v.s) : *v.s;
}

std::optional<IsoDate> dateOf(const Value& v) {
  return v.kind == Value::string ? IsoDate::parse(*v.s) : std::nullopt;
}

std::optional<double> finiteNumber(const Value& v) {
  if (v.kind != Value::number || !std::isfinite(v.n)) return std::nullopt;
  return v.n;
}

// A link's lag: a number rounded half up and kept within its range; anything else is none.
int lagOf(const Value& v) {
  const auto n = finiteNumber(v);
  if (!n) return 0;
  return static_cast<int>(std::clamp(roundHalfUp(*n), double{kMinLag}, double{kMaxLag}));
}

std::string_view enumText(const Value& v) {
  return v.kind == Value::string ? std::string_view(*v.s) : std::string_view();
}

int clampProgress(double value) {
  if (!std::isfinite(value)) return 0;
  return static_cast<int>(std::clamp(roundHalfUp(value), 0.0, 100.0));
}

// Progress of a scalar value or an object; arrays are handled through their text.
int progressOf(const Value& v) {
  switch (v.kind) {
    case Value::number: return clampProgress(v.n);
    case Value::string: return clampProgress(parseNumericText(*v.s));
    case Value::boolean: return v.b ? 1 : 0;
    default: return 0;
  }
}

// ---- the working calendar ----

// A count of the contract within its bounds: a number outside them is the nearest bound (a
// fraction is rounded); no number, none.
std::optional<int> boundedCount(const json& v, int low, int high) {
  if (!v.is_number()) return std::nullopt;
  const double n = v.get<double>();
  if (std::isnan(n)) return std::nullopt;
  return static_cast<int>(std::clamp(roundHalfUp(n), double(low), double(high)));
}

// Whether a count of the file was taken other than it stands (out of bounds or a fraction).
bool countChanged(const json& record, const char* name, int kept) {
  const auto it = record.find(name);
  return it != record.end() && it->is_number() && it->get<double>() != double(kept);
}

std::optional<int> wholeNumber(const json& v) {
  if (!v.is_number()) return std::nullopt;
  const double n = v.get<double>();
  if (!std::isfinite(n) || n != std::floor(n) || std::abs(n) > 1e6) return std::nullopt;
  return static_cast<int>(n);
}

std::optional<IsoDate> dateMember(const json& record, const char* name) {
  const auto it = record.find(name);
  if (it == record.end() || !it->is_string()) return std::nullopt;
  return IsoDate::parse(it->get_ref<const std::string&>());
}

std::string_view textMember(const json& record, const char* name) {
  const auto it = record.find(name);
  if (it == record.end() || !it->is_string()) return {};
  return it->get_ref<const std::string&>();
}

bool trueMember(const json& record, const char* name) {
  const auto it = record.find(name);
  return it != record.end() && it->is_boolean() && it->get<bool>();
}

}  // namespace

WorkCalendarSettings normalizeWorkCalendar(const json& value) {
  WorkCalendarSettings s;
  if (!value.is_object()) return s;
  s.region = bouwvakRegionFromText(textMember(value, "region")).value_or(s.region);
  s.holidays.liberationDay = liberationDayRuleFromText(textMember(value, "liberationDay"))
                                 .value_or(s.holidays.liberationDay);
  s.holidays.goodFriday = trueMember(value, "goodFriday");
  s.holidays.fridayAfterAscension = trueMember(value, "fridayAfterAscension");
  s.durationInWorkingDays = trueMember(value, "durationInWorkingDays");
  s.successorsFollow = trueMember(value, "successorsFollow");
  if (const auto it = value.find("bouwvak"); it != value.end() && it->is_array()) {
    // One entry a year, the last one counts; entries a year cannot have are dropped.
    std::map<int, BouwvakWeeks> byYear;
    for (const json& e : *it) {
      if (!e.is_object()) continue;
      const auto year = wholeNumber(e.value("year", json()));
      const auto from = wholeNumber(e.value("fromWeek", json()));
      const auto to = wholeNumber(e.value("toWeek", json()));
      if (!year || !from || !to) continue;
      const BouwvakWeeks weeks{*year, *from, *to};
      if (validBouwvakWeeks(weeks)) byYear[*year] = weeks;
    }
    for (const auto& [year, weeks] : byYear) s.bouwvak.push_back(weeks);
  }
  if (const auto it = value.find("closingDays"); it != value.end() && it->is_array()) {
    for (const json& e : *it) {
      if (s.closingDays.size() == repair::kMaxClosingRanges) break;
      if (!e.is_object()) continue;
      const auto start = dateMember(e, "startDate");
      if (!start) continue;
      const IsoDate end = repair::endNotBefore(*start, dateMember(e, "endDate").value_or(*start));
      s.closingDays.push_back(ClosingDays{repair::closingDaysName(textMember(e, "name")), *start,
                                          end});
    }
  }
  return s;
}

std::optional<ContractTerm> normalizeContract(const json& value, IsoDate fallbackStart) {
  using namespace contractLimits;
  if (!value.is_object()) return std::nullopt;
  const auto number = [&](const json& record, const char* name) -> std::optional<double> {
    const auto it = record.find(name);
    if (it == record.end() || !it->is_number()) return std::nullopt;
    const double n = it->get<double>();
    return std::isfinite(n) ? std::optional(n) : std::nullopt;
  };
  const auto text = [&](const json& record, const char* name) {
    return std::string(cutAtCharacter(textMember(record, name), contractLimits::kMaxText));
  };
  ContractTerm c;
  c.start = dateMember(value, "start").value_or(fallbackStart);
  c.kind = termKindFromText(textMember(value, "kind")).value_or(TermKind::workingDays);
  c.value = boundedCount(value.value("value", json()), 1, kMaxTermValue).value_or(1);
  if (c.kind == TermKind::date) {
    c.date = dateMember(value, "date").value_or(c.start);
    c.value = 1;  // a date term has no number of its own
  }
  c.extension = boundedCount(value.value("extension", json()), 0, kMaxTermValue).value_or(0);
  c.penaltyPerDay =
      std::clamp(number(value, "penaltyPerDay").value_or(kDefaultPenalty), 0.0, kMaxPenalty);
  c.client = text(value, "client");
  c.reference = text(value, "reference");
  if (const auto it = value.find("register"); it != value.end() && it->is_array()) {
    for (const json& e : *it) {
      if (c.register_.size() == kMaxRegisterEntries) break;
      if (!e.is_object()) continue;
      const auto date = dateMember(e, "date");
      if (!date) continue;
      UnworkableDay day;
      day.date = *date;
      day.part = dayPartFromText(textMember(e, "part")).value_or(DayPart::whole);
      day.cause = weatherCauseFromText(textMember(e, "cause")).value_or(WeatherCause::other);
      const auto hours = number(e, "hours");
      if (hours && *hours >= 0 && *hours <= kMaxHours) day.hours = *hours;
      day.status = entryStatusFromText(textMember(e, "status")).value_or(EntryStatus::reported);
      day.remark = text(e, "remark");
      c.register_.push_back(std::move(day));
    }
    std::vector<UnworkableDay>& entries = c.register_.edit();
    std::stable_sort(
        entries.begin(), entries.end(),
        [](const UnworkableDay& a, const UnworkableDay& b) { return a.date < b.date; });
  }
  return c;
}

namespace {

struct TaskDraft {
  Task task;
  std::optional<IsoDate> start;
  std::optional<IsoDate> end;
};

// A link of the `links` list: its type is kept only when it is one the plan knows.
struct LinkDraft {
  Dependency link;
  std::optional<LinkType> type;
};

struct MilestoneDraft {
  Milestone milestone;
  std::optional<IsoDate> date;
};

struct ProjectDraft {
  ProjectInfo info;
  std::optional<IsoDate> start;
  std::optional<IsoDate> end;
};

struct BaselineDraft {
  bool present = false;  // a "baseline" record was there
  std::string taken;
  struct Entry {
    std::string id;
    std::optional<IsoDate> start;
    std::optional<IsoDate> end;
  };
  std::vector<Entry> entries;
};

struct PrintDraft {
  bool present = false;  // a "print" member was there (any type)
  bool record = false;
  PrintSettings settings;
};

// Builds the drafts from JSON events. The same handler serves the text parser (as its SAX
// handler) and a walk over an already parsed JSON value.
class Builder {
 public:
  // ---- event interface (of the JSON library's parser and of readJson) ----
  bool null() { return scalar(Value{}); }
  bool boolean(bool b) { return scalar(Value{Value::boolean, b, 0, nullptr}); }
  bool number_integer(json::number_integer_t n) { return number(static_cast<double>(n)); }
  bool number_unsigned(json::number_unsigned_t n) { return number(static_cast<double>(n)); }
  bool number_float(json::number_float_t n, const std::string&) { return number(n); }
  bool string(std::string& s) { return scalar(Value{Value::string, false, 0, &s}); }
  bool binary(json::binary_t&) { return scalar(Value{Value::object, false, 0, nullptr}); }
  bool number(double n) { return scalar(Value{Value::number, false, n, nullptr}); }
  bool start_object(std::size_t = 0) { return open(true); }
  bool start_array(std::size_t = 0) { return open(false); }
  bool end_object() { return close(); }
  bool end_array() { return close(); }
  bool key(std::string& k) {
    Frame& f = frames_.back();
    if (f.kind == Frame::capture) captureKey_ = k;
    if (f.kind == Frame::baselineDates) {
      baselineId_ = k;  // a record's id, whatever its text
      f.key = Key::none;
      return true;
    }
    f.key = f.kind == Frame::skip || f.kind == Frame::capture ? Key::none : keyOf(k);
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) {
    return false;
  }

  ReadResult finish();

 private:
  struct Frame {
    enum Kind : std::uint8_t {
      root,
      project,
      print,
      list,
      element,
      progressText,
      capture,
      baseline,
      baselineDates,
      baselineEntry,
      skip
    } kind;
    Key listKey = Key::none;  // for list and element frames: which list
    Key key = Key::none;   // pending member name
    bool isArray = false;
    std::size_t count = 0;  // elements seen, for the commas of progress text
  };

  // Where the next value goes: the frame it belongs to and its member key.
  bool scalar(const Value& v) {
    if (frames_.empty()) {  // the whole text is a scalar
      rootRecord_ = false;
      return true;
    }
    Frame& f = frames_.back();
    switch (f.kind) {
      case Frame::root: rootMember(f.key, v); break;
      case Frame::project: projectMember(f.key, v); break;
      case Frame::print: printMember(f.key, v); break;
      case Frame::list: break;  // a scalar list element is rejected
      case Frame::element: elementMember(f.listKey, f.key, v); break;
      case Frame::progressText: appendProgressText(f, v); break;
      case Frame::capture: capture(scalarJson(v)); break;
      case Frame::baseline:
        if (f.key == Key::taken) baseline_.taken = v.kind == Value::string ? *v.s : std::string();
        if (f.key == Key::dates) baseline_.entries.clear();  // of a repeated member the last counts
        break;
      case Frame::baselineDates:
        break;  // a record's dates are a record
      case Frame::baselineEntry: {
        BaselineDraft::Entry& e = baseline_.entries.back();
        if (f.key == Key::start)
          e.start = dateOf(v);
        else if (f.key == Key::end)
          e.end = dateOf(v);
        break;
      }
      case Frame::skip: break;
    }
    return true;
  }

  bool open(bool isObject) {
    // A project nests four levels; far deeper input is no project, and is refused before it can
    // take memory by the gigabyte (100 MB of "[" would be 100 million open levels).
    if (frames_.size() >= kMaxNesting) return false;
    if (frames_.empty()) {
      rootRecord_ = true;
      frames_.push_back({Frame::root, Key::none, Key::none, !isObject, 0});
      return true;
    }
    Frame& f = frames_.back();
    const Value record{isObject ? Value::object : Value::array, false, 0, nullptr};
    Frame next{Frame::skip, Key::none, Key::none, !isObject, 0};
    switch (f.kind) {
      case Frame::root:
        if (f.isArray) break;  // an array has no members
        rootMember(f.key, record);
        if (f.key == Key::project) {
          next.kind = isObject ? Frame::project : Frame::skip;
        } else if (f.key == Key::print) {
          next.kind = isObject ? Frame::print : Frame::skip;
        } else if (!isObject &&
                   (f.key == Key::phases || f.key == Key::tasks || f.key == Key::milestones ||
                    f.key == Key::dependencies || f.key == Key::links)) {
          next.kind = Frame::list;
          next.listKey = f.key;
        }
        break;
      case Frame::list:
        if (recordCount() >= kMaxProjectRecords) return false;
        // Any record is an element; an array is a record without members.
        startElement(f.listKey);
        next.kind = isObject ? Frame::element : Frame::skip;
        next.listKey = f.listKey;
        break;
      case Frame::project:
        projectMember(f.key, record);
        if ((f.key == Key::calendar || f.key == Key::contract) && isObject) {
          json& target = f.key == Key::calendar ? calendar_ : contract_;
          target = json::object();
          captured_ = 0;
          capturedMembers_ = 0;
          captureRoot_ = f.key;
          (f.key == Key::calendar ? calendarCut_ : contractCut_) = false;
          capture_.push_back(&target);
          next.kind = Frame::capture;
        } else if (f.key == Key::baseline && isObject) {
          baseline_ = BaselineDraft{true, {}, {}};
          next.kind = Frame::baseline;
        }
        break;
      case Frame::baseline:
        if (f.key == Key::dates) {
          baseline_.entries.clear();  // of a repeated member the last counts
          if (isObject) next.kind = Frame::baselineDates;
        } else if (f.key == Key::taken) {
          baseline_.taken.clear();
        }
        break;
      case Frame::baselineDates:
        // Each id's dates, as many as a plan may have records.
        if (isObject && baseline_.entries.size() < kMaxProjectRecords) {
          baseline_.entries.push_back({baselineId_, std::nullopt, std::nullopt});
          next.kind = Frame::baselineEntry;
        }
        break;
      case Frame::baselineEntry: {
        BaselineDraft::Entry& e = baseline_.entries.back();
        if (f.key == Key::start)
          e.start.reset();
        else if (f.key == Key::end)
          e.end.reset();
        break;
      }
      case Frame::print: printMember(f.key, record); break;
      case Frame::capture:
        if (json* child = capture(isObject ? json::object() : json::array())) {
          capture_.push_back(child);
          next.kind = Frame::capture;
        }
        break;
      case Frame::element:
        if (f.listKey == Key::tasks && f.key == Key::progress && !isObject) {
          progressText_.clear();
          next.kind = Frame::progressText;
          next.listKey = f.listKey;
        } else {
          elementMember(f.listKey, f.key, record);
        }
        break;
      case Frame::progressText:
        if (f.count++ > 0) progressText_ += ',';
        if (isObject) {
          progressText_ += "[object Object]";
        } else {
          next.kind = Frame::progressText;
        }
        break;
      case Frame::skip: break;
    }
    frames_.push_back(next);
    return true;
  }

  bool close() {
    const Frame done = frames_.back();
    frames_.pop_back();
    if (done.kind == Frame::capture) capture_.pop_back();
    if (done.kind == Frame::progressText && !frames_.empty() &&
        frames_.back().kind == Frame::element) {
      // The outermost array of a progress value is complete: it counts as its text.
      tasks_.back().task.progress = clampProgress(parseNumericText(progressText_));
    }
    return true;
  }

  void appendProgressText(Frame& f, const Value& v) {
    if (f.count++ > 0) progressText_ += ',';
    switch (v.kind) {
      case Value::string: progressText_ += *v.s; break;
      case Value::boolean: progressText_ += v.b ? "true" : "false"; break;
      case Value::number: appendNumber(progressText_, v.n); break;
      default: break;  // null is empty text
    }
  }

  void rootMember(Key key, const Value& v) {
    const bool record = v.kind == Value::object || v.kind == Value::array;
    switch (key) {
      case Key::project:
        // Of a repeated member the last one counts: start the project over.
        projectRecord_ = record;
        project_ = ProjectDraft{};
        calendar_ = nullptr;
        contract_ = nullptr;
        baseline_ = BaselineDraft{};
        break;
      case Key::phases: phases_.clear(); break;
      case Key::tasks: tasks_.clear(); break;
      case Key::milestones: milestones_.clear(); break;
      case Key::dependencies: dependencies_.clear(); break;
      case Key::links:
        links_.clear();
        break;
      case Key::print: print_ = PrintDraft{true, record, {}}; break;
      default: break;
    }
  }

  void projectMember(Key key, const Value& v) {
    ProjectInfo& info = project_.info;
    switch (key) {
      case Key::name: info.name = takeText(v); break;
      case Key::company: info.company = takeText(v); break;
      case Key::projectNumber: info.projectNumber = takeText(v); break;
      case Key::address: info.address = takeText(v); break;
      case Key::description: info.description = takeText(v); break;
      case Key::startDate: project_.start = dateOf(v); break;
      case Key::endDate: project_.end = dateOf(v); break;
      case Key::logo: info.logo = SharedText(takeText(v)); break;
      case Key::calendar: calendar_ = nullptr; break;  // of a repeated member the last counts
      case Key::contract:
        contract_ = nullptr;
        break;
      case Key::statusDate:
        info.statusDate = dateOf(v);
        break;
      case Key::baseline:
        baseline_ = BaselineDraft{};
        break;
      default: break;
    }
  }

  // The calendar and the contract are small and read by their own repair rules: their members
  // are kept as a JSON value, at most kMaxCalendarValues members, each of at most
  // kMaxCalendarValues values (beyond that, the rest of the member is skipped and the read says
  // so). A budget per member: a register that uses its budget up leaves the members after it
  // whole.
  static json scalarJson(const Value& v) {
    switch (v.kind) {
      case Value::boolean: return v.b;
      case Value::number: return v.n;
      case Value::string: return *v.s;
      default: return nullptr;
    }
  }

  json* capture(json value) {
    if (capture_.empty()) return nullptr;
    if (capture_.size() == 1) {  // a member of the calendar or the contract itself
      if (capturedMembers_ >= kMaxCalendarValues) return cutCapture();
      ++capturedMembers_;
      captured_ = 0;
    }
    if (captured_ >= kMaxCalendarValues) return cutCapture();
    ++captured_;
    json& parent = *capture_.back();
    if (parent.is_object()) {
      json& slot = parent[captureKey_];
      slot = std::move(value);
      return &slot;
    }
    parent.push_back(std::move(value));
    return &parent.back();
  }

  json* cutCapture() {
    (captureRoot_ == Key::calendar ? calendarCut_ : contractCut_) = true;
    return nullptr;
  }

  void printMember(Key key, const Value& v) {
    PrintSettings& s = print_.settings;
    const PrintSettings d;
    switch (key) {
      case Key::paperSize: s.paperSize = paperSizeFromText(enumText(v)).value_or(d.paperSize); break;
      case Key::orientation:
        s.orientation = orientationFromText(enumText(v)).value_or(d.orientation);
        break;
      case Key::fitMode: s.fitMode = fitModeFromText(enumText(v)).value_or(d.fitMode); break;
      case Key::margins: s.margins = marginSizeFromText(enumText(v)).value_or(d.margins); break;
      case Key::multiPage: s.multiPage = multiPageFromText(enumText(v)).value_or(d.multiPage); break;
      case Key::customScale: {
        const auto n = finiteNumber(v);
        s.customScale = n ? boundedPrintScale(roundHalfUp(*n)) : d.customScale;
        break;
      }
      case Key::horizontalPages: {
        const auto n = finiteNumber(v);
        s.horizontalPages = n ? boundedPagesWide(*n) : d.horizontalPages;
        break;
      }
      case Key::fullPage: s.fullPage = !(v.kind == Value::boolean && !v.b); break;
      default: break;
    }
  }

  void startElement(Key list) {
    switch (list) {
      case Key::phases: phases_.emplace_back(); break;
      case Key::tasks: tasks_.emplace_back(); break;
      case Key::milestones: milestones_.emplace_back(); break;
      case Key::dependencies: dependencies_.emplace_back(); break;
      case Key::links:
        links_.emplace_back();
        break;
      default: break;
    }
  }

  void elementMember(Key list, Key key, const Value& v) {
    switch (list) {
      case Key::phases: {
        Phase& p = phases_.back();
        if (key == Key::id) p.id = takeText(v);
        else if (key == Key::name) p.name = takeText(v);
        else if (key == Key::order) p.order = finiteNumber(v).value_or(0);
        else if (key == Key::collapsed) p.collapsed = v.kind == Value::boolean && v.b;
        break;
      }
      case Key::tasks: {
        TaskDraft& d = tasks_.back();
        Task& t = d.task;
        switch (key) {
          case Key::id: t.id = takeText(v); break;
          case Key::phaseId: t.phaseId = takeText(v); break;
          case Key::name: t.name = takeText(v); break;
          case Key::startDate: d.start = dateOf(v); break;
          case Key::endDate: d.end = dateOf(v); break;
          case Key::progress: t.progress = progressOf(v); break;
          case Key::status:
            t.status = taskStatusFromText(enumText(v)).value_or(TaskStatus::not_started);
            break;
          case Key::priority:
            t.priority = taskPriorityFromText(enumText(v)).value_or(TaskPriority::normal);
            break;
          case Key::notes: t.notes = takeText(v); break;
          case Key::order: t.order = finiteNumber(v).value_or(0); break;
          default: break;
        }
        break;
      }
      case Key::milestones: {
        MilestoneDraft& d = milestones_.back();
        if (key == Key::id) d.milestone.id = takeText(v);
        else if (key == Key::name) d.milestone.name = takeText(v);
        else if (key == Key::date) d.date = dateOf(v);
        else if (key == Key::notes) d.milestone.notes = takeText(v);
        break;
      }
      case Key::dependencies: {
        Dependency& d = dependencies_.back();
        if (key == Key::id) d.id = takeText(v);
        else if (key == Key::fromTaskId) d.fromTaskId = takeText(v);
        else if (key == Key::toTaskId) d.toTaskId = takeText(v);
        else if (key == Key::lag) d.lag = lagOf(v);
        break;
      }
      case Key::links: {
        LinkDraft& d = links_.back();
        if (key == Key::id)
          d.link.id = takeText(v);
        else if (key == Key::fromId)
          d.link.fromTaskId = takeText(v);
        else if (key == Key::toId)
          d.link.toTaskId = takeText(v);
        else if (key == Key::lag)
          d.link.lag = lagOf(v);
        else if (key == Key::type)
          d.type = linkTypeFromText(enumText(v));
        break;
      }
      default: break;
    }
  }

  std::size_t recordCount() const {
    return phases_.size() + tasks_.size() + milestones_.size() + dependencies_.size() +
           links_.size();
  }

  std::vector<Frame> frames_;
  bool rootRecord_ = false;
  bool projectRecord_ = false;
  ProjectDraft project_;
  std::vector<Phase> phases_;
  std::vector<TaskDraft> tasks_;
  std::vector<MilestoneDraft> milestones_;
  std::vector<Dependency> dependencies_;
  std::vector<LinkDraft> links_;
  PrintDraft print_;
  std::string progressText_;
  json calendar_;                // the project's "calendar" member, or null
  json contract_;                // the project's "contract" member, or null
  std::vector<json*> capture_;   // the open containers of the member being read
  std::string captureKey_;
  std::size_t captured_ = 0;         // values of the member being read
  std::size_t capturedMembers_ = 0;  // members of the calendar or the contract
  Key captureRoot_ = Key::none;
  bool calendarCut_ = false;
  bool contractCut_ = false;
  BaselineDraft baseline_;
  std::string baselineId_;
};

ReadResult failure() {
  return ReadResult{std::nullopt, std::string(msg(Msg::invalidProject)), {}};
}

ReadResult Builder::finish() {
  if (!rootRecord_ || !projectRecord_) return failure();
  const IsoDate today = todayIso();
  ProjectFile file;
  file.version = 1;
  file.project = std::move(project_.info);
  file.project.startDate = project_.start.value_or(today);
  file.project.endDate = project_.end.value_or(addDays(today, 90));
  file.project.endDate = repair::endNotBefore(file.project.startDate, file.project.endDate);
  file.project.calendar = normalizeWorkCalendar(calendar_);
  file.project.contract = normalizeContract(contract_, file.project.startDate);
  // What the repair rules had to cut is said, never left out without a word.
  std::vector<std::string> notes;
  if (calendarCut_) notes.emplace_back(msg(Msg::readCalendarCut));
  const auto days = contract_.is_object() ? contract_.find("register") : contract_.end();
  if (contractCut_ || (days != contract_.end() && days->is_array() &&
                       days->size() > contractLimits::kMaxRegisterEntries)) {
    notes.emplace_back(msg(Msg::readContractCut));
  }
  if (const auto& c = file.project.contract) {
    if (c->kind != TermKind::date && countChanged(contract_, "value", c->value)) {
      notes.push_back(msgWith(Msg::readTermValueBound, {{"n", std::to_string(c->value)}}));
    }
    if (countChanged(contract_, "extension", c->extension)) {
      notes.push_back(msgWith(Msg::readExtensionBound, {{"n", std::to_string(c->extension)}}));
    }
  }
  if (baseline_.present) {
    // Records without an id or a start are dropped; an end that is none or before the start is
    // the start; a moment that cannot be read is not known.
    std::vector<Baseline::Entry> entries;
    entries.reserve(baseline_.entries.size());
    for (BaselineDraft::Entry& e : baseline_.entries) {
      if (e.id.empty() || !e.start) continue;
      entries.push_back(
          {std::move(e.id), {*e.start, repair::endNotBefore(*e.start, e.end.value_or(*e.start))}});
    }
    file.project.baseline =
        Baseline(validMoment(baseline_.taken) ? std::move(baseline_.taken) : std::string(),
                 std::move(entries));
  }

  file.phases.reserve(phases_.size());
  for (Phase& p : phases_) {
    const std::string_view name = repair::keptName(p.name);
    if (name.empty()) continue;
    if (name.size() != p.name.size()) p.name = std::string(name);
    if (p.id.empty()) p.id = newId();
    file.phases.push_back(std::move(p));
  }
  if (file.phases.empty()) {
    file.phases.push_back(repair::generalPhase());
  }
  std::unordered_set<std::string_view> phaseIds;
  phaseIds.reserve(file.phases.size());
  for (const Phase& p : file.phases) phaseIds.insert(p.id);
  const std::string& firstPhaseId = file.phases.front().id;

  file.tasks.reserve(tasks_.size());
  for (TaskDraft& d : tasks_) {
    Task& t = d.task;
    t.startDate = d.start.value_or(today);
    t.endDate = d.end.value_or(t.startDate);
    t.endDate = repair::endNotBefore(t.startDate, t.endDate);
    if (t.id.empty()) t.id = newId();
    if (!phaseIds.contains(t.phaseId)) t.phaseId = std::string(repair::knownPhaseOr(t.phaseId, phaseIds, firstPhaseId));
    file.tasks.push_back(std::move(t));
  }
  std::unordered_set<std::string_view> taskIds;
  taskIds.reserve(file.tasks.size());
  for (const Task& t : file.tasks) taskIds.insert(t.id);

  for (MilestoneDraft& d : milestones_) {
    Milestone& m = d.milestone;
    const std::string_view name = repair::keptName(m.name);
    if (name.empty() || !d.date) continue;
    if (name.size() != m.name.size()) m.name = std::string(name);
    m.date = *d.date;
    if (m.id.empty()) m.id = newId();
    file.milestones.push_back(std::move(m));
  }

  const std::vector<std::size_t> kept = repair::survivingLinks(dependencies_, taskIds);
  file.dependencies.reserve(kept.size() + links_.size());
  for (std::size_t i : kept) {
    Dependency& d = dependencies_[i];
    if (d.id.empty()) d.id = newId();
    file.dependencies.push_back(std::move(d));
  }
  if (!links_.empty()) {
    // The other links: ends that name items, a known type, not a link the plan has already.
    std::unordered_set<std::string_view> milestoneIds;
    for (const Milestone& m : file.milestones) milestoneIds.insert(m.id);
    repair::LinkKeys seen;
    for (const Dependency& d : file.dependencies) seen.insert(repair::linkKey(d));
    for (LinkDraft& draft : links_) {
      Dependency& d = draft.link;
      if (!draft.type) continue;
      d.type = *draft.type;
      if (!repair::namesItems(d, taskIds, milestoneIds)) continue;
      if (!seen.insert(repair::linkKey(d)).second) continue;
      if (d.id.empty()) d.id = newId();
      file.dependencies.push_back(std::move(d));
    }
  }

  file.print = print_.record ? print_.settings : defaultPrintSettings();
  return ReadResult{std::move(file), {}, std::move(notes)};
}

// Feeds a parsed JSON value to the builder as the parser would, without recursion.
void walk(const json& root, Builder& b) {
  struct Frame {
    const json* container;
    json::const_iterator next;
  };
  std::vector<Frame> stack;
  std::string scratch;
  const auto emit = [&](const json& v) {
    switch (v.type()) {
      case json::value_t::object:
        b.start_object(v.size());
        stack.push_back({&v, v.cbegin()});
        break;
      case json::value_t::array:
        b.start_array(v.size());
        stack.push_back({&v, v.cbegin()});
        break;
      case json::value_t::string:
        scratch = v.get_ref<const std::string&>();
        b.string(scratch);
        break;
      case json::value_t::boolean: b.boolean(v.get<bool>()); break;
      case json::value_t::number_integer: b.number_integer(v.get<json::number_integer_t>()); break;
      case json::value_t::number_unsigned:
        b.number_unsigned(v.get<json::number_unsigned_t>());
        break;
      case json::value_t::number_float: b.number_float(v.get<double>(), scratch); break;
      default: b.null(); break;
    }
  };
  emit(root);
  while (!stack.empty()) {
    Frame& f = stack.back();
    if (f.next == f.container->cend()) {
      if (f.container->is_object()) b.end_object(); else b.end_array();
      stack.pop_back();
      continue;
    }
    const json& child = *f.next;
    if (f.container->is_object()) {
      scratch = f.next.key();
      b.key(scratch);
    }
    ++f.next;  // before emit: it may grow the stack and move `f`
    emit(child);
  }
}

bool startsWithByteOrderMark(std::string_view text) {
  return text.size() >= 3 && static_cast<unsigned char>(text[0]) == 0xef &&
         static_cast<unsigned char>(text[1]) == 0xbb && static_cast<unsigned char>(text[2]) == 0xbf;
}

// Rewrites number literals that overflow a double as null (padded with spaces so the text keeps
// its length). Every reading rule treats an infinite number exactly like null (it is not a
// finite number, not text, not a boolean, and an array holding it reads as text that is not a
// finite number), so the document is the same as if the reader had taken it as infinite.
// Gives none when the watched read is stopped.
std::optional<std::string> neutralizeOverflowingNumbers(std::string_view text,
                                                        ReadProgress* progress) {
  std::string out(text);
  std::size_t i = 0;
  const std::size_t n = out.size();
  std::size_t nextLook = 0;
  while (i < n) {
    if (progress && i >= nextLook) {
      nextLook = i + 65536;
      progress->done.store(n + i, std::memory_order_relaxed);
      if (progress->cancelled.load(std::memory_order_relaxed)) return std::nullopt;
    }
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

int hexValue(std::string_view s) {
  int v = 0;
  for (char c : s) {
    v <<= 4;
    if (c >= '0' && c <= '9') v |= c - '0';
    else if (c >= 'a' && c <= 'f') v |= c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') v |= c - 'A' + 10;
    else return -1;
  }
  return v;
}

// Rewrites a \u escape of an unpaired UTF-16 surrogate as \ufffd (same length). Text is held as
// UTF-8, which cannot carry a lone surrogate; the replacement character keeps the rest of the
// file readable instead of refusing it whole.
std::string replaceLoneSurrogates(std::string text) {
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n) {
    if (text[i] != '"') {
      ++i;
      continue;
    }
    ++i;
    while (i < n && text[i] != '"') {
      if (text[i] != '\\') {
        ++i;
        continue;
      }
      if (i + 5 < n && text[i + 1] == 'u') {
        const int unit = hexValue(std::string_view(text).substr(i + 2, 4));
        if (unit >= 0xd800 && unit <= 0xdbff) {
          const bool paired = i + 11 < n && text[i + 6] == '\\' && text[i + 7] == 'u' &&
                              hexValue(std::string_view(text).substr(i + 8, 4)) >= 0xdc00 &&
                              hexValue(std::string_view(text).substr(i + 8, 4)) <= 0xdfff;
          if (paired) {
            i += 12;
            continue;
          }
          text.replace(i + 2, 4, "fffd");
        } else if (unit >= 0xdc00 && unit <= 0xdfff) {
          text.replace(i + 2, 4, "fffd");
        }
        i += 6;
        continue;
      }
      i += 2;
    }
    ++i;
  }
  return text;
}

}  // namespace

ReadResult parseProjectText(std::string_view text, ReadProgress* progress) {
  static_assert(kMaxNesting >= 16);
  // The JSON library would skip a byte-order mark; the file format does not allow one.
  if (startsWithByteOrderMark(text)) return failure();
  const auto parse = [progress](std::string_view input, Builder& builder, std::size_t before) {
    if (!progress) return readJson(input, builder);
    const ReadWatch watch{&progress->done, &progress->cancelled, before};
    return readJson(input, builder, &watch);
  };
  const auto stopped = [progress] { return progress && progress->cancelled.load(); };
  if (progress) progress->total = text.size();
  {
    Builder builder;
    if (parse(text, builder, 0) && !stopped()) return builder.finish();
  }
  if (stopped()) return failure();
  // Two things strict JSON refuses but the format reads: numbers too large for a double
  // (read as infinite) and escapes of unpaired surrogates. Rewrite them and try once more.
  if (progress) progress->total = 3 * text.size();
  std::optional<std::string> neutral = neutralizeOverflowingNumbers(text, progress);
  if (!neutral) return failure();
  const std::string repaired = replaceLoneSurrogates(std::move(*neutral));
  if (repaired == text || stopped()) return failure();
  Builder builder;
  if (!parse(repaired, builder, 2 * text.size()) || stopped()) return failure();
  return builder.finish();
}

ReadResult normalizeProject(const json& value) {
  Builder builder;
  walk(value, builder);
  return builder.finish();
}

PrintSettings normalizePrintSettings(const json& value) {
  json holder = {{"project", json::object()}};
  holder["print"] = value;
  return normalizeProject(holder).file->print;
}

}  // namespace bw
