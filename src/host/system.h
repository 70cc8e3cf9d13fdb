#pragma once
// What the programs need from the system at start: their arguments as UTF-8 text, a console
// that shows UTF-8, and the private runtime folder Qt asks for. One implementation per system
// (system_posix.cpp, system_windows.cpp).

#include <string>
#include <vector>

namespace bw::host {

// The program's arguments as UTF-8 text, the program's name first. On Windows they are read
// from the system's UTF-16 command line: the narrow argv would hold them in the system's code
// page, which cannot say every file name.
std::vector<std::string> programArguments(int argc, char** argv);

// Standard output and error carry UTF-8 bytes exactly as written (no CR added before LF) and a
// console shows them as UTF-8.
void prepareConsole();

// Qt asks for the session's runtime folder and complains on the terminal when there is none:
// the programs give it the private folder it would pick itself, so that a normal start prints
// nothing. Nothing to do where the system has no such folder.
void ensureRuntimeFolder();

// True where a local server's channel is a file in a folder (a Unix socket) that can be
// removed from outside; false where it is a named pipe (Windows), named by a bare name and
// gone only with its server.
bool localChannelsAreFiles();

}  // namespace bw::host
