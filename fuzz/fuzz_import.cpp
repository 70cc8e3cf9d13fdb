// Reads any bytes as an MS Project XML file and as a GanttProject file. Whatever is accepted is
// a valid plan: it writes a canonical text that reads back to the same document, and its own
// MS Project XML imports back without a report.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "document/file_format.h"
#include "interchange/interchange.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool fixed = [] {
    bw::setTodaySource([] { return *bw::IsoDate::parse("2026-12-15"); });
    return true;
  }();
  (void)fixed;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  for (bw::ImportFormat format : {bw::ImportFormat::mspdi, bw::ImportFormat::ganttProject}) {
    const bw::ImportResult imported = bw::importProject(input, format, "plan");
    if (!imported.ok()) continue;
    const bw::ReadResult reread = bw::parseProjectText(bw::serializeProject(*imported.file));
    if (!reread.ok() || *reread.file != *imported.file) std::abort();
    const bw::ImportResult back =
        bw::importProject(bw::writeMspdi(*imported.file), bw::ImportFormat::mspdi, "plan");
    if (!back.ok() || !back.report.empty()) std::abort();
  }
  return 0;
}
