// The renderer's cursor moves: the cache of expansions and the choice.
#include "render_move.h"

#include <cstring>

#include "sendable.h"

namespace {

// One cached expansion: of capability for parameters a and b, valid while
// its stamp is the cache's.
struct Slot {
  uint16_t stamp;
  uint8_t capability;
  uint8_t a;
  uint8_t b;
  DescString text;
};

// Direct-mapped by capability and parameters: a frame asks for the same few
// moves again and again, and a small table is only a few pages for
// start-up to touch, where one slot for every cell would be one a row.
constexpr int kSlotBits = 8;
constexpr int kLargestParameter = 255;

struct MoveCache {
  uint16_t stamp;
  DescFormat formats[kDescIch + 1];  // what the slots were expanded from
  Slot slots[1 << kSlotBits];
};

MoveCache cache;
DescString uncached;

Slot* SlotFor(int capability, int a, int b) {
  uint32_t key = static_cast<uint32_t>(capability) << 16 | static_cast<uint32_t>(a) << 8 | static_cast<uint32_t>(b);
  return &cache.slots[(key * 2654435761u) >> (32 - kSlotBits)];
}

bool SameFormat(const DescFormat& a, const DescFormat& b) {
  return a.size == b.size && std::memcmp(a.text, b.text, a.size) == 0;
}

// One way of doing part of a move: a step, or none at no cost.
struct Part {
  bool any;
  MoveStep step;
  int cost;
};

constexpr Part kNoPart = {false, {0, 0, 0}, 0};

void Consider(Part* best, MoveStep step, int cost) {
  if (cost < best->cost) *best = Part{true, step, cost};
}

// A capability without parameters sent times times.
int Repeated(const TerminalDescription& t, int capability, int times) {
  int size = t.sent[capability].size;
  return size > 0 ? size * times : kMoveNone;
}

int Expanded(const TerminalDescription& t, int capability, int a) {
  int size = RenderMoveExpansion(t, capability, a).size;
  return size > 0 ? size : kMoveNone;
}

// The cheapest way from row from (-1 unknown) to row to.
Part Vertical(const TerminalDescription& t, int from, int to) {
  if (from == to) return kNoPart;
  Part best{true, {0, 0, 0}, kMoveNone};
  int rows = to - from;
  if (from >= 0 && rows > 0) {
    if (t.lineFeedDown) Consider(&best, {kMoveLineFeed, rows, 0}, rows);
    Consider(&best, {kDescCud1, rows, 0}, Repeated(t, kDescCud1, rows));
    Consider(&best, {kDescCud, rows, 0}, Expanded(t, kDescCud, rows));
  } else if (from >= 0) {
    Consider(&best, {kDescCuu1, -rows, 0}, Repeated(t, kDescCuu1, -rows));
    Consider(&best, {kDescRi, -rows, 0}, Repeated(t, kDescRi, -rows));
    Consider(&best, {kDescCuu, -rows, 0}, Expanded(t, kDescCuu, -rows));
  }
  Consider(&best, {kDescVpa, to, 0}, Expanded(t, kDescVpa, to));
  return best;
}

// The cheapest way from column from (-1 unknown) to column to on one row.
Part Horizontal(const TerminalDescription& t, int from, int to) {
  if (from == to) return kNoPart;
  Part best{true, {0, 0, 0}, kMoveNone};
  int columns = to - from;
  if (from >= 0 && columns > 0) {
    Consider(&best, {kDescCuf1, columns, 0}, Repeated(t, kDescCuf1, columns));
    Consider(&best, {kDescCuf, columns, 0}, Expanded(t, kDescCuf, columns));
  } else if (from >= 0) {
    Consider(&best, {kDescCub1, -columns, 0}, Repeated(t, kDescCub1, -columns));
    Consider(&best, {kDescCub, -columns, 0}, Expanded(t, kDescCub, -columns));
  }
  if (to == 0) Consider(&best, {kDescCr, 1, 0}, Repeated(t, kDescCr, 1));
  Consider(&best, {kDescHpa, to, 0}, Expanded(t, kDescHpa, to));
  return best;
}

// Takes the parts, in order, as the move where they cost less than it.
void Offer(Move* best, const Part* parts, int count) {
  int cost = 0;
  for (int i = 0; i < count; ++i) cost += parts[i].cost;
  if (cost > kMoveMaxCost || cost >= best->cost) return;
  Move move{cost, 0, {}};
  for (int i = 0; i < count; ++i)
    if (parts[i].any) move.step[move.steps++] = parts[i].step;
  *best = move;
}

Part Fixed(const TerminalDescription& t, int capability) {
  return Part{true, {capability, 1, 0}, Repeated(t, capability, 1)};
}

}  // namespace

void RenderMoveCacheFor(const TerminalDescription& terminal) {
  bool same = cache.stamp != 0;
  for (int cap = 0; cap <= kDescIch && same; ++cap) same = SameFormat(cache.formats[cap], terminal.formats[cap]);
  if (same) return;
  for (int cap = 0; cap <= kDescIch; ++cap) cache.formats[cap] = terminal.formats[cap];
  if (++cache.stamp == 0) {
    // After 65535 descriptions a stamp comes round again: start afresh.
    std::memset(cache.slots, 0, sizeof cache.slots);
    cache.stamp = 1;
  }
}

const DescString& RenderMoveExpansion(const TerminalDescription& terminal, int capability, int a, int b) {
  const int params[2] = {a, b};
  int count = capability == kDescCup ? 2 : 1;
  if (a < 0 || a > kLargestParameter || b < 0 || b > kLargestParameter) {
    DescSendable(terminal.formats[capability], params, count, &uncached);
    return uncached;
  }
  Slot* slot = SlotFor(capability, a, b);
  if (slot->stamp != cache.stamp || slot->capability != capability || slot->a != a || slot->b != b) {
    slot->stamp = cache.stamp;
    slot->capability = static_cast<uint8_t>(capability);
    slot->a = static_cast<uint8_t>(a);
    slot->b = static_cast<uint8_t>(b);
    DescSendable(terminal.formats[capability], params, count, &slot->text);
  }
  return slot->text;
}

Move RenderMoveBest(const TerminalDescription& t, int fromColumn, int fromRow, int column, int row) {
  Move best{kMoveNone, 0, {}};
  int cup = RenderMoveExpansion(t, kDescCup, row, column).size;
  Part absolute{true, {kDescCup, row, column}, cup > 0 ? cup : kMoveNone};
  Offer(&best, &absolute, 1);
  if (fromRow < 0) fromColumn = -1;
  // Each part once: the ways below share them.
  Part fromLeft = Horizontal(t, 0, column);
  Part down = Vertical(t, fromRow, row);
  if (t.sent[kDescHome].size > 0) {
    Part parts[3] = {Fixed(t, kDescHome), Vertical(t, 0, row), fromLeft};
    Offer(&best, parts, 3);
  }
  if (fromRow >= 0 && t.sent[kDescCr].size > 0) {
    // CR first: it also ends a wait for a wrap, on every terminal.
    Part parts[3] = {Fixed(t, kDescCr), down, fromLeft};
    Offer(&best, parts, 3);
  }
  // With the column unknown, only an absolute way across, and that first.
  Part parts[2] = {fromColumn >= 0 ? down : Horizontal(t, -1, column),
                   fromColumn >= 0 ? Horizontal(t, fromColumn, column) : down};
  Offer(&best, parts, 2);
  return best;
}
