// The policy that every backend shares.
#include "backend.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#ifdef _WIN32
#include <windows.h>
#endif

#include "status.h"

bool BackendTooSmall(int columns, int rows) { return columns < kBackendNeededColumns || rows < kBackendNeededRows; }

int BackendNotice(char (&out)[kBackendNoticeMax], int columns, int rows) {
  int length = std::snprintf(out, sizeof out, "pick6 needs %d x %d; this terminal is %d x %d", kBackendNeededColumns,
                             kBackendNeededRows, columns, rows);
  return std::clamp(length, 0, static_cast<int>(sizeof out) - 1);
}

int BackendBells(int rung) { return std::clamp(rung, 0, kBackendMaxBells); }

int BackendRefuse(const char* message) {
  std::fprintf(stderr, "pick6: %s\n", message);
  return kExitUnusable;
}

int BackendRefuseSize(const char* what, int columns, int rows) {
  std::fprintf(stderr, "pick6: needs %s of at least %d x %d, this one is %d x %d\n", what, kBackendNeededColumns,
               kBackendNeededRows, columns, rows);
  return kExitUnusable;
}

bool BackendReaderGone(int error) {
  if (error == EPIPE) return true;
#ifdef _WIN32
  // The C library reports a pipe that is being closed (ERROR_NO_DATA), or
  // under Wine no longer connected, as EINVAL; the system's own error says
  // what it was.
  DWORD cause = GetLastError();
  return cause == ERROR_NO_DATA || cause == ERROR_BROKEN_PIPE || cause == ERROR_PIPE_NOT_CONNECTED;
#else
  return false;
#endif
}

bool BackendReadFailed(int* failedReads) { return ++*failedReads >= kBackendMaxFailedReads; }
