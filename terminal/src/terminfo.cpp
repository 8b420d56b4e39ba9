// The terminal's entry from the terminfo database. Only the low-level
// routines: the picture, the keys and the screen model stay pick6's own.
#include "terminfo.h"

#include <unistd.h>

// Last: it defines every capability's name (lines, tab, bell, ...) as a macro.
#include <term.h>

namespace {

TermEntryLookup LoadEntry(const char* name) {
  int status = 0;
  // With a status to fill in, setupterm reports rather than printing.
  if (setupterm(name, STDOUT_FILENO, &status) == 0) return kTermEntryFound;
  // 1 with a failure: the entry is there, but a hardcopy terminal.
  return status == 1 ? kTermEntryUnusable : kTermEntryMissing;
}

int FlagOf(const char* capability) { return tigetflag(capability); }

int NumberOf(const char* capability) { return tigetnum(capability); }

const char* StringOf(const char* capability) {
  const char* value = tigetstr(capability);
  // (char*)-1: not a string capability, which the callers never ask for.
  return value == reinterpret_cast<const char*>(-1) ? nullptr : value;
}

void UnloadEntry() {
  if (cur_term) del_curterm(cur_term);
}

TermEntryCalls entryCalls = {LoadEntry, FlagOf, NumberOf, StringOf, UnloadEntry};

}  // namespace

TermEntryCalls TermSetEntryCalls(const TermEntryCalls& calls) {
  TermEntryCalls previous = entryCalls;
  entryCalls = calls;
  return previous;
}

TerminalDescription TermReadDescription(const char* name) {
  TermEntryLookup lookup = name && *name ? entryCalls.load(name) : kTermEntryMissing;
  // One record, built where the caller takes it: each copy on the way would
  // be stack, and its text a copy on the heap, for nothing.
  TerminalDescription description =
      lookup == kTermEntryFound      ? DescFromEntry(DescEntry{entryCalls.flag, entryCalls.number, entryCalls.string})
      : lookup == kTermEntryUnusable ? DescUnusable()
                                     : DescBuiltIn();
  if (lookup == kTermEntryFound) entryCalls.unload();
  return description;
}
