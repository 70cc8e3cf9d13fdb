// MS Project XML (MSPDI), Project 2003 to 2019: the Project document of the
// http://schemas.microsoft.com/project namespace.

#include <QXmlStreamWriter>
#include <algorithm>
#include <cctype>
#include <map>
#include <unordered_map>
#include <unordered_set>

#include "document/file_format.h"
#include "document/numbers.h"
#include "document/text.h"
#include "interchange/interchange.h"
#include "interchange/mspdi_fields.h"
#include "interchange/outline.h"
#include "interchange/readers.h"
#include "interchange/xml_input.h"
#include "planning/contract_report.h"
#include "planning/network.h"

namespace bw::interchange {
namespace {

const QString kNamespace = QStringLiteral("http://schemas.microsoft.com/project");

bool isMspdiNamespace(QStringView uri) {
  // Project 2003 writes the bare name, later versions may add a year ("/2007").
  return uri == kNamespace || uri.startsWith(kNamespace + QLatin1Char('/'));
}

// The calendar date of an xsd:dateTime ("2026-09-01T08:00:00"), never moved by a time zone;
// `atMidnight` tells whether its time is 00:00 (no time at all counts as midnight).
std::optional<IsoDate> dateOf(std::string_view text, bool* atMidnight = nullptr) {
  text = trimWhiteSpace(text);
  if (text.size() < 10) return std::nullopt;
  if (atMidnight) {
    std::string_view time = text.size() > 11 ? text.substr(11) : std::string_view();
    time = time.substr(0, time.find_first_of("Z+-"));  // a zone suffix is not part of the time
    *atMidnight = std::all_of(time.begin(), time.end(),
                              [](char c) { return c == '0' || c == ':' || c == '.'; });
  }
  return IsoDate::parse(text.substr(0, 10));
}

// A finish at the start of a day belongs to the day before (when that is not before the start).
std::optional<IsoDate> finishOf(std::string_view text, std::optional<IsoDate> start) {
  bool midnight = false;
  auto finish = dateOf(text, &midnight);
  if (finish && midnight && start && *finish > *start) finish = addDays(*finish, -1);
  return finish;
}

bool isZeroDuration(std::string_view text) {
  // "PT0H0M0S", "PT0H", "P0D": no digit other than 0.
  bool digit = false;
  for (char c : text) {
    if (c >= '1' && c <= '9') return false;
    digit = digit || c == '0';
  }
  return digit;
}

bool isTrue(std::string_view text) {
  text = trimWhiteSpace(text);
  return text == "1" || text == "true";
}

long long integerOf(std::string_view text, long long otherwise) {
  const double v = parseNumericText(trimWhiteSpace(text));
  if (!std::isfinite(v) || trimWhiteSpace(text).empty()) return otherwise;
  // Beyond what any field here means, and beyond what a whole number holds.
  return static_cast<long long>(std::clamp(v, -1e15, 1e15));
}

TaskPriority priorityOf(long long value) {
  if (value < 400) return TaskPriority::low;
  if (value < 600) return TaskPriority::normal;
  if (value < 800) return TaskPriority::high;
  return TaskPriority::critical;
}

int priorityValue(TaskPriority p) {
  switch (p) {
    case TaskPriority::low:
      return 300;
    case TaskPriority::normal:
      return 500;
    case TaskPriority::high:
      return 700;
    case TaskPriority::critical:
      return 900;
  }
  return 500;
}

// ---- reading ----

class MspdiReader {
 public:
  MspdiReader(std::string_view text, ReadProgress* progress)
      : input_(openXml(text)), xml_(*input_), progress_(progress) {
    xml_.setNamespaceProcessing(false);
  }

  std::optional<Outline> read() {
    if (!openRoot(xml_, &refusal_)) return std::nullopt;
    if (xml_.name() != u"Project" ||
        !isMspdiNamespace(xml_.attributes().value(QLatin1StringView("xmlns")))) {
      refusal_ = wrongKindRefusal();
      return std::nullopt;
    }
    std::string name, title;
    while (xml_.readNextStartElement()) {
      const QStringView n = xml_.name();
      if (n == u"Name")
        name = elementText(xml_);
      else if (n == u"Title")
        title = elementText(xml_);
      else if (n == u"Subject")
        out_.projectNumber = elementText(xml_);
      else if (n == u"Category")
        out_.address = elementText(xml_);
      else if (n == u"Company")
        out_.company = elementText(xml_);
      else if (n == u"StartDate")
        out_.start = dateOf(elementText(xml_));
      else if (n == u"FinishDate")
        finishText_ = elementText(xml_);
      else if (n == u"StatusDate")
        out_.statusDate = dateOf(elementText(xml_));
      else if (n == u"ExtendedAttributes")
        readFieldDefinitions();
      else if (n == u"Calendars")
        readCalendars();
      else if (n == u"Tasks")
        readTasks();
      else if (n == u"Resources")
        readResources();
      else if (n == u"Assignments")
        readAssignments();
      else
        xml_.skipCurrentElement();
    }
    if (xml_.hasError()) {
      refusal_ = refusalOf(xml_);
      return std::nullopt;
    }
    markEmptyPhases();
    reportCalendars();
    out_.finish = finishOf(finishText_, out_.start);
    out_.name = !title.empty() ? title : stripExtension(name);
    return std::move(out_);
  }
  // Why read() gave none.
  const std::string& refusal() const { return refusal_; }

 private:
  static std::string stripExtension(std::string name) {
    for (const char* ext : {".xml", ".mpp", ".XML", ".MPP"}) {
      if (name.size() > 4 && name.ends_with(ext)) return name.substr(0, name.size() - 4);
    }
    return name;
  }

  // Which of the file's extended attributes are Balkwerk's own, by their alias.
  void readFieldDefinitions() {
    forEachChild(xml_, u"ExtendedAttribute", [this] {
      std::string id, alias, fieldName;
      while (xml_.readNextStartElement()) {
        if (xml_.name() == u"FieldID")
          id = elementText(xml_);
        else if (xml_.name() == u"Alias")
          alias = elementText(xml_);
        else if (xml_.name() == u"FieldName")
          fieldName = elementText(xml_);
        else
          xml_.skipCurrentElement();
      }
      id = std::string(trimWhiteSpace(id));
      if (auto field = ownFieldByAlias(alias)) {
        ownFields_[id] = *field;
      } else {
        // A field of the file's own: named in the report (its alias, else its field's name).
        otherFields_[id] = !trimWhiteSpace(alias).empty() ? alias : fieldName;
      }
    });
  }

  // A calendar fits when Monday to Friday work, the weekend does not, and its exceptions are
  // days off that the plan's working calendar has as well (as this planner writes them); any
  // other calendar is reported once the plan's calendar is known.
  void readCalendars() {
    forEachChild(xml_, u"Calendar", [this] {
      bool standard = true;
      std::string name;
      std::vector<std::pair<IsoDate, IsoDate>> daysOff;
      while (xml_.readNextStartElement()) {
        if (xml_.name() == u"Name") {
          name = elementText(xml_);
        } else if (xml_.name() == u"WeekDays") {
          forEachChild(xml_, u"WeekDay", [this, &standard] {
            long long type = -1;
            bool working = false;
            while (xml_.readNextStartElement()) {
              if (xml_.name() == u"DayType")
                type = integerOf(elementText(xml_), -1);
              else if (xml_.name() == u"DayWorking")
                working = isTrue(elementText(xml_));
              else
                xml_.skipCurrentElement();
            }
            // DayType 0 is an exception (Project 2003); 1 = Sunday .. 7 = Saturday.
            if (type < 1 || type > 7 || working != (type >= 2 && type <= 6)) standard = false;
          });
        } else if (xml_.name() == u"Exceptions") {
          forEachChild(xml_, u"Exception", [this, &standard, &daysOff] {
            if (const auto period = readException()) {
              daysOff.push_back(*period);
            } else {
              standard = false;
            }
          });
        } else if (xml_.name() == u"WorkWeeks") {
          // Other weeks: anything in here makes the calendar not standard.
          while (xml_.readNextStartElement()) {
            standard = false;
            xml_.skipCurrentElement();
          }
        } else {
          xml_.skipCurrentElement();
        }
      }
      calendars_.push_back({std::move(name), standard, std::move(daysOff)});
    });
  }

  // One exception: its days when they are days off once (no recurrence), else none.
  std::optional<std::pair<IsoDate, IsoDate>> readException() {
    std::optional<IsoDate> from, to;
    bool working = false, recurring = false;
    while (xml_.readNextStartElement()) {
      const QStringView n = xml_.name();
      if (n == u"TimePeriod") {
        while (xml_.readNextStartElement()) {
          if (xml_.name() == u"FromDate")
            from = dateOf(elementText(xml_));
          else if (xml_.name() == u"ToDate")
            to = dateOf(elementText(xml_));
          else
            xml_.skipCurrentElement();
        }
      } else if (n == u"DayWorking") {
        working = isTrue(elementText(xml_));
      } else if (n == u"Type") {
        recurring = integerOf(elementText(xml_), 1) != 1;
      } else if (n == u"Occurrences") {
        recurring = recurring || integerOf(elementText(xml_), 1) > 1;
      } else {
        xml_.skipCurrentElement();
      }
    }
    if (working || recurring || !from || !to || *to < *from) return std::nullopt;
    return std::pair{*from, *to};
  }

  // The calendars that do not fit the plan's working calendar, reported.
  void reportCalendars() {
    const WorkCalendar calendar(out_.calendar.value_or(WorkCalendarSettings{}));
    for (const CalendarSeen& c : calendars_) {
      bool fits = c.standard;
      for (const auto& [from, to] : c.daysOff) {
        // Counted, not walked day by day; more than ten years off is no plan's days off.
        if (daysBetween(from, to) > 3660 || calendar.workingDaysBetween(from, to) > 0) {
          fits = false;
          break;
        }
      }
      if (!fits) out_.report.add(NotFit::calendars, 1, c.name);
    }
  }

  void readTasks() {
    forEachChild(xml_, u"Task", [this] {
      if (!stopRequested(xml_, progress_)) readTask();
    });
  }

  void readTask() {
    OutlineTask t;
    std::string uid, startText, finishText, durationText;
    bool isNull = false, milestoneFlag = false, summaryFlag = false, baseline = false;
    long long constraint = 0;
    std::string constraintDate;
    long long level = -1;
    std::map<OwnField, std::string> own;
    while (xml_.readNextStartElement()) {
      const QStringView n = xml_.name();
      if (n == u"UID")
        uid = elementText(xml_);
      else if (n == u"Name")
        t.name = elementText(xml_);
      else if (n == u"IsNull")
        isNull = isTrue(elementText(xml_));
      else if (n == u"OutlineLevel")
        level = integerOf(elementText(xml_), -1);
      else if (n == u"Priority")
        t.priority = priorityOf(integerOf(elementText(xml_), 500));
      else if (n == u"Start")
        startText = elementText(xml_);
      else if (n == u"Finish")
        finishText = elementText(xml_);
      else if (n == u"Duration")
        durationText = elementText(xml_);
      else if (n == u"Milestone")
        milestoneFlag = isTrue(elementText(xml_));
      else if (n == u"Summary")
        summaryFlag = isTrue(elementText(xml_));
      else if (n == u"PercentComplete") {
        t.progress =
            static_cast<int>(std::clamp<long long>(integerOf(elementText(xml_), 0), 0, 100));
      } else if (n == u"ConstraintType")
        constraint = integerOf(elementText(xml_), 0);
      else if (n == u"ConstraintDate")
        constraintDate = elementText(xml_);
      else if (n == u"Notes")
        t.notes = elementText(xml_);
      else if (n == u"PredecessorLink")
        readLink(t);
      else if (n == u"ExtendedAttribute")
        readValue(own);
      else if (n == u"Baseline") {
        // Baseline 0 is the basisplanning; the others are not carried.
        if (!readBaseline(t)) baseline = true;
      } else
        xml_.skipCurrentElement();
    }
    t.key = std::string(trimWhiteSpace(uid));
    if (level == 0 || t.key == "0") {
      // The project summary task: the project's notes and Balkwerk's print settings.
      out_.description = t.notes;
      if (auto p = own.find(OwnField::print); p != own.end())
        out_.print = printSettingsFromText(p->second);
      if (auto l = own.find(OwnField::logo); l != own.end()) out_.logo = l->second;
      if (auto c = own.find(OwnField::calendar); c != own.end())
        out_.calendar = workCalendarFromText(c->second);
      if (auto c = own.find(OwnField::contract); c != own.end()) out_.contract = c->second;
      if (auto b = own.find(OwnField::baselineTaken); b != own.end())
        out_.baselineTaken = b->second;
      if (auto e = own.find(OwnField::projectEnd); e != own.end())
        out_.projectEnd = IsoDate::parse(e->second);
      return;
    }
    if (isNull) return;
    t.level = static_cast<int>(std::max<long long>(1, level));
    t.start = dateOf(startText);
    t.finish = finishOf(finishText, t.start);
    t.milestone = milestoneFlag || (!durationText.empty() && isZeroDuration(durationText));
    if (baseline) out_.report.add(NotFit::baselines, 1, t.name);
    // A constraint on the start we keep carries nothing more; any other is reported.
    if (constraint >= 2 && dateOf(constraintDate) != t.start) {
      out_.report.add(NotFit::constraints, 1, t.name);
    }
    for (const auto& [field, value] : own) applyOwnField(t, field, value);
    records_ += 1 + t.predecessors.size();
    if (records_ > kMaxProjectRecords) {
      // More than any plan holds: refused before it takes more memory.
      xml_.raiseError(QStringLiteral("too many records"));
      return;
    }
    summaryFlags_.push_back(summaryFlag);
    out_.tasks.push_back(std::move(t));
  }

  // One of the task's baselines: true when it was baseline 0, whose dates the task keeps.
  bool readBaseline(OutlineTask& t) {
    long long number = 0;
    std::string start, finish;
    while (xml_.readNextStartElement()) {
      if (xml_.name() == u"Number")
        number = integerOf(elementText(xml_), -1);
      else if (xml_.name() == u"Start")
        start = elementText(xml_);
      else if (xml_.name() == u"Finish")
        finish = elementText(xml_);
      else
        xml_.skipCurrentElement();
    }
    if (number != 0) return false;
    t.baselineStart = dateOf(start);
    t.baselineFinish = finishOf(finish, t.baselineStart);
    if (t.baselineStart) out_.hasBaseline = true;
    return true;
  }

  void readLink(OutlineTask& t) {
    OutlineLink link;
    long long type = 1;
    long long lag = 0;     // tenths of a minute
    long long format = 7;  // days
    while (xml_.readNextStartElement()) {
      if (xml_.name() == u"PredecessorUID")
        link.predecessor = std::string(trimWhiteSpace(elementText(xml_)));
      else if (xml_.name() == u"Type")
        type = integerOf(elementText(xml_), 1);
      else if (xml_.name() == u"LinkLag")
        lag = integerOf(elementText(xml_), 0);
      else if (xml_.name() == u"LagFormat")
        format = integerOf(elementText(xml_), 7);
      else
        xml_.skipCurrentElement();
    }
    // MS Project's types: 0 finish-to-finish, 1 finish-to-start, 2 start-to-finish, 3
    // start-to-start.
    static constexpr LinkType kTypes[] = {LinkType::FF, LinkType::FS, LinkType::SF, LinkType::SS};
    link.type = type >= 0 && type <= 3 ? kTypes[type] : LinkType::FS;
    if (lag != 0) {
      // Working time (minutes, hours, days, weeks, months, estimated or not) counts 4 800 tenths
      // of a minute a working day; elapsed time and percentages are no working days.
      constexpr long long perDay = 4800;
      const long long base = format >= 35 ? format - 32 : format;  // the estimated forms
      const bool working = base == 3 || base == 5 || base == 7 || base == 9 || base == 11;
      if (!working || lag % perDay != 0) {
        link.lagUnfit = true;
      } else {
        link.lag = static_cast<int>(std::clamp<long long>(lag / perDay, -100000, 100000));
      }
    }
    t.predecessors.push_back(std::move(link));
  }

  void readValue(std::map<OwnField, std::string>& own) {
    std::string id, value;
    while (xml_.readNextStartElement()) {
      if (xml_.name() == u"FieldID")
        id = elementText(xml_);
      else if (xml_.name() == u"Value")
        value = elementText(xml_);
      else
        xml_.skipCurrentElement();
    }
    const std::string key(trimWhiteSpace(id));
    if (auto f = ownFields_.find(key); f != ownFields_.end()) {
      own[f->second] = value;
    } else if (!trimWhiteSpace(value).empty()) {
      // A value of the file's own field (a text, a number, a flag): not taken, but told.
      const auto defined = otherFields_.find(key);
      const std::string field =
          customFieldName(defined != otherFields_.end() ? defined->second : std::string(), key);
      if (reportedFields_.insert(field).second) out_.report.add(NotFit::customFields, 1, field);
    }
  }

  void readResources() {
    forEachChild(xml_, u"Resource", [this] {
      if (stopRequested(xml_, progress_)) return;
      long long uid = -1;
      bool isNull = false;
      std::string name;
      while (xml_.readNextStartElement()) {
        if (xml_.name() == u"UID")
          uid = integerOf(elementText(xml_), -1);
        else if (xml_.name() == u"IsNull")
          isNull = isTrue(elementText(xml_));
        else if (xml_.name() == u"Name")
          name = elementText(xml_);
        else
          xml_.skipCurrentElement();
      }
      // UID 0 is the unassigned resource every file has.
      if (uid > 0 && !isNull) out_.report.add(NotFit::resources, 1, name);
    });
  }

  void readAssignments() {
    forEachChild(xml_, u"Assignment", [this] {
      if (stopRequested(xml_, progress_)) return;
      long long resource = -65535;
      while (xml_.readNextStartElement()) {
        if (xml_.name() == u"ResourceUID")
          resource = integerOf(elementText(xml_), -65535);
        else
          xml_.skipCurrentElement();
      }
      // -65535 marks a task without a resource.
      if (resource > 0) out_.report.add(NotFit::assignments);
    });
  }

  // A top-level task flagged as a summary but without tasks below is an empty phase.
  void markEmptyPhases() {
    for (std::size_t i = 0; i < out_.tasks.size(); ++i) {
      OutlineTask& t = out_.tasks[i];
      const bool hasChildren = i + 1 < out_.tasks.size() && out_.tasks[i + 1].level > t.level;
      if (summaryFlags_[i] && t.level == 1 && !hasChildren) t.emptySummary = true;
    }
  }

 private:
  std::unique_ptr<QXmlStreamReader> input_;
  QXmlStreamReader& xml_;
  ReadProgress* progress_;
  Outline out_;
  std::string refusal_;
  std::string finishText_;
  std::unordered_map<std::string, OwnField> ownFields_;
  std::unordered_map<std::string, std::string> otherFields_;  // the file's own, by field id
  std::unordered_set<std::string> reportedFields_;  // the file's own fields that had values
  std::vector<bool> summaryFlags_;
  std::size_t records_ = 0;  // tasks and links read so far
  struct CalendarSeen {
    std::string name;
    bool standard = true;  // the working week of Monday to Friday, no other exception
    std::vector<std::pair<IsoDate, IsoDate>> daysOff;
  };
  std::vector<CalendarSeen> calendars_;
};

// ---- writing ----

class MspdiWriter {
 public:
  explicit MspdiWriter(QByteArray& out) : xml_(&out) {
    // One element a line, indented by one space a level: readable, and a large plan's file
    // stays a quarter smaller (and faster to read) than with the usual four.
    xml_.setAutoFormatting(true);
    xml_.setAutoFormattingIndent(1);
  }

  void write(const ProjectFile& file) {
    const ProjectInfo& p = file.project;
    calendar_ = WorkCalendar(p.calendar);
    xml_.writeStartDocument(QStringLiteral("1.0"), true);
    xml_.writeDefaultNamespace(kNamespace);
    xml_.writeStartElement(kNamespace, QStringLiteral("Project"));
    text("SaveVersion", "14");
    text("Name", p.name);
    text("Title", p.name);
    text("Subject", p.projectNumber);
    text("Category", p.address);
    text("Company", p.company);
    text("ScheduleFromStart", "1");
    text("StartDate", startTime(p.startDate));
    text("FinishDate", finishTime(projectFinish(file)));
    text("CalendarUID", "1");
    text("DefaultStartTime", "08:00:00");
    text("DefaultFinishTime", "17:00:00");
    text("MinutesPerDay", "480");
    text("MinutesPerWeek", "2400");
    text("DaysPerMonth", "20");
    text("DurationFormat", "7");
    if (p.statusDate) text("StatusDate", finishTime(*p.statusDate));
    baseline_ = p.baseline ? &*p.baseline : nullptr;
    writeFieldDefinitions();
    writeCalendar(file);
    xml_.writeStartElement(QStringLiteral("Tasks"));
    writeTasks(file);
    xml_.writeEndElement();
    xml_.writeEndElement();
    xml_.writeEndDocument();
  }

 private:
  static std::string startTime(IsoDate d) { return d.text() + "T08:00:00"; }
  static std::string finishTime(IsoDate d) { return d.text() + "T17:00:00"; }
  // The project's finish for other planners: "Einde", or the plan's last day after it.
  static IsoDate projectFinish(const ProjectFile& file) {
    return std::max(file.project.endDate, planLastDay(file).value_or(file.project.endDate));
  }
  static std::string hours(long long h) { return "PT" + std::to_string(h) + "H0M0S"; }

  void text(const char* name, std::string_view value) {
    xml_.writeTextElement(QLatin1String(name),
                          QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size())));
  }

  void writeFieldDefinitions() {
    xml_.writeStartElement(QStringLiteral("ExtendedAttributes"));
    for (const OwnFieldDefinition& d : kOwnFields) {
      xml_.writeStartElement(QStringLiteral("ExtendedAttribute"));
      text("FieldID", d.fieldId);
      text("FieldName", d.fieldName);
      text("Alias", d.alias);
      xml_.writeEndElement();
    }
    xml_.writeEndElement();
  }

  // The standard calendar: Monday to Friday 8:00–12:00 and 13:00–17:00, with the plan's days
  // off on weekdays (holidays, bouwvak, closing days) over its dates as exceptions, a run of
  // them under one name (weekends between included) as one.
  void writeCalendar(const ProjectFile& file) {
    xml_.writeStartElement(QStringLiteral("Calendars"));
    xml_.writeStartElement(QStringLiteral("Calendar"));
    text("UID", "1");
    text("Name", "Standaard");
    text("IsBaseCalendar", "1");
    text("BaseCalendarUID", "-1");
    xml_.writeStartElement(QStringLiteral("WeekDays"));
    for (int day = 1; day <= 7; ++day) {  // 1 = Sunday
      const bool working = day >= 2 && day <= 6;
      xml_.writeStartElement(QStringLiteral("WeekDay"));
      text("DayType", std::to_string(day));
      text("DayWorking", working ? "1" : "0");
      if (working) {
        xml_.writeStartElement(QStringLiteral("WorkingTimes"));
        for (const auto& [from, to] :
             {std::pair{"08:00:00", "12:00:00"}, std::pair{"13:00:00", "17:00:00"}}) {
          xml_.writeStartElement(QStringLiteral("WorkingTime"));
          text("FromTime", from);
          text("ToTime", to);
          xml_.writeEndElement();
        }
        xml_.writeEndElement();
      }
      xml_.writeEndElement();
    }
    xml_.writeEndElement();
    writeExceptions(file);
    xml_.writeEndElement();
    xml_.writeEndElement();
  }

  void writeExceptions(const ProjectFile& file) {
    const DateSpan plan = planDates(file);
    const std::vector<NamedDay> days = calendar_.nonWorkingWeekdays(plan.start, plan.end);
    if (days.empty()) return;
    xml_.writeStartElement(QStringLiteral("Exceptions"));
    for (std::size_t i = 0; i < days.size();) {
      std::size_t last = i;
      while (last + 1 < days.size() && days[last + 1].name == days[i].name &&
             weekdaysBetween(addDays(days[last].date, 1), addDays(days[last + 1].date, -1)) == 0) {
        ++last;
      }
      xml_.writeStartElement(QStringLiteral("Exception"));
      text("EnteredByOccurrences", "0");
      xml_.writeStartElement(QStringLiteral("TimePeriod"));
      text("FromDate", days[i].date.text() + "T00:00:00");
      text("ToDate", days[last].date.text() + "T23:59:00");
      xml_.writeEndElement();
      text("Occurrences", "1");
      text("Name", days[i].name);
      text("Type", "1");
      text("DayWorking", "0");
      xml_.writeEndElement();
      i = last + 1;
    }
    xml_.writeEndElement();
  }

  struct Row {
    std::string name;
    std::string outlineNumber;
    int level = 1;
    IsoDate start, finish;
    bool milestone = false, summary = false;
    int progress = 0;
    TaskPriority priority = TaskPriority::normal;
    std::string notes;
    struct Link {
      long long predecessorUid = 0;
      LinkType type = LinkType::FS;
      int lag = 0;  // working days
    };
    std::vector<Link> links;
    std::vector<std::pair<OwnField, std::string>> own;
    std::optional<IsoDate> deadline;
    std::optional<BaselineDates> baseline;  // its dates in the basisplanning
  };

  void writeRow(long long uid, const Row& r) {
    xml_.writeStartElement(QStringLiteral("Task"));
    text("UID", std::to_string(uid));
    text("ID", std::to_string(uid));
    text("Name", r.name);
    text("Type", "1");  // fixed duration: the dates are what the plan says
    text("IsNull", "0");
    text("OutlineNumber", r.outlineNumber);
    text("OutlineLevel", std::to_string(r.level));
    text("Priority", std::to_string(priorityValue(r.priority)));
    text("Start", startTime(r.start));
    text("Finish", r.milestone ? startTime(r.start) : finishTime(r.finish));
    // Working hours the calendar above gives the span (a span without a working day holds one,
    // so that it is not read as a milestone).
    text("Duration",
         hours(r.milestone ? 0
                           : 8 * std::max(1LL, calendar_.workingDaysBetween(r.start, r.finish))));
    text("DurationFormat", "7");
    text("Milestone", r.milestone ? "1" : "0");
    text("Summary", r.summary ? "1" : "0");
    text("PercentComplete", std::to_string(r.progress));
    if (uid != 0 && !r.summary) {
      // Start no earlier than the planned start: a scheduler keeps the task where it is.
      text("ConstraintType", "4");
      text("ConstraintDate", startTime(r.start));
    }
    if (r.deadline) text("Deadline", finishTime(*r.deadline));
    if (!r.notes.empty()) text("Notes", r.notes);
    for (const Row::Link& link : r.links) {
      // MS Project's types: 0 finish-to-finish, 1 finish-to-start, 2 start-to-finish, 3
      // start-to-start.
      static constexpr const char* kTypes[] = {"1", "3", "0", "2"};  // by LinkType
      xml_.writeStartElement(QStringLiteral("PredecessorLink"));
      text("PredecessorUID", std::to_string(link.predecessorUid));
      text("Type", kTypes[static_cast<int>(link.type)]);
      text("CrossProject", "0");
      // Tenths of a minute: 4 800 a working day.
      text("LinkLag", std::to_string(4800LL * link.lag));
      text("LagFormat", "7");
      xml_.writeEndElement();
    }
    for (const auto& [field, value] : r.own) {
      xml_.writeStartElement(QStringLiteral("ExtendedAttribute"));
      text("FieldID", definitionOf(field).fieldId);
      text("Value", value);
      xml_.writeEndElement();
    }
    if (r.baseline) {
      // The basisplanning as baseline 0: its dates, and its working hours by the calendar.
      xml_.writeStartElement(QStringLiteral("Baseline"));
      text("Number", "0");
      text("Start", startTime(r.baseline->start));
      text("Finish", r.milestone ? startTime(r.baseline->start) : finishTime(r.baseline->end));
      text("Duration",
           hours(r.milestone ? 0
                             : 8 * std::max(1LL, calendar_.workingDaysBetween(r.baseline->start,
                                                                              r.baseline->end))));
      text("DurationFormat", "7");
      xml_.writeEndElement();
    }
    xml_.writeEndElement();
  }

  std::optional<BaselineDates> baselineOf(const std::string& id) const {
    const BaselineDates* dates = baseline_ ? baseline_->find(id) : nullptr;
    return dates ? std::optional(*dates) : std::nullopt;
  }

  void writeTasks(const ProjectFile& file) {
    const ProjectInfo& p = file.project;
    Row project;
    project.name = p.name;
    project.outlineNumber = "0";
    project.level = 0;
    project.start = p.startDate;
    // Other planners take the project's finish as the plan's: its last day when the plan runs
    // past "Einde"; the end date itself then comes back through our own field.
    project.finish = projectFinish(file);
    project.summary = true;
    project.notes = p.description;
    project.own = {{OwnField::print, printSettingsText(file.print)}};
    if (project.finish != p.endDate) {
      project.own.emplace_back(OwnField::projectEnd, p.endDate.text());
    }
    // The logo as its data URL: other planners show no logo, the text comes back here.
    if (!p.logo.empty()) project.own.emplace_back(OwnField::logo, std::string(p.logo.view()));
    // The working calendar travels whole for a planner like this one; a plan without its own
    // calendar writes none.
    if (!p.calendar.isDefault()) {
      project.own.emplace_back(OwnField::calendar, serializeWorkCalendar(p.calendar));
    }
    // The contract term: its contractual deadline as the project's deadline for every planner,
    // the term with its register whole for this one.
    if (p.contract) {
      project.deadline = termDeadlines(*p.contract, calendar_).deadline;
      project.own.emplace_back(OwnField::contract, serializeContract(*p.contract));
    }
    if (p.baseline && validMoment(p.baseline->taken())) {
      project.own.emplace_back(OwnField::baselineTaken, p.baseline->taken());
    }
    writeRow(0, project);

    // UIDs in outline order; a link names its predecessor's, so they are given out first.
    std::unordered_map<std::string_view, long long> uidOf;
    const PhaseGroups groups = groupTasksByPhase(file);
    long long next = 1;
    for (std::size_t i = 0; i < groups.phases.size(); ++i) {
      ++next;
      for (std::size_t k = groups.start[i]; k < groups.start[i + 1]; ++k)
        uidOf[groups.tasks[k]->id] = next++;
    }
    for (const Milestone& m : file.milestones) uidOf.try_emplace(m.id, next++);
    // The links into each item; a task's first finish-to-start link from a task keeps its id.
    std::unordered_map<std::string_view, std::vector<const Dependency*>> linksTo;
    for (const Dependency& d : file.dependencies) {
      if (uidOf.contains(d.fromTaskId)) linksTo[d.toTaskId].push_back(&d);
    }
    std::unordered_set<std::string_view> taskIds;
    for (const Task& t : file.tasks) taskIds.insert(t.id);
    const auto addLinks = [&](Row& row, const std::string& id, bool task) {
      const auto in = linksTo.find(id);
      if (in == linksTo.end()) return;
      bool first = task;
      for (const Dependency* d : in->second) {
        row.links.push_back({uidOf.at(d->fromTaskId), d->type, d->lag});
        if (first && d->type == LinkType::FS && taskIds.contains(d->fromTaskId)) {
          row.own.emplace_back(OwnField::linkId, d->id);
          first = false;
        }
      }
    };

    next = 1;
    for (std::size_t i = 0; i < groups.phases.size(); ++i) {
      const Phase& phase = *groups.phases[i];
      Row row;
      row.name = phase.name;
      row.outlineNumber = std::to_string(i + 1);
      row.summary = true;
      row.start = p.startDate;
      row.finish = p.endDate;
      if (groups.start[i] < groups.start[i + 1]) {
        row.start = groups.tasks[groups.start[i]]->startDate;
        row.finish = row.start;
        for (std::size_t k = groups.start[i]; k < groups.start[i + 1]; ++k) {
          row.start = std::min(row.start, groups.tasks[k]->startDate);
          row.finish = std::max(row.finish, groups.tasks[k]->endDate);
        }
      }
      row.own = {{OwnField::id, phase.id}, {OwnField::order, formatNumber(phase.order)}};
      if (phase.collapsed) row.own.emplace_back(OwnField::collapsed, "1");
      writeRow(next++, row);
      for (std::size_t k = groups.start[i]; k < groups.start[i + 1]; ++k) {
        const Task& t = *groups.tasks[k];
        Row task;
        task.name = t.name;
        task.outlineNumber = std::to_string(i + 1) + "." + std::to_string(k - groups.start[i] + 1);
        task.level = 2;
        task.start = t.startDate;
        task.finish = t.endDate;
        task.progress = t.progress;
        task.priority = t.priority;
        task.notes = t.notes;
        task.own = {{OwnField::id, t.id},
                    {OwnField::status, std::string(toText(t.status))},
                    {OwnField::order, formatNumber(t.order)}};
        task.baseline = baselineOf(t.id);
        addLinks(task, t.id, true);
        writeRow(next++, task);
      }
    }
    std::size_t outline = groups.phases.size();
    for (const Milestone& m : file.milestones) {
      Row row;
      row.name = m.name;
      row.outlineNumber = std::to_string(++outline);
      row.start = row.finish = m.date;
      row.milestone = true;
      row.notes = m.notes;
      row.own = {{OwnField::id, m.id}};
      row.baseline = baselineOf(m.id);
      addLinks(row, m.id, false);
      writeRow(next++, row);
    }
  }

  QXmlStreamWriter xml_;
  WorkCalendar calendar_;  // the plan's
  const Baseline* baseline_ = nullptr;  // the plan's basisplanning, if it keeps one
};

}  // namespace

std::string mspdiText(const ProjectFile& file) {
  QByteArray out;
  MspdiWriter(out).write(file);
  return out.toStdString();
}

ImportResult readMspdi(std::string_view text, std::string_view fallbackName,
                       ReadProgress* progress) {
  MspdiReader reader(text, progress);
  std::optional<Outline> outline = reader.read();
  return importedDocument(std::move(outline), fallbackName, "MS Project XML", reader.refusal());
}

}  // namespace bw::interchange
