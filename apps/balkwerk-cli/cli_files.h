#pragma once
// File access of the command-line tool.

#include <string>

namespace bwcli {

// Reads a whole UTF-8 text file; leading byte-order marks are dropped. Fails on a missing or
// unreadable file and on bytes that are not valid UTF-8, with the reason in `error`.
bool readTextFile(const std::string& path, std::string& text, std::string& error);
// Replaces the file whole through a temporary sibling that is renamed over it.
bool writeFileWhole(const std::string& path, const std::string& bytes, std::string& error);

}  // namespace bwcli
