// The policy that every backend shares.
#include "backend.h"

#include <algorithm>
#include <cstdio>

#include "status.h"

namespace {

BackendEndHook endHook = nullptr;  // start-up's, run once the screen is given back

}  // namespace

// One short side is enough: 132 x 24 is too small, while exactly 80 x 25 passes.
bool BackendTooSmall(int columns, int rows) { return columns < kBackendNeededColumns || rows < kBackendNeededRows; }

int BackendNotice(char (&out)[kBackendNoticeMax], int columns, int rows) {
  int length = std::snprintf(out, sizeof out, "pick6 needs %d x %d; this terminal is %d x %d", kBackendNeededColumns,
                             kBackendNeededRows, columns, rows);
  // snprintf returns the length the whole text would need, or a negative value on error, so the
  // clamp keeps the result within 0 to 95, the characters out can hold before its zero.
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

// Counts before comparing: a count of 7 becomes 8 and gives true.
bool BackendReadFailed(int* failedReads) { return ++*failedReads >= kBackendMaxFailedReads; }

void BackendKeepEndHook(BackendEndHook atEnd) { endHook = atEnd; }

void BackendRunEndHook() {
  if (BackendEndHook atEnd = endHook) {
    // Cleared before the call: a hook that re-enters here finds null and isn't run again.
    endHook = nullptr;
    atEnd();
  }
}
