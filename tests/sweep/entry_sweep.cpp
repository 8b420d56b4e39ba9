// Whole sessions on terminfo entries: for each entry named (on the command
// line, else one a line on standard input), the dialogue runs a scripted
// session on the grid, and before every key read the frame pick6 would send
// is built from the description the terminal layer reads of that entry and
// played on a model terminal of 80 x 25 that reads the entry's own strings,
// in a stale picture to start. An entry is right when, at every wait, the
// model shows the grid exactly (glyphs, colours where the entry has them,
// cursor) and saw nothing its entry does not define, rang the bells it was
// given, and at the end, after the restore, shows the cursor, its default
// colours and its own autowrap, with no restore string sent twice.
//
// Prints one line per entry that is not right, with the first thing wrong,
// and a count at the end; exits 1 when any is not right. Entries without
// cup are left out, as the database's own can't place a cursor.
//
// The session: 4, 9, Enter, the range line's key, twenty kept rows with the
// tenth rejected once, the full-screen message's key, the first row of the
// next screen, Q.
#include <algorithm>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "backend_port.h"
#include "clock.h"
#include "console.h"
#include "description.h"
#include "device.h"
#include "model_render.h"
#include "model_terminal.h"
#include "pick.h"
#include "random.h"
#include "render.h"
#include "terminfo.h"

namespace {

constexpr int kColumns = 80;
constexpr int kRows = 25;

// Thrown to bring the never-returning dialogue back: at the quit, or by a
// check that failed.
struct Quit {};
struct Wrong {
  std::string what;
};

struct Sweep {
  ModelEntry entry;
  TerminalDescription description;
  ModelTerminal model{ModelEntry{}, kColumns, kRows, true};
  RenderFront front;
  RenderOutput out;
  std::string keys;
  size_t next;
  int waits;
  std::string exitBytes;  // the last frame and the restore
  std::string lastFrame;
};
Sweep sweep;

// The frame the terminal layer would send now, played on the model.
std::string Flush() {
  RenderTarget target{kColumns, kRows, true, &sweep.description};
  int bells = std::min(DevTakeBells(), kBackendMaxBells);
  int before = sweep.model.Bells();
  RenderFrame(DevScreen(), bells, &sweep.front, target, &sweep.out);
  if (sweep.out.overflow) throw Wrong{"the frame overflowed"};
  std::string bytes(sweep.out.bytes, sweep.out.size);
  sweep.lastFrame = bytes;
  sweep.model.Play(bytes);
  std::string mismatch = model_render::Mismatch(sweep.model, sweep.entry, DevScreen(), true);
  if (!mismatch.empty()) throw Wrong{"wait " + std::to_string(sweep.waits) + ": " + mismatch};
  if (sweep.model.Bells() - before != bells) throw Wrong{"wait " + std::to_string(sweep.waits) + ": bells"};
  return bytes;
}

int SweepKeySource(DeviceKey* key) {
  Flush();
  ++sweep.waits;
  if (sweep.next == sweep.keys.size()) throw Wrong{"the session did not end at its Q"};
  *key = DeviceKey{static_cast<uint8_t>(sweep.keys[sweep.next++]), 0};
  return 0;
}

void SweepExit(int) { throw Quit{}; }

int FixedClock(RndDateTime* now) {
  *now = RndDateTime{1993, 12, 5, 12, 0, static_cast<int>(sweep.next % 60)};
  return 0;
}

// The way out, as the terminal layer takes it after the quit: the last
// frame, then the restore; the model shows the terminal given back.
void GiveBack() {
  sweep.exitBytes = Flush();
  RenderRestore(&sweep.description, &sweep.front, &sweep.out);
  std::string restore(sweep.out.bytes, sweep.out.size);
  sweep.exitBytes += restore;
  sweep.model.Play(restore);
  const ModelTerminal& m = sweep.model;
  if (!m.Faults().empty()) throw Wrong{"restore: " + m.FaultText()};
  if (!m.CursorVisible()) throw Wrong{"restore: the cursor hidden"};
  if (m.Autowrap() != sweep.entry.autowrap) throw Wrong{"restore: autowrap not the entry's"};
  if (model_render::ColoursOf(sweep.entry) > 0 && model_render::Has(sweep.entry, "sgr0") &&
      (m.Pen().background != kModelDefault || m.Pen().foreground != kModelDefault || m.Pen().bold || m.Pen().blink))
    throw Wrong{"restore: the colours not the terminal's own"};
  for (const char* name : {"cnorm", "smam", "op"}) {
    auto found = sweep.entry.strings.find(name);
    if (found == sweep.entry.strings.end()) continue;
    std::string sent = Unpadded(found->second.c_str());
    size_t first = sweep.exitBytes.find(sent);
    if (!sent.empty() && first != std::string::npos && sweep.exitBytes.find(sent, first + 1) != std::string::npos)
      throw Wrong{std::string("restore: ") + name + " sent twice on the way out"};
  }
}

// The first thing wrong on entry name, empty when it is right.
std::string Run(const std::string& name) {
  std::optional<ModelEntry> entry = ModelEntryFromDatabase(name);
  if (!entry) return "not in the database";
  sweep.entry = *entry;
  sweep.description = TermReadDescription(name.c_str());
  if (!sweep.description.placesCursor) return "refused: cannot place the cursor";
  if (!RenderReserve(kColumns, kRows, kBackendMaxBells, &sweep.description, &sweep.front, &sweep.out)) return "no room";
  RenderInvalidate(&sweep.front);
  sweep.model.Reset(sweep.entry, kColumns, kRows, true);
  sweep.model.FillJunk(static_cast<uint32_t>(name.size()));
  sweep.keys = "49\rk" + std::string(9, 'k') + "n" + std::string(11, 'k') + "kQ";
  sweep.next = 0;
  sweep.waits = 0;
  DevReset(kColumns, kRows);
  ConReset();
  DevAttachKeySource(SweepKeySource);
  ConInit();
  enteredUpper = 0;
  rangeLimit = 0;
  RndSeed(1);
  RndZoneSetupFrom("UTC0");
  RndSetClockReader(FixedClock);
  PickSetExit(SweepExit);
  try {
    try {
      PickMain();
      return "PickMain returned";
    } catch (const Quit&) {
    }
    if (sweep.next != sweep.keys.size()) return "quit before the session's Q";
    GiveBack();
  } catch (const Wrong& wrong) {
    return wrong.what;
  }
  return "";
}

// Whether the database's entry name has cup.
bool HasCup(const std::string& name) {
  std::optional<ModelEntry> entry = ModelEntryFromDatabase(name);
  return entry && model_render::Has(*entry, "cup");
}

// bytes with the controls escaped, for a person to read.
std::string Escaped(const std::string& bytes) {
  std::string text;
  for (char byte : bytes) {
    const auto c = static_cast<unsigned char>(byte);
    char escaped[8];
    std::snprintf(escaped, sizeof escaped, c < 0x20 || c >= 0x7f ? "\\x%02x" : "%c", c);
    text += escaped;
  }
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  // -v: with each entry that is not right, the frame that showed it, and
  // the model's screen after it.
  bool verbose = argc > 1 && std::string(argv[1]) == "-v";
  std::vector<std::string> names(argv + 1 + verbose, argv + argc);
  if (names.empty())
    for (std::string line; std::getline(std::cin, line);)
      if (!line.empty()) names.push_back(line);
  int entries = 0, right = 0;
  for (const std::string& name : names) {
    if (!HasCup(name)) continue;
    ++entries;
    std::string wrong = Run(name);
    if (wrong.empty()) {
      ++right;
      continue;
    }
    // One line each: a fault's text may run over several.
    for (char& c : wrong)
      if (c == '\n') c = ' ';
    std::printf("%s: %s\n", name.c_str(), wrong.c_str());
    if (!verbose) continue;
    std::printf("  frame: %s\n", Escaped(sweep.lastFrame).c_str());
    for (int row = 0; row < kRows; ++row) std::printf("  |%s|\n", sweep.model.RowText(row).c_str());
  }
  std::printf("%d entries with cup: %d right, %d not\n", entries, right, entries - right);
  return right == entries ? 0 : 1;
}
