/*
 * Runs a command through a shell pipe, collects its output until the end and then waits for its
 * exit code.
 */
#include "run_command.h"

#include <sys/wait.h>

#include <cstdio>

namespace bwtest {

std::string runCommand(const std::string& command, int* status) {
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  // Without a pipe the output is empty and `status` keeps its old value.
  if (!pipe) return out;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  const int rc = ::pclose(pipe);
  if (status) *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  return out;
}

}  // namespace bwtest
