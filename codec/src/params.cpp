// The terminfo parameter language, read one code at a time: the same reader
// serves running a code and skipping the branch of a conditional that is
// not taken, so that both agree on where each code ends.
#include "params.h"

#include <climits>

namespace {

// Width and precision beyond any buffer: a larger one fails as too long.
constexpr int kMaxCount = 1 << 20;

enum CodeKind {
  kPercent,    // %%
  kChar,       // %c
  kNumber,     // %d %o %x %X, with flags, width and precision
  kParam,      // %p1-%p9
  kSet,        // %P[a-zA-Z]
  kGet,        // %g[a-zA-Z]
  kConstant,   // %'c' %{nn}
  kIncrement,  // %i
  kBinary,     // %+ %- %* %/ %m %& %| %^ %= %> %< %A %O
  kUnary,      // %! %~
  kIf,         // %?
  kThen,       // %t
  kElse,       // %e
  kEndIf,      // %;
};

struct NumberFormat {
  bool left, space, alternate, zero;
  int width;
  int precision;  // -1: none
  char conversion;
};

// One code as written: what it does and where it ends.
struct Code {
  CodeKind kind;
  char op;    // the operator or variable letter
  int value;  // the parameter number (1-9) or constant
  NumberFormat number;
  const char* end;
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Digits at *text as a count, saturating at kMaxCount; none reads as 0.
void ReadCount(const char** text, int* count) {
  *count = 0;
  for (; IsDigit(**text); ++*text) *count = *count >= kMaxCount ? kMaxCount : *count * 10 + (**text - '0');
}

// %[flags][width[.precision]][doxX], from the byte after the '%', as the
// terminfo library reads it: the flags '#', ' ' and '0' in any order, and
// ':', after which '-' is one too (where "%-" alone is the operator). '+'
// is no flag, as the library takes none: "%:+" is no code.
bool ReadNumber(const char* text, Code* code) {
  NumberFormat f{};
  f.precision = -1;
  bool colon = false;
  for (;; ++text) {
    if (*text == ':')
      colon = true;
    else if (*text == '#')
      f.alternate = true;
    else if (*text == ' ')
      f.space = true;
    else if (*text == '0')
      f.zero = true;
    else if (colon && *text == '-')
      f.left = true;
    else
      break;
  }
  ReadCount(&text, &f.width);
  if (*text == '.') {
    ++text;
    ReadCount(&text, &f.precision);
  }
  if (*text != 'd' && *text != 'o' && *text != 'x' && *text != 'X') return false;
  f.conversion = *text;
  code->kind = kNumber;
  code->number = f;
  code->end = text + 1;
  return true;
}

// %{nn}: decimal digits that fit an int, from the byte after the '{'.
bool ReadConstant(const char* text, Code* code) {
  long long value = 0;
  const char* start = text;
  for (; IsDigit(*text); ++text) {
    value = value * 10 + (*text - '0');
    if (value > INT_MAX) return false;
  }
  if (text == start || *text != '}') return false;
  code->kind = kConstant;
  code->value = static_cast<int>(value);
  code->end = text + 1;
  return true;
}

// The code whose '%' is at text[0]; false for one the language lacks, one
// cut short, or one that takes a string.
bool ReadCode(const char* text, Code* code) {
  const char c = text[1];
  code->op = c;
  code->end = text + 2;
  switch (c) {
    case '!':
    case '~': code->kind = kUnary; return true;
    case '+':
    case '-':
    case '*':
    case '/':
    case 'm':
    case '&':
    case '|':
    case '^':
    case '=':
    case '>':
    case '<':
    case 'A':
    case 'O': code->kind = kBinary; return true;
    case '%': code->kind = kPercent; return true;
    case 'c': code->kind = kChar; return true;
    case 'i': code->kind = kIncrement; return true;
    case '?': code->kind = kIf; return true;
    case 't': code->kind = kThen; return true;
    case 'e': code->kind = kElse; return true;
    case ';': code->kind = kEndIf; return true;
    case 'p':
      if (text[2] < '1' || text[2] > '9') return false;
      code->kind = kParam;
      code->value = text[2] - '0';
      code->end = text + 3;
      return true;
    case 'P':
    case 'g':
      if (!IsLetter(text[2])) return false;
      code->kind = c == 'P' ? kSet : kGet;
      code->op = text[2];
      code->end = text + 3;
      return true;
    case '\'':
      if (text[2] == '\0' || text[3] != '\'') return false;
      code->kind = kConstant;
      code->value = static_cast<unsigned char>(text[2]);
      code->end = text + 4;
      return true;
    case '{': return ReadConstant(text + 2, code);
    default: return ReadNumber(text + 1, code);
  }
}

}  // namespace

const char* DescPaddingEnd(const char* text) {
  if (text[0] != '$' || text[1] != '<') return nullptr;
  bool digits = false;
  for (text += 2; *text; ++text) {
    if (IsDigit(*text))
      digits = true;
    else if (*text == '>')
      return digits ? text + 1 : nullptr;
    else if (*text != '.' && *text != '*' && *text != '/')
      return nullptr;
  }
  return nullptr;
}

namespace {

// The result so far; full once a byte did not fit with room for the NUL.
struct Output {
  char* bytes;
  int capacity;
  int size;
  bool full;
};

void Put(Output* out, char byte) {
  if (out->size + 1 >= out->capacity) {
    out->full = true;
    return;
  }
  out->bytes[out->size++] = byte;
}

void PutRepeated(Output* out, char byte, int count) {
  for (int i = 0; i < count && !out->full; ++i) Put(out, byte);
}

// value as printf(3) writes it with f, for an int: d signed, o x X unsigned.
void PutNumber(Output* out, int value, const NumberFormat& f) {
  const bool isSigned = f.conversion == 'd';
  unsigned magnitude = static_cast<unsigned>(value);
  if (isSigned && value < 0) magnitude = 0u - magnitude;
  const bool nonzero = magnitude != 0;
  const unsigned base = f.conversion == 'o' ? 8 : isSigned ? 10 : 16;
  const char* set = f.conversion == 'X' ? "0123456789ABCDEF" : "0123456789abcdef";
  char digits[12];  // reversed
  int count = 0;
  if (f.precision != 0 || nonzero) {
    do {
      digits[count++] = set[magnitude % base];
      magnitude /= base;
    } while (magnitude);
  }
  int zeros = f.precision > count ? f.precision - count : 0;
  // '#' with o: the first digit written is a 0.
  if (f.conversion == 'o' && f.alternate && zeros == 0 && (count == 0 || digits[count - 1] != '0')) zeros = 1;
  char prefix[2];
  int prefixSize = 0;
  if (isSigned && (value < 0 || f.space)) prefix[prefixSize++] = value < 0 ? '-' : ' ';
  if (!isSigned && f.conversion != 'o' && f.alternate && nonzero) {
    prefix[prefixSize++] = '0';
    prefix[prefixSize++] = f.conversion;
  }
  int pad = f.width - prefixSize - zeros - count;
  if (pad < 0) pad = 0;
  if (f.zero && !f.left && f.precision < 0) {
    zeros += pad;
    pad = 0;
  }
  if (!f.left) PutRepeated(out, ' ', pad);
  for (int i = 0; i < prefixSize; ++i) Put(out, prefix[i]);
  PutRepeated(out, '0', zeros);
  while (count > 0) Put(out, digits[--count]);
  if (f.left) PutRepeated(out, ' ', pad);
}

// The evaluation: the parameters (a copy, for %i), the stack and variables.
struct Machine {
  int params[kDescMaxParameters];
  bool incremented;
  int stack[kDescStackDepth];
  int depth;
  bool overflow;
  int dynamic[26];
  DescStatics* statics;
};

void Push(Machine* m, int value) {
  if (m->depth == kDescStackDepth) {
    m->overflow = true;
    return;
  }
  m->stack[m->depth++] = value;
}

int Pop(Machine* m) { return m->depth > 0 ? m->stack[--m->depth] : 0; }

int* Variable(Machine* m, char letter) {
  return letter >= 'a' ? &m->dynamic[letter - 'a'] : &m->statics->value[letter - 'A'];
}

int Wrapped(unsigned value) { return static_cast<int>(value); }

int Apply(char op, int a, int b) {
  const unsigned ua = static_cast<unsigned>(a), ub = static_cast<unsigned>(b);
  switch (op) {
    case '+': return Wrapped(ua + ub);
    case '-': return Wrapped(ua - ub);
    case '*': return Wrapped(ua * ub);
    // INT_MIN / -1 overflows an int: it wraps to INT_MIN, with remainder 0.
    case '/': return b == 0 ? 0 : (b == -1 ? Wrapped(0u - ua) : a / b);
    case 'm': return b == 0 || b == -1 ? 0 : a % b;
    case '&': return a & b;
    case '|': return a | b;
    case '^': return a ^ b;
    case '=': return a == b;
    case '>': return a > b;
    case '<': return a < b;
    case 'A': return a && b;
    default: return a || b;  // 'O'
  }
}

// Past the branch that starts at text: to just after the %; that closes it,
// or (toElse) after an %e of the same conditional, whichever comes first;
// the end of the string if neither does. Null on a malformed code.
const char* SkipBranch(const char* text, bool toElse) {
  int depth = 0;
  while (*text) {
    if (*text != '%') {
      ++text;
      continue;
    }
    Code code;
    if (!ReadCode(text, &code)) return nullptr;
    text = code.end;
    if (code.kind == kIf) {
      ++depth;
    } else if (code.kind == kEndIf) {
      if (depth == 0) return text;
      --depth;
    } else if (code.kind == kElse && toElse && depth == 0) {
      return text;
    }
  }
  return text;
}

// Runs code; returns where the string goes on (a skipped branch moves it),
// null when the expansion fails.
const char* Run(const Code& code, Machine* m, Output* out) {
  switch (code.kind) {
    case kPercent: Put(out, '%'); break;
    case kChar: {
      const char byte = static_cast<char>(Pop(m));
      Put(out, byte == '\0' ? '\x80' : byte);
      break;
    }
    case kNumber: PutNumber(out, Pop(m), code.number); break;
    case kParam: Push(m, m->params[code.value - 1]); break;
    case kSet: *Variable(m, code.op) = Pop(m); break;
    case kGet: Push(m, *Variable(m, code.op)); break;
    case kConstant: Push(m, code.value); break;
    case kIncrement:
      if (!m->incremented) {
        m->params[0] = Wrapped(static_cast<unsigned>(m->params[0]) + 1u);
        m->params[1] = Wrapped(static_cast<unsigned>(m->params[1]) + 1u);
      }
      m->incremented = true;
      break;
    case kBinary: {
      const int b = Pop(m), a = Pop(m);
      Push(m, Apply(code.op, a, b));
      break;
    }
    case kUnary: Push(m, code.op == '!' ? !Pop(m) : ~Pop(m)); break;
    case kThen:
      if (Pop(m) == 0) return SkipBranch(code.end, true);
      break;
    case kElse: return SkipBranch(code.end, false);  // the taken branch is done
    case kIf:
    case kEndIf: break;
  }
  return m->overflow ? nullptr : code.end;
}

int Fail(char* out, int capacity) {
  if (out && capacity > 0) out[0] = '\0';
  return -1;
}

}  // namespace

namespace {

bool ArgumentsFail(const char* format, const int* params, int count, const char* out, int capacity) {
  return !format || !out || capacity < 1 || count < 0 || count > kDescMaxParameters || (count > 0 && !params);
}

}  // namespace

int DescExpand(const char* format, const int* params, int count, DescStatics* statics, char* out, int capacity) {
  if (ArgumentsFail(format, params, count, out, capacity)) return Fail(out, capacity);
  // Far the most expansions, each move the renderer weighs among them.
  int simple = DescExpandSimple(format, params, count, out, capacity);
  if (simple >= 0) return simple;
  if (simple == -1) return Fail(out, capacity);
  return DescExpandMachine(format, params, count, statics, out, capacity);
}

int DescExpandMachine(const char* format, const int* params, int count, DescStatics* statics, char* out, int capacity) {
  if (ArgumentsFail(format, params, count, out, capacity)) return Fail(out, capacity);
  DescStatics ownStatics{};
  Machine m{};
  m.statics = statics ? statics : &ownStatics;
  for (int i = 0; i < count; ++i) m.params[i] = params[i];
  Output result{out, capacity, 0, false};
  const char* text = format;
  while (*text && !result.full) {
    if (*text != '%') {
      const char* padding = DescPaddingEnd(text);
      if (!padding) Put(&result, *text);
      text = padding ? padding : text + 1;
      continue;
    }
    Code code;
    if (!ReadCode(text, &code)) return Fail(out, capacity);
    text = Run(code, &m, &result);
    if (!text) return Fail(out, capacity);
  }
  if (result.full) return Fail(out, capacity);
  out[result.size] = '\0';
  return result.size;
}
