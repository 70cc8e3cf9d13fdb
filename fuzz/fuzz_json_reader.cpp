// Holds our JSON reader and the JSON library's parser side by side: on any bytes both give the
// same verdict and, when the text is taken, the same events with the same values.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "json_event_log.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::string ours = bwtest::readerEvents(input);
  const std::string theirs = bwtest::libraryEvents(input);
  if (ours != theirs) {
    std::fprintf(stderr, "ours:   %s\ntheirs: %s\n", ours.c_str(), theirs.c_str());
    std::abort();
  }
  return 0;
}
