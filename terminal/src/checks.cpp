/*
 * Stateless probes of descriptors and the environment, in which a failed call counts as a no.
 */
#include "checks.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "syscalls.h"

bool TermSameTerminal(int a, int b) {
  struct stat first, second;
  // st_rdev names the device itself, so separately opened descriptors still match.
  return SysFileStatus(a, &first) == 0 && SysFileStatus(b, &second) == 0 && S_ISCHR(first.st_mode) &&
         S_ISCHR(second.st_mode) && first.st_rdev == second.st_rdev;
}

bool TermInputIsTerminal() {
  if (!SysIsTerminal(STDIN_FILENO)) return false;
  int flags = SysFileFlags(STDIN_FILENO);
  return flags >= 0 && (flags & O_ACCMODE) != O_WRONLY;
}

int TermSizeFromEnvironment(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return 0;
  int size = 0;
  for (const char* c = value; *c; ++c) {
    // The limit is tested before each digit, so size never exceeds 1000009 and cannot overflow.
    if (*c < '0' || *c > '9' || size > 100000) return 0;
    size = size * 10 + (*c - '0');
  }
  return size;
}
