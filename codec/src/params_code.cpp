// The terminfo parameter language's codes, read one at a time, and the
// padding marks that the expansion leaves out.
#include "params_code.h"

#include <climits>

#include "params.h"

namespace {

// Width and precision beyond any buffer: a larger one fails as too long.
constexpr int kMaxCount = 1 << 20;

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
bool ReadNumber(const char* text, DescCode* code) {
  DescNumberFormat f{};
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
  code->kind = kCodeNumber;
  code->number = f;
  code->end = text + 1;
  return true;
}

// %{nn}: decimal digits that fit an int, from the byte after the '{'.
bool ReadConstant(const char* text, DescCode* code) {
  long long value = 0;
  const char* start = text;
  for (; IsDigit(*text); ++text) {
    value = value * 10 + (*text - '0');
    if (value > INT_MAX) return false;
  }
  if (text == start || *text != '}') return false;
  code->kind = kCodeConstant;
  code->value = static_cast<int>(value);
  code->end = text + 1;
  return true;
}

}  // namespace

bool DescReadCode(const char* text, DescCode* code) {
  const char c = text[1];
  code->op = c;
  code->end = text + 2;
  switch (c) {
    case '!':
    case '~': code->kind = kCodeUnary; return true;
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
    case 'O': code->kind = kCodeBinary; return true;
    case '%': code->kind = kCodePercent; return true;
    case 'c': code->kind = kCodeChar; return true;
    case 'i': code->kind = kCodeIncrement; return true;
    case '?': code->kind = kCodeIf; return true;
    case 't': code->kind = kCodeThen; return true;
    case 'e': code->kind = kCodeElse; return true;
    case ';': code->kind = kCodeEndIf; return true;
    case 'p':
      if (text[2] < '1' || text[2] > '9') return false;
      code->kind = kCodeParam;
      code->value = text[2] - '0';
      code->end = text + 3;
      return true;
    case 'P':
    case 'g':
      if (!IsLetter(text[2])) return false;
      code->kind = c == 'P' ? kCodeSet : kCodeGet;
      code->op = text[2];
      code->end = text + 3;
      return true;
    case '\'':
      if (text[2] == '\0' || text[3] != '\'') return false;
      code->kind = kCodeConstant;
      code->value = static_cast<unsigned char>(text[2]);
      code->end = text + 4;
      return true;
    case '{': return ReadConstant(text + 2, code);
    default: return ReadNumber(text + 1, code);
  }
}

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
