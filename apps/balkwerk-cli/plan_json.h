#pragma once

#include <ostream>
#include <string>

#include "print/layout.h"

namespace bwcli {

// The print plan as JSON: the plan's fields, then every page with its fields and scale cells.
// Written page by page: a plan of millions of pages never sits in memory as text.
void writePrintPlanJson(const bw::PrintPlan& plan, std::ostream& out);
std::string printPlanJson(const bw::PrintPlan& plan);

}  // namespace bwcli
