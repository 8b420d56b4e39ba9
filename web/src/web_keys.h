// The page's key events as PC keystrokes: what a keydown of the browser
// (its key, its code and the modifiers held) stands for as a DeviceKey, and
// the keys that text arriving without key events gives. Pure, so it is
// tested without a browser.
#pragma once

#include <cstdint>

#include "device.h"

// The modifiers of a key event, as the page reports them.
enum WebModifier : uint8_t {
  kWebShift = 1,
  kWebCtrl = 2,
  kWebAlt = 4,
  kWebAltGraph = 8,  // getModifierState("AltGraph"): Ctrl and Alt then make a character
  kWebMeta = 16,
};

// A keydown as the page hands it over.
struct WebKeyEvent {
  const char* key;   // KeyboardEvent.key, UTF-8: the character typed, or the key's name ("PageDown")
  const char* code;  // KeyboardEvent.code: the key's place on the keyboard ("Numpad3", "KeyQ")
  int modifiers;     // WebModifier bits
};

// Stores in key the keystroke that event stands for and returns true, or
// returns false when it is none. The PC's codes come from codec/keys.h.
// - A key without a character (the function keys, the cursor and editing
//   keys, keypad 5 without Num Lock) gives {0x00, scan code}, or {0xE0,
//   scan code} for one of the block beside the main keys (code not
//   Numpad...), turned by KeyPcScan into the PC's code for the modifiers
//   held: Alt-PgDn is {0xE0, 0xA1}, Ctrl-PgDn {0xE0, 0x76}.
// - Enter, Tab, Backspace and Escape give 13, 9, 8 and 27; Shift-Tab {0x00,
//   kScanShiftTab}; Ctrl-Enter 10 and Ctrl-Backspace 127, as on the PC.
// - Alt (without Ctrl) with a character that has a PC Alt code (letters,
//   digits, the punctuation of the main block, Escape, Backspace, Tab,
//   Enter) gives {0x00, that code}; with another character, the character.
// - Ctrl (without Alt) with a letter gives its control character, 1-26,
//   the letter found by code where the layout types none; with [ \ ] 6 -
//   the PC's 27-31; with 2 or @ {0x00, kScanCtrlAt}; with anything else
//   none, as on the PC.
// - AltGr, and Ctrl with Alt where the browser reports no AltGr, give the
//   character the key types, as a typed one.
// - A character gives its code page 437 byte, or kKeyNoGlyph where code
//   page 437 has none.
// - Meta held, a modifier or lock key alone, a dead key, a key of the input
//   method ("Process") and the keys that put nothing in the PC keyboard's
//   buffer give none.
bool WebKeyFromEvent(const WebKeyEvent& event, DeviceKey* key);

// The key that one character of text arriving without key events gives
// (dictation, an input method's composition, an emoji picker, a paste), as
// if typed: its code page 437 byte, or kKeyNoGlyph where it has none; a line
// break (CR or LF) is Enter and a tab is Tab. Other control characters give
// none: text never types Ctrl-C. Returns whether it gives a key.
bool WebKeyFromCharacter(uint32_t codePoint, DeviceKey* key);

// What the run does with key before the dialogue sees it, as a terminal in
// raw mode with signals kept would: SIGINT for Ctrl-C (3), SIGQUIT for
// Ctrl-\ (28); -1 for Ctrl-Z (26), which a terminal stops the program with
// for its shell and a tab, with no shell, drops; 0 for any other key.
int WebKeySignal(DeviceKey key);
