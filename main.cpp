// Start-up: the terminal, the console, the time zone, then the dialogue.
#include "console/console.h"
#include "console/terminal/terminal.h"
#include "dialogue/pick.h"
#include "random/random.h"

int main() {
  if (int status = TermStart()) return status;
  ConInit();
  RndZoneSetup();
  PickMain();
  return 0;
}
