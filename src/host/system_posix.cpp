/*
 * Passes the arguments on byte for byte and, where no runtime folder is set, names a per-user one
 * under /tmp.
 */
#include "host/system.h"

#include <QByteArray>
#include <QtGlobal>
#include <sys/stat.h>
#include <unistd.h>

namespace bw::host {

std::vector<std::string> programArguments(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + argc);
}

void prepareConsole() {}

bool localChannelsAreFiles() { return true; }

void ensureRuntimeFolder() {
  // A value already set is kept, even an empty one.
  if (qEnvironmentVariableIsSet("XDG_RUNTIME_DIR")) return;
  const QByteArray folder = "/tmp/runtime-" + QByteArray::number(::getuid());
  ::mkdir(folder.constData(), 0700);
  // mkdir also fails when the folder already exists, so lstat decides instead, without following a
  // symbolic link.
  struct stat st {};
  // Only a folder of our own that nobody else may enter.
  if (::lstat(folder.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
      (st.st_mode & 0077) == 0) {
    qputenv("XDG_RUNTIME_DIR", folder);
  }
}

}  // namespace bw::host
