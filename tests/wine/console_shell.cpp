// console_shell DUMP PROGRAM [ARGUMENTS]: stands in for the user's shell
// in a console whose buffer is taller than its window. It writes 40 lines
// of history into a buffer of 80 x 60, scrolls the window back to rows 10
// to 34, runs PROGRAM in the same console and waits for it, then writes
// the buffer's 60 rows (trailing blanks cut, each "row|text|attribute of
// its first cell") to the file DUMP. Exits with PROGRAM's status, or 1
// with a line on standard error.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

constexpr SHORT kColumns = 80;
constexpr SHORT kRows = 60;
constexpr int kHistory = 40;

int Fail(const char* what) {
  std::fprintf(stderr, "console_shell: %s failed (%lu)\n", what, GetLastError());
  return 1;
}

bool Dump(HANDLE output, const wchar_t* path) {
  static CHAR_INFO cells[kColumns * kRows];
  SMALL_RECT all{0, 0, kColumns - 1, kRows - 1};
  if (!ReadConsoleOutputW(output, cells, COORD{kColumns, kRows}, COORD{0, 0}, &all)) return false;
  FILE* file = _wfopen(path, L"wb");
  if (file == nullptr) return false;
  for (int row = 0; row < kRows; ++row) {
    const CHAR_INFO* line = cells + row * kColumns;
    int end = kColumns;
    while (end > 0 && line[end - 1].Char.UnicodeChar == L' ') --end;
    std::fprintf(file, "%d|", row);
    for (int column = 0; column < end; ++column) std::fputc(static_cast<char>(line[column].Char.UnicodeChar), file);
    std::fprintf(file, "|%x\n", line[0].Attributes);
  }
  return std::fclose(file) == 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 3) {
    std::fputs("usage: console_shell DUMP PROGRAM [ARGUMENTS]\n", stderr);
    return 1;
  }
  HANDLE output = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
  if (!SetConsoleScreenBufferSize(output, COORD{kColumns, kRows})) return Fail("SetConsoleScreenBufferSize");
  for (int line = 1; line <= kHistory; ++line) {
    wchar_t text[32];
    int length = std::swprintf(text, 32, L"history %02d\r\n", line);
    DWORD written = 0;
    WriteConsoleW(output, text, static_cast<DWORD>(length), &written, nullptr);
  }
  SMALL_RECT back{0, 10, kColumns - 1, 34};
  if (!SetConsoleWindowInfo(output, TRUE, &back)) return Fail("SetConsoleWindowInfo");

  std::wstring command = L"\"" + std::wstring(argv[2]) + L"\"";
  for (int i = 3; i < argc; ++i) command += L" " + std::wstring(argv[i]);
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
    return Fail("CreateProcessW");
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 1;
  GetExitCodeProcess(process.hProcess, &status);
  if (!Dump(output, argv[1])) return Fail("writing the buffer");
  return static_cast<int>(status);
}
