// Any bytes as session.json: read leniently, and a record read back from its own compact form
// is the same record.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/file_names.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const auto record = bw::parseSessionRecord(input);
  if (!record) return 0;
  const std::string compact = bw::serializeSessionRecord(*record);
  // A record the program writes is far below the size limit; one at the edge may grow past it.
  if (compact.size() > bw::kMaxSessionRecordBytes) return 0;
  const auto back = bw::parseSessionRecord(compact);
  if (!back || *back != *record) std::abort();
  return 0;
}
