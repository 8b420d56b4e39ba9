// The terminfo parameter language: a capability string with integer
// parameters expanded into the bytes a terminal is sent, as terminfo(5)
// describes it. Pure: no allocation, no globals, no library.
#pragma once

// Parameters a capability takes at most (%p1 to %p9).
constexpr int kDescMaxParameters = 9;

// Values the expansion stack holds at most; a string that pushes more fails.
constexpr int kDescStackDepth = 20;

// The static variables (%PA-%PZ, %gA-%gZ), which keep their values from one
// expansion to the next. The caller owns them, zero-initialised to start.
struct DescStatics {
  int value[26];
};

// Expands format with params[0..count) as %p1..%pcount (a parameter past
// count reads as 0) into out, followed by a terminating NUL, and returns the
// number of bytes before it. Returns -1, with out holding an empty string
// where capacity allows, when:
// - count is outside 0..kDescMaxParameters, or params is null with count > 0;
// - format holds a code the language lacks or one cut short (%z, %p0, %{x},
//   a % at the end), or asks for a string (%s, %l), which integer
//   parameters cannot give;
// - the stack would hold more than kDescStackDepth values, or a constant
//   does not fit an int;
// - the result and its NUL do not fit in capacity bytes.
// As the common implementations do: popping an empty stack gives 0; x / 0
// and x % 0 give 0; arithmetic wraps; %i adds 1 to the first two parameters
// once, however often it appears; %c of 0 gives the byte 0x80, which most
// terminals take as a null, so that the result stays a C string. statics
// may be null, when the static variables start at 0 and are dropped after.
// Padding marks ($<5>, $<2.5*/>) are left out of the result: nothing here
// times output, so a terminal would get them as literal bytes.
int DescExpand(const char* format, const int* params, int count, DescStatics* statics, char* out, int capacity);

// DescExpand without its fast path: the parameter machine alone, for
// every string. The same results, arguments and failures.
int DescExpandMachine(const char* format, const int* params, int count, DescStatics* statics, char* out, int capacity);

// DescExpand's fast path for the form nearly every entry's moves take
// (literal bytes, %i, %p1%d, %p2%d): the same result as DescExpand, or -2
// where format holds anything else, which DescExpand then runs in full; -1
// when the result does not fit. Checks none of DescExpand's arguments.
int DescExpandSimple(const char* format, const int* params, int count, char* out, int capacity);

// The end of the padding mark ("$<", digits with an optional '.', '*' and
// '/', then '>') that starts at text; null where none starts there.
const char* DescPaddingEnd(const char* text);
