// Shared test scaffolding: a fresh in-memory screen and a scripted keyboard.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "console.h"
#include "device.h"
#include "device_hooks.h"

// Thrown by the scripted key source when a test's keys run out, so that code
// which waits for ever (the dialogue) comes back to the test. With no keys
// queued, a read that reaches the keyboard throws: a test sees whether the
// keyboard was asked, and how many keys were taken, by what is left queued.
struct KeysExhausted {};

// The keys a test has queued; a key with failRead set makes that read fail.
struct ScriptedKey {
  DeviceKey key;
  bool failRead;
};
inline std::deque<ScriptedKey> scriptedKeys;

inline int ScriptedKeySource(DeviceKey* key) {
  if (scriptedKeys.empty()) throw KeysExhausted{};
  ScriptedKey next = scriptedKeys.front();
  scriptedKeys.pop_front();
  if (next.failRead) return 1;
  *key = next.key;
  return 0;
}

// A blank columns x rows grid of light grey on black, the console and the
// keyboard back at their start values, then ConInit, and no keys queued.
inline void ResetConsole(int columns = 80, int rows = 25) {
  DevReset(columns, rows);
  ConReset();
  scriptedKeys.clear();
  DevAttachKeySource(ScriptedKeySource);
  ConInit();
  DevClearCalls();
}

// Sets the console's whole attribute through its two setters: the colour
// gives bits 0-3 and the blink bit, the background bits 4-6.
inline void SetAttribute(uint8_t attribute) {
  ConSetTextColor(attribute & 0x8F);
  ConSetTextBackground(attribute >> 4);
}

// Queues each byte of text as a key with that character code.
inline void TypeText(std::string_view text) {
  for (unsigned char c : text) scriptedKeys.push_back({DeviceKey{c, 0}, false});
}

// Queues a key that has no character: prefix 0x00 or 0xE0 and a scan code.
inline void TypeExtended(uint8_t scanCode, uint8_t prefix = 0x00) {
  scriptedKeys.push_back({DeviceKey{prefix, scanCode}, false});
}

inline void TypeFailedRead() { scriptedKeys.push_back({DeviceKey{0, 0}, true}); }

// The characters of a 0-based screen row.
inline std::string ScreenRow(int row) {
  std::string text;
  for (int column = 0; column < DevScreen().columns; ++column)
    text += static_cast<char>(DevScreen().cells[row][column].character);
  return text;
}

inline uint8_t AttributeAt(int column, int row) { return DevScreen().cells[row][column].attribute; }

// The grid's 0-based cursor as "column,row".
inline std::string Cursor() {
  return std::to_string(DevScreen().cursorColumn) + "," + std::to_string(DevScreen().cursorRow);
}

// Row r of the grid holds 'A' + r across the screen, in light grey on
// black; not counted as calls.
inline void LetterRows() {
  for (int row = 0; row < DevScreen().rows; ++row)
    DevWriteNCell(DeviceCell{static_cast<uint8_t>('A' + row), 0x07}, DevScreen().columns, 0, row);
  DevClearCalls();
}

// Fills the whole grid with one cell, behind the console's back; the calls
// it costs are not counted.
inline void FillGrid(DeviceCell cell) {
  DevWriteNCell(cell, DevScreen().columns * DevScreen().rows, 0, 0);
  DevClearCalls();
}
