// The terminal's terminfo entry, read once from the database with the
// low-level terminfo routines and turned into the codec's description.
#pragma once

#include "description.h"

// What a look-up of a name in the database found.
enum TermEntryLookup {
  kTermEntryFound,     // loaded: the capability calls answer for it
  kTermEntryUnusable,  // held, but refused by the library (a hardcopy terminal)
  kTermEntryMissing,   // not held, or no database at all
};

// The terminfo routines, through function pointers so that a test can feed
// names and capabilities without a database.
struct TermEntryCalls {
  TermEntryLookup (*load)(const char* name);      // setupterm, printing nothing
  int (*flag)(const char* capability);            // tigetflag: > 0 when set
  int (*number)(const char* capability);          // tigetnum: < 0 when absent
  const char* (*string)(const char* capability);  // tigetstr; null when absent
  void (*unload)();                               // frees what load set up
};

// Puts calls in place of the ones in use (the ncurses routines unless a
// test has put its own) and returns those.
TermEntryCalls TermSetEntryCalls(const TermEntryCalls& calls);

// The description of terminal type name (null or empty: TERM unset). A name
// the database does not hold gives the built-in dialect; one it holds but
// the library refuses, or one without cup, gives placesCursor false. Reads
// the database at most once and keeps nothing of the library loaded.
// colourTerm is the environment's COLORTERM (null: unset), which says
// whether the terminal takes direct colour where its entry does not
// (DescFromEntry).
TerminalDescription TermReadDescription(const char* name, const char* colourTerm = nullptr);
