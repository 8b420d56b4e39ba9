// The Windows console's main flow: start-up checks, a screen buffer of the
// run's own, the input mode, the key source with its Ctrl-C handling, the
// frames, and the user's buffer given back on every way out.
#include <fcntl.h>
#include <io.h>
#include <windows.h>
// After windows.h, whose types it uses.
#include <shellapi.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "backend.h"
#include "device.h"
#include "status.h"
#include "win_cells.h"
#include "win_counters.h"
#include "win_frame.h"
#include "win_keys.h"

namespace {

// No line input, no echo; processed input only so that Ctrl-C stays an
// event rather than a key; window events for the buffer's size changes.
// With ENABLE_EXTENDED_FLAGS and neither ENABLE_QUICK_EDIT_MODE nor
// ENABLE_INSERT_MODE, QuickEdit is off: a click would otherwise start a
// selection that holds up every write and swallows the key that ends it.
constexpr DWORD kRunInputMode = ENABLE_PROCESSED_INPUT | ENABLE_WINDOW_INPUT | ENABLE_EXTENDED_FLAGS;
constexpr DWORD kBellHz = 3000;
constexpr DWORD kBellMs = 100;
constexpr WORD kBlackBackground = 0x70;  // the background's bits of an attribute

struct ConsoleRun {
  bool active;  // the run's buffer and input mode are set and not yet given back
  HANDLE input;
  HANDLE userOutput;  // the buffer that was active at the start, given back at the end
  HANDLE output;      // the run's own buffer, as large as the window: no scrollback to draw over
  DWORD savedMode;
  WORD outsideAttribute;  // the user's colours, for the cells outside the grid
  SMALL_RECT window;      // the run's window in its buffer, as last read
  int cursorColumn;       // the console's cursor in the window; -1 unknown
  int cursorRow;
  int failedReads;  // consecutive reads that failed
  DeviceKey key;    // the last keystroke read, and how often it is still due
  int repeatsLeft;
  bool noticeShown;   // the notice for a too small window is up, at the current size
  HANDLE ctrlEvent;   // set by the Ctrl-C handler's thread
  HANDLE bells;       // a semaphore: the bells the bell's thread is still to ring
  long failedWrites;  // writes refused twice, said at the end
  DWORD writeError;   // the first of them's error
  WinCounters counters;
};

ConsoleRun run;
bool checked = false;  // BackendCheck found the console usable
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
// the grid nor the console: it records the event and wakes the key source,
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

// Ends the run if the handler recorded an event.
void TakeCtrl() {
  if (WaitForSingleObject(run.ctrlEvent, 0) != WAIT_OBJECT_0) return;
  LONG type = InterlockedCompareExchange(&ctrlType, -1, -1);
  BackendEnd(type == CTRL_CLOSE_EVENT ? kExitConsoleClosed : kExitConsoleInterrupt);
}

void ShowCursor(bool visible) {
  CONSOLE_CURSOR_INFO info;
  if (!GetConsoleCursorInfo(run.output, &info)) return;
  info.bVisible = visible ? TRUE : FALSE;
  SetConsoleCursorInfo(run.output, &info);
}

void Repaint() {
  WinFrameInvalidate(&front);
  run.noticeShown = false;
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
// sight. A new window means a repaint.
void FollowWindow() {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(run.output, &info)) return;
  const SMALL_RECT& now = info.srWindow;
  if (info.dwSize.X != Width(now) || info.dwSize.Y != Height(now) || now.Left != 0 || now.Top != 0) {
    COORD largest = GetLargestConsoleWindowSize(run.output);
    int columns = largest.X > 0 ? std::min<int>(info.dwSize.X, largest.X) : info.dwSize.X;
    int rows = largest.Y > 0 ? std::min<int>(info.dwSize.Y, largest.Y) : info.dwSize.Y;
    FitBuffer(run.output, std::max(columns, Width(now)), std::max(rows, Height(now)));
    if (!GetConsoleScreenBufferInfo(run.output, &info)) return;
  }
  if (now.Left != run.window.Left || now.Top != run.window.Top || now.Right != run.window.Right ||
      now.Bottom != run.window.Bottom) {
    run.window = now;
    Repaint();
  }
}

// The dialogue draws in 80 x 25: below that the notice stands in.
bool TooSmall() { return BackendTooSmall(Width(run.window), Height(run.window)); }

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

void DrawFrame() {
  const DeviceScreen& grid = DevScreen();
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

void ShowNotice() {
  if (run.noticeShown) return;
  char notice[kBackendNoticeMax];
  int length = BackendNotice(notice, Width(run.window), Height(run.window));
  WinFrameNotice(notice, Width(run.window), Height(run.window), run.outsideAttribute, &front, &plan);
  WritePlan();
  run.cursorColumn = -1;
  PlaceCursor(std::min(length, Width(run.window) - 1), 0);
  run.cursorColumn = -1;  // the picture's next frame places it again
  run.noticeShown = true;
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

// Counts a failed read; a run of them means input is gone for good.
int FailedRead() {
  if (BackendReadFailed(&run.failedReads)) BackendEnd(kExitInputEnded);
  return 1;
}

void TakeRecord(const INPUT_RECORD& record) {
  if (record.EventType == WINDOW_BUFFER_SIZE_EVENT) FollowWindow();
  if (record.EventType != KEY_EVENT) return;  // mouse, focus and menu events
  const KEY_EVENT_RECORD& k = record.Event.KeyEvent;
  WinKeyEvent event{k.bKeyDown != FALSE, k.wRepeatCount,      k.wVirtualKeyCode,
                    k.wVirtualScanCode,  k.uChar.UnicodeChar, k.dwControlKeyState};
  run.repeatsLeft = WinKeyFromEvent(event, &run.key);
}

// Waits on the input handle for the next input record (a key, or a change
// of the buffer's size) or a Ctrl-C, and takes one record. Returns 0, or
// non-zero for a failed read.
int WaitAndRead() {
  HANDLE handles[2] = {run.input, run.ctrlEvent};
  DWORD woke = WaitForMultipleObjects(2, handles, FALSE, INFINITE);
  if (woke == WAIT_OBJECT_0 + 1) return 0;
  if (woke != WAIT_OBJECT_0) return FailedRead();
  INPUT_RECORD record;
  DWORD got = 0;
  if (!ReadConsoleInputW(run.input, &record, 1, &got)) return FailedRead();
  run.failedReads = 0;
  if (got == 1) TakeRecord(record);
  return 0;
}

// The device's key source: draws before blocking, then waits for the next
// keystroke. 0 with it, non-zero for a failed read.
int WinReadKey(DeviceKey* key) {
  for (;;) {
    TakeCtrl();
    // A window moved within its buffer sends no event: it is read again
    // before each wait.
    FollowWindow();
    if (TooSmall()) {
      run.repeatsLeft = 0;  // nothing may be answered unseen
    } else if (run.repeatsLeft > 0) {
      --run.repeatsLeft;
      *key = run.key;
      ++run.counters.keys;
      return 0;
    }
    BackendFlush();
    if (int failed = WaitAndRead()) return failed;
  }
}

// Whether the grid's picture is left on black, as the quit key leaves the
// sign-off; the first and last rows that hold text.
bool SignedOff(int* first, int* last) {
  const DeviceScreen& grid = DevScreen();
  *first = -1;
  for (int row = 0; row < grid.rows; ++row)
    for (int column = 0; column < grid.columns; ++column) {
      DeviceCell cell = grid.cells[row][column];
      if ((cell.attribute & kBlackBackground) != 0) return false;
      if (cell.character == ' ' || cell.character == 0) continue;
      if (*first < 0) *first = row;
      *last = row;
    }
  return *first >= 0;
}

// Writes the sign-off into the user's buffer, as the terminal shows it on
// Linux: from the start of the line below the user's last, its colours, the
// blanks after the text left out; the cursor then starts the next line.
void CarrySignOff() {
  int first = 0;
  int last = 0;
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!SignedOff(&first, &last) || !GetConsoleScreenBufferInfo(run.userOutput, &info)) return;
  const DeviceScreen& grid = DevScreen();
  DWORD written = 0;
  if (info.dwCursorPosition.X != 0) WriteConsoleW(run.userOutput, L"\r\n", 2, &written, nullptr);
  for (int row = first; row <= last; ++row) {
    int end = grid.columns;
    while (end > 0 && (grid.cells[row][end - 1].character == ' ' || grid.cells[row][end - 1].character == 0)) --end;
    for (int start = 0; start < end;) {
      // One write for each run of cells in one colour.
      uint8_t attribute = grid.cells[row][start].attribute;
      WCHAR text[kDeviceMaxColumns];
      int length = 0;
      for (; start < end && grid.cells[row][start].attribute == attribute; ++start)
        text[length++] = static_cast<WCHAR>(WinCellFromDevice(grid.cells[row][start]).character);
      SetConsoleTextAttribute(run.userOutput, static_cast<WORD>(attribute & kWinAttributeColours));
      WriteConsoleW(run.userOutput, text, static_cast<DWORD>(length), &written, nullptr);
    }
    SetConsoleTextAttribute(run.userOutput, info.wAttributes);
    WriteConsoleW(run.userOutput, L"\r\n", 2, &written, nullptr);
  }
}

// Converts text, UTF-16, to UTF-8.
std::string Utf8(const wchar_t* text) {
  int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return std::string();
  std::string out(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
  out.resize(static_cast<size_t>(size - 1));
  return out;
}

}  // namespace

// The command line as the console typed it, UTF-16, in UTF-8: the narrow
// argv holds it in the ANSI code page, which changes what that cannot hold.
void BackendArguments(int* argc, char*** argv) {
  static std::vector<std::string> words;
  static std::vector<char*> pointers;
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) return;
  words.clear();
  for (int i = 0; i < count; ++i) words.push_back(Utf8(wide[i]));
  LocalFree(wide);
  pointers.clear();
  for (std::string& word : words) pointers.push_back(word.data());
  pointers.push_back(nullptr);
  *argc = count;
  *argv = pointers.data();
}

// Rows in lines that end in LF, as on Linux, rather than the C library's
// CR LF.
void BackendRowsOutput() { _setmode(_fileno(stdout), _O_BINARY); }

// The C library reports a pipe that is being closed (ERROR_NO_DATA), or
// under Wine no longer connected, as EINVAL; the system's own error says
// what it was.
bool BackendReaderGone(int error) {
  if (error == EPIPE) return true;
  DWORD cause = GetLastError();
  return cause == ERROR_NO_DATA || cause == ERROR_BROKEN_PIPE || cause == ERROR_PIPE_NOT_CONNECTED;
}

int BackendCheck() {
  checked = false;
  HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  if (!GetConsoleMode(input, &mode)) return BackendRefuse("standard input is not a console");
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(output, &info)) return BackendRefuse("standard output is not a console");
  int columns = Width(info.srWindow);
  int rows = Height(info.srWindow);
  if (BackendTooSmall(columns, rows)) return BackendRefuseSize("a console window", columns, rows);
  run.input = input;
  run.savedMode = mode;
  run.outsideAttribute = info.wAttributes;
  run.window = SMALL_RECT{0, 0, static_cast<SHORT>(columns - 1), static_cast<SHORT>(rows - 1)};
  checked = true;
  return 0;
}

int BackendStart(BackendEndHook atEnd) {
  if (!checked)
    if (int status = BackendCheck()) return status;
  // The buffer active now, by a handle of its own: the standard handle may
  // stand for whichever buffer is active (as Wine's does).
  run.userOutput = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, 0, nullptr);
  CONSOLE_CURSOR_INFO cursor;
  if (run.userOutput == INVALID_HANDLE_VALUE || !GetConsoleCursorInfo(run.userOutput, &cursor))
    return BackendRefuse("cannot read the console's screen buffer");
  run.output = CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                         CONSOLE_TEXTMODE_BUFFER, nullptr);
  if (run.output == INVALID_HANDLE_VALUE || !FitBuffer(run.output, Width(run.window), Height(run.window)))
    return BackendRefuse("cannot make a screen buffer in the console");
  cursor.bVisible = TRUE;
  SetConsoleCursorInfo(run.output, &cursor);
  run.ctrlEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (run.ctrlEvent == nullptr || !SetConsoleCtrlHandler(OnCtrl, TRUE))
    return BackendRefuse("cannot set up Ctrl-C handling");
  WinCountersStart(&run.counters);
  BackendKeepEndHook(atEnd);
  Repaint();
  std::atexit(BackendRestore);
  if (!SetConsoleActiveScreenBuffer(run.output)) return BackendRefuse("cannot show a screen buffer in the console");
  run.active = true;
  if (!SetConsoleMode(run.input, kRunInputMode)) {
    BackendRestore();
    return BackendRefuse("cannot set the console's input mode");
  }
  DevReset(std::min(Width(run.window), kDeviceMaxColumns), std::min(Height(run.window), kDeviceMaxRows));
  DevSetCellsReadable(false);  // the grid starts blank, not as the console's buffer stands
  DevAttachKeySource(WinReadKey);
  return 0;
}

void BackendFlush() {
  if (!run.active) return;
  int bells = BackendBells(DevTakeBells());
  if (TooSmall())
    ShowNotice();
  else
    DrawFrame();
  Ring(bells);
}

// The run's buffer goes with its picture: the user's buffer comes back as
// it was, its history intact, with the sign-off below it when the run was
// signed off.
void BackendRestore() {
  if (!run.active) return;
  run.active = false;
  FlushConsoleInputBuffer(run.input);
  // The saved mode says whether QuickEdit and insert mode were on where the
  // console reports them (with ENABLE_EXTENDED_FLAGS); where it does not,
  // they stay as the run left them.
  SetConsoleMode(run.input, run.savedMode);
  SetConsoleActiveScreenBuffer(run.userOutput);
  CloseHandle(run.output);
  CarrySignOff();
  WinCountersReport(run.counters);
  if (run.failedWrites > 0)
    std::fprintf(stderr, "pick6: the console refused %ld %s (error %lu): the picture was not all drawn\n",
                 run.failedWrites, run.failedWrites == 1 ? "write" : "writes", run.writeError);
}

void BackendEnd(int status) {
  BackendRestore();
  BackendRunEndHook();
  std::exit(status);
}
