// The terminal's entry from the terminfo database. Only the low-level
// routines: the picture, the keys and the screen model stay pick6's own.
#include "terminfo.h"

#include <unistd.h>

#include <cstring>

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

// The strings the description asks for, read through term.h's names for
// them: tigetstr would search the name among every string the library
// knows, each time.
struct KnownString {
  const char* name;
  const char* (*value)();
};
const KnownString kKnownStrings[] = {
    {"cup", [] { return static_cast<const char*>(cursor_address); }},
    {"hpa", [] { return static_cast<const char*>(column_address); }},
    {"vpa", [] { return static_cast<const char*>(row_address); }},
    {"cuf", [] { return static_cast<const char*>(parm_right_cursor); }},
    {"cub", [] { return static_cast<const char*>(parm_left_cursor); }},
    {"cuu", [] { return static_cast<const char*>(parm_up_cursor); }},
    {"cud", [] { return static_cast<const char*>(parm_down_cursor); }},
    {"ech", [] { return static_cast<const char*>(erase_chars); }},
    {"ich", [] { return static_cast<const char*>(parm_ich); }},
    {"setaf", [] { return static_cast<const char*>(set_a_foreground); }},
    {"setab", [] { return static_cast<const char*>(set_a_background); }},
    {"cr", [] { return static_cast<const char*>(carriage_return); }},
    {"home", [] { return static_cast<const char*>(cursor_home); }},
    {"ri", [] { return static_cast<const char*>(scroll_reverse); }},
    {"ind", [] { return static_cast<const char*>(scroll_forward); }},
    {"cuf1", [] { return static_cast<const char*>(cursor_right); }},
    {"cub1", [] { return static_cast<const char*>(cursor_left); }},
    {"cuu1", [] { return static_cast<const char*>(cursor_up); }},
    {"cud1", [] { return static_cast<const char*>(cursor_down); }},
    {"sgr0", [] { return static_cast<const char*>(exit_attribute_mode); }},
    {"op", [] { return static_cast<const char*>(orig_pair); }},
    {"bold", [] { return static_cast<const char*>(enter_bold_mode); }},
    {"blink", [] { return static_cast<const char*>(enter_blink_mode); }},
    {"el", [] { return static_cast<const char*>(clr_eol); }},
    {"ed", [] { return static_cast<const char*>(clr_eos); }},
    {"clear", [] { return static_cast<const char*>(clear_screen); }},
    {"rmam", [] { return static_cast<const char*>(exit_am_mode); }},
    {"smam", [] { return static_cast<const char*>(enter_am_mode); }},
    {"civis", [] { return static_cast<const char*>(cursor_invisible); }},
    {"cnorm", [] { return static_cast<const char*>(cursor_normal); }},
    {"smir", [] { return static_cast<const char*>(enter_insert_mode); }},
    {"rmir", [] { return static_cast<const char*>(exit_insert_mode); }},
    {"ich1", [] { return static_cast<const char*>(insert_character); }},
    {"smm", [] { return static_cast<const char*>(meta_on); }},
};

const char* StringOf(const char* capability) {
  const char* value = nullptr;
  bool known = false;
  for (const KnownString& string : kKnownStrings)
    if (std::strcmp(string.name, capability) == 0) {
      value = string.value();
      known = true;
      break;
    }
  if (!known) value = tigetstr(capability);
  // (char*)-1: cancelled, or not a string capability, which the callers
  // never ask for.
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

TerminalDescription TermReadDescription(const char* name, const char* colourTerm) {
  TermEntryLookup lookup = name && *name ? entryCalls.load(name) : kTermEntryMissing;
  // One record, built where the caller takes it: each copy on the way would
  // be stack, and its text a copy on the heap, for nothing.
  TerminalDescription description =
      lookup == kTermEntryFound
          ? DescFromEntry(DescEntry{entryCalls.flag, entryCalls.number, entryCalls.string, colourTerm})
      : lookup == kTermEntryUnusable ? DescUnusable()
                                     : DescBuiltIn();
  if (lookup == kTermEntryFound) entryCalls.unload();
  return description;
}
