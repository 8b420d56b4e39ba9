// The renderer's cursor moves: the cache of expansions and the choice.
#include "render_move.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "params.h"

namespace {

// Room in a slot for an expansion: nearly every move's fits; a longer one
// is expanded again each time it is asked for.
constexpr int kSlotBytes = 26;

// One cached expansion: of capability for parameters p1 and p2, valid while
// its stamp is the cache's.
struct Slot {
  uint16_t stamp;
  uint8_t capability;
  uint8_t p1;
  uint8_t p2;
  uint8_t size;
  char bytes[kSlotBytes];
};

// Direct-mapped by capability and parameters: a frame asks for the same few
// moves again and again, and a small table is few pages for start-up to
// touch, where one slot for every cell would be one a row.
constexpr int kSlotBits = 8;
constexpr int kLargestParameter = 255;

// What a capability's format is made of, where it takes the form nearly
// every entry's moves take (literal bytes, %i before any parameter, %p1%d,
// %p2%d: DescExpandSimple's): its expansion's length is then its literal
// bytes and the digits of its parameters, known without expanding it.
struct Shape {
  bool simple;
  bool plusOne;  // %i: the parameters count from 1
  int literals;
  int p1Uses;
  int p2Uses;
};

struct MoveCache {
  uint16_t stamp;
  uint32_t description;  // the id of the description the slots were expanded from
  Shape shapes[kDescFirstFixed];
  Slot slots[1 << kSlotBits];
};

MoveCache cache;
// An expansion that no slot keeps; room made by RenderMoveReserve.
char* uncached;
size_t uncachedRoom;

Shape ShapeOf(const char* format) {
  Shape shape{true, false, 0, 0, 0};
  for (const char* f = format; *f;) {
    if (*f == '$' && f[1] == '<') return Shape{};
    if (*f != '%') {
      ++shape.literals;
      ++f;
    } else if (f[1] == 'i' && shape.p1Uses + shape.p2Uses == 0) {
      shape.plusOne = true;
      f += 2;
    } else if (f[1] == 'p' && (f[2] == '1' || f[2] == '2') && f[3] == '%' && f[4] == 'd') {
      ++(f[2] == '1' ? shape.p1Uses : shape.p2Uses);
      f += 5;
    } else {
      return Shape{};
    }
  }
  return shape;
}

int Digits(int value) {
  int digits = 1;
  for (; value >= 10; value /= 10) ++digits;
  return digits;
}

Slot* SlotFor(int capability, int p1, int p2) {
  uint32_t key = static_cast<uint32_t>(capability) << 16 | static_cast<uint32_t>(p1) << 8 | static_cast<uint32_t>(p2);
  return &cache.slots[(key * 2654435761u) >> (32 - kSlotBits)];
}

// Expands capability for p1 (and p2) into out; its size, 0 where it fails or
// does not fit.
int Expand(const TerminalDescription& t, int capability, int p1, int p2) {
  if (t.formats[capability].size == 0) return 0;
  const int params[2] = {p1, p2};
  int capacity = static_cast<int>(std::min(uncachedRoom, static_cast<size_t>(t.moveLimit) + 1));
  int size =
      DescExpand(DescFormatText(t, capability), params, capability == kDescCup ? 2 : 1, nullptr, uncached, capacity);
  return size > 0 ? size : 0;
}

// One way of doing part of a move: a step, or none at no cost.
struct Part {
  bool any;
  MoveStep step;
  int cost;
};

constexpr Part kNoPart = {false, {0, 0, 0, 0}, 0};

void Consider(Part* best, MoveStep step, int cost) {
  if (cost < best->cost) *best = Part{true, step, cost};
}

// A capability without parameters sent times times.
int Repeated(const TerminalDescription& t, int capability, int times) {
  int64_t size = t.sent[capability].size;
  return size > 0 && size * times <= t.moveLimit ? static_cast<int>(size * times) : kMoveNone;
}

int Expanded(const TerminalDescription& t, int capability, int p1) {
  int size = RenderMoveCost(t, capability, p1);
  return size > 0 ? size : kMoveNone;
}

// The cheapest way from row from (-1 unknown) to row to.
Part Vertical(const TerminalDescription& t, int from, int to) {
  if (from == to) return kNoPart;
  Part best{true, {0, 0, 0, 0}, kMoveNone};
  int rows = to - from;
  if (from >= 0 && rows > 0) {
    if (t.lineFeedDown) Consider(&best, {kMoveLineFeed, rows, 0, 0}, rows);
    Consider(&best, {kDescCud1, rows, 0, 0}, Repeated(t, kDescCud1, rows));
    Consider(&best, {kDescCud, 1, rows, 0}, Expanded(t, kDescCud, rows));
  } else if (from >= 0) {
    Consider(&best, {kDescCuu1, -rows, 0, 0}, Repeated(t, kDescCuu1, -rows));
    Consider(&best, {kDescRi, -rows, 0, 0}, Repeated(t, kDescRi, -rows));
    Consider(&best, {kDescCuu, 1, -rows, 0}, Expanded(t, kDescCuu, -rows));
  }
  Consider(&best, {kDescVpa, 1, to, 0}, Expanded(t, kDescVpa, to));
  return best;
}

// The cheapest way from column from (-1 unknown) to column to on one row.
Part Horizontal(const TerminalDescription& t, int from, int to) {
  if (from == to) return kNoPart;
  Part best{true, {0, 0, 0, 0}, kMoveNone};
  int columns = to - from;
  if (from >= 0 && columns > 0) {
    Consider(&best, {kDescCuf1, columns, 0, 0}, Repeated(t, kDescCuf1, columns));
    Consider(&best, {kDescCuf, 1, columns, 0}, Expanded(t, kDescCuf, columns));
  } else if (from >= 0) {
    Consider(&best, {kDescCub1, -columns, 0, 0}, Repeated(t, kDescCub1, -columns));
    Consider(&best, {kDescCub, 1, -columns, 0}, Expanded(t, kDescCub, -columns));
  }
  if (to == 0) Consider(&best, {kDescCr, 1, 0, 0}, Repeated(t, kDescCr, 1));
  Consider(&best, {kDescHpa, 1, to, 0}, Expanded(t, kDescHpa, to));
  return best;
}

// Takes the parts, in order, as the move where they cost less than it and
// no more than limit.
void Offer(Move* best, const Part* parts, int count, int limit) {
  int cost = 0;
  for (int i = 0; i < count; ++i) cost += parts[i].cost;
  if (cost > limit || cost >= best->cost) return;
  Move move{cost, 0, {}};
  for (int i = 0; i < count; ++i)
    if (parts[i].any) move.step[move.steps++] = parts[i].step;
  *best = move;
}

Part Fixed(const TerminalDescription& t, int capability) {
  return Part{true, {capability, 1, 0, 0}, Repeated(t, capability, 1)};
}

}  // namespace

bool RenderMoveReserve(int limit) {
  size_t room = static_cast<size_t>(limit) + 1;
  if (room <= uncachedRoom) return true;
  char* grown = new (std::nothrow) char[room];
  if (!grown) return false;
  delete[] uncached;
  uncached = grown;
  uncachedRoom = room;
  return true;
}

void RenderMoveCacheFor(const TerminalDescription& terminal) {
  if (cache.stamp != 0 && cache.description == terminal.id) return;
  cache.description = terminal.id;
  for (int capability = 0; capability < kDescFirstFixed; ++capability)
    cache.shapes[capability] =
        terminal.formats[capability].size > 0 ? ShapeOf(DescFormatText(terminal, capability)) : Shape{};
  if (++cache.stamp == 0) {
    // After 65535 descriptions a stamp comes round again: start afresh.
    std::memset(cache.slots, 0, sizeof cache.slots);
    cache.stamp = 1;
  }
}

std::string_view RenderMoveExpansion(const TerminalDescription& terminal, int capability, int p1, int p2) {
  if (p1 < 0 || p1 > kLargestParameter || p2 < 0 || p2 > kLargestParameter) {
    int size = Expand(terminal, capability, p1, p2);
    return std::string_view(uncached, static_cast<size_t>(size));
  }
  Slot* slot = SlotFor(capability, p1, p2);
  if (slot->stamp != cache.stamp || slot->capability != capability || slot->p1 != p1 || slot->p2 != p2) {
    slot->stamp = cache.stamp;
    slot->capability = static_cast<uint8_t>(capability);
    slot->p1 = static_cast<uint8_t>(p1);
    slot->p2 = static_cast<uint8_t>(p2);
    int size = Expand(terminal, capability, p1, p2);
    // Longer than a slot: marked so, and expanded each time.
    slot->size = size < kSlotBytes ? static_cast<uint8_t>(size) : uint8_t{kSlotBytes};
    if (size < kSlotBytes) std::memcpy(slot->bytes, uncached, static_cast<size_t>(size));
    if (size >= kSlotBytes) return std::string_view(uncached, static_cast<size_t>(size));
  }
  if (slot->size == kSlotBytes) {
    int size = Expand(terminal, capability, p1, p2);
    return std::string_view(uncached, static_cast<size_t>(size));
  }
  return std::string_view(slot->bytes, slot->size);
}

int RenderMoveCost(const TerminalDescription& terminal, int capability, int p1, int p2) {
  const Shape& shape = cache.shapes[capability];
  if (!shape.simple || p1 < 0 || p2 < 0 || p1 > kLargestParameter || p2 > kLargestParameter)
    return static_cast<int>(RenderMoveExpansion(terminal, capability, p1, p2).size());
  // Only cup takes a second parameter: the others' %p2 reads as 0.
  int second = capability == kDescCup ? p2 : 0;
  int size = shape.literals + shape.p1Uses * Digits(p1 + shape.plusOne) + shape.p2Uses * Digits(second + shape.plusOne);
  // As the expansion, one that does not fit the room is none.
  int capacity = static_cast<int>(std::min(uncachedRoom, static_cast<size_t>(terminal.moveLimit) + 1));
  return size < capacity ? size : 0;
}

int RenderMoveLeast(const TerminalDescription& terminal, int capability) {
  if (terminal.formats[capability].size == 0) return 0;
  const Shape& shape = cache.shapes[capability];
  return shape.simple ? std::max(shape.literals + shape.p1Uses + shape.p2Uses, 1) : 1;
}

Move RenderMoveBest(const TerminalDescription& t, int fromColumn, int fromRow, int column, int row) {
  Move best{kMoveNone, 0, {}};
  int cup = RenderMoveCost(t, kDescCup, row, column);
  Part absolute{true, {kDescCup, 1, row, column}, cup > 0 ? cup : kMoveNone};
  Offer(&best, &absolute, 1, t.moveLimit);
  if (fromRow < 0) fromColumn = -1;
  // Each part once: the ways below share them.
  Part fromLeft = Horizontal(t, 0, column);
  Part down = Vertical(t, fromRow, row);
  if (t.sent[kDescHome].size > 0) {
    Part parts[3] = {Fixed(t, kDescHome), Vertical(t, 0, row), fromLeft};
    Offer(&best, parts, 3, t.moveLimit);
  }
  if (fromRow >= 0 && t.sent[kDescCr].size > 0) {
    // CR first: it also ends a wait for a wrap, on every terminal.
    Part parts[3] = {Fixed(t, kDescCr), down, fromLeft};
    Offer(&best, parts, 3, t.moveLimit);
  }
  // With the column unknown, only an absolute way across, and that first.
  Part parts[2] = {fromColumn >= 0 ? down : Horizontal(t, -1, column),
                   fromColumn >= 0 ? Horizontal(t, fromColumn, column) : down};
  Offer(&best, parts, 2, t.moveLimit);
  return best;
}
