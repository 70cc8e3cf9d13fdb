#pragma once
// Runs a shell command (poppler's tools, qpdf) and gives what it printed on standard output.

#include <string>

namespace bwtest {

// `status`, when given, gets the exit code (-1 when the command did not exit normally).
std::string runCommand(const std::string& command, int* status = nullptr);

}  // namespace bwtest
