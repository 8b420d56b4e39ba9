// Start-up: the command line, the terminal, the console, the time zone,
// then the dialogue, which ends the process itself.
#include <cstdio>
#include <cstring>

#include "console.h"
#include "terminal.h"
#include "pick.h"
#include "clock.h"

namespace {

constexpr char kUsageLine[] = "usage: pick6 [--help | --version]\n";

void PrintHelp() {
  std::fputs(kUsageLine, stdout);
  std::fputs(
      "Picks rows of six lottery numbers in a full-screen terminal of at least 80 x 25.\n"
      "Type the highest number of the game, then at each row: any key keeps it,\n"
      "N draws it again, Q quits. TZ shapes the clock reading that seeds the draws.\n",
      stdout);
}

// Handles the command line. Returns -1 to go on, else the exit status.
int HandleArguments(int argc, char** argv) {
  if (argc == 1) return -1;
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    PrintHelp();
    return 0;
  }
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::puts("pick6 " PICK6_VERSION);
    return 0;
  }
  std::fputs(kUsageLine, stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (int status = HandleArguments(argc, argv); status >= 0) return status;
  if (int status = TermStart()) return status;
  ConInit();
  RndZoneSetup();
  PickMain();
  return 0;
}
