// The journal's file on Windows: named in UTF-8 and opened by its UTF-16
// name, so that any name works as typed; opened with FILE_APPEND_DATA
// alone, so that every write lands at the end of the file whoever else
// appends, and flushed with FlushFileBuffers.
#include <windows.h>

#include <cerrno>
#include <string>

#include "journal.h"
#include "journal_file.h"

namespace {

// The size of the file before the last append, to cut a short one back to.
LONGLONG sizeBeforeAppend = -1;

HANDLE Handle(JournalFile file) { return reinterpret_cast<HANDLE>(static_cast<intptr_t>(file.handle)); }

// The errno value that says what error means, for the one line that reports it.
int ErrnoOf(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME: return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_WRITE_PROTECT: return EACCES;
    case ERROR_DIRECTORY: return EISDIR;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return ENOSPC;
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA: return EPIPE;
    default: return EIO;
  }
}

// The UTF-16 form of a UTF-8 name; false for bytes that are not UTF-8.
bool Widen(const char* text, std::wstring* wide) {
  int size = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, -1, nullptr, 0);
  if (size <= 0) return false;
  wide->assign(static_cast<size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, -1, wide->data(), size);
  wide->resize(static_cast<size_t>(size - 1));
  return true;
}

// Whether the device open at handle is a console, the one device whose
// lines would write over the picture: NUL, a serial port or a printer takes
// them as a file does. GetConsoleMode needs read access, which the append
// handle lacks: a handle of its own asks it.
bool IsConsole(const wchar_t* path, HANDLE handle) {
  if (GetFileType(handle) != FILE_TYPE_CHAR) return false;
  HANDLE probe =
      CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  if (probe == INVALID_HANDLE_VALUE) return false;
  DWORD mode = 0;
  bool console = GetConsoleMode(probe, &mode) != FALSE;
  CloseHandle(probe);
  return console;
}

LONGLONG SizeOf(HANDLE handle) {
  LARGE_INTEGER size;
  return GetFileSizeEx(handle, &size) ? size.QuadPart : -1;
}

// Whether a disk file ends inside a line; one that cannot be read back
// counts as ending whole.
bool EndsInsideALine(const wchar_t* path, HANDLE handle) {
  if (GetFileType(handle) != FILE_TYPE_DISK) return false;
  LONGLONG size = SizeOf(handle);
  if (size <= 0) return false;
  HANDLE reader = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (reader == INVALID_HANDLE_VALUE) return false;
  char last = '\n';
  DWORD got = 0;
  OVERLAPPED at = {};
  at.Offset = static_cast<DWORD>(size - 1);
  at.OffsetHigh = static_cast<DWORD>((size - 1) >> 32);
  bool inside = ReadFile(reader, &last, 1, &got, &at) && got == 1 && last != '\n';
  CloseHandle(reader);
  return inside;
}

}  // namespace

int JournalFileOpen(const char* path, JournalFile* file, bool* endsInsideALine) {
  std::wstring name;
  if (!Widen(path, &name)) return EILSEQ;
  DWORD attributes = GetFileAttributesW(name.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) return EISDIR;
  HANDLE handle = CreateFileW(name.c_str(), FILE_APPEND_DATA | SYNCHRONIZE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return ErrnoOf(GetLastError());
  if (IsConsole(name.c_str(), handle)) {
    CloseHandle(handle);
    return kJournalIsTerminal;
  }
  file->handle = static_cast<long long>(reinterpret_cast<intptr_t>(handle));
  *endsInsideALine = EndsInsideALine(name.c_str(), handle);
  return 0;
}

long long JournalFileAppend(JournalFile file, const char* bytes, size_t size, int* error) {
  HANDLE handle = Handle(file);
  sizeBeforeAppend = GetFileType(handle) == FILE_TYPE_DISK ? SizeOf(handle) : -1;
  DWORD written = 0;
  if (!WriteFile(handle, bytes, static_cast<DWORD>(size), &written, nullptr) && written == 0) {
    *error = ErrnoOf(GetLastError());
    return -1;
  }
  return written;
}

// An append fails or succeeds as it is made.
int JournalFileFailures(JournalFile, int*) { return 0; }

int JournalFileSync(JournalFile file) {
  HANDLE handle = Handle(file);
  // A pipe has no disk to flush to: the line is there.
  if (GetFileType(handle) != FILE_TYPE_DISK) return 0;
  return FlushFileBuffers(handle) ? 0 : ErrnoOf(GetLastError());
}

bool JournalFileCutBack(JournalFile file, long long written) {
  HANDLE handle = Handle(file);
  if (sizeBeforeAppend < 0 || SizeOf(handle) != sizeBeforeAppend + written) return false;
  // The append handle may not set the end of the file: a handle of its own
  // for the cut.
  HANDLE cutter = ReOpenFile(handle, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, 0);
  if (cutter == INVALID_HANDLE_VALUE) return false;
  FILE_END_OF_FILE_INFO end = {};
  end.EndOfFile.QuadPart = sizeBeforeAppend;
  bool cut = SetFileInformationByHandle(cutter, FileEndOfFileInfo, &end, sizeof end);
  CloseHandle(cutter);
  return cut;
}

void JournalFileClose(JournalFile file) {
  if (file.handle >= 0) CloseHandle(Handle(file));
}
