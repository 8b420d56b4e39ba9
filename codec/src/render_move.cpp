// The renderer's cursor moves: the cache of expansions and the choice.
#include "render_move.h"

#include <cstring>

#include "device.h"
#include "sendable.h"

namespace {

// One cached expansion, valid while its stamp is the cache's.
struct Slot {
  uint16_t stamp;
  DescString text;
};

// The parametrised capabilities by their one parameter, up to a count or
// coordinate of the largest grid; cup by row and column.
constexpr int kCounted = kDescIch - kDescHpa + 1;
constexpr int kMaxParameter = kDeviceMaxColumns > kDeviceMaxRows ? kDeviceMaxColumns : kDeviceMaxRows;

struct MoveCache {
  uint16_t stamp;
  DescFormat formats[kDescIch + 1];  // what the slots were expanded from
  Slot cup[kDeviceMaxRows][kDeviceMaxColumns];
  Slot counted[kCounted][kMaxParameter + 1];
};

// Static: a frame asks for the same few moves again and again, and start-up
// must not pay for expanding the ones it never asks for.
MoveCache cache;
DescString uncached;

bool SameFormat(const DescFormat& a, const DescFormat& b) {
  return a.size == b.size && std::memcmp(a.text, b.text, a.size) == 0;
}

const DescString& Fill(Slot* slot, const TerminalDescription& terminal, int capability, const int* params, int count) {
  if (slot->stamp != cache.stamp) {
    DescSendable(terminal.formats[capability], params, count, &slot->text);
    slot->stamp = cache.stamp;
  }
  return slot->text;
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
  int size = MoveExpansion(t, capability, a).size;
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

void MoveCacheFor(const TerminalDescription& terminal) {
  bool same = cache.stamp != 0;
  for (int cap = 0; cap <= kDescIch && same; ++cap) same = SameFormat(cache.formats[cap], terminal.formats[cap]);
  if (same) return;
  for (int cap = 0; cap <= kDescIch; ++cap) cache.formats[cap] = terminal.formats[cap];
  if (++cache.stamp == 0) {
    // After 65535 descriptions a stamp comes round again: start afresh.
    std::memset(cache.cup, 0, sizeof cache.cup);
    std::memset(cache.counted, 0, sizeof cache.counted);
    cache.stamp = 1;
  }
}

const DescString& MoveExpansion(const TerminalDescription& terminal, int capability, int a, int b) {
  if (capability == kDescCup) {
    const int params[2] = {a, b};
    if (a >= 0 && a < kDeviceMaxRows && b >= 0 && b < kDeviceMaxColumns)
      return Fill(&cache.cup[a][b], terminal, capability, params, 2);
    DescSendable(terminal.formats[capability], params, 2, &uncached);
    return uncached;
  }
  if (capability >= kDescHpa && capability <= kDescIch && a >= 0 && a <= kMaxParameter)
    return Fill(&cache.counted[capability - kDescHpa][a], terminal, capability, &a, 1);
  DescSendable(terminal.formats[capability], &a, 1, &uncached);
  return uncached;
}

Move MoveBest(const TerminalDescription& t, int fromColumn, int fromRow, int column, int row) {
  Move best{kMoveNone, 0, {}};
  int cup = MoveExpansion(t, kDescCup, row, column).size;
  Part absolute{true, {kDescCup, row, column}, cup > 0 ? cup : kMoveNone};
  Offer(&best, &absolute, 1);
  if (t.sent[kDescHome].size > 0) {
    Part parts[3] = {Fixed(t, kDescHome), Vertical(t, 0, row), Horizontal(t, 0, column)};
    Offer(&best, parts, 3);
  }
  if (fromRow < 0) fromColumn = -1;
  if (fromRow >= 0 && t.sent[kDescCr].size > 0) {
    // CR first: it also ends a wait for a wrap, on every terminal.
    Part parts[3] = {Fixed(t, kDescCr), Vertical(t, fromRow, row), Horizontal(t, 0, column)};
    Offer(&best, parts, 3);
  }
  if (fromColumn >= 0) {
    Part parts[2] = {Vertical(t, fromRow, row), Horizontal(t, fromColumn, column)};
    Offer(&best, parts, 2);
  } else {
    Part parts[2] = {Horizontal(t, -1, column), Vertical(t, fromRow, row)};
    Offer(&best, parts, 2);
  }
  return best;
}
