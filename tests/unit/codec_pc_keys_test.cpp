// The PC keyboard's codes for modified keys, against the BIOS tables.
#include <gtest/gtest.h>

#include "keys.h"

namespace {

// Checks two lookups of PC key codes: KeyPcScan, from a scan code and modifier flags, and
// KeyPcAltScan, from a character. The first test loops over a table of these rows, so another
// combination needs just another row; the second calls its function directly. The checks share no
// state.
struct ModifiedCase {
  const char* name;
  uint8_t scan;
  int modifiers;
  // Equals scan where the combination has no code of its own, as KeyPcScan then returns its input.
  uint8_t pc;
};

TEST(KeyPcScan, GivesThePcCodeOfEachCombination) {
  // Rows with two modifiers pin which one wins: Alt with Ctrl on F1 expects Alt's 0x68, not Ctrl's
  // 0x5E.
  const ModifiedCase cases[] = {
      {"F1", kScanF1, 0, 0x3B},
      {"Shift-F1", kScanF1, kKeyShift, 0x54},
      {"Ctrl-F1", kScanF1, kKeyCtrl, 0x5E},
      {"Alt-F1", kScanF1, kKeyAlt, 0x68},
      {"Alt-F10", 0x44, kKeyAlt, 0x71},
      {"Shift-F12", kScanF12, kKeyShift, 0x88},
      {"Alt-F12", kScanF12, kKeyAlt, 0x8C},
      {"Ctrl-PgDn keeps the row", kScanPageDown, kKeyCtrl, 0x76},
      {"Alt-PgDn", kScanPageDown, kKeyAlt, 0xA1},
      {"Ctrl-Left", kScanLeft, kKeyCtrl, 0x73},
      {"Alt-Up", kScanUp, kKeyAlt, 0x98},
      {"Ctrl-Delete", kScanDelete, kKeyCtrl, 0x93},
      {"Ctrl-keypad 5", kScanKeypad5, kKeyCtrl, 0x8F},
      {"Alt-keypad 5 has no code of its own", kScanKeypad5, kKeyAlt, kScanKeypad5},
      {"Alt before Ctrl", kScanF1, kKeyAlt | kKeyCtrl, 0x68},
      {"Ctrl before Shift", kScanHome, kKeyCtrl | kKeyShift, 0x77},
      {"Shift-PgDn has no code of its own", kScanPageDown, kKeyShift, kScanPageDown},
      {"a scan code outside the table", 0x01, kKeyCtrl, 0x01},
  };
  // The name tells which row failed, and EXPECT lets the later rows still run.
  for (const ModifiedCase& c : cases) EXPECT_EQ(KeyPcScan(c.scan, c.modifiers), c.pc) << c.name;
}

TEST(KeyPcAltScan, GivesTheScanCodeOfTheKeyThatCarriesTheCharacter) {
  EXPECT_EQ(KeyPcAltScan('q'), 0x10);
  EXPECT_EQ(KeyPcAltScan('Q'), 0x10) << "either case";
  EXPECT_EQ(KeyPcAltScan('n'), 0x31);
  EXPECT_EQ(KeyPcAltScan('1'), 0x78);
  // '0' comes after '9', as on the keyboard: 0x78 + 9 = 0x81.
  EXPECT_EQ(KeyPcAltScan('0'), 0x81);
  EXPECT_EQ(KeyPcAltScan('/'), 0x35);
  EXPECT_EQ(KeyPcAltScan(13), 0x1C) << "Enter";
  EXPECT_EQ(KeyPcAltScan(27), 0x01) << "Escape";
  // Either case at both ends of the alphabet, and the characters beside them.
  EXPECT_EQ(KeyPcAltScan('A'), 0x1E);
  EXPECT_EQ(KeyPcAltScan('a'), 0x1E);
  EXPECT_EQ(KeyPcAltScan('Z'), 0x2C);
  EXPECT_EQ(KeyPcAltScan('z'), 0x2C);
  EXPECT_EQ(KeyPcAltScan('@'), 0) << "before A: no Alt code";
  EXPECT_EQ(KeyPcAltScan('['), 0x1A) << "after Z: its own key's";
  EXPECT_EQ(KeyPcAltScan('!'), 0) << "a shifted character has no Alt code";
  // Beyond ASCII the answer is 0, not the input as with KeyPcScan.
  EXPECT_EQ(KeyPcAltScan(0x82), 0);
}

}  // namespace
