#pragma once

#include <string>

#include "print/layout.h"

namespace bwcli {

// The print plan as JSON: the plan's fields, then every page with its fields and scale cells.
std::string printPlanJson(const bw::PrintPlan& plan);

}  // namespace bwcli
