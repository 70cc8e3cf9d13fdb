/*
 * Builds JSON text in `out_`, with one entry in `levels_` for each open container. Begin and value
 * calls go through item() first, which places the comma, line break, indent and key. Callers must
 * pair each begin with its own end.
 */
#include "json_writer.h"

#include "document/file_format.h"
#include "document/numbers.h"

namespace bwcli {

// An empty key writes no key, as array elements need. With two levels open, an entry is indented
// four spaces.
void JsonWriter::item(std::string_view key) {
  if (!levels_.empty()) {
    Level& l = levels_.back();
    if (!l.first) out_ += ',';
    if (l.compact) {
      if (!l.first) out_ += ' ';
    } else {
      out_ += '\n';
      out_.append(levels_.size() * 2, ' ');
    }
    l.first = false;
  }
  if (!key.empty()) {
    bw::appendJsonString(out_, key);
    out_ += ": ";
  }
}

JsonWriter& JsonWriter::beginObject(std::string_view key) {
  // Runs before the push, because the separator belongs to the parent's level.
  item(key);
  out_ += '{';
  const bool inCompact = !levels_.empty() && levels_.back().compact;
  levels_.push_back({true, compactNext_ || inCompact});
  compactNext_ = false;
  return *this;
}

JsonWriter& JsonWriter::beginArray(std::string_view key) {
  item(key);
  out_ += '[';
  // Leaves compactNext_ set, so the next object begun picks it up.
  levels_.push_back({true, false});
  return *this;
}

JsonWriter& JsonWriter::endObject() {
  // Popped first so that the brace lands at the parent's indent; an empty object closes as {}.
  const Level l = levels_.back();
  levels_.pop_back();
  if (!l.first && !l.compact) {
    out_ += '\n';
    out_.append(levels_.size() * 2, ' ');
  }
  out_ += '}';
  return *this;
}

JsonWriter& JsonWriter::endArray() {
  const Level l = levels_.back();
  levels_.pop_back();
  if (!l.first) {
    out_ += '\n';
    out_.append(levels_.size() * 2, ' ');
  }
  out_ += ']';
  return *this;
}

JsonWriter& JsonWriter::value(std::string_view key, std::string_view text) {
  item(key);
  bw::appendJsonString(out_, text);
  return *this;
}

JsonWriter& JsonWriter::value(std::string_view key, double number) {
  item(key);
  bw::appendNumber(out_, number);
  return *this;
}

JsonWriter& JsonWriter::value(std::string_view key, bool flag) {
  item(key);
  out_ += flag ? "true" : "false";
  return *this;
}

std::string JsonWriter::take() {
  std::string piece = std::move(out_);
  // A moved-from string has unspecified content, hence the clear; `levels_` stays, so commas and
  // indent carry on.
  out_.clear();
  return piece;
}

std::string JsonWriter::finish() {
  out_ += '\n';
  return std::move(out_);
}

}  // namespace bwcli
