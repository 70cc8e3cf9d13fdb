#pragma once
// The events of a JSON read written out as one line of text, for holding our reader and the
// JSON library's parser side by side: the same input must give the same verdict and, when read,
// the same events. Numbers are written by their bits, so minus zero and the last bit count.

#include <bit>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "document/json_reader.h"

namespace bwtest {

class JsonEventLog {
 public:
  std::string text;

  // Our reader's interface.
  bool null() { return add("n"); }
  bool boolean(bool b) { return add(b ? "T" : "F"); }
  bool number(double n) { return add("#" + std::to_string(std::bit_cast<std::uint64_t>(n))); }
  bool string(std::string& s) { return add("s" + std::to_string(s.size()) + ":" + s); }
  bool key(std::string& s) { return add("k" + std::to_string(s.size()) + ":" + s); }
  bool start_object(std::size_t = 0) { return add("{"); }
  bool end_object() { return add("}"); }
  bool start_array(std::size_t = 0) { return add("["); }
  bool end_array() { return add("]"); }
  // The library's, with its numbers as the project reader takes them.
  bool number_integer(std::int64_t n) { return number(static_cast<double>(n)); }
  bool number_unsigned(std::uint64_t n) { return number(static_cast<double>(n)); }
  bool number_float(double n, const std::string&) { return number(n); }
  bool binary(nlohmann::json::binary_t&) { return add("b"); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) {
    return false;
  }

 private:
  bool add(std::string_view event) {
    text += event;
    text += ' ';
    return true;
  }
};

// "refused" or the events of a read. The library skips a byte-order mark, which the project
// files do not allow and our reader does not skip: such a text counts as refused.
inline std::string libraryEvents(std::string_view input) {
  if (input.starts_with("\xEF\xBB\xBF")) return "refused";
  JsonEventLog log;
  return nlohmann::json::sax_parse(input.begin(), input.end(), &log) ? log.text : "refused";
}
inline std::string readerEvents(std::string_view input) {
  JsonEventLog log;
  return bw::readJson(input, log) ? log.text : "refused";
}

}  // namespace bwtest
