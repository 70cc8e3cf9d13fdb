#pragma once

#include "document/model.h"

namespace bw {

// The demonstration project: a detached house by a fictitious contractor. Fixed dates; every
// call returns a fresh document.
ProjectFile sampleProject();
// The sample's logo as SVG text.
std::string sampleLogoSvg();

}  // namespace bw
