/*
 * Turns the enumerations of the project document into stored texts and back, builds ids and fresh
 * documents, keeps baselines and puts phases and tasks in display order. The text tables and both
 * conversion directions depend on the enumerators' numeric values. A Baseline is assembled once by
 * its constructor and afterwards read through a shared, constant Data block. The ordering
 * functions return pointers into the given ProjectFile, so their results are of use just as long
 * as its records stay where they are.
 */
#include "document/model.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <unordered_map>

#include "document/id_map.h"
#include "document/messages.h"

namespace bw {
namespace {

// The index of the matching text becomes the enumerator, so "in_progress" at index 2 gives
// TaskStatus::in_progress. The comparison is exact, and an unknown or empty text gives no value,
// which leaves the choice of a default to the caller.
template <typename Enum, std::size_t N>
std::optional<Enum> lookup(const std::array<std::string_view, N>& texts, std::string_view text) {
  for (std::size_t i = 0; i < N; ++i) {
    if (texts[i] == text) return static_cast<Enum>(i);
  }
  return std::nullopt;
}

// Each table below must list its texts in the order of its enumeration in the header. A new
// enumerator needs its text at the same position, or both directions shift silently.
constexpr std::array<std::string_view, 5> kStatusTexts = {"not_started", "planned", "in_progress",
                                                          "completed", "delayed"};
constexpr std::array<std::string_view, 4> kPriorityTexts = {"low", "normal", "high", "critical"};
constexpr std::array<std::string_view, 4> kPaperTexts = {"A4", "A3", "A2", "A1"};
constexpr std::array<std::string_view, 3> kOrientationTexts = {"auto", "portrait", "landscape"};
constexpr std::array<std::string_view, 5> kFitTexts = {"auto", "width", "height", "actual",
                                                       "custom"};
constexpr std::array<std::string_view, 3> kMarginTexts = {"small", "normal", "large"};
constexpr std::array<std::string_view, 3> kMultiPageTexts = {"off", "auto", "manual"};
constexpr std::array<std::string_view, 4> kLinkTypeTexts = {"FS", "SS", "FF", "SF"};

// A value outside the table, possible after a cast, yields the first text instead of reading past
// the end. A negative value becomes a huge index through the cast and takes the same path.
template <typename Enum, std::size_t N>
std::string_view textOf(const std::array<std::string_view, N>& texts, Enum v) {
  const auto i = static_cast<std::size_t>(v);
  return i < N ? texts[i] : texts[0];
}

}  // namespace

std::string_view toText(TaskStatus v) { return textOf(kStatusTexts, v); }
std::string_view toText(TaskPriority v) { return textOf(kPriorityTexts, v); }
std::string_view toText(PaperSize v) { return textOf(kPaperTexts, v); }
std::string_view toText(PageOrientation v) { return textOf(kOrientationTexts, v); }
std::string_view toText(FitMode v) { return textOf(kFitTexts, v); }
std::string_view toText(MarginSize v) { return textOf(kMarginTexts, v); }
std::string_view toText(LinkType v) {
  return textOf(kLinkTypeTexts, v);
}
std::string_view toText(MultiPageMode v) { return textOf(kMultiPageTexts, v); }

std::optional<TaskStatus> taskStatusFromText(std::string_view t) {
  return lookup<TaskStatus>(kStatusTexts, t);
}
std::optional<TaskPriority> taskPriorityFromText(std::string_view t) {
  return lookup<TaskPriority>(kPriorityTexts, t);
}
std::optional<PaperSize> paperSizeFromText(std::string_view t) {
  return lookup<PaperSize>(kPaperTexts, t);
}
std::optional<PageOrientation> orientationFromText(std::string_view t) {
  return lookup<PageOrientation>(kOrientationTexts, t);
}
std::optional<FitMode> fitModeFromText(std::string_view t) { return lookup<FitMode>(kFitTexts, t); }
std::optional<MarginSize> marginSizeFromText(std::string_view t) {
  return lookup<MarginSize>(kMarginTexts, t);
}
std::optional<MultiPageMode> multiPageFromText(std::string_view t) {
  return lookup<MultiPageMode>(kMultiPageTexts, t);
}
std::optional<LinkType> linkTypeFromText(std::string_view t) {
  return lookup<LinkType>(kLinkTypeTexts, t);
}

PaperDimensions paperPortrait(PaperSize size) {
  switch (size) {
    case PaperSize::A4: return {210, 297};
    case PaperSize::A3: return {297, 420};
    case PaperSize::A2: return {420, 594};
    case PaperSize::A1: return {594, 841};
  }
  // Reached when the value is none of the enumerators; it then counts as A4.
  return {210, 297};
}

double marginWidth(MarginSize size) {
  switch (size) {
    case MarginSize::small: return 8;
    case MarginSize::normal: return 12;
    case MarginSize::large: return 18;
  }
  return 12;
}

std::string newId() {
  // One engine per thread, seeded on that thread's first call, so no lock is needed and the random
  // device is not read again for every id.
  thread_local std::mt19937_64 engine = [] {
    std::random_device device;
    std::seed_seq seed{device(), device(), device(), device(), device(), device(), device(),
                       device()};
    return std::mt19937_64(seed);
  }();
  std::array<unsigned char, 16> bytes{};
  // Two 64-bit draws fill the 16 bytes, eight at a time, lowest byte first.
  for (std::size_t i = 0; i < 16; i += 8) {
    std::uint64_t r = engine();
    for (std::size_t j = 0; j < 8; ++j) bytes[i + j] = static_cast<unsigned char>(r >> (8 * j));
  }
  bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0f) | 0x40);  // version 4
  bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3f) | 0x80);  // RFC 4122 variant
  static constexpr char kHex[] = "0123456789abcdef";
  std::string id;
  id.reserve(36);
  for (std::size_t i = 0; i < 16; ++i) {
    // Dashes before bytes 4, 6, 8 and 10 split the 32 hex digits as 8-4-4-4-12, which with the
    // dashes makes the 36 characters reserved.
    if (i == 4 || i == 6 || i == 8 || i == 10) id += '-';
    id += kHex[bytes[i] >> 4];
    id += kHex[bytes[i] & 0x0f];
  }
  return id;
}

struct Baseline::Data {
  std::string taken;
  std::vector<Entry> entries;
  IdMap<std::size_t> places;  // keys view the entries' ids, which never move
};

// Removes repeated ids first and builds the lookup table last, because the table's keys view the
// strings in data->entries. With entries a:1, b:2, a:3 the third overwrites the dates of the first
// and is dropped, leaving a:3, b:2.
Baseline::Baseline(std::string taken, std::vector<Entry> entries) {
  auto data = std::make_shared<Data>();
  data->taken = std::move(taken);
  // Of a repeated id the last entry counts, in the place of the first. The map views the
  // given ids, which stay where they are until it is done with.
  IdMap<std::size_t> first;
  first.reserve(entries.size());
  // Filled with rising indexes, so the copying loop below can skip the dropped entries with a
  // single cursor.
  std::vector<std::size_t> dropped;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const auto [it, added] = first.try_emplace(entries[i].first, i);
    if (!added) {
      entries[it->second].second = entries[i].second;
      dropped.push_back(i);
    }
  }
  std::vector<Entry> kept;
  // Without repeats the whole vector is moved, which spares a move per entry.
  if (dropped.empty()) {
    kept = std::move(entries);
  } else {
    kept.reserve(entries.size() - dropped.size());
    std::size_t next = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
      if (next < dropped.size() && dropped[next] == i) {
        ++next;
        continue;
      }
      kept.push_back(std::move(entries[i]));
    }
  }
  data->entries = std::move(kept);
  data->places.reserve(data->entries.size());
  // From here on the entries must not be added to, removed or reordered: places holds both views
  // of their ids and their indexes.
  for (std::size_t i = 0; i < data->entries.size(); ++i) {
    data->places.try_emplace(data->entries[i].first, i);
  }
  // Moving the pointer leaves the Data block at its address, so the views in places stay valid.
  // Data is constant from now on, which is what lets copies of a Baseline share it.
  data_ = std::move(data);
}

// A default-constructed Baseline has no data; a static empty string lets the function still return
// a reference.
const std::string& Baseline::taken() const {
  static const std::string none;
  return data_ ? data_->taken : none;
}

const std::vector<Baseline::Entry>& Baseline::entries() const {
  static const std::vector<Entry> none;
  return data_ ? data_->entries : none;
}

// The result points into the shared data and lasts as long as some Baseline holding that data
// does.
const BaselineDates* Baseline::find(std::string_view id) const {
  if (!data_) return nullptr;
  const auto it = data_->places.find(id);
  return it == data_->places.end() ? nullptr : &data_->entries[it->second].second;
}

void Baseline::prefetch(std::string_view id) const {
  if (data_) data_->places.prefetch(id);
}

// Copies share one block and compare equal without looking at the entries. Otherwise the order of
// the entries counts too, and a default Baseline equals one built from an empty text and no
// entries.
bool operator==(const Baseline& a, const Baseline& b) {
  if (a.data_ == b.data_) return true;
  return a.taken() == b.taken() && a.entries() == b.entries();
}

ProjectFile cloneProject(const ProjectFile& file) { return file; }

PrintSettings defaultPrintSettings() { return PrintSettings{}; }

ProjectFile newProjectFile() {
  // Today is read once, so the start and end dates stay 90 days apart even when midnight passes
  // during the call.
  const IsoDate today = todayIso();
  ProjectFile file;
  file.version = 1;
  file.project.name = std::string(msg(Msg::newProjectName));
  file.project.startDate = today;
  file.project.endDate = addDays(today, 90);
  // The first phase gets order 1, so nextOrder gives 2 for the one after it.
  file.phases.push_back(Phase{newId(), std::string(msg(Msg::generalPhase)), 1, false});
  file.print = defaultPrintSettings();
  return file;
}

PaperDimensions paperDimensions(PaperSize size, PageOrientation orientation) {
  const PaperDimensions p = paperPortrait(size);
  return orientation == PageOrientation::landscape ? PaperDimensions{p.height, p.width} : p;
}

// The text must be exactly "landscape"; "auto" therefore gives the portrait sheet, as
// PageOrientation::automatic does in the other overload.
PaperDimensions paperDimensions(PaperSize size, std::string_view orientation) {
  const PaperDimensions p = paperPortrait(size);
  return orientation == "landscape" ? PaperDimensions{p.height, p.width} : p;
}

std::vector<const Phase*> sortedPhases(const ProjectFile& file) {
  std::vector<const Phase*> out;
  out.reserve(file.phases.size());
  for (const Phase& p : file.phases) out.push_back(&p);
  std::stable_sort(out.begin(), out.end(),
                   [](const Phase* a, const Phase* b) { return a->order < b->order; });
  return out;
}

// Goes through all tasks on every call, so groupTasksByPhase suits a loop over phases better. It
// does not check that the phase exists: tasks with an orphaned phaseId are found here but left out
// there.
std::vector<const Task*> sortedTasksOfPhase(const ProjectFile& file, std::string_view phaseId) {
  std::vector<const Task*> out;
  for (const Task& t : file.tasks) {
    if (t.phaseId == phaseId) out.push_back(&t);
  }
  std::stable_sort(out.begin(), out.end(),
                   [](const Task* a, const Task* b) { return a->order < b->order; });
  return out;
}

PhaseGroups groupTasksByPhase(const ProjectFile& file) {
  PhaseGroups g;
  g.phases = sortedPhases(file);
  std::unordered_map<std::string_view, std::size_t> position;
  position.reserve(g.phases.size());
  // try_emplace keeps the first position for a repeated phase id, so the later phase ends up with
  // an empty range.
  for (std::size_t i = 0; i < g.phases.size(); ++i) position.try_emplace(g.phases[i]->id, i);
  // A counting sort by phase position keeps the list order within a phase (stable).
  constexpr std::size_t kNone = ~std::size_t{0};
  std::vector<std::size_t> phaseOf(file.tasks.size());
  // One slot more than there are phases. Counts go one slot to the right, so that summing turns
  // them into start positions: counts 2, 0, 3 stand as 0, 2, 0, 3 and become 0, 2, 2, 5.
  g.start.assign(g.phases.size() + 1, 0);
  const Task* previous = nullptr;
  std::size_t t = 0;
  for (const Task& task : file.tasks) {
    // Tasks of one phase usually stand together: reuse the previous lookup when possible.
    if (previous && task.phaseId == previous->phaseId) {
      phaseOf[t] = phaseOf[t - 1];
    } else {
      auto it = position.find(task.phaseId);
      phaseOf[t] = it == position.end() ? kNone : it->second;
    }
    if (phaseOf[t] != kNone) ++g.start[phaseOf[t] + 1];
    previous = &task;
    ++t;
  }
  for (std::size_t i = 1; i < g.start.size(); ++i) g.start[i] += g.start[i - 1];
  g.tasks.resize(g.start.back());
  // The write positions need their own copy, since start must keep the range bounds for the
  // caller. Dropping the last element is valid even without phases, as start then still holds one
  // 0.
  std::vector<std::size_t> fill(g.start.begin(), g.start.end() - 1);
  t = 0;
  for (const Task& task : file.tasks) {
    if (phaseOf[t] != kNone) g.tasks[fill[phaseOf[t]]++] = &task;
    ++t;
  }
  const auto byOrder = [](const Task* a, const Task* b) { return a->order < b->order; };
  for (std::size_t i = 0; i < g.phases.size(); ++i) {
    const auto first = g.tasks.begin() + static_cast<std::ptrdiff_t>(g.start[i]);
    const auto last = g.tasks.begin() + static_cast<std::ptrdiff_t>(g.start[i + 1]);
    // Ranges already in order, ties included, skip the sort and its possible temporary buffer.
    if (!std::is_sorted(first, last, byOrder)) std::stable_sort(first, last, byOrder);
  }
  return g;
}

std::vector<const Task*> tasksInDisplayOrder(const ProjectFile& file) {
  return groupTasksByPhase(file).tasks;
}

// Compares the fraction instead of taking floor(value + 0.5), where the addition itself can round
// up: 0.49999999999999994 gives 0 here, not 1. For -2.5 the floor is -3 and the fraction 0.5, so
// the result is -2. NaN and infinities come back unchanged.
double roundHalfUp(double value) {
  if (!std::isfinite(value)) return value;
  const double f = std::floor(value);
  return value - f >= 0.5 ? f + 1 : f;
}

}  // namespace bw
