// The journal's file in a browser: one entry of the page's local storage,
// named by the path, holding the kept rows' lines and nothing else. An
// append replaces the entry with its text and the line in one call, which
// the browser stores whole or not at all, and keeps across reloads.
#include <emscripten/emscripten.h>

#include <cerrno>
#include <cstring>

#include "journal.h"
#include "journal_file.h"

namespace {

// The entry's name; one journal is open at a time.
char entryName[256];

}  // namespace

// -1 where the page may not use its storage (turned off, or a sandboxed
// frame); 0 for an entry that is missing or empty, 1 for one that ends
// with a newline, 2 for one that ends inside a line.
EM_JS(int, WebStorageLook, (const char* name), {
  try {
    const text = localStorage.getItem(UTF8ToString(name));
    if (text == null || text == "") return 0;
    return text.endsWith("\n") ? 1 : 2;
  } catch (e) {
    return -1;
  }
});

// 0 once the entry holds its text and then size bytes more; 1 when the
// storage is full, 2 when it can't be used.
EM_JS(int, WebStorageAppend, (const char* name, const char* bytes, int size), {
  const key = UTF8ToString(name);
  try {
    localStorage.setItem(key, (localStorage.getItem(key) || "") + UTF8ToString(bytes, size));
    return 0;
  } catch (e) {
    return e && e.name == "QuotaExceededError" ? 1 : 2;
  }
});

int JournalFileOpen(const char* path, JournalFile* file, bool* endsInsideALine) {
  if (std::strlen(path) >= sizeof entryName) return ENAMETOOLONG;
  int found = WebStorageLook(path);
  if (found < 0) return EACCES;
  std::strcpy(entryName, path);
  file->handle = 0;
  *endsInsideALine = found == 2;
  return 0;
}

long long JournalFileAppend(JournalFile, const char* bytes, size_t size, int* error) {
  int failed = WebStorageAppend(entryName, bytes, static_cast<int>(size));
  if (failed == 0) return static_cast<long long>(size);
  *error = failed == 1 ? ENOSPC : EACCES;
  return -1;
}

// The browser keeps what it stored; there is no disk to wait for.
int JournalFileSync(JournalFile) { return 0; }

// An append is stored whole or not at all, so none is ever cut short.
bool JournalFileCutBack(JournalFile, long long) { return true; }

void JournalFileClose(JournalFile) { entryName[0] = '\0'; }
