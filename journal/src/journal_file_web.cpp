// The journal's file in a browser: one entry of the page's local storage,
// named by the path, holding the kept rows' lines and nothing else. An
// append replaces the entry with its text and the line in one call, which
// the browser stores whole or not at all, and keeps across reloads. It is
// made once the frame that answers the key is in the page's DOM (the
// page's afterFrame, web/page/page.js), since it takes longer than the
// frame; before the next append, the close, or the count of what failed,
// whichever comes first. Every line goes to the page as well, stored or
// not: a line the storage refused stays in the page's memory for its
// download, and the page says then that it was not stored.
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

// The append that waits, if any, made now.
EM_JS(void, WebStorageSettle, (), {
  if (Module.pick6Waiting) Module.pick6Waiting();
});

// Leaves the append of size bytes to the entry for after the frame, the
// one before it made first. Made, it records a failure (1 when the storage
// is full, 2 when it can't be used) for WebStorageFailures, and tells the
// page either way.
EM_JS(void, WebStorageAppend, (const char* name, const char* bytes, int size), {
  if (Module.pick6Waiting) Module.pick6Waiting();
  const key = UTF8ToString(name);
  const line = UTF8ToString(bytes, size);
  const append = function() {
    if (Module.pick6Waiting != append) return;
    Module.pick6Waiting = null;
    let failed = 0;
    try {
      localStorage.setItem(key, (localStorage.getItem(key) || "") + line);
    } catch (e) {
      failed = e && e.name == "QuotaExceededError" ? 1 : 2;
    }
    if (failed) {
      Module.pick6Failures = Module.pick6Failures || [];
      Module.pick6Failures.push(failed);
    }
    Module.pick6Page.kept(line, failed);
  };
  Module.pick6Waiting = append;
  Module.pick6Page.afterFrame(append);
});

// How many appends failed since it was last asked, the waiting one made
// first; the first one's failure in *first.
EM_JS(int, WebStorageFailures, (int* first), {
  if (Module.pick6Waiting) Module.pick6Waiting();
  const failures = Module.pick6Failures || [];
  Module.pick6Failures = [];
  if (failures.length > 0) HEAP32[first >> 2] = failures[0];
  return failures.length;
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

// Taken whole: whether it is stored, JournalFileFailures tells.
long long JournalFileAppend(JournalFile, const char* bytes, size_t size, int*) {
  WebStorageAppend(entryName, bytes, static_cast<int>(size));
  return static_cast<long long>(size);
}

int JournalFileFailures(JournalFile, int* error) {
  int first = 0;
  int failures = WebStorageFailures(&first);
  if (failures > 0) *error = first == 1 ? ENOSPC : EACCES;
  return failures;
}

// The browser keeps what it stored; there is no disk to wait for.
int JournalFileSync(JournalFile) { return 0; }

// An append is stored whole or not at all, so none is ever cut short.
bool JournalFileCutBack(JournalFile, long long) { return true; }

void JournalFileClose(JournalFile) {
  WebStorageSettle();
  entryName[0] = '\0';
}

int64_t JournalFileNow() { return static_cast<int64_t>(WebNowSeconds()); }
