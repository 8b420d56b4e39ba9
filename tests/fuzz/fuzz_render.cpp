// Feeds the renderer sequences of grids made from the fuzzer's bytes, on
// terminals of every kind (the built-in dialect and real entries from the
// system's database), and plays every frame on the model terminal of that
// entry.
//
// Compares, after every frame:
//   - the frame with its buffer: it fitted;
//   - what the model saw with its entry: nothing the entry does not define,
//     and no scroll;
//   - what it shows with the grid: each cell's glyph, its colours where the
//     entry has them, the cursor where the grid's stands (clamped), shown;
//   - the bells it rang with the frame's, as many as it was given;
//   - after a notice, the top row with the notice's text alone, and the
//     next frame's picture with the grid.
// Leaves alone (model_render::Mismatch, whose rules have unit tests in
// fuzz_rules_test): the bottom-right cell of an entry that wraps at once
// and cannot insert, which no frame may write; colours on an entry without
// them; a blank's foreground, which shows nowhere; bold and blink where the
// entry cannot show them; the rows of the notice below its own.
//
// Input: a flags byte (the terminal, UTF-8 or ASCII, the grid's size
// against the terminal's), then commands, each a byte whose low three bits
// say what it does with the bytes after it:
//   0 row column length character attribute   a run of one cell over and over
//   1 character attribute                      the whole grid
//   2 column row                               the grid's cursor
//   3 bells                                    a frame
//   4 seed                                     the terminal forgets what it
//                                              shows (a stop, a resize) and
//                                              holds junk
//   5 bells                                    the notice, then a frame
//   6 row column length attribute              a run of blanks, spaces and
//                                              byte 0 in several shades
//   7 row column character attribute           one cell
// and a last frame at the end.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "description.h"
#include "device.h"
#include "model_render.h"
#include "model_terminal.h"
#include "render.h"

namespace {

constexpr int kColumns = 24;  // the model terminal's size
constexpr int kRows = 8;

struct Terminal {
  std::string name;
  ModelEntry entry;
  TerminalDescription description;
};

// The terminals, loaded once: the built-in dialect, the entries the
// database holds, ansi without its insert, so that its bottom-right cell is
// left, and entries of the forms the common ones lack: direct colour,
// strings of 200 bytes and more, codes in strings without parameters.
const std::vector<Terminal>& Terminals() {
  static const std::vector<Terminal> terminals = [] {
    std::vector<Terminal> loaded;
    loaded.push_back({"built-in", model_render::BuiltInEntry(), DescBuiltIn()});
    for (const char* name : {"xterm-256color", "screen-256color", "linux", "vt100", "vt52", "ansi"}) {
      std::optional<ModelEntry> entry = ModelEntryFromDatabase(name);
      if (!entry) continue;
      loaded.push_back({name, *entry, model_render::DescriptionOf(*entry)});
      if (std::string(name) == "ansi") {
        entry->strings.erase("ich");
        loaded.push_back({"ansi without ich", *entry, model_render::DescriptionOf(*entry)});
      }
      if (std::string(name) == "xterm-256color") {
        ModelEntry direct = model_render::XtermDirect(*entry);
        loaded.push_back({"xterm-direct", direct, model_render::DescriptionOf(direct)});
      }
    }
    for (const auto& [name, entry] :
         {std::pair("viewdata", model_render::Viewdata()), std::pair("st52-color", model_render::St52Color()),
          std::pair("tek4105a", model_render::Tek4105a())})
      loaded.push_back({name, entry, model_render::DescriptionOf(entry)});
    return loaded;
  }();
  return terminals;
}

DeviceCell gridCells[kDeviceMaxRows][kDeviceMaxColumns];
DeviceScreen grid = {0, 0, 0, 0, false, 0, gridCells};
RenderFront front;
RenderOutput out;

struct Input {
  const uint8_t* data;
  size_t size;
  size_t at;
  int Next() { return at < size ? data[at++] : 0; }
};

[[noreturn]] void Fail(const Terminal& terminal, const std::string& what) {
  std::fprintf(stderr, "render check failed on %s: %s\n", terminal.name.c_str(), what.c_str());
  std::abort();
}

// One frame, played and checked.
void Run(const Terminal& terminal, const RenderTarget& target, ModelTerminal* model, int bells, bool utf8) {
  int before = model->Bells();
  RenderFrame(grid, bells, &front, target, &out);
  if (out.overflow) Fail(terminal, "the frame overflowed");
  model->Play(out.bytes, out.size);
  std::string mismatch = model_render::Mismatch(*model, terminal.entry, grid, utf8);
  if (!mismatch.empty()) Fail(terminal, mismatch);
  if (model->Bells() - before != bells) Fail(terminal, "bells");
}

// The notice, played and checked.
void Notice(const Terminal& terminal, const RenderTarget& target, ModelTerminal* model, int bells) {
  const char* text = "pick6 needs 80 x 25; this terminal is 24 x 8";
  RenderNotice(text, bells, &front, target, &out);
  model->Play(out.bytes, out.size);
  if (!model->Faults().empty()) Fail(terminal, "notice: " + model->FaultText());
  std::string shown = model->RowText(0);
  std::string expected = std::string(text).substr(0, kColumns - 1);
  expected.resize(kColumns, ' ');
  if (shown != expected) Fail(terminal, "notice shows \"" + shown + "\"");
  if (front.valid) Fail(terminal, "the front still valid after the notice");
}

// A run of length cells from (column, row), cut at the grid's edge; with
// shades, blanks in the cell's background with the next bytes' shades.
void Paint(int row, int column, int length, DeviceCell cell, bool shades, Input* input) {
  if (row >= grid.rows || column >= grid.columns) return;
  for (int c = column; c < std::min(grid.columns, column + length); ++c) {
    grid.cells[row][c] = cell;
    if (shades) {
      int shade = input->Next();
      grid.cells[row][c] = DeviceCell{static_cast<uint8_t>(shade & 1 ? 0 : ' '),
                                      static_cast<uint8_t>((cell.attribute & 0x70) | (shade & 0x8F))};
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::vector<Terminal>& terminals = Terminals();
  Input input{data, size, 0};
  int flags = input.Next();
  const Terminal& terminal = terminals[static_cast<size_t>(flags & 0x0F) % terminals.size()];
  bool utf8 = (flags & 0x10) == 0;
  // The grid as large as the terminal, smaller (a grown terminal), or larger (clipped).
  static const int kSizes[3][2] = {{kColumns, kRows}, {kColumns - 4, kRows - 2}, {kColumns + 6, kRows + 2}};
  const int* gridSize = kSizes[(flags >> 5) % 3];
  grid.columns = gridSize[0];
  grid.rows = gridSize[1];
  grid.cursorColumn = grid.cursorRow = 0;
  for (int r = 0; r < grid.rows; ++r)
    for (int c = 0; c < grid.columns; ++c) grid.cells[r][c] = DeviceCell{' ', 0x1F};
  RenderInvalidate(&front);
  ModelTerminal model(terminal.entry, kColumns, kRows, utf8);
  model.FillJunk(static_cast<uint32_t>(size));
  RenderTarget target{kColumns, kRows, utf8, &terminal.description};
  if (!RenderReserve(kColumns, kRows, 20, &terminal.description, &front, &out)) Fail(terminal, "no room");
  while (input.at < input.size) {
    int command = input.Next();
    switch (command & 7) {
      case 0: {
        int row = input.Next() % grid.rows, column = input.Next() % grid.columns, length = input.Next() % 40;
        DeviceCell cell{static_cast<uint8_t>(input.Next()), static_cast<uint8_t>(input.Next())};
        Paint(row, column, length, cell, false, &input);
        break;
      }
      case 1: {
        DeviceCell cell{static_cast<uint8_t>(input.Next()), static_cast<uint8_t>(input.Next())};
        for (int r = 0; r < grid.rows; ++r) Paint(r, 0, grid.columns, cell, false, &input);
        break;
      }
      case 2:
        grid.cursorColumn = input.Next() % (grid.columns + 4) - 2;
        grid.cursorRow = input.Next() % (grid.rows + 4) - 2;
        break;
      case 3: Run(terminal, target, &model, input.Next() % 20, utf8); break;
      case 4:
        RenderInvalidate(&front);
        model.FillJunk(static_cast<uint32_t>(input.Next()));
        break;
      case 5:
        Notice(terminal, target, &model, input.Next() % 3);
        Run(terminal, target, &model, 0, utf8);
        break;
      case 6: {
        int row = input.Next() % grid.rows, column = input.Next() % grid.columns, length = input.Next() % 40;
        Paint(row, column, length, DeviceCell{' ', static_cast<uint8_t>(input.Next())}, true, &input);
        break;
      }
      default: {
        int row = input.Next() % grid.rows, column = input.Next() % grid.columns;
        Paint(row, column, 1, DeviceCell{static_cast<uint8_t>(input.Next()), static_cast<uint8_t>(input.Next())}, false,
              &input);
        break;
      }
    }
  }
  Run(terminal, target, &model, 0, utf8);
  return 0;
}
