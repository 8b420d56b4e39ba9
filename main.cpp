// Start-up: the command line; then either the rows for a script, or the
// journal, the terminal, the console, the time zone and the dialogue, which
// ends the process itself.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "console.h"
#include "journal.h"
#include "pick.h"
#include "random.h"
#include "status.h"
#include "terminal.h"

namespace {

constexpr int32_t kPrintUpperMin = 6;   // fewer values cannot fill a row
constexpr int32_t kPrintUpperMax = 99;  // the most the two-character field takes
constexpr int32_t kPrintCountMax = 1000000000;

constexpr char kUsageLine[] = "usage: pick6 [--save FILE | --print UPPER [COUNT] | --help | --version]\n";

void PrintHelp() {
  std::fputs(kUsageLine, stdout);
  std::fputs(
      "Picks rows of six lottery numbers in a full-screen terminal of at least 80 x 25.\n"
      "Type the highest number of the game, then at each row: any key keeps it,\n"
      "N draws it again, Q quits. TZ shapes the clock reading that seeds the draws.\n"
      "\n"
      "  --save FILE            append each kept row to FILE as a line: the local date\n"
      "                         and time, a tab, the range, a tab, the six numbers\n"
      "  --print UPPER [COUNT]  write COUNT rows (1 to 1000000000, default 1) of six\n"
      "                         numbers in 1..UPPER (6 to 99) to standard output and\n"
      "                         exit; no terminal is needed\n"
      "\n"
      "Exit status: 0 quit with Q; 1 input ended; 2 bad usage or unusable terminal;\n"
      "3 picks lost (kept rows not saved to FILE, or output not written); 128+n\n"
      "ended by signal n.\n",
      stdout);
}

struct Command {
  enum Kind { kDialogue, kPrint, kHelp, kVersion, kUsage };
  Kind kind;
  const char* savePath;  // --save's FILE; null without --save
  int32_t upper;         // --print's UPPER and COUNT
  int32_t count;
};

// A whole number written in digits only, in min..max. An empty text, a sign,
// a blank or any other character, or a value past max (checked digit by
// digit, so nothing overflows) gives false.
bool ParseWhole(const char* text, int32_t min, int32_t max, int32_t* value) {
  if (*text == '\0') return false;
  int64_t number = 0;
  for (; *text != '\0'; ++text) {
    if (*text < '0' || *text > '9') return false;
    number = number * 10 + (*text - '0');
    if (number > max) return false;
  }
  if (number < min) return false;
  *value = static_cast<int32_t>(number);
  return true;
}

Command ParseCommand(int argc, char** argv) {
  Command command = {Command::kUsage, nullptr, 0, 1};
  if (argc == 1) command.kind = Command::kDialogue;
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) command.kind = Command::kHelp;
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) command.kind = Command::kVersion;
  if (argc == 3 && std::strcmp(argv[1], "--save") == 0) {
    command.kind = Command::kDialogue;
    command.savePath = argv[2];
  }
  if ((argc == 3 || argc == 4) && std::strcmp(argv[1], "--print") == 0 &&
      ParseWhole(argv[2], kPrintUpperMin, kPrintUpperMax, &command.upper) &&
      (argc == 3 || ParseWhole(argv[3], 1, kPrintCountMax, &command.count)))
    command.kind = Command::kPrint;
  return command;
}

// Writes a file name with its control bytes and backslashes as \xHH, so
// that a name cannot send the terminal a control sequence.
void PutName(const char* name) {
  for (const char* c = name; *c != '\0'; ++c) {
    auto byte = static_cast<unsigned char>(*c);
    if (byte < 0x20 || byte == 0x7F || byte == '\\')
      std::fprintf(stderr, "\\x%02x", byte);
    else
      std::fputc(byte, stderr);
  }
}

const char* JournalReason(int error) {
  if (error == kJournalIsTerminal) return "it is a terminal, where the rows would write over the picture";
  if (error == kJournalShortWrite) return "a line went out only in part";
  return std::strerror(error);
}

// ---- --print

// Hands the rows to standard output; stdio carries on after short writes.
int WriteOut(const char* bytes, size_t size) {
  return std::fwrite(bytes, 1, size, stdout) == size && std::fflush(stdout) == 0 ? 0 : 1;
}

int RunPrint(const Command& command) {
  RndZoneSetup();
  if (PickPrintRows(command.upper, command.count, WriteOut) == 0) return kExitOk;
  std::fprintf(stderr, "pick6: cannot write the picks: %s\n", std::strerror(errno));
  return kExitPicksLost;
}

// ---- The dialogue with a journal

const char* savePath = nullptr;

// The quit key's way out: its status tells when kept rows were lost.
void ExitDialogue(int status) { TermEnd(status == kExitOk && JournalUnsaved() > 0 ? kExitPicksLost : status); }

// Runs once the terminal is restored, however the dialogue ended (the quit
// key, end of input, a signal), so that the line comes after the picture.
void ReportUnsaved() {
  int unsaved = JournalUnsaved();
  if (unsaved == 0) return;
  std::fprintf(stderr, "pick6: %d kept %s not saved to ", unsaved, unsaved == 1 ? "row was" : "rows were");
  PutName(savePath);
  std::fprintf(stderr, ": %s\n", JournalReason(JournalError()));
}

int OpenJournal(const char* path) {
  if (int error = JournalOpen(path)) {
    std::fputs("pick6: cannot append to ", stderr);
    PutName(path);
    std::fprintf(stderr, ": %s\n", JournalReason(error));
    return kExitUnusable;
  }
  savePath = path;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Command command = ParseCommand(argc, argv);
  switch (command.kind) {
    case Command::kUsage: std::fputs(kUsageLine, stderr); return kExitUnusable;
    case Command::kHelp: PrintHelp(); return kExitOk;
    case Command::kVersion: std::puts("pick6 " PICK6_VERSION); return kExitOk;
    case Command::kPrint: return RunPrint(command);
    case Command::kDialogue: break;
  }
  if (command.savePath != nullptr)
    if (int status = OpenJournal(command.savePath)) return status;
  if (int status = TermStart(ReportUnsaved)) return status;
  PickSetExit(ExitDialogue);
  ConInit();
  RndZoneSetup();
  PickMain();
  return kExitOk;
}
