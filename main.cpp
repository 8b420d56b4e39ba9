// Start-up: the command line; then either the rows for a script, or the
// journal, the terminal, the console, the time zone and the dialogue, which
// ends the process itself.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "clock.h"
#include "console.h"
#include "journal.h"
#include "pick.h"
#ifdef _WIN32
#include "winconsole.h"
#else
#include "terminal.h"
#endif

namespace {

// The backend behind the device: the Windows console, or the Linux terminal.
#ifdef _WIN32
int BackendStart() { return WinStart(); }
void BackendRestore() { WinRestore(); }
#else
int BackendStart() { return TermStart(); }
void BackendRestore() { TermRestore(); }
#endif

constexpr int kStatusUsage = 2;
// Picks that did not reach their file: kept rows not saved to the journal,
// or rows that standard output did not take.
constexpr int kStatusPicksLost = 3;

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

int printError = 0;  // errno of the write that failed

// Hands all of bytes to standard output; 1 when a write fails.
int WriteOut(const char* bytes, size_t size) {
  while (size > 0) {
    // A batch at a time: Windows' write counts in an unsigned int.
    auto chunk = static_cast<unsigned>(std::min(size, kPickPrintBatch));
    ssize_t written = write(STDOUT_FILENO, bytes, chunk);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      printError = written < 0 ? errno : EIO;
      return 1;
    }
    bytes += written;
    size -= static_cast<size_t>(written);
  }
  return 0;
}

int RunPrint(const Command& command) {
  RndZoneSetup();
  if (PickPrintRows(command.upper, command.count, WriteOut) == 0) return 0;
  std::fprintf(stderr, "pick6: cannot write the picks: %s\n", std::strerror(printError));
  return kStatusPicksLost;
}

// ---- The dialogue with a journal

const char* savePath = nullptr;

// The quit key's way out: its status tells when kept rows were lost.
void ExitDialogue(int code) { std::exit(code == 0 && JournalUnsaved() > 0 ? kStatusPicksLost : code); }

// Runs at exit, however the dialogue ended (the quit key, end of input, a
// signal): the terminal first, so that the line comes after the picture.
void ReportUnsaved() {
  BackendRestore();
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
    return kStatusUsage;
  }
  savePath = path;
  // A reader that went away then costs rows, which are reported, rather
  // than ending the program with the terminal still raw. (Windows has no
  // SIGPIPE, nor a journal yet.)
#ifdef SIGPIPE
  std::signal(SIGPIPE, SIG_IGN);
#endif
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Command command = ParseCommand(argc, argv);
  switch (command.kind) {
    case Command::kUsage: std::fputs(kUsageLine, stderr); return kStatusUsage;
    case Command::kHelp: PrintHelp(); return 0;
    case Command::kVersion: std::puts("pick6 " PICK6_VERSION); return 0;
    case Command::kPrint: return RunPrint(command);
    case Command::kDialogue: break;
  }
  if (command.savePath != nullptr)
    if (int status = OpenJournal(command.savePath)) return status;
  if (int status = BackendStart()) return status;
  // Registered after the backend's restore, so it runs before it.
  if (savePath != nullptr) std::atexit(ReportUnsaved);
  pickExit = ExitDialogue;
  ConInit();
  RndZoneSetup();
  PickMain();
  return 0;
}
