// console_parent PROGRAM [ARGUMENTS]: stands in for cmd.exe, the shell a
// program is usually started from: it runs PROGRAM in its own console, so
// that the console has two processes, waits for it and exits with its
// status. Ctrl-C and Ctrl-Break, which reach every process of the
// console, leave it waiting as a shell waits. Exits with 1 and a line on
// standard error where PROGRAM cannot be started.
#include <windows.h>

#include <cstdio>

namespace {

BOOL WINAPI WaitOn(DWORD type) { return type == CTRL_C_EVENT || type == CTRL_BREAK_EVENT; }

// The command line after its first word (this program's name, which the
// C runtime also takes as it stands, up to a space or between quotes).
wchar_t* AfterFirstWord(wchar_t* line) {
  bool quoted = false;
  for (; *line != L'\0' && (quoted || (*line != L' ' && *line != L'\t')); ++line)
    if (*line == L'"') quoted = !quoted;
  while (*line == L' ' || *line == L'\t') ++line;
  return line;
}

}  // namespace

int wmain(int, wchar_t**) {
  wchar_t* command = AfterFirstWord(GetCommandLineW());
  if (*command == L'\0') {
    std::fputs("usage: console_parent PROGRAM [ARGUMENTS]\n", stderr);
    return 1;
  }
  SetConsoleCtrlHandler(WaitOn, TRUE);
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessW(nullptr, command, nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process)) {
    std::fprintf(stderr, "console_parent: CreateProcessW failed (%lu)\n", GetLastError());
    return 1;
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 1;
  GetExitCodeProcess(process.hProcess, &status);
  return static_cast<int>(status);
}
