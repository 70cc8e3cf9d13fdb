/* Loaded into the planner by a journey (LD_PRELOAD): reads of the file named by
 * BW_HELD_READ_PATH wait until the file BW_HELD_READ_GATE exists. The journey so decides how
 * long opening that file takes, whatever the machine's speed. Held are the reads that load the
 * file: off the window's thread and of 64 KiB or more at once. The glances of the file dialog
 * (a few kilobytes, to tell a file's type) pass, as they do on a slow disk. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

/* The file behind a descriptor is the held one: compared by device and inode. */
static int held_fd(int fd) {
  const char* held = getenv("BW_HELD_READ_PATH");
  struct stat a, b;
  if (!held || fstat(fd, &a) != 0 || !S_ISREG(a.st_mode)) return 0;
  return stat(held, &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

static void wait_for_gate(void) {
  const char* gate = getenv("BW_HELD_READ_GATE");
  const struct timespec pause = {0, 20 * 1000 * 1000};
  while (gate && access(gate, F_OK) != 0) nanosleep(&pause, NULL);
}

ssize_t read(int fd, void* buffer, size_t count) {
  static ssize_t (*real)(int, void*, size_t);
  if (!real) *(void**)(&real) = dlsym(RTLD_NEXT, "read");
  if (count >= 65536 && getenv("BW_HELD_READ_PATH") && gettid() != getpid() && held_fd(fd)) {
    wait_for_gate();
  }
  return real(fd, buffer, count);
}
