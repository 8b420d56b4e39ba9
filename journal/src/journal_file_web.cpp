// The journal's file in a browser: one entry of the page's local storage,
// named by the path, holding the kept rows' lines and nothing else. An
// append replaces the entry with its text and the line in one call, which
// the browser stores whole or not at all, and keeps across reloads. Every
// line goes to the page as well (web/page/page.js), stored or not: a line
// the storage refused stays in the page's memory for its download, and the
// page says at once that it was not stored.
#include <emscripten/emscripten.h>

#include <cerrno>
#include <cstring>

#include "journal.h"
#include "journal_file.h"

namespace {

// The entry's name; one journal is open at a time.
char entryName[256];

}  // namespace

// 0 for an entry that is missing or empty, or that the page may not read
// (its storage turned off or refused: the page keeps the rows instead); 1
// for one that ends with a newline, 2 for one that ends inside a line.
EM_JS(int, WebStorageLook, (const char* name), {
  try {
    const text = localStorage.getItem(UTF8ToString(name));
    if (text == null || text == "") return 0;
    return text.endsWith("\n") ? 1 : 2;
  } catch (e) {
    return 0;
  }
});

// 0 once the entry holds its text and then size bytes more; 1 when the
// storage is full, 2 when it can't be used. The page is told either way.
EM_JS(int, WebStorageAppend, (const char* name, const char* bytes, int size), {
  const key = UTF8ToString(name);
  const line = UTF8ToString(bytes, size);
  let failed = 0;
  try {
    localStorage.setItem(key, (localStorage.getItem(key) || "") + line);
  } catch (e) {
    failed = e && e.name == "QuotaExceededError" ? 1 : 2;
  }
  Module.pick6Page.kept(line, failed);
  return failed;
});

// The page's clock, in whole seconds since 1970.
EM_JS(double, WebNowSeconds, (), { return Math.floor(Date.now() / 1000); });

int JournalFileOpen(const char* path, JournalFile* file, bool* endsInsideALine) {
  if (std::strlen(path) >= sizeof entryName) return ENAMETOOLONG;
  int found = WebStorageLook(path);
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

int64_t JournalFileNow() { return static_cast<int64_t>(WebNowSeconds()); }
