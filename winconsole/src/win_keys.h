// Console key events to PC keystrokes: what a KEY_EVENT_RECORD of the
// Windows console stands for as DeviceKeys. Pure, with its own record and
// the console's documented values, so it is tested without a console.
#pragma once

#include <cstdint>

#include "device.h"

// dwControlKeyState bits.
constexpr uint32_t kWinRightAltPressed = 0x0001;
constexpr uint32_t kWinLeftAltPressed = 0x0002;
constexpr uint32_t kWinRightCtrlPressed = 0x0004;
constexpr uint32_t kWinLeftCtrlPressed = 0x0008;
constexpr uint32_t kWinShiftPressed = 0x0010;
constexpr uint32_t kWinNumLockOn = 0x0020;
constexpr uint32_t kWinEnhancedKey = 0x0100;

// Virtual-key codes the table treats apart.
constexpr uint16_t kWinVkShift = 0x10;
constexpr uint16_t kWinVkControl = 0x11;
constexpr uint16_t kWinVkMenu = 0x12;  // Alt

// The fields of a KEY_EVENT_RECORD.
struct WinKeyEvent {
  bool keyDown;
  uint16_t repeatCount;
  uint16_t virtualKeyCode;
  uint16_t virtualScanCode;
  uint16_t character;  // the UTF-16 code unit typed; 0 for none
  uint32_t controlKeyState;
};

// Stores in key the keystroke event stands for and returns how many times
// it is typed (its repeat count; a count of 0 is one press), or 0 when it
// is no keystroke. The PC's codes come from codec/keys.h.
// - A key-up is none, except the release of Alt carrying a character: the
//   console's way of giving a character composed with Alt and the keypad
//   (or pasted).
// - Alt (left or right, without Ctrl: right Alt with left Ctrl is AltGr)
//   held with a keypad key of the main block that is not enhanced is
//   composing a character, with Num Lock on or off: none, until Alt's
//   release gives the character.
// - A character gives its code page 437 byte (Ctrl-A is 1, an AltGr
//   character the character), or kKeyNoGlyph for one code page 437 has no
//   byte for; of a UTF-16 surrogate pair, the high half gives none and the
//   low half kKeyNoGlyph, so that the pair is one key.
// - Alt with a character that has a PC Alt code (letters, digits, the
//   punctuation of the main block, Escape, Backspace, Tab, Enter) gives
//   {0x00, that code}; Shift-Tab {0x00, kScanShiftTab}; Ctrl-2, the key of
//   Ctrl-@, {0x00, kScanCtrlAt}.
// - Escape, Tab, Enter, Backspace and Space give 27, 9, 13, 8 and 32 even
//   where the console reports no character for them.
// - A key without a character (the function keys, the cursor and editing
//   keys, keypad 5 without Num Lock) gives {0x00, scan code}, or {0xE0,
//   scan code} for an enhanced key (the cursor and editing block beside the
//   main keys); the scan code is the key's make code, from the event or,
//   where it has none, from the virtual-key code, turned by KeyPcScan into
//   the PC's code for the modifiers held (F11 and F12 the BIOS's).
// - Any other key-down without a character gives none: a dead key (its
//   character comes with the next key), Ctrl with a key that has no
//   control character, Shift, Ctrl, Alt, the Windows and Applications
//   keys, the lock keys, Pause and Print Screen, none of which puts
//   anything in the PC keyboard's buffer.
int WinKeyFromEvent(const WinKeyEvent& event, DeviceKey* key);
