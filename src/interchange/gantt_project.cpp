// GanttProject (.gan): a `project` element with nested `task` elements. A task's duration
// counts working days (Monday to Friday) from its start; its `depend` children name its
// successors, with the type 1 start-start, 2 finish-start, 3 finish-finish, 4 start-finish.

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "document/file_format.h"
#include "document/numbers.h"
#include "document/text.h"
#include "interchange/outline.h"
#include "interchange/readers.h"
#include "interchange/xml_input.h"

namespace bw::interchange {
namespace {

long long integerOf(QStringView text, long long otherwise) {
  bool ok = false;
  const long long v = text.trimmed().toLongLong(&ok);
  return ok ? v : otherwise;
}

// More working days than the whole date range holds.
constexpr long long kMaxDurationDays = 9000LL * 366;

class GanReader {
 public:
  GanReader(std::string_view text, ReadProgress* progress)
      : input_(openXml(text)), xml_(*input_), progress_(progress) {}

  std::optional<Outline> read() {
    if (!openRoot(xml_, &refusal_)) return std::nullopt;
    if (xml_.name() != u"project" || !xml_.namespaceUri().isEmpty()) {
      refusal_ = wrongKindRefusal();
      return std::nullopt;
    }
    out_.name = xml_.attributes().value(QLatin1StringView("name")).toString().toStdString();
    out_.company = xml_.attributes().value(QLatin1StringView("company")).toString().toStdString();
    while (xml_.readNextStartElement()) {
      const QStringView n = xml_.name();
      if (n == u"description")
        out_.description = elementText(xml_);
      else if (n == u"tasks")
        readTasks(1);
      else if (n == u"calendars")
        readCalendars();
      else if (n == u"resources")
        countChildren(u"resource", NotFit::resources);
      else if (n == u"allocations")
        countChildren(u"allocation", NotFit::assignments);
      else if (n == u"previous")
        readBaselines();
      else
        xml_.skipCurrentElement();
    }
    if (xml_.hasError()) {
      refusal_ = refusalOf(xml_);
      return std::nullopt;
    }
    // Links are held by their predecessor; the outline holds them by their successor.
    std::unordered_map<std::string, std::size_t> byKey;
    for (std::size_t i = 0; i < out_.tasks.size(); ++i) byKey[out_.tasks[i].key] = i;
    for (auto& [from, to, link] : links_) {
      if (auto t = byKey.find(to); t != byKey.end()) {
        link.predecessor = from;
        out_.tasks[t->second].predecessors.push_back(link);
      }
    }
    // The newest saved baseline is the basisplanning: its durations count weekdays from their
    // starts, as the tasks' own do. Older ones are told.
    if (!baselines_.empty()) {
      out_.hasBaseline = true;
      const auto& newest = baselines_.back();
      for (OutlineTask& t : out_.tasks) {
        const auto b = newest.find(t.key);
        if (b == newest.end()) continue;
        t.baselineStart = b->second.start;
        t.baselineFinish = b->second.milestone || b->second.duration == 0
                               ? b->second.start
                               : lastOfWeekdays(b->second.start, b->second.duration);
      }
      for (std::size_t i = 0; i + 1 < baselines_.size(); ++i) {
        out_.report.add(NotFit::baselines, 1, baselineNames_[i]);
      }
    }
    return std::move(out_);
  }
  // Why read() gave none.
  const std::string& refusal() const { return refusal_; }

 private:
  void readTasks(int level) {
    while (xml_.readNextStartElement()) {
      if (xml_.name() == u"task")
        readTask(level);
      else if (xml_.name() == u"taskproperties")
        readCustomColumns();
      else
        xml_.skipCurrentElement();
    }
  }

  // The file's own task columns ("custom" properties): their names, for the report.
  void readCustomColumns() {
    forEachChild(xml_, u"taskproperty", [this] {
      const QXmlStreamAttributes a = xml_.attributes();
      if (a.value(QLatin1StringView("type")) == u"custom") {
        customColumns_[a.value(QLatin1StringView("id")).toString().toStdString()] =
            a.value(QLatin1StringView("name")).toString().toStdString();
      }
      xml_.skipCurrentElement();
    });
  }

  void readTask(int level) {
    if (level > kMaxXmlDepth) {
      xml_.raiseError(QStringLiteral("too deep"));
      return;
    }
    if (stopRequested(xml_, progress_)) return;
    const QXmlStreamAttributes a = xml_.attributes();
    OutlineTask t;
    t.key = a.value(QLatin1StringView("id")).trimmed().toString().toStdString();
    t.level = level;
    t.name = a.value(QLatin1StringView("name")).toString().toStdString();
    t.start =
        IsoDate::parse(a.value(QLatin1StringView("start")).trimmed().toString().toStdString());
    const QStringView durationText = a.value(QLatin1StringView("duration")).trimmed();
    long long duration = integerOf(durationText, -1);
    if (duration < 0 || duration > kMaxDurationDays) {
      // No number of days a plan can hold (unreadable, negative, or beyond the last date): a
      // task of one day, and the report says so.
      if (!durationText.isEmpty()) out_.report.add(NotFit::durations);
      duration = 1;
    }
    t.milestone = a.value(QLatin1StringView("meeting")) == u"true" || duration == 0;
    if (t.start) t.finish = t.milestone ? *t.start : lastOfWeekdays(*t.start, duration);
    t.progress = static_cast<int>(
        std::clamp<long long>(integerOf(a.value(QLatin1StringView("complete")), 0), 0, 100));
    t.collapsed = a.value(QLatin1StringView("expand")) == u"false";
    const long long priority = integerOf(a.value(QLatin1StringView("priority")),
                                         1);  // 0 low, 1 normal, 2 high, 3 lowest, 4 highest
    t.priority = priority == 0 || priority == 3 ? TaskPriority::low
                 : priority == 2                ? TaskPriority::high
                 : priority == 4                ? TaskPriority::critical
                                                : TaskPriority::normal;
    if (t.key.empty()) t.key = "#" + std::to_string(out_.tasks.size());
    if (full()) return;
    const std::size_t at = out_.tasks.size();
    out_.tasks.push_back(std::move(t));
    while (xml_.readNextStartElement()) {
      const QStringView n = xml_.name();
      if (n == u"task") {
        readTask(level + 1);
      } else if (n == u"notes") {
        out_.tasks[at].notes = elementText(xml_);
      } else if (n == u"customproperty") {
        // A value in a column of the file's own: not taken, but told.
        const QXmlStreamAttributes c = xml_.attributes();
        if (!c.value(QLatin1StringView("value")).trimmed().isEmpty()) {
          const std::string id = c.value(QLatin1StringView("taskproperty-id")).toString().toStdString();
          const auto column = customColumns_.find(id);
          const std::string field =
              customFieldName(column != customColumns_.end() ? column->second : std::string(), id);
          if (reportedFields_.insert(field).second) out_.report.add(NotFit::customFields, 1, field);
        }
        xml_.skipCurrentElement();
      } else if (n == u"depend") {
        if (full()) return;
        const QXmlStreamAttributes d = xml_.attributes();
        OutlineLink link;
        // GanttProject's types: 1 start-start, 2 finish-start, 3 finish-finish, 4 start-finish.
        static constexpr LinkType kTypes[] = {LinkType::SS, LinkType::FS, LinkType::FF,
                                              LinkType::SF};
        const long long type = integerOf(d.value(QLatin1StringView("type")), 2);
        link.type = type >= 1 && type <= 4 ? kTypes[type - 1] : LinkType::FS;
        // The difference in days: kept as working days; one that cannot be read is told.
        const QStringView differenceText = d.value(QLatin1StringView("difference"));
        const long long difference = integerOf(differenceText, 0);
        if (!differenceText.trimmed().isEmpty() && integerOf(differenceText, 1) != difference) {
          out_.report.add(NotFit::unreadable, 1,
                          msgWith(Msg::unreadableLinkDifference, {{"taak", out_.tasks[at].name}}));
        }
        link.lag = static_cast<int>(std::clamp<long long>(difference, -100000, 100000));
        links_.push_back(
            PendingLink{out_.tasks[at].key,
                        d.value(QLatin1StringView("id")).trimmed().toString().toStdString(), link});
        xml_.skipCurrentElement();
      } else {
        xml_.skipCurrentElement();
      }
    }
  }

  // More records than any plan holds: the text is refused before it takes more memory.
  bool full() {
    if (out_.tasks.size() + links_.size() < kMaxProjectRecords) return false;
    xml_.raiseError(QStringLiteral("too many records"));
    return true;
  }

  // Saved baselines ("previous" states, oldest first): each task's start and duration.
  void readBaselines() {
    std::size_t held = 0;
    forEachDescendant(xml_, [this, &held] {
      const QXmlStreamAttributes a = xml_.attributes();
      if (xml_.name() == u"previous-tasks") {
        baselines_.emplace_back();
        baselineNames_.push_back(a.value(QLatin1StringView("name")).toString().toStdString());
        return;
      }
      if (xml_.name() != u"previous-task" || baselines_.empty() || held >= kMaxProjectRecords) {
        return;
      }
      const auto start =
          IsoDate::parse(a.value(QLatin1StringView("start")).trimmed().toString().toStdString());
      const long long duration = integerOf(a.value(QLatin1StringView("duration")), -1);
      if (!start || duration < 0 || duration > kMaxDurationDays) return;
      ++held;
      baselines_.back()[a.value(QLatin1StringView("id")).trimmed().toString().toStdString()] =
          SavedTask{*start, duration, a.value(QLatin1StringView("meeting")) == u"true"};
    });
  }

  // Holidays and other days off make a calendar of its own.
  void readCalendars() {
    bool daysOff = false;
    forEachDescendant(xml_, [this, &daysOff] { daysOff = daysOff || xml_.name() == u"date"; });
    if (daysOff) out_.report.add(NotFit::calendars);
  }

  void countChildren(QStringView name, NotFit kind) {
    forEachChild(xml_, name, [this, kind] {
      out_.report.add(kind, 1, xml_.attributes().value(QLatin1StringView("name")).toString().toStdString());
      xml_.skipCurrentElement();
    });
  }

  struct PendingLink {
    std::string from, to;
    OutlineLink link;
  };
  std::unique_ptr<QXmlStreamReader> input_;
  QXmlStreamReader& xml_;
  ReadProgress* progress_;
  Outline out_;
  std::string refusal_;
  std::vector<PendingLink> links_;
  struct SavedTask {
    IsoDate start;
    long long duration = 0;  // weekdays
    bool milestone = false;
  };
  std::vector<std::unordered_map<std::string, SavedTask>> baselines_;  // oldest first
  std::vector<std::string> baselineNames_;
  std::unordered_map<std::string, std::string> customColumns_;  // name by property id
  std::unordered_set<std::string> reportedFields_;  // the file's own columns that had values
};

}  // namespace

ImportResult readGanttProject(std::string_view text, std::string_view fallbackName,
                              ReadProgress* progress) {
  GanReader reader(text, progress);
  std::optional<Outline> outline = reader.read();
  return importedDocument(std::move(outline), fallbackName, "GanttProject", reader.refusal());
}

}  // namespace bw::interchange
