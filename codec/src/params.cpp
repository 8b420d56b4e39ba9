// The terminfo parameter language run: a machine with a stack of values
// over the codes as params_code.h reads them.
#include "params.h"

#include <climits>

#include "params_code.h"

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
void PutNumber(Output* out, int value, const DescNumberFormat& f) {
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
    DescCode code;
    if (!DescReadCode(text, &code)) return nullptr;
    text = code.end;
    if (code.kind == kCodeIf) {
      ++depth;
    } else if (code.kind == kCodeEndIf) {
      if (depth == 0) return text;
      --depth;
    } else if (code.kind == kCodeElse && toElse && depth == 0) {
      return text;
    }
  }
  return text;
}

// Runs code; returns where the string goes on (a skipped branch moves it),
// null when the expansion fails.
const char* Run(const DescCode& code, Machine* m, Output* out) {
  switch (code.kind) {
    case kCodePercent: Put(out, '%'); break;
    case kCodeChar: {
      const char byte = static_cast<char>(Pop(m));
      Put(out, byte == '\0' ? '\x80' : byte);
      break;
    }
    case kCodeNumber: PutNumber(out, Pop(m), code.number); break;
    case kCodeParam: Push(m, m->params[code.value - 1]); break;
    case kCodeSet: *Variable(m, code.op) = Pop(m); break;
    case kCodeGet: Push(m, *Variable(m, code.op)); break;
    case kCodeConstant: Push(m, code.value); break;
    case kCodeIncrement:
      if (!m->incremented) {
        m->params[0] = Wrapped(static_cast<unsigned>(m->params[0]) + 1u);
        m->params[1] = Wrapped(static_cast<unsigned>(m->params[1]) + 1u);
      }
      m->incremented = true;
      break;
    case kCodeBinary: {
      const int b = Pop(m), a = Pop(m);
      Push(m, Apply(code.op, a, b));
      break;
    }
    case kCodeUnary: Push(m, code.op == '!' ? !Pop(m) : ~Pop(m)); break;
    case kCodeThen:
      if (Pop(m) == 0) return SkipBranch(code.end, true);
      break;
    case kCodeElse: return SkipBranch(code.end, false);  // the taken branch is done
    case kCodeIf:
    case kCodeEndIf: break;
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
    DescCode code;
    if (!DescReadCode(text, &code)) return Fail(out, capacity);
    text = Run(code, &m, &result);
    if (!text) return Fail(out, capacity);
  }
  if (result.full) return Fail(out, capacity);
  out[result.size] = '\0';
  return result.size;
}
