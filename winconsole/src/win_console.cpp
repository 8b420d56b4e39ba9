// The Windows console's port of the run loop: the checks, a screen buffer
// of the run's own, the input mode, the wait for input records beside
// Ctrl-C, the frames, and the user's buffer given back on every way out.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <vector>

#include "backend_port.h"
#include "device.h"
#include "status.h"
#include "win_cells.h"
#include "win_counters.h"
#include "win_frame.h"
#include "win_keys.h"
#include "win_sign_off.h"

namespace {

// No line input, no echo; processed input only so that Ctrl-C stays an
// event rather than a key; window events for the buffer's size changes.
// With ENABLE_EXTENDED_FLAGS and neither ENABLE_QUICK_EDIT_MODE nor
// ENABLE_INSERT_MODE, QuickEdit is off: a click would otherwise start a
// selection that holds up every write and swallows the key that ends it.
constexpr DWORD kRunInputMode = ENABLE_PROCESSED_INPUT | ENABLE_WINDOW_INPUT | ENABLE_EXTENDED_FLAGS;
// The bell's tone: the PC's, at 3000 Hz for 100 ms.
constexpr DWORD kBellHz = 3000;
constexpr DWORD kBellMs = 100;

struct ConsoleRun {
  HANDLE input;
  HANDLE userOutput;  // the buffer that was active at the start, given back at the end
  HANDLE output;      // the run's own buffer, as large as the window: no scrollback to draw over
  DWORD savedMode;
  CONSOLE_CURSOR_INFO cursor;  // the user's buffer's cursor, which the run's takes on
  WORD outsideAttribute;       // the user's colours, for the cells outside the grid
  SMALL_RECT window;           // the run's window in its buffer, as last read
  int cursorColumn;            // the console's cursor in the window; -1 unknown
  int cursorRow;
  HANDLE ctrlEvent;   // set by the Ctrl-C handler's thread
  HANDLE bells;       // a semaphore: the bells the bell's thread is still to ring
  long failedWrites;  // writes refused twice, said at the end
  DWORD writeError;   // the first of them's error
  WinCounters counters;
};

ConsoleRun run;
// The handler's record of the first event, read by the main thread only
// after the event is set.
volatile LONG ctrlType = -1;
// What the run's window shows, and the cells of one write; both sized by
// the window.
WinFront front;
WinPlan plan;
std::vector<CHAR_INFO> scratch;

int Width(const SMALL_RECT& window) { return window.Right - window.Left + 1; }
int Height(const SMALL_RECT& window) { return window.Bottom - window.Top + 1; }

// Runs on a thread of its own that the console starts. It touches neither
// the grid nor the console: it records the event and wakes the wait,
// which ends the program on the main thread, between frames, so that the
// restore never meets a frame half drawn.
BOOL WINAPI OnCtrl(DWORD type) {
  if (type != CTRL_C_EVENT && type != CTRL_BREAK_EVENT && type != CTRL_CLOSE_EVENT) return FALSE;
  InterlockedCompareExchange(&ctrlType, static_cast<LONG>(type), -1);
  SetEvent(run.ctrlEvent);
  // Returning from a close event ends the process at once; the main
  // thread's exit ends this wait instead.
  if (type == CTRL_CLOSE_EVENT) Sleep(INFINITE);
  return TRUE;
}

// Whether the handler recorded an event, with the status it ends the run
// with in *input.
bool CtrlCame(PortInput* input) {
  if (WaitForSingleObject(run.ctrlEvent, 0) != WAIT_OBJECT_0) return false;
  LONG type = InterlockedCompareExchange(&ctrlType, -1, -1);
  input->endStatus = type == CTRL_CLOSE_EVENT ? kExitConsoleClosed : kExitConsoleInterrupt;
  return true;
}

void ShowCursor(bool visible) {
  CONSOLE_CURSOR_INFO info;
  if (!GetConsoleCursorInfo(run.output, &info)) return;
  info.bVisible = visible ? TRUE : FALSE;
  SetConsoleCursorInfo(run.output, &info);
}

void Repaint() {
  WinFrameInvalidate(&front);
  run.cursorColumn = -1;
}

// Makes buffer exactly columns x rows with the window over all of it. A
// buffer may not be smaller than its window, nor a window larger than its
// buffer: the window goes to the top-left corner first, within both sizes.
bool FitBuffer(HANDLE buffer, int columns, int rows) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(buffer, &info)) return false;
  const SMALL_RECT& now = info.srWindow;
  if (info.dwSize.X == columns && info.dwSize.Y == rows && now.Left == 0 && now.Top == 0 && Width(now) == columns &&
      Height(now) == rows)
    return true;
  SMALL_RECT corner{0, 0, static_cast<SHORT>(std::min<int>(columns, info.dwSize.X) - 1),
                    static_cast<SHORT>(std::min<int>(rows, info.dwSize.Y) - 1)};
  SetConsoleWindowInfo(buffer, TRUE, &corner);
  if (!SetConsoleScreenBufferSize(buffer, COORD{static_cast<SHORT>(columns), static_cast<SHORT>(rows)})) return false;
  SMALL_RECT whole{0, 0, static_cast<SHORT>(columns - 1), static_cast<SHORT>(rows - 1)};
  return SetConsoleWindowInfo(buffer, TRUE, &whole) != FALSE;
}

// Reads the run's window again. A buffer that is not one with its window
// (a resize that left the buffer as it was, a larger buffer set in the
// console's properties, a program resizing in two steps) is made one: the
// window grows over the buffer as far as the console can show it, and the
// buffer is cut to the window beyond that, so that no part of it is out of
// sight. A new window means a repaint: true then.
bool FollowWindow() {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(run.output, &info)) return false;
  const SMALL_RECT& now = info.srWindow;
  if (info.dwSize.X != Width(now) || info.dwSize.Y != Height(now) || now.Left != 0 || now.Top != 0) {
    COORD largest = GetLargestConsoleWindowSize(run.output);
    int columns = largest.X > 0 ? std::min<int>(info.dwSize.X, largest.X) : info.dwSize.X;
    int rows = largest.Y > 0 ? std::min<int>(info.dwSize.Y, largest.Y) : info.dwSize.Y;
    FitBuffer(run.output, std::max(columns, Width(now)), std::max(rows, Height(now)));
    if (!GetConsoleScreenBufferInfo(run.output, &info)) return false;
  }
  if (now.Left == run.window.Left && now.Top == run.window.Top && now.Right == run.window.Right &&
      now.Bottom == run.window.Bottom)
    return false;
  run.window = now;
  Repaint();
  return true;
}

// Writes rows top to top + height - 1 of front, columns left to left +
// width - 1, with one call.
bool WriteBand(int left, int top, int width, int height) {
  auto cells = static_cast<size_t>(width * height);
  if (scratch.size() < cells) scratch.resize(cells);
  for (int row = 0; row < height; ++row)
    for (int column = 0; column < width; ++column) {
      const WinCell& cell = WinFrontCell(front, left + column, top + row);
      CHAR_INFO& out = scratch[static_cast<size_t>(row * width + column)];
      out.Char.UnicodeChar = static_cast<WCHAR>(cell.character);
      out.Attributes = cell.attribute;
    }
  SMALL_RECT region{static_cast<SHORT>(run.window.Left + left), static_cast<SHORT>(run.window.Top + top),
                    static_cast<SHORT>(run.window.Left + left + width - 1),
                    static_cast<SHORT>(run.window.Top + top + height - 1)};
  ++run.counters.writes;
  return WriteConsoleOutputW(run.output, scratch.data(), COORD{static_cast<SHORT>(width), static_cast<SHORT>(height)},
                             COORD{0, 0}, &region) != FALSE;
}

// Writes one rectangle of front in bands that older consoles take; a band
// they refuse is tried once more in smaller ones. A band refused again is
// counted for the end, and left: the front still holds it as drawn, so that
// no later frame tries it again and again.
void WriteRect(const WinRect& rect) {
  int width = rect.right - rect.left + 1;
  int bandRows = WinBandRows(width, kWinWriteCells);
  for (int top = rect.top; top <= rect.bottom; top += bandRows) {
    int height = std::min(bandRows, rect.bottom - top + 1);
    if (WriteBand(rect.left, top, width, height)) continue;
    int retryRows = WinBandRows(width, kWinRetryCells);
    for (int retry = top; retry < top + height; retry += retryRows)
      if (!WriteBand(rect.left, retry, width, std::min(retryRows, top + height - retry))) {
        if (run.failedWrites++ == 0) run.writeError = GetLastError();
        break;
      }
  }
}

void WritePlan() {
  for (int i = 0; i < plan.count; ++i) WriteRect(plan.rects[i]);
}

void PlaceCursor(int column, int row) {
  if (column == run.cursorColumn && row == run.cursorRow) return;
  COORD at{static_cast<SHORT>(run.window.Left + column), static_cast<SHORT>(run.window.Top + row)};
  if (!SetConsoleCursorPosition(run.output, at)) {
    run.cursorColumn = -1;
    return;
  }
  run.cursorColumn = column;
  run.cursorRow = row;
}

void DrawFrame(const DeviceScreen& grid) {
  WinFramePlan(grid, Width(run.window), Height(run.window), run.outsideAttribute, &front, &plan);
  bool hide = WinPlanSpansRows(plan);
  if (hide) ShowCursor(false);
  WritePlan();
  // Clamped onto the grid, which lies wholly in the window here.
  PlaceCursor(std::clamp(grid.cursorColumn, 0, std::max(grid.columns - 1, 0)),
              std::clamp(grid.cursorRow, 0, std::max(grid.rows - 1, 0)));
  if (hide) ShowCursor(true);
  if (plan.count > 0) ++run.counters.frames;
}

void ShowNotice(const char* notice) {
  WinFrameNotice(notice, Width(run.window), Height(run.window), run.outsideAttribute, &front, &plan);
  WritePlan();
  run.cursorColumn = -1;
  PlaceCursor(std::min(static_cast<int>(std::strlen(notice)), Width(run.window) - 1), 0);
  run.cursorColumn = -1;  // the picture's next frame places it again
}

// Beep plays its tone before it returns: a thread of its own rings the
// bells, so that a frame with several is not held up by them.
DWORD WINAPI RingBells(void*) {
  while (WaitForSingleObject(run.bells, INFINITE) == WAIT_OBJECT_0) Beep(kBellHz, kBellMs);
  return 0;
}

void Ring(int bells) {
  if (bells == 0) return;
  if (run.bells == nullptr) {
    run.bells = CreateSemaphoreW(nullptr, 0, kBackendMaxBells, nullptr);
    HANDLE thread = run.bells != nullptr ? CreateThread(nullptr, 0, RingBells, nullptr, 0, nullptr) : nullptr;
    if (thread == nullptr) return;  // no bell rather than a frame held up
    CloseHandle(thread);
  }
  // Bells beyond what is still to ring, up to the cap, are dropped.
  for (int i = 0; i < bells && ReleaseSemaphore(run.bells, 1, nullptr); ++i) {
  }
}

void TakeRecord(const INPUT_RECORD& record, PortInput* input) {
  if (record.EventType == WINDOW_BUFFER_SIZE_EVENT) input->changed = FollowWindow();
  if (record.EventType != KEY_EVENT) return;  // mouse, focus and menu events
  const KEY_EVENT_RECORD& k = record.Event.KeyEvent;
  WinKeyEvent event{k.bKeyDown != FALSE, k.wRepeatCount,      k.wVirtualKeyCode,
                    k.wVirtualScanCode,  k.uChar.UnicodeChar, k.dwControlKeyState};
  input->repeats = WinKeyFromEvent(event, &input->key);
  run.counters.keys += input->repeats;
}

// ---- The settings, taken in this order and given back last first

// The buffer active now, by a handle of its own: the standard handle may
// stand for whichever buffer is active (as Wine's does).
bool OpenUserBuffer() {
  run.userOutput = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, 0, nullptr);
  return run.userOutput != INVALID_HANDLE_VALUE && GetConsoleCursorInfo(run.userOutput, &run.cursor);
}

bool MakeRunBuffer() {
  run.output = CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                         CONSOLE_TEXTMODE_BUFFER, nullptr);
  if (run.output == INVALID_HANDLE_VALUE || !FitBuffer(run.output, Width(run.window), Height(run.window))) return false;
  CONSOLE_CURSOR_INFO cursor = run.cursor;
  cursor.bVisible = TRUE;
  SetConsoleCursorInfo(run.output, &cursor);
  WinCountersStart(&run.counters);
  Repaint();
  return true;
}

// The run's buffer goes with its picture; what the run could not draw is
// said at the end.
void DropRunBuffer() {
  CloseHandle(run.output);
  WinCountersReport(run.counters);
  if (run.failedWrites > 0)
    std::fprintf(stderr, "pick6: the console refused %ld %s (error %lu): the picture was not all drawn\n",
                 run.failedWrites, run.failedWrites == 1 ? "write" : "writes", run.writeError);
}

bool HandleCtrl() {
  run.ctrlEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  return run.ctrlEvent != nullptr && SetConsoleCtrlHandler(OnCtrl, TRUE);
}

bool ShowRunBuffer() { return SetConsoleActiveScreenBuffer(run.output) != FALSE; }

// The user's buffer comes back as it was, its history intact, with the
// sign-off below it when the run was signed off.
void ShowUserBuffer() {
  SetConsoleActiveScreenBuffer(run.userOutput);
  WinCarrySignOff(DevScreen(), run.userOutput);
}

bool SetRunMode() { return SetConsoleMode(run.input, kRunInputMode) != FALSE; }

// The saved mode says whether QuickEdit and insert mode were on where the
// console reports them (with ENABLE_EXTENDED_FLAGS); where it does not,
// they stay as the run left them.
void PutModeBack() {
  FlushConsoleInputBuffer(run.input);
  SetConsoleMode(run.input, run.savedMode);
}

}  // namespace

const char kPortScreenName[] = "a console window";
const char kPortThisScreen[] = "this console window";

const char* PortCheck(int* columns, int* rows) {
  HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  if (!GetConsoleMode(input, &mode)) return "standard input is not a console";
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(output, &info)) return "standard output is not a console";
  *columns = Width(info.srWindow);
  *rows = Height(info.srWindow);
  run.input = input;
  run.savedMode = mode;
  run.outsideAttribute = info.wAttributes;
  run.window = SMALL_RECT{0, 0, static_cast<SHORT>(*columns - 1), static_cast<SHORT>(*rows - 1)};
  return nullptr;
}

const PortSetting kPortSettings[] = {
    {"cannot read the console's screen buffer", OpenUserBuffer, nullptr},
    {"cannot make a screen buffer in the console", MakeRunBuffer, DropRunBuffer},
    {"cannot set up Ctrl-C handling", HandleCtrl, nullptr},
    {"cannot show a screen buffer in the console", ShowRunBuffer, ShowUserBuffer},
    {"cannot set the console's input mode", SetRunMode, PutModeBack},
};
const int kPortSettingCount = static_cast<int>(std::size(kPortSettings));

// The grid is the window, the dialogue's picture in its top-left corner.
PortGrid PortGridOf() {
  return PortGrid{std::min(Width(run.window), kDeviceMaxColumns), std::min(Height(run.window), kDeviceMaxRows), false};
}

void PortSize(int* columns, int* rows) {
  *columns = Width(run.window);
  *rows = Height(run.window);
}

bool PortDraw(const DeviceScreen& grid, const char* notice, int bells) {
  if (notice)
    ShowNotice(notice);
  else
    DrawFrame(grid);
  Ring(bells);
  return true;
}

PortWaited PortWait(int timeoutMs, PortInput* input) {
  if (CtrlCame(input)) return kPortEnd;
  // A window moved within its buffer sends no event: it is read again
  // before each wait.
  if ((input->changed = FollowWindow())) return kPortWoke;
  HANDLE handles[2] = {run.input, run.ctrlEvent};
  DWORD woke = WaitForMultipleObjects(2, handles, FALSE, timeoutMs < 0 ? INFINITE : static_cast<DWORD>(timeoutMs));
  if (woke == WAIT_TIMEOUT) return kPortTimedOut;
  if (woke == WAIT_OBJECT_0 + 1) return CtrlCame(input) ? kPortEnd : kPortWoke;
  if (woke != WAIT_OBJECT_0) return kPortFailed;
  INPUT_RECORD record;
  DWORD got = 0;
  if (!ReadConsoleInputW(run.input, &record, 1, &got)) return kPortFailed;
  if (got == 1) TakeRecord(record, input);
  return kPortWoke;
}

// Ctrl-C and the window's closing end the run at once; any other end waits
// for a key where the window would close with it.
void PortExit(int status) {
  if (status != kExitConsoleInterrupt && status != kExitConsoleClosed) PortHoldScreen();
  std::exit(status);
}

// Rows in lines that end in LF, as on Linux, rather than the C library's
// CR LF.
void PortRowsOutput() { _setmode(_fileno(stdout), _O_BINARY); }

// The C library reports a pipe that is being closed (ERROR_NO_DATA), or
// under Wine no longer connected, as EINVAL; the system's own error says
// what it was.
bool PortReaderGone(int error) {
  if (error == EPIPE) return true;
  DWORD cause = GetLastError();
  return cause == ERROR_NO_DATA || cause == ERROR_BROKEN_PIPE || cause == ERROR_PIPE_NOT_CONNECTED;
}

const char* PortTimeZone() { return std::getenv("TZ"); }
