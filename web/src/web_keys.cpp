// The page's key table: the browser's key names and codes to PC keystrokes,
// with the PC's modified codes from the codec's one table.
#include "web_keys.h"

#include <csignal>
#include <cstring>

#include "glyphs.h"
#include "keys.h"

namespace {

// A key without a character by its KeyboardEvent.key name: its PC scan
// code, and whether it is one of the block beside the main keys, which the
// PC gives after 0xE0 (unless it is the keypad's, by its code).
struct NamedKey {
  const char* name;
  uint8_t scan;
  bool besideMain;
};

// clang-format off
constexpr NamedKey kNamedKeys[] = {
    {"F1", 0x3B, false},  {"F2", 0x3C, false},  {"F3", 0x3D, false},  {"F4", 0x3E, false},
    {"F5", 0x3F, false},  {"F6", 0x40, false},  {"F7", 0x41, false},  {"F8", 0x42, false},
    {"F9", 0x43, false},  {"F10", 0x44, false}, {"F11", kScanF11, false}, {"F12", kScanF12, false},
    {"Home", kScanHome, true},   {"ArrowUp", kScanUp, true},     {"PageUp", kScanPageUp, true},
    {"ArrowLeft", kScanLeft, true}, {"ArrowRight", kScanRight, true}, {"End", kScanEnd, true},
    {"ArrowDown", kScanDown, true}, {"PageDown", kScanPageDown, true}, {"Insert", kScanInsert, true},
    {"Delete", kScanDelete, true},
    {"Clear", 0x4C, false},  // keypad 5 without Num Lock
};
// clang-format on

// The keys of a character that browsers name rather than give the
// character of.
struct CharacterKey {
  const char* name;
  uint8_t character;
};

constexpr CharacterKey kCharacterKeys[] = {{"Enter", 13}, {"Tab", 9}, {"Backspace", 8}, {"Escape", 27}};

// Ctrl with a character of the main block that is no letter: the control
// character the PC gives.
constexpr CharacterKey kCtrlPunctuation[] = {{"[", 27}, {"\\", 28}, {"]", 29}, {"6", 30},
                                             {"^", 30}, {"-", 31},  {"_", 31}};

constexpr uint8_t kCtrlEnter = 10;
constexpr uint8_t kCtrlBackspace = 127;
constexpr uint32_t kNoCharacter = 0xFFFFFFFF;

bool Held(const WebKeyEvent& event, int modifiers) { return (event.modifiers & modifiers) != 0; }

bool Give(DeviceKey* key, uint8_t charCode, uint8_t scanCode) {
  *key = DeviceKey{charCode, scanCode};
  return true;
}

// The one code point that text holds, UTF-8; kNoCharacter where it holds
// none, more than one, or malformed UTF-8.
uint32_t OneCodePoint(const char* text) {
  auto byte = [&](int i) { return static_cast<uint8_t>(text[i]); };
  int length = 0;
  uint32_t codePoint = 0;
  if (byte(0) == 0) return kNoCharacter;
  if (byte(0) < 0x80) {
    length = 1;
    codePoint = byte(0);
  } else if ((byte(0) & 0xE0) == 0xC0) {
    length = 2;
    codePoint = byte(0) & 0x1Fu;
  } else if ((byte(0) & 0xF0) == 0xE0) {
    length = 3;
    codePoint = byte(0) & 0x0Fu;
  } else if ((byte(0) & 0xF8) == 0xF0) {
    length = 4;
    codePoint = byte(0) & 0x07u;
  } else {
    return kNoCharacter;
  }
  for (int i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return kNoCharacter;  // also stops at the terminator
    codePoint = codePoint << 6 | (byte(i) & 0x3Fu);
  }
  return byte(length) == 0 ? codePoint : kNoCharacter;
}

bool TypedCharacter(uint32_t codePoint, DeviceKey* key) {
  int byte = GlyphFromCodePoint(codePoint);
  return Give(key, byte < 0 ? kKeyNoGlyph : static_cast<uint8_t>(byte), 0);
}

// The letter a Ctrl key stands for: the character itself, or where the
// layout types no Latin letter there (Cyrillic, Greek), the key's place.
int CtrlLetter(const WebKeyEvent& event, uint32_t character) {
  if (character >= 'a' && character <= 'z') return static_cast<int>(character - 'a');
  if (character >= 'A' && character <= 'Z') return static_cast<int>(character - 'A');
  const char* code = event.code;
  if (std::strncmp(code, "Key", 3) == 0 && code[3] >= 'A' && code[3] <= 'Z' && code[4] == '\0') return code[3] - 'A';
  return -1;
}

bool CtrlCharacter(const WebKeyEvent& event, uint32_t character, DeviceKey* key) {
  if (int letter = CtrlLetter(event, character); letter >= 0) return Give(key, static_cast<uint8_t>(letter + 1), 0);
  if (character == '2' || character == '@') return Give(key, 0x00, kScanCtrlAt);
  for (const CharacterKey& punctuation : kCtrlPunctuation)
    if (OneCodePoint(punctuation.name) == character) return Give(key, punctuation.character, 0);
  return false;
}

// A key that types character (13 for Enter, and so on), with the modifiers
// held.
bool CharacterWithModifiers(const WebKeyEvent& event, uint32_t character, DeviceKey* key) {
  bool alt = Held(event, kWebAlt);
  bool ctrl = Held(event, kWebCtrl);
  if (Held(event, kWebAltGraph) || (alt && ctrl)) return TypedCharacter(character, key);
  if (alt) {
    uint8_t scan = character < 0x80 ? KeyPcAltScan(static_cast<uint8_t>(character)) : 0;
    return scan != 0 ? Give(key, 0x00, scan) : TypedCharacter(character, key);
  }
  if (ctrl) {
    if (character == 13) return Give(key, kCtrlEnter, 0);
    if (character == 8) return Give(key, kCtrlBackspace, 0);
    if (character == 9 || character == 27) return Give(key, static_cast<uint8_t>(character), 0);
    return CtrlCharacter(event, character, key);
  }
  if (character == 9 && Held(event, kWebShift)) return Give(key, 0x00, kScanShiftTab);
  return TypedCharacter(character, key);
}

int PcModifiers(const WebKeyEvent& event) {
  int modifiers = 0;
  if (Held(event, kWebShift)) modifiers |= kKeyShift;
  if (Held(event, kWebCtrl)) modifiers |= kKeyCtrl;
  if (Held(event, kWebAlt)) modifiers |= kKeyAlt;
  return modifiers;
}

}  // namespace

bool WebKeyFromEvent(const WebKeyEvent& event, DeviceKey* key) {
  if (Held(event, kWebMeta)) return false;
  for (const CharacterKey& named : kCharacterKeys)
    if (std::strcmp(event.key, named.name) == 0) return CharacterWithModifiers(event, named.character, key);
  for (const NamedKey& named : kNamedKeys) {
    if (std::strcmp(event.key, named.name) != 0) continue;
    bool keypad = std::strncmp(event.code, "Numpad", 6) == 0;
    uint8_t prefix = named.besideMain && !keypad ? 0xE0 : 0x00;
    return Give(key, prefix, KeyPcScan(named.scan, PcModifiers(event)));
  }
  uint32_t character = OneCodePoint(event.key);
  // A name of another key (Shift, Dead, Process, AudioVolumeUp, ...), or a
  // control character that no keyboard types.
  if (character == kNoCharacter || character < 0x20 || character == 0x7F) return false;
  return CharacterWithModifiers(event, character, key);
}

bool WebKeyFromCharacter(uint32_t codePoint, DeviceKey* key) {
  if (codePoint == '\r' || codePoint == '\n') return Give(key, 13, 0);
  if (codePoint == '\t') return Give(key, 9, 0);
  if (codePoint < 0x20 || codePoint == 0x7F || (codePoint >= 0x80 && codePoint < 0xA0)) return false;
  return TypedCharacter(codePoint, key);
}

int WebKeySignal(DeviceKey key) {
  if (key.scanCode != 0) return 0;
  if (key.charCode == 0x03) return SIGINT;
  if (key.charCode == 0x1C) return SIGQUIT;
  if (key.charCode == 0x1A) return -1;
  return 0;
}
