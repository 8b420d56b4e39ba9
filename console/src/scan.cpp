// The field scanner, the console's own small scanf. Directives are white
// space, ordinary characters and % conversions: %% and the integers d i u o
// x X (with optional *, width and hh h l ll) and %n. Keys come with echo;
// the one key that ends a directive is put back with ConUngetKey, a failed
// read included (it comes back as 255).
#include <cstdarg>
#include <cstdint>

#include "console.h"

namespace {

// The length modifier of a conversion: the size of the target.
enum class TargetSize { Char, Short, Int, Long, LongLong };

struct Conversion {
  bool suppressed;  // '*': read the field, store nothing
  int width;        // 0: no limit
  TargetSize size;
  char letter;
};

// Where one ConScanf call stands.
struct ScanState {
  va_list* args;
  int assigned;     // fields stored so far
  int consumed;     // keys taken and kept, for %n
  bool converted;   // a field has taken a digit, stored or not
  bool ended;       // a directive failed: no further directive runs
  bool readFailed;  // a keyboard read failed: nothing more can be read
};

bool IsWhiteKey(int key) { return (key >= 9 && key <= 13) || key == ' '; }
bool IsWhiteFormat(char c) { return (c >= 9 && c <= 13) || c == ' '; }

int ReadKey(ScanState& scan) {
  int key = ConGetKeyEcho();
  if (key != kConReadFailed) ++scan.consumed;
  return key;
}

// Puts back the key that ended a directive, and notes a failed read.
void PutBack(ScanState& scan, int key) {
  ConUngetKey(key);
  if (key == kConReadFailed) {
    scan.readFailed = true;
  } else {
    --scan.consumed;
  }
}

// Reads keys while they are white space; returns the first other key.
int SkipWhiteKeys(ScanState& scan) {
  int key = ReadKey(scan);
  while (IsWhiteKey(key)) key = ReadKey(scan);
  return key;
}

// The value of key as a digit of radix, or -1.
int DigitValue(int key, int radix) {
  int value = -1;
  if (key >= '0' && key <= '9') value = key - '0';
  if (key >= 'a' && key <= 'z') value = key - 'a' + 10;
  if (key >= 'A' && key <= 'Z') value = key - 'A' + 10;
  return value < radix ? value : -1;
}

// Stores value in the signed target of the given size. The conversion to
// a narrower type wraps modulo 2^N.
void StoreSigned(va_list* args, TargetSize size, unsigned long long value) {
  switch (size) {
    case TargetSize::Char: *va_arg(*args, signed char*) = static_cast<signed char>(value); break;
    case TargetSize::Short: *va_arg(*args, short*) = static_cast<short>(value); break;
    case TargetSize::Int: *va_arg(*args, int*) = static_cast<int>(value); break;
    case TargetSize::Long: *va_arg(*args, long*) = static_cast<long>(value); break;
    case TargetSize::LongLong: *va_arg(*args, long long*) = static_cast<long long>(value); break;
  }
}

void StoreUnsigned(va_list* args, TargetSize size, unsigned long long value) {
  switch (size) {
    case TargetSize::Char: *va_arg(*args, unsigned char*) = static_cast<unsigned char>(value); break;
    case TargetSize::Short: *va_arg(*args, unsigned short*) = static_cast<unsigned short>(value); break;
    case TargetSize::Int: *va_arg(*args, unsigned*) = static_cast<unsigned>(value); break;
    case TargetSize::Long: *va_arg(*args, unsigned long*) = static_cast<unsigned long>(value); break;
    case TargetSize::LongLong: *va_arg(*args, unsigned long long*) = value; break;
  }
}

// An integer field as it is read off the keyboard.
struct IntegerField {
  int unitsLeft;  // of the width; each sign, prefix or digit key uses one
  int radix;      // 0 until %i has seen its prefix
  int digits;
  unsigned long long value;  // unsigned so that a value too big wraps
  int key;                   // the key in hand, not yet taken
};

// Takes the key in hand as part of the field and reads the next one.
void TakeKey(ScanState& scan, IntegerField& field) {
  --field.unitsLeft;
  field.key = ReadKey(scan);
}

// The 0x of radix 16, and %i's choice of radix from 0x, 0 or neither. The
// leading 0 counts as a digit, so "0x" alone reads as 0, as scanf does.
void TakeRadixPrefix(ScanState& scan, IntegerField& field) {
  bool choosing = field.radix == 0;
  if ((choosing || field.radix == 16) && field.unitsLeft > 0 && field.key == '0') {
    ++field.digits;
    TakeKey(scan, field);
    if (field.unitsLeft > 0 && (field.key == 'x' || field.key == 'X')) {
      field.radix = 16;
      TakeKey(scan, field);
    } else if (choosing) {
      field.radix = 8;
    }
  }
  if (field.radix == 0) field.radix = 10;
}

// Reads one integer field: white space skipped (using no width), a sign,
// a prefix where the radix allows one, then digits while width lasts. The
// key after the field, read past a full width too, is put back. Returns
// false when no digit was taken, and then stores nothing.
bool ScanInteger(ScanState& scan, const Conversion& conv, int radix) {
  IntegerField field{conv.width > 0 ? conv.width : INT32_MAX, radix, 0, 0, SkipWhiteKeys(scan)};
  bool negative = field.key == '-';
  if (field.key == '-' || field.key == '+') TakeKey(scan, field);
  TakeRadixPrefix(scan, field);
  while (field.unitsLeft > 0) {
    int digit = DigitValue(field.key, field.radix);
    if (digit < 0) break;
    field.value = field.value * static_cast<unsigned>(field.radix) + static_cast<unsigned>(digit);
    ++field.digits;
    TakeKey(scan, field);
  }
  PutBack(scan, field.key);
  if (field.digits == 0) return false;
  scan.converted = true;
  if (negative) field.value = 0 - field.value;  // modulo 2^64, like the digits
  if (conv.suppressed) return true;
  bool isSigned = conv.letter == 'd' || conv.letter == 'i';
  if (isSigned) {
    StoreSigned(scan.args, conv.size, field.value);
  } else {
    StoreUnsigned(scan.args, conv.size, field.value);
  }
  ++scan.assigned;
  return true;
}

// Matches one format character against the next key; a mismatch is put back.
void MatchKey(ScanState& scan, int key, char expected) {
  if (key == static_cast<unsigned char>(expected)) return;
  PutBack(scan, key);
  scan.ended = true;
}

// Reads the flags, width and length of a conversion after its '%'.
// Returns the format position after the conversion letter.
const char* ParseConversion(const char* f, Conversion& conv) {
  conv = Conversion{false, 0, TargetSize::Int, 0};
  if (*f == '*') {
    conv.suppressed = true;
    ++f;
  }
  // A width big enough to matter is no limit at all on a keyboard.
  for (; *f >= '0' && *f <= '9'; ++f)
    if (conv.width < 1000000) conv.width = conv.width * 10 + (*f - '0');
  if (f[0] == 'h' && f[1] == 'h') {
    conv.size = TargetSize::Char;
    f += 2;
  } else if (f[0] == 'h') {
    conv.size = TargetSize::Short;
    ++f;
  } else if (f[0] == 'l' && f[1] == 'l') {
    conv.size = TargetSize::LongLong;
    f += 2;
  } else if (f[0] == 'l') {
    conv.size = TargetSize::Long;
    ++f;
  }
  conv.letter = *f;
  return *f ? f + 1 : f;
}

// The radix of an integer conversion letter, 0 for %i's own choice, or -1
// for a letter this scanf doesn't know.
int RadixOf(char letter) {
  switch (letter) {
    case 'd':
    case 'u': return 10;
    case 'i': return 0;
    case 'o': return 8;
    case 'x':
    case 'X': return 16;
    default: return -1;
  }
}

// Runs one conversion; unknown ones, and a format that ends inside one,
// end the scan.
void RunConversion(ScanState& scan, const Conversion& conv) {
  if (conv.letter == '%') {
    MatchKey(scan, SkipWhiteKeys(scan), '%');
  } else if (conv.letter == 'n') {
    if (!conv.suppressed) StoreSigned(scan.args, conv.size, static_cast<unsigned long long>(scan.consumed));
  } else if (int radix = RadixOf(conv.letter); radix >= 0) {
    if (!ScanInteger(scan, conv, radix)) scan.ended = true;
  } else {
    scan.ended = true;
  }
}

// Runs the whole format against the keyboard, taking the targets from args.
int ScanFormat(const char* format, va_list* args) {
  ScanState scan{args, 0, 0, false, false, false};
  for (const char* f = format; *f && !scan.ended && !scan.readFailed;) {
    if (IsWhiteFormat(*f)) {
      PutBack(scan, SkipWhiteKeys(scan));
      while (IsWhiteFormat(*f)) ++f;
    } else if (*f == '%') {
      Conversion conv;
      f = ParseConversion(f + 1, conv);
      RunConversion(scan, conv);
    } else {
      MatchKey(scan, ReadKey(scan), *f);
      ++f;
    }
  }
  if (scan.readFailed && !scan.converted) return -1;
  return scan.assigned;
}

}  // namespace

int ConScanf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  int result = ScanFormat(format, &args);
  va_end(args);
  return result;
}
