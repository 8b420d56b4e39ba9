// The escape sequences of keys, as xterm, rxvt, the VT220 and the Linux
// console send them, turned into the PC's scan codes.
#include "key_sequences.h"

namespace {

// The scan code of the numbered forms CSI n ~ (VT220, xterm, Linux) and
// CSI n ^ / $ / @ (rxvt with modifiers); 0 when n is no key. The VT220's
// F13-F20, which rxvt and the Linux console send for Shift with F3-F10,
// add Shift to *modifiers.
uint8_t TildeScan(int number, int* modifiers) {
  switch (number) {
    case 1:
    case 7: return kScanHome;
    case 2: return kScanInsert;
    case 3: return kScanDelete;
    case 4:
    case 8: return kScanEnd;
    case 5: return kScanPageUp;
    case 6: return kScanPageDown;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15: return static_cast<uint8_t>(kScanF1 + number - 11);
    case 17:
    case 18:
    case 19:
    case 20:
    case 21: return static_cast<uint8_t>(kScanF1 + 5 + number - 17);
    case 23: return kScanF11;
    case 24: return kScanF12;
    default: break;
  }
  // F13-F20 are 25 26 28 29 31 32 33 34: F3-F10 with Shift.
  static constexpr int kShifted[] = {25, 26, 28, 29, 31, 32, 33, 34};
  for (int i = 0; i < 8; ++i) {
    if (kShifted[i] != number) continue;
    *modifiers |= kKeyShift;
    return static_cast<uint8_t>(kScanF1 + 2 + i);
  }
  return 0;
}

// The modifiers of xterm's parameter m: one more than the sum of Shift 1,
// Alt 2 and Ctrl 4 (and of Meta 8 and up, which the PC has not).
int XtermModifiers(int parameter) { return parameter > 1 ? (parameter - 1) & (kKeyShift | kKeyAlt | kKeyCtrl) : 0; }

// The numeric parameters of a sequence: digits and ';', at most two, each
// below 1000; -1 where one is absent. False for anything else (a private
// marker, as replies carry, or a colon).
bool Parameters(const uint8_t* bytes, int length, int* first, int* second) {
  int* parameter = first;
  *first = *second = -1;
  for (int i = 0; i < length; ++i) {
    uint8_t byte = bytes[i];
    if (byte == ';') {
      if (parameter == second) return false;
      parameter = second;
      continue;
    }
    if (byte < '0' || byte > '9') return false;
    *parameter = (*parameter < 0 ? 0 : *parameter) * 10 + (byte - '0');
    if (*parameter > 999) return false;
  }
  return true;
}

}  // namespace

uint8_t KeySequenceScan(const uint8_t* sequence, int length, int modifiers) {
  bool ss3 = sequence[1] == 'O';
  uint8_t final = sequence[length - 1];
  // The Linux console's F1-F5: ESC [ [ A-E.
  if (!ss3 && length == 4 && sequence[2] == '[')
    return final >= 'A' && final <= 'E' ? static_cast<uint8_t>(kScanF1 + final - 'A') : 0;
  int first, second;
  if (!Parameters(sequence + 2, length - 3, &first, &second)) return 0;
  if (!ss3 && (final == '~' || final == '^' || final == '$' || final == '@')) {
    // rxvt's finals: '$' Shift, '^' Ctrl, '@' both.
    if (final == '$' || final == '@') modifiers |= kKeyShift;
    if (final == '^' || final == '@') modifiers |= kKeyCtrl;
    uint8_t scan = TildeScan(first, &modifiers);
    return scan != 0 ? KeyPcScan(scan, modifiers | XtermModifiers(second)) : 0;
  }
  // Shift-Tab, whatever else is held.
  if (!ss3 && final == 'Z') return kScanShiftTab;
  // The letter keys: CSI with no parameter or xterm's 1;m; SS3 with m
  // alone (older xterm) or 1;m. rxvt's lower-case finals are Shift with an
  // arrow after CSI, Ctrl after SS3. Keypad 5 is E (xterm, st, kitty), or G
  // after CSI (the Linux console, and with xterm's modifiers mintty's).
  if (second >= 0) {
    if (first > 1) return 0;
    modifiers |= XtermModifiers(second);
  } else if (ss3) {
    modifiers |= XtermModifiers(first);
  } else if (first > 1) {
    return 0;
  }
  if (final >= 'a' && final <= 'd') {
    modifiers |= ss3 ? kKeyCtrl : kKeyShift;
    final = static_cast<uint8_t>(final - 'a' + 'A');
  }
  uint8_t scan = 0;
  switch (final) {
    case 'A': scan = kScanUp; break;
    case 'B': scan = kScanDown; break;
    case 'C': scan = kScanRight; break;
    case 'D': scan = kScanLeft; break;
    case 'H': scan = kScanHome; break;
    case 'F': scan = kScanEnd; break;
    case 'E': scan = kScanKeypad5; break;
    case 'G':
      if (ss3) return 0;
      scan = kScanKeypad5;
      break;
    case 'P':
    case 'Q':
    case 'R':
    case 'S': scan = static_cast<uint8_t>(kScanF1 + final - 'P'); break;
    default: return 0;
  }
  return KeyPcScan(scan, modifiers);
}
