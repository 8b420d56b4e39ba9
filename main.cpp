// Start-up: the command line; then either the rows for a script, or the
// terminal checked, the journal, the terminal taken over, the console, the
// time zone and the dialogue, which ends the process itself.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "backend.h"
#include "command_line.h"
#include "console.h"
#include "journal.h"
#include "pick.h"
#include "random.h"
#include "status.h"

namespace {

// ---- --help and --version

// Flushes what went to standard output; a failure is said on standard
// error, since a script reading the text would otherwise take a truncated
// one for the whole.
int FinishOutput(const char* what) {
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return kExitOk;
  std::fprintf(stderr, "pick6: cannot write the %s: %s\n", what, std::strerror(errno));
  return kExitNotWritten;
}

int RunHelp() {
  CommandWriteHelp(stdout);
  return FinishOutput("help");
}

int RunVersion() {
  CommandWriteVersion(stdout);
  return FinishOutput("version");
}

// ---- --print

// Hands the rows to standard output; stdio carries on after short writes.
int WriteOut(const char* bytes, size_t size) {
  return std::fwrite(bytes, 1, size, stdout) == size && std::fflush(stdout) == 0 ? 0 : 1;
}

int RunPrint(const Command& command) {
  BackendRowsOutput();
  RndZoneSetupFrom(BackendTimeZone());
  if (PickPrintRows(command.upper, command.count, WriteOut) == 0) return kExitOk;
  if (BackendReaderGone(errno)) return kExitReaderGone;
  std::fprintf(stderr, "pick6: cannot write the picks: %s\n", std::strerror(errno));
  return kExitPicksLost;
}

// ---- The dialogue with a journal

const char* savePath = nullptr;

const char* JournalReason(int error) {
  static char onScreen[96];
  if (error == kJournalIsTerminal) {
    std::snprintf(onScreen, sizeof onScreen, "it is %s, where the rows would write over the picture",
                  BackendScreenName());
    return onScreen;
  }
  if (error == kJournalNoReader) return "it is a pipe that nothing reads";
  if (error == kJournalShortWrite) return "a line went out only in part";
  return std::strerror(error);
}

// The quit key's way out: its status tells when kept rows were lost.
void ExitDialogue(int status) { BackendEnd(status == kExitOk && JournalUnsaved() > 0 ? kExitPicksLost : status); }

// Runs once the terminal is restored, however the dialogue ended (the quit
// key, end of input, a signal, Ctrl-C on Windows), so that the line comes
// after the picture.
void ReportUnsaved() {
  int unsaved = JournalUnsaved();
  if (unsaved == 0) return;
  std::fprintf(stderr, "pick6: %d kept %s not saved to ", unsaved, unsaved == 1 ? "row was" : "rows were");
  CommandPutQuoted(stderr, savePath);
  std::fprintf(stderr, ": %s\n", JournalReason(JournalError()));
}

int OpenJournal(const char* path) {
  if (int error = JournalOpen(path, RndLocalTime)) {
    std::fputs("pick6: cannot append to ", stderr);
    CommandPutQuoted(stderr, path);
    std::fprintf(stderr, ": %s\n", JournalReason(error));
    return kExitUnusable;
  }
  savePath = path;
  return 0;
}

int RunDialogue(const Command& command) {
  // The terminal first, so that a run that refuses creates no file.
  if (int status = BackendCheck()) return status;
  if (command.savePath != nullptr)
    if (int status = OpenJournal(command.savePath)) return status;
  if (int status = BackendStart(ReportUnsaved)) return status;
  PickSetExit(ExitDialogue);
  ConInit();
  RndZoneSetupFrom(BackendTimeZone());
  PickMain();
  return kExitOk;
}

int Run(int argc, char** argv) {
  Command command = CommandRead(argc, argv);
  switch (command.kind) {
    case Command::kUsage: return kExitUsage;
    case Command::kHelp: return RunHelp();
    case Command::kVersion: return RunVersion();
    case Command::kPrint: return RunPrint(command);
    case Command::kDialogue: return RunDialogue(command);
  }
  return kExitUsage;
}

}  // namespace

#ifdef _WIN32
// Windows gives the command line as the console typed it, in UTF-16
// (-municode): the narrow argv holds it in the ANSI code page, which
// changes what that cannot hold.
int wmain(int argc, wchar_t** wide) {
  std::vector<std::string> words;
  for (int i = 0; i < argc; ++i) words.push_back(CommandUtf8FromUtf16(wide[i]));
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  int status = Run(argc, argv.data());
  BackendHoldScreen();
  return status;
}
#else
int main(int argc, char** argv) { return Run(argc, argv); }
#endif
