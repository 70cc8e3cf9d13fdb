#pragma once
// A small writer for indented JSON output of the command-line tool. Numbers are written in
// their shortest exact form (integers without a decimal point).

#include <string>
#include <string_view>
#include <vector>

namespace bwcli {

class JsonWriter {
 public:
  JsonWriter& beginObject(std::string_view key = {});
  JsonWriter& endObject();
  JsonWriter& beginArray(std::string_view key = {});
  JsonWriter& endArray();
  JsonWriter& value(std::string_view key, std::string_view text);
  JsonWriter& value(std::string_view key, const char* text) { return value(key, std::string_view(text)); }
  JsonWriter& value(std::string_view key, double number);
  JsonWriter& value(std::string_view key, int number) { return value(key, static_cast<double>(number)); }
  JsonWriter& value(std::string_view key, bool flag);
  // Writes single-line objects inside arrays when `compact` is set for the current container.
  JsonWriter& compact(bool on) { compactNext_ = on; return *this; }
  std::string finish();
  // The text written so far, handed out and forgotten (for writing a long document piece by
  // piece); the writer goes on where it was.
  std::string take();

 private:
  void item(std::string_view key);
  struct Level {
    bool first = true;
    bool compact = false;
  };
  std::vector<Level> levels_;
  bool compactNext_ = false;
  std::string out_;
};

}  // namespace bwcli
