// Reads any bytes as a project file. Whatever is accepted must write a canonical text that
// reads back and writes again to the identical text.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "document/file_format.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool fixed = [] {
    bw::setTodaySource([] { return *bw::IsoDate::parse("2026-12-15"); });
    return true;
  }();
  (void)fixed;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const bw::ReadResult first = bw::parseProjectText(input);
  if (!first.ok()) return 0;
  const std::string text = bw::serializeProject(*first.file);
  const bw::ReadResult second = bw::parseProjectText(text);
  if (!second.ok()) std::abort();
  if (bw::serializeProject(*second.file) != text) std::abort();
  if (*second.file != *first.file) std::abort();
  return 0;
}
