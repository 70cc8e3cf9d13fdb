#pragma once
// The formats' own readers and writer, behind importProject and writeMspdi.

#include <string>
#include <string_view>

#include "interchange/interchange.h"

namespace bw::interchange {

ImportResult readMspdi(std::string_view text, std::string_view fallbackName,
                       ReadProgress* progress);
ImportResult readGanttProject(std::string_view text, std::string_view fallbackName,
                              ReadProgress* progress);
std::string mspdiText(const ProjectFile& file);

}  // namespace bw::interchange
