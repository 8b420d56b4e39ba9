// console_size NAME COLUMNS ROWS: sets the console of the running program
// NAME (as pick6.exe) to a window and buffer of COLUMNS x ROWS, as a person
// resizing its window would. For the end-to-end tests under Wine, whose
// console in a terminal keeps the size the terminal had at its start.
// console_size NAME COLUMNS ROWS TOP: makes the buffer COLUMNS x ROWS and
// moves the window, its size kept, to start at row TOP, as a person
// enlarging the buffer in the console's properties and scrolling would.
// Exit status 0, or 1 with a line on standard error.
#include <windows.h>
// After windows.h, whose types it uses.
#include <tlhelp32.h>

#include <cstdio>
#include <cwchar>

namespace {

// The process id of the first process named name; 0 when there is none.
DWORD FindProcess(const wchar_t* name) {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return 0;
  PROCESSENTRY32W entry;
  entry.dwSize = sizeof entry;
  DWORD found = 0;
  for (BOOL more = Process32FirstW(snapshot, &entry); more && found == 0; more = Process32NextW(snapshot, &entry))
    if (_wcsicmp(entry.szExeFile, name) == 0) found = entry.th32ProcessID;
  CloseHandle(snapshot);
  return found;
}

// Suspends (hold) or resumes every thread of process.
bool Hold(DWORD process, bool hold) {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return false;
  THREADENTRY32 entry;
  entry.dwSize = sizeof entry;
  bool all = true;
  for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
    if (entry.th32OwnerProcessID != process) continue;
    HANDLE thread = OpenThread(THREAD_SUSPEND_RESUME, FALSE, entry.th32ThreadID);
    if (thread == nullptr) {
      all = false;
      continue;
    }
    if ((hold ? SuspendThread(thread) : ResumeThread(thread)) == static_cast<DWORD>(-1)) all = false;
    CloseHandle(thread);
  }
  CloseHandle(snapshot);
  return all;
}

int Fail(const char* what) {
  std::fprintf(stderr, "console_size: %s failed (%lu)\n", what, GetLastError());
  return 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 4 && argc != 5) {
    std::fputs("usage: console_size NAME COLUMNS ROWS [TOP]\n", stderr);
    return 1;
  }
  auto columns = static_cast<SHORT>(_wtoi(argv[2]));
  auto rows = static_cast<SHORT>(_wtoi(argv[3]));
  DWORD process = FindProcess(argv[1]);
  if (process == 0) return Fail("finding the program");
  FreeConsole();
  if (!AttachConsole(process)) return Fail("AttachConsole");
  HANDLE output = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(output, &info)) return Fail("GetConsoleScreenBufferInfo");
  SHORT top = 0;
  SHORT height = rows;
  if (argc == 5) {
    top = static_cast<SHORT>(_wtoi(argv[4]));
    height = static_cast<SHORT>(info.srWindow.Bottom - info.srWindow.Top + 1);
  }
  SMALL_RECT window{0, top, static_cast<SHORT>(columns - 1), static_cast<SHORT>(top + height - 1)};
  // The program is held while the console changes in two steps, so that it
  // never meets the window without its buffer; the events of the change
  // wait for it. A buffer may not be smaller than its window: the window
  // shrinks first and grows last.
  if (!Hold(process, true)) return Fail("SuspendThread");
  bool shrinking = columns < info.dwSize.X || rows < info.dwSize.Y;
  bool done = (!shrinking || SetConsoleWindowInfo(output, TRUE, &window)) &&
              SetConsoleScreenBufferSize(output, COORD{columns, rows}) &&
              (shrinking || SetConsoleWindowInfo(output, TRUE, &window));
  int status = done ? 0 : Fail("resizing");
  Hold(process, false);
  return status;
}
