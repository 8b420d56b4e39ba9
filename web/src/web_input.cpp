// The page's input as a terminal's.
#include "web_input.h"

#include <csignal>

namespace {

// The keys that a terminal in raw mode with signals kept acts on itself.
constexpr uint8_t kInterrupt = 0x03;  // Ctrl-C
constexpr uint8_t kQuit = 0x1C;       // Ctrl-"\"
constexpr uint8_t kSuspend = 0x1A;    // Ctrl-Z

}  // namespace

int WebInputSignal(uint8_t* bytes, int* count) {
  int kept = 0;
  for (int i = 0; i < *count; ++i) {
    if (bytes[i] == kInterrupt || bytes[i] == kQuit) {
      *count = 0;
      return bytes[i] == kInterrupt ? SIGINT : SIGQUIT;
    }
    if (bytes[i] != kSuspend) bytes[kept++] = bytes[i];
  }
  *count = kept;
  return 0;
}
