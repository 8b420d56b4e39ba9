// The Windows console's main flow: start-up checks, the input mode, the key
// source with its Ctrl-C handling, the frames, and the restore on every way
// out.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "backend.h"
#include "device.h"
#include "status.h"
#include "win_cells.h"
#include "win_frame.h"
#include "win_keys.h"

namespace {

// No line input, no echo; processed input only so that Ctrl-C stays an
// event rather than a key; window events for the buffer's size changes.
constexpr DWORD kRunInputMode = ENABLE_PROCESSED_INPUT | ENABLE_WINDOW_INPUT;
// A window that moves or changes size within its buffer sends no event, so
// it is read again this often while waiting for a key.
constexpr DWORD kWindowPollMs = 250;
constexpr DWORD kBellHz = 3000;
constexpr DWORD kBellMs = 100;

struct ConsoleRun {
  bool active;  // the input mode is set and not yet restored
  HANDLE input;
  HANDLE output;
  DWORD savedMode;
  CONSOLE_CURSOR_INFO savedCursor;
  WORD outsideAttribute;  // the buffer's fill colours, for cells outside the grid
  SMALL_RECT window;      // the visible window, as last read
  int cursorColumn;       // the console's cursor in the window; -1 unknown
  int cursorRow;
  int failedReads;  // consecutive reads that failed
  DeviceKey key;    // the last keystroke read, and how often it is still due
  int repeatsLeft;
  bool noticeShown;  // the notice for a too small window is up, at the current size
  HANDLE ctrlEvent;  // set by the Ctrl-C handler's thread
  // With PICK6_CONSOLE_WRITES in the environment, the restore says on
  // standard error the frames drawn, the WriteConsoleOutputW calls they
  // made and the keys delivered.
  bool countWrites;
  long frames;  // flushes that wrote cells
  long writes;
  long keys;
  BackendEndHook atEnd;  // start-up's, run once the console is restored
};

ConsoleRun run;
bool checked = false;  // BackendCheck found the console usable
// The handler's record of the first event, read by the main thread only
// after the event is set.
volatile LONG ctrlType = -1;
WinFront front;
WinPlan plan;
CHAR_INFO scratch[kDeviceMaxRows * kDeviceMaxColumns];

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
  CONSOLE_CURSOR_INFO info = run.savedCursor;
  info.bVisible = visible ? TRUE : FALSE;
  SetConsoleCursorInfo(run.output, &info);
}

void Repaint() {
  WinFrameInvalidate(&front);
  run.noticeShown = false;
  run.cursorColumn = -1;
}

// Reads the window again; a change means a repaint where it now is.
void FollowWindow() {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(run.output, &info)) return;
  const SMALL_RECT& now = info.srWindow;
  if (now.Left == run.window.Left && now.Top == run.window.Top && now.Right == run.window.Right &&
      now.Bottom == run.window.Bottom)
    return;
  run.window = now;
  Repaint();
}

// The dialogue draws in 80 x 25: below that the notice stands in.
bool TooSmall() { return BackendTooSmall(Width(run.window), Height(run.window)); }

// Writes one rectangle of front, in window coordinates, with one call.
bool WriteRect(const WinRect& rect) {
  int width = rect.right - rect.left + 1;
  int height = rect.bottom - rect.top + 1;
  for (int row = 0; row < height; ++row)
    for (int column = 0; column < width; ++column) {
      const WinCell& cell = front.cells[rect.top + row][rect.left + column];
      CHAR_INFO& out = scratch[row * width + column];
      out.Char.UnicodeChar = static_cast<WCHAR>(cell.character);
      out.Attributes = cell.attribute;
    }
  SMALL_RECT region{static_cast<SHORT>(run.window.Left + rect.left), static_cast<SHORT>(run.window.Top + rect.top),
                    static_cast<SHORT>(run.window.Left + rect.right), static_cast<SHORT>(run.window.Top + rect.bottom)};
  ++run.writes;
  return WriteConsoleOutputW(run.output, scratch, COORD{static_cast<SHORT>(width), static_cast<SHORT>(height)},
                             COORD{0, 0}, &region) != FALSE;
}

// Writes the plan's rectangles. After a failed write what the window shows
// is unknown: false, and the next frame repaints.
bool WritePlan() {
  for (int i = 0; i < plan.count; ++i)
    if (!WriteRect(plan.rects[i])) {
      Repaint();
      return false;
    }
  return true;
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
  if (plan.count > 0) ++run.frames;
}

void ShowNotice() {
  if (run.noticeShown) return;
  char notice[kBackendNoticeMax];
  int length = BackendNotice(notice, Width(run.window), Height(run.window));
  WinFrameNotice(notice, Width(run.window), Height(run.window), run.outsideAttribute, &front, &plan);
  if (!WritePlan()) return;
  run.cursorColumn = -1;
  PlaceCursor(std::min(length, Width(run.window) - 1), 0);
  run.cursorColumn = -1;  // the picture's next frame places it again
  run.noticeShown = true;
}

void Ring(int bells) {
  for (int i = 0; i < bells; ++i) Beep(kBellHz, kBellMs);
}

// Counts a failed read; a run of them means input is gone for good.
int FailedRead() {
  if (BackendReadFailed(&run.failedReads)) BackendEnd(kExitInputEnded);
  return 1;
}

void TakeRecord(const INPUT_RECORD& record) {
  if (record.EventType == WINDOW_BUFFER_SIZE_EVENT) Repaint();
  if (record.EventType != KEY_EVENT) return;  // mouse, focus and menu events
  const KEY_EVENT_RECORD& k = record.Event.KeyEvent;
  WinKeyEvent event{k.bKeyDown != FALSE, k.wRepeatCount,      k.wVirtualKeyCode,
                    k.wVirtualScanCode,  k.uChar.UnicodeChar, k.dwControlKeyState};
  run.repeatsLeft = WinKeyFromEvent(event, &run.key);
}

// Waits for an input record, a Ctrl-C or the window's next reading, and
// takes one record. Returns 0, or non-zero for a failed read.
int WaitAndRead() {
  HANDLE handles[2] = {run.input, run.ctrlEvent};
  DWORD woke = WaitForMultipleObjects(2, handles, FALSE, kWindowPollMs);
  if (woke == WAIT_TIMEOUT || woke == WAIT_OBJECT_0 + 1) return 0;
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
    FollowWindow();
    if (TooSmall()) {
      run.repeatsLeft = 0;  // nothing may be answered unseen
    } else if (run.repeatsLeft > 0) {
      --run.repeatsLeft;
      *key = run.key;
      ++run.keys;
      return 0;
    }
    BackendFlush();
    if (int failed = WaitAndRead()) return failed;
  }
}

// Gives the shell a fresh line below the picture; the line that scrolls in
// takes the buffer's own colours, which the run never changes.
void MoveBelowPicture() {
  PlaceCursor(0, Height(run.window) - 1);
  DWORD written = 0;
  WriteConsoleW(run.output, L"\r\n", 2, &written, nullptr);
}

}  // namespace

void BackendArguments(int*, char***) {}

// Rows in lines that end in LF, as on Linux, rather than the C library's
// CR LF.
void BackendRowsOutput() { _setmode(_fileno(stdout), _O_BINARY); }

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
  run.output = output;
  run.savedMode = mode;
  run.outsideAttribute = info.wAttributes;
  run.window = info.srWindow;
  checked = true;
  return 0;
}

int BackendStart(BackendEndHook atEnd) {
  if (!checked)
    if (int status = BackendCheck()) return status;
  if (!GetConsoleCursorInfo(run.output, &run.savedCursor)) return BackendRefuse("cannot read the console's cursor");
  run.ctrlEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (run.ctrlEvent == nullptr || !SetConsoleCtrlHandler(OnCtrl, TRUE))
    return BackendRefuse("cannot set up Ctrl-C handling");
  run.countWrites = std::getenv("PICK6_CONSOLE_WRITES") != nullptr;
  run.atEnd = atEnd;
  Repaint();
  std::atexit(BackendRestore);
  if (!SetConsoleMode(run.input, kRunInputMode)) return BackendRefuse("cannot set the console's input mode");
  run.active = true;
  ShowCursor(true);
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

void BackendRestore() {
  if (!run.active) return;
  BackendFlush();
  // The quit key leaves the cursor at the start of a row for the shell; any
  // other way out leaves it inside the picture.
  if (DevScreen().cursorColumn != 0) MoveBelowPicture();
  run.active = false;
  FlushConsoleInputBuffer(run.input);
  SetConsoleMode(run.input, run.savedMode);
  SetConsoleCursorInfo(run.output, &run.savedCursor);
  if (run.countWrites)
    std::fprintf(stderr, "pick6: %ld frames, %ld WriteConsoleOutputW calls, %ld keys\n", run.frames, run.writes,
                 run.keys);
}

void BackendEnd(int status) {
  BackendRestore();
  // Once only, should the hook itself end the run.
  if (BackendEndHook atEnd = run.atEnd) {
    run.atEnd = nullptr;
    atEnd();
  }
  std::exit(status);
}
