// The terminal's entry from the terminfo database. Only the low-level
// routines: the picture, the keys and the screen model stay pick6's own.
#include "terminfo.h"

#include <unistd.h>

#include <climits>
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

// The flags and numbers the description asks for, read as the strings
// are, through term.h's names: tigetflag and tigetnum search the library's
// table of every name, which they build at their first call. The entries'
// own extensions (RGB, Tc) are searched among the entry's extended names.
struct KnownValue {
  const char* name;
  int (*value)();
};
const KnownValue kKnownFlags[] = {
    {"bce", [] { return static_cast<int>(back_color_erase); }},
    {"am", [] { return static_cast<int>(auto_right_margin); }},
    {"xenl", [] { return static_cast<int>(eat_newline_glitch); }},
};
const KnownValue kKnownNumbers[] = {
    // term.h's numbers are shorts, so a larger one (2^24 colours) stands
    // there as the largest short: that one is asked of tigetnum.
    {"colors", [] { return max_colors == SHRT_MAX ? tigetnum("colors") : static_cast<int>(max_colors); }},
    {"lines", [] { return static_cast<int>(lines); }},
    {"cols", [] { return static_cast<int>(columns); }},
};
const char* const kExtendedNames[] = {"RGB", "Tc"};

// The index among the entry's flags (or numbers) of its extended one of
// that name, -1 where it has none: the extended names come flags first,
// then numbers, then strings, each after the library's own.
int ExtendedIndex(const char* capability, bool number) {
  const TERMTYPE& type = cur_term->type;
  int first = number ? type.ext_Booleans : 0;
  int count = number ? type.ext_Numbers : type.ext_Booleans;
  for (int i = 0; i < count; ++i)
    if (std::strcmp(type.ext_Names[first + i], capability) == 0)
      return (number ? type.num_Numbers - type.ext_Numbers : type.num_Booleans - type.ext_Booleans) + i;
  return -1;
}

bool IsExtended(const char* capability) {
  for (const char* name : kExtendedNames)
    if (std::strcmp(name, capability) == 0) return true;
  return false;
}

int FlagOf(const char* capability) {
  for (const KnownValue& flag : kKnownFlags)
    if (std::strcmp(flag.name, capability) == 0) return flag.value();
  if (!IsExtended(capability)) return tigetflag(capability);
  int index = ExtendedIndex(capability, false);
  return index < 0 ? -1 : cur_term->type.Booleans[index];  // -1 as tigetflag gives a name the entry lacks
}

int NumberOf(const char* capability) {
  for (const KnownValue& number : kKnownNumbers)
    if (std::strcmp(number.name, capability) == 0) return number.value();
  if (!IsExtended(capability)) return tigetnum(capability);
  int index = ExtendedIndex(capability, true);
  if (index < 0) return -2;  // as tigetnum gives a name the entry lacks
  int value = cur_term->type.Numbers[index];
  return value == SHRT_MAX ? tigetnum(capability) : value;
}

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

// Where the last name was found: the description asks in the table's
// order, so the search starts after it.
size_t nextString = 0;

const char* StringOf(const char* capability) {
  constexpr size_t kCount = sizeof kKnownStrings / sizeof kKnownStrings[0];
  const char* value = nullptr;
  bool known = false;
  for (size_t i = 0; i < kCount && !known; ++i) {
    size_t at = (nextString + i) % kCount;
    if (std::strcmp(kKnownStrings[at].name, capability) == 0) {
      value = kKnownStrings[at].value();
      known = true;
      nextString = at + 1;
    }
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
