// The terminfo parameter language's codes, one read at a time: the same
// reader serves running a code and skipping the branch of a conditional
// that is not taken, so that both agree on where each code ends.
#pragma once

enum DescCodeKind {
  kCodePercent,    // %%
  kCodeChar,       // %c
  kCodeNumber,     // %d %o %x %X, with flags, width and precision
  kCodeParam,      // %p1-%p9
  kCodeSet,        // %P[a-zA-Z]
  kCodeGet,        // %g[a-zA-Z]
  kCodeConstant,   // %'c' %{nn}
  kCodeIncrement,  // %i
  kCodeBinary,     // %+ %- %* %/ %m %& %| %^ %= %> %< %A %O
  kCodeUnary,      // %! %~
  kCodeIf,         // %?
  kCodeThen,       // %t
  kCodeElse,       // %e
  kCodeEndIf,      // %;
};

struct DescNumberFormat {
  bool left, space, alternate, zero;
  int width;
  int precision;  // -1: none
  char conversion;
};

// One code as written: what it does and where it ends.
struct DescCode {
  DescCodeKind kind;
  char op;    // the operator or variable letter
  int value;  // the parameter number (1-9) or constant
  DescNumberFormat number;
  const char* end;
};

// The code whose '%' is at text[0]; false for one the language lacks, one
// cut short, or one that takes a string.
bool DescReadCode(const char* text, DescCode* code);
