// A console window made for the run alone closes as soon as the process
// ends: the sign-off, a refusal or --help would be gone before anyone could
// read them. Started so (by a double-click, a shortcut, `start`), pick6
// says so and waits for a key first; started from a shell, whose console
// stays, it does not.
#include <windows.h>

#include <cstdio>
#include <iterator>

#include "backend_port.h"

namespace {

constexpr wchar_t kHoldLine[] = L"Press any key to close this window.";

// Whether the process is the only one attached to its console, and writes
// to it: nobody else keeps the window open after it.
bool ConsoleOfItsOwn() {
  DWORD processes[2];
  DWORD mode = 0;
  return GetConsoleProcessList(processes, 2) == 1 && GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode);
}

// A key pressed: not one released, nor a modifier alone (the Alt of an
// Alt-Tab back to the window).
bool IsKeyPress(const INPUT_RECORD& record) {
  if (record.EventType != KEY_EVENT || !record.Event.KeyEvent.bKeyDown) return false;
  switch (record.Event.KeyEvent.wVirtualKeyCode) {
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_MENU:
    case VK_CAPITAL:
    case VK_NUMLOCK:
    case VK_SCROLL:
    case VK_LWIN:
    case VK_RWIN: return false;
    default: return true;
  }
}

}  // namespace

void PortHoldScreen() {
  if (!ConsoleOfItsOwn()) return;
  HANDLE output = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
  HANDLE input = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             OPEN_EXISTING, 0, nullptr);
  DWORD mode = 0;
  if (output == INVALID_HANDLE_VALUE || input == INVALID_HANDLE_VALUE || !GetConsoleMode(input, &mode)) return;
  std::fflush(nullptr);
  CONSOLE_SCREEN_BUFFER_INFO info;
  DWORD written = 0;
  if (GetConsoleScreenBufferInfo(output, &info) && info.dwCursorPosition.X != 0)
    WriteConsoleW(output, L"\r\n", 2, &written, nullptr);
  WriteConsoleW(output, kHoldLine, static_cast<DWORD>(std::size(kHoldLine) - 1), &written, nullptr);
  // Each key as it is pressed, Ctrl-C among them; none typed before counts.
  SetConsoleMode(input, mode & ~static_cast<DWORD>(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_PROCESSED_INPUT));
  FlushConsoleInputBuffer(input);
  INPUT_RECORD record;
  DWORD got = 0;
  while (ReadConsoleInputW(input, &record, 1, &got) && (got == 0 || !IsKeyPress(record))) {
  }
  WriteConsoleW(output, L"\r\n", 2, &written, nullptr);
  SetConsoleMode(input, mode);
}
