// The field scanner: the two-character field of the range entry, and the
// rest of the small scanf it is.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "console_fixture.h"

namespace {

// The keys of a scan: text, then optionally one key of another kind.
enum class Tail { None, Extended, FailedRead };
constexpr uint8_t kF1 = 0x3B;
// No two-character field can read as -77, so n still holding it after the scan means ConScanf
// stored nothing.
constexpr int kUnchanged = -77;

// The tail is queued last, so the scan meets it right after the text, either in place of an ending
// key or as its first key.
void Type(std::string_view text, Tail tail) {
  TypeText(text);
  if (tail == Tail::Extended) TypeExtended(kF1);
  if (tail == Tail::FailedRead) TypeFailedRead();
}

// Cuts the blank cells that pad a screen row. A zero byte echoed for an extended key is not a
// space and stays, while an echoed typed blank is lost; there the cursor column alone shows it.
std::string TrimRight(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// The key that ends a field is echoed, then put back. With "123" the width of 2 is filled by 1 and
// 2, yet the 3 is read too: it shows on screen, moves the cursor to 13 and is the next key
// ConGetKey returns. A sign counts toward the width, so "-12" stores -1 and leaves the 2. In "
// \r4\r" the return skipped as white space moves the echo to column 0, where the 4 then lands.
TEST(ConScanf, TwoDigitFieldExamples) {
  struct Case {
    const char* keys;
    Tail tail;
    std::string shown;  // screen row 2 from column 0, the echo starting at column 10
    int cursorColumn;
    int n;
    int result;
    int keyLeft;
    bool scanCodePending;
  };
  const std::string at = std::string(10, ' ');
  const Case cases[] = {
      {"7\r", Tail::None, at + "7", 0, 7, 1, 13, false},
      {"12\r", Tail::None, at + "12", 0, 12, 1, 13, false},
      {"123", Tail::None, at + "123", 13, 12, 1, '3', false},
      {"-5\r", Tail::None, at + "-5", 0, -5, 1, 13, false},
      {"-12", Tail::None, at + "-12", 13, -1, 1, '2', false},
      {"+7\r", Tail::None, at + "+7", 0, 7, 1, 13, false},
      {"09\r", Tail::None, at + "09", 0, 9, 1, 13, false},
      {"a", Tail::None, at + "a", 11, kUnchanged, 0, 'a', false},
      {"-a", Tail::None, at + "-a", 12, kUnchanged, 0, 'a', false},
      {"7\b", Tail::None, at + "7", 10, 7, 1, 8, false},
      {" \r4\r", Tail::None, "4", 0, 4, 1, 13, false},
      {"", Tail::Extended, at + std::string(1, '\0'), 11, kUnchanged, 0, 0, true},
      {"7", Tail::Extended, at + "7" + std::string(1, '\0'), 12, 7, 1, 0, true},
      // A failed read is put back and comes out as 255.
      {"", Tail::FailedRead, "", 10, kUnchanged, -1, 255, false},
      {" ", Tail::FailedRead, "", 11, kUnchanged, -1, 255, false},
      {"7", Tail::FailedRead, at + "7", 11, 7, 1, 255, false},
  };
  for (const Case& c : cases) {
    ResetConsole();
    // Starting away from column 0 lets an echoed return be told from a cursor that never moved.
    ConSetCursor(10, 2);
    Type(c.keys, c.tail);
    SCOPED_TRACE(testing::Message() << "keys \"" << c.keys << "\" tail " << static_cast<int>(c.tail));
    int n = kUnchanged;
    EXPECT_EQ(ConScanf("%2d", &n), c.result);
    EXPECT_EQ(n, c.n);
    EXPECT_EQ(TrimRight(ScreenRow(2)), c.shown);
    EXPECT_EQ(Cursor(), std::to_string(c.cursorColumn) + ",2");
    // Every key typed was taken; what the scan left comes without waiting,
    // and after it nothing is left pushed back or pending.
    EXPECT_TRUE(scriptedKeys.empty());
    // For an extended key this is the 0 that was put back; it comes ahead of the scan code still
    // pending.
    EXPECT_EQ(ConGetKey(), c.keyLeft);
    if (c.scanCodePending) {
      EXPECT_EQ(ConGetKey(), kF1);
    }
    EXPECT_THROW(ConGetKey(), KeysExhausted);
  }
}

// The width is already full with these keys, sign included, so the exception comes from the read
// of the key after the field.
TEST(ConScanf, FullFieldStillWaitsForOneMoreKey) {
  for (const char* keys : {"12", "-1", "+9"}) {
    ResetConsole();
    TypeText(keys);
    int n = kUnchanged;
    EXPECT_THROW(ConScanf("%2d", &n), KeysExhausted) << keys;
  }
}

// Scans keys with a one-target format and returns the stored value.
template <typename T>
T ScanOne(const char* format, std::string_view keys, int expectedResult = 1) {
  ResetConsole();
  TypeText(keys);
  // Starts at zero, so a scan that stores nothing returns 0, as for "8" under %o.
  T value{};
  EXPECT_EQ(ConScanf(format, &value), expectedResult) << format << " on \"" << keys << "\"";
  return value;
}

TEST(ConScanf, IntegerConversionsAndLengths) {
  EXPECT_EQ(ScanOne<int>("%d", "  -123 "), -123);
  EXPECT_EQ(ScanOne<unsigned>("%u", "4000000000 "), 4000000000u);
  EXPECT_EQ(ScanOne<unsigned>("%o", "17 "), 15u);
  EXPECT_EQ(ScanOne<unsigned>("%x", "ff "), 255u);
  EXPECT_EQ(ScanOne<unsigned>("%X", "0x1F "), 31u);
  EXPECT_EQ(ScanOne<unsigned>("%o", "8", 0), 0u) << "8 is no octal digit";
  EXPECT_EQ(ScanOne<int>("%i", "0x1f "), 31);
  EXPECT_EQ(ScanOne<int>("%i", "017 "), 15);
  EXPECT_EQ(ScanOne<int>("%i", "17 "), 17);
  EXPECT_EQ(ScanOne<int>("%i", "-0x10 "), -16);
  EXPECT_EQ(ScanOne<int>("%i", "0 "), 0);
  // The 0x uses up both characters and the 1 is merely the ending key; a prefix without digits
  // still counts as a stored 0.
  EXPECT_EQ(ScanOne<int>("%2i", "0x1"), 0) << "the width ends the field after 0x";
  EXPECT_EQ(ScanOne<signed char>("%hhd", "-100 "), -100);
  EXPECT_EQ(ScanOne<short>("%hd", "-30000 "), -30000);
  EXPECT_EQ(ScanOne<long>("%ld", "-5000000000 "), -5000000000L);
  EXPECT_EQ(ScanOne<long long>("%lld", "9223372036854775807 "), LLONG_MAX);
  EXPECT_EQ(ScanOne<unsigned char>("%hhu", "200 "), 200);
  EXPECT_EQ(ScanOne<unsigned long long>("%llx", "ffffffffffffffff "), ULLONG_MAX);
  // The 4 is read to end the field; the 5 is never asked for.
  EXPECT_EQ(ScanOne<int>("%3d", "12345"), 123);
  EXPECT_EQ(ScanOne<int>("%d", "x", 0), 0);
}

// Digits add up modulo 2 to the 64th and the result is cut to the target's size, with no clamping:
// 4294967297 is 2^32 + 1 and gives 1, and 300 - 256 gives 44 in a signed char.
TEST(ConScanf, ValueTooBigForItsTypeWraps) {
  EXPECT_EQ(ScanOne<int>("%d", "4294967297 "), 1);
  EXPECT_EQ(ScanOne<int>("%d", "2147483648 "), INT_MIN);
  EXPECT_EQ(ScanOne<int>("%d", "-2147483649 "), INT_MAX);
  EXPECT_EQ(ScanOne<signed char>("%hhd", "300 "), 44);
  EXPECT_EQ(ScanOne<unsigned>("%u", "-1 "), UINT_MAX);
  EXPECT_EQ(ScanOne<long long>("%lld", "18446744073709551617 "), 1);
  EXPECT_EQ(ScanOne<long long>("%lld", "99999999999999999999999999 "), -2537764290115403777LL);
}

TEST(ConScanf, WhiteSpaceOrdinaryCharactersAndPercent) {
  ResetConsole();
  // The blank that ends 12 is put back and then skipped by the blank in the format. The second %d
  // skips the tab and blanks after the comma by itself.
  TypeText("12 , \t 34\r");
  int a = 0, b = 0;
  EXPECT_EQ(ConScanf("%d ,%d", &a, &b), 2);
  EXPECT_EQ(a, 12);
  EXPECT_EQ(b, 34);
  EXPECT_EQ(ConGetKey(), '\r');

  // A mismatch is put back and ends the scan.
  ResetConsole();
  TypeText("12;");
  a = b = kUnchanged;
  EXPECT_EQ(ConScanf("%d,%d", &a, &b), 1);
  EXPECT_EQ(b, kUnchanged);
  EXPECT_EQ(ConGetKey(), ';');

  ResetConsole();
  // The typed percent sign matches %% but does not count, so the result is 1.
  TypeText("%7 ");
  EXPECT_EQ(ConScanf("%%%d", &a), 1);
  EXPECT_EQ(a, 7);

  // Skipped, not stored, not counted.
  ResetConsole();
  TypeText("1 2 ");
  EXPECT_EQ(ConScanf("%*d%d", &a), 1);
  EXPECT_EQ(a, 2);

  // %n: keys taken so far, skipped white space included, the put-back key not.
  ResetConsole();
  TypeText("  123 ");
  int taken = 0;
  EXPECT_EQ(ConScanf("%d%n", &a, &taken), 1);
  EXPECT_EQ(taken, 5);
}

TEST(ConScanf, UnknownConversionOrCutFormatEndsTheScan) {
  ResetConsole();
  TypeText("5 x");
  int a = 0;
  char text[8] = {};
  EXPECT_EQ(ConScanf("%d %s", &a, text), 1);
  EXPECT_EQ(text[0], 0);
  EXPECT_EQ(ConGetKey(), 'x');

  // A width or length with no conversion after it, and a blank in the conversion's place, end the
  // scan with 0, not the -1 of a failed read.
  for (const char* format : {"%", "%5", "%hh", "% d"}) {
    ResetConsole();
    TypeText("5");
    EXPECT_EQ(ConScanf(format, &a), 0) << format;
    EXPECT_EQ(scriptedKeys.size(), 1u) << format;  // the keyboard was not asked
  }
}

TEST(ConScanf, FailedReadAfterAFieldEndsTheScan) {
  ResetConsole();
  Type("5 ", Tail::FailedRead);
  int a = 0, b = kUnchanged;
  // One field is already stored, so the failed read gives the count 1 and not -1.
  EXPECT_EQ(ConScanf("%d %d", &a, &b), 1);
  EXPECT_EQ(a, 5);
  EXPECT_EQ(b, kUnchanged);

  ResetConsole();
  Type("", Tail::FailedRead);
  // The read fails on an ordinary character of the format, before any conversion, and that gives
  // -1 as well.
  EXPECT_EQ(ConScanf("x%d", &a), -1);
}

}  // namespace
