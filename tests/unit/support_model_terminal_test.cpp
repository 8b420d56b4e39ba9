// The model terminal, on hand-written output for real entries from the
// system's database (each test skips where the database lacks its entry)
// and for an entry given as a table.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "model_terminal.h"

namespace {

std::optional<ModelTerminal> Open(const std::string& name, int columns = 80, int rows = 25, bool utf8 = true) {
  std::optional<ModelEntry> entry = ModelEntryFromDatabase(name);
  if (!entry) return std::nullopt;
  return ModelTerminal(*entry, columns, rows, utf8);
}

#define OPEN_OR_SKIP(term, ...)                               \
  std::optional<ModelTerminal> term = Open(__VA_ARGS__);      \
  if (!term) GTEST_SKIP() << "the database lacks this entry"; \
  static_assert(true)

std::vector<std::string> Whats(const ModelTerminal& term) {
  std::vector<std::string> whats;
  for (const ModelFault& fault : term.Faults()) whats.push_back(fault.what);
  return whats;
}

struct EntryCase {
  const char* entry;
  std::string bytes;
};

TEST(ModelTerminal, PlacesTheCursorByEachEntrysOwnCup) {
  const std::vector<EntryCase> cases = {
      {"xterm-256color", "\x1b[5;10HAB"}, {"screen-256color", "\x1b[5;10HAB"},
      {"linux", "\x1b[5;10HAB"},          {"vt100", "\x1b[5;10HAB"},
      {"ansi", "\x1b[5;10HAB"},           {"vt52", "\x1bY$)AB"},
  };
  for (const EntryCase& c : cases) {
    std::optional<ModelTerminal> term = Open(c.entry);
    if (!term) continue;
    term->FillJunk(7);
    term->Play(c.bytes);
    EXPECT_EQ(term->FaultText(), "") << c.entry;
    EXPECT_EQ(term->Cell(9, 4).glyph, U'A') << c.entry;
    EXPECT_EQ(term->Cell(10, 4).glyph, U'B') << c.entry;
    EXPECT_EQ(term->CursorColumn(), 11) << c.entry;
    EXPECT_EQ(term->CursorRow(), 4) << c.entry;
  }
}

TEST(ModelTerminal, ErasesInTheBackgroundOnlyWithBce) {
  // Blue background, then EL from column 10 of row 2.
  const std::string bytes = "\x1b[44m\x1b[3;11H\x1b[K";
  for (const char* name : {"xterm-256color", "linux", "screen-256color", "ansi"}) {
    std::optional<ModelTerminal> term = Open(name);
    if (!term) continue;
    term->FillJunk(1);
    const ModelCell kept = term->Cell(9, 2);
    term->Play(bytes);
    EXPECT_EQ(term->FaultText(), "") << name;
    const bool bce = std::string(name) == "xterm-256color" || std::string(name) == "linux";
    EXPECT_EQ(term->Cell(9, 2), kept) << name;
    for (int column = 10; column < 80; ++column) {
      EXPECT_EQ(term->Cell(column, 2).glyph, U' ') << name;
      EXPECT_EQ(term->Cell(column, 2).background, bce ? 1 : kModelDefault) << name;
      EXPECT_EQ(term->Cell(column, 2).ansiBackground, bce ? 4 : kModelDefault) << name;
    }
  }
}

TEST(ModelTerminal, ErasesCellsLinesAndTheScreen) {
  OPEN_OR_SKIP(term, "linux", 20, 5);
  term->FillJunk(3);
  term->Play("\x1b[39;49m");  // op: erase in the default colours from here
  const ModelCell before = term->Cell(5, 1);
  term->Play("\x1b[2;3H\x1b[3X");  // three cells from column 2; the cursor stays
  EXPECT_EQ(term->FaultText(), "");
  for (int column = 2; column < 5; ++column) EXPECT_EQ(term->Cell(column, 1), ModelCell{});
  EXPECT_EQ(term->Cell(5, 1), before);
  EXPECT_EQ(term->CursorColumn(), 2);
  term->Play("\x1b[4;18H\x1b[20X");  // clipped at the end of the line
  EXPECT_EQ(term->FaultText(), "");
  EXPECT_EQ(term->Cell(19, 3), ModelCell{});
  term->Play("\x1b[5;20H\x1b[J");
  EXPECT_EQ(term->Cell(19, 4), ModelCell{});
  EXPECT_NE(term->Cell(18, 4), ModelCell{});
  term->Play("\x1b[2;1H\x1b[J");
  for (int row = 1; row < 5; ++row) EXPECT_EQ(term->RowText(row), std::string(20, ' '));
  EXPECT_NE(term->RowText(0), std::string(20, ' '));
  term->Play("\x1b[3;3H\x1b[H\x1b[J");  // linux's clear
  EXPECT_EQ(term->RowText(0), std::string(20, ' '));
  EXPECT_EQ(term->CursorColumn(), 0);
  EXPECT_EQ(term->CursorRow(), 0);
}

TEST(ModelTerminal, CombinedSgrAppliesTheStringsItSplitsInto) {
  OPEN_OR_SKIP(xterm, "xterm-256color");
  xterm->Play("\x1b[1;5;37;44mA");
  EXPECT_EQ(xterm->FaultText(), "");
  ModelCell a = xterm->Cell(0, 0);
  EXPECT_TRUE(a.bold && a.blink);
  EXPECT_EQ(a.foreground, 7);
  EXPECT_EQ(a.background, 1);  // text-mode blue
  EXPECT_EQ(a.ansiBackground, 4);
  xterm->Play("\x1b[91;39;49mB");  // setaf(9), then op
  EXPECT_EQ(xterm->FaultText(), "");
  EXPECT_EQ(xterm->Cell(1, 0).foreground, kModelDefault);
  xterm->Play("\x1b[91mC");
  EXPECT_EQ(xterm->Cell(2, 0).foreground, 12);  // bright red
  EXPECT_EQ(xterm->Cell(2, 0).ansiForeground, 9);
  EXPECT_TRUE(xterm->Cell(2, 0).bold);
  xterm->Play("\x1b(B\x1b[mD");  // sgr0 as the entry has it
  EXPECT_EQ(xterm->Cell(3, 0), (ModelCell{U'D'}));

  OPEN_OR_SKIP(ansi, "ansi");
  ansi->Play("\x1b[0;10;1;34;47mA");  // sgr0 is ESC [ 0;10 m here
  EXPECT_EQ(ansi->FaultText(), "");
  EXPECT_TRUE(ansi->Cell(0, 0).bold);
  EXPECT_EQ(ansi->Cell(0, 0).foreground, 1);
  EXPECT_EQ(ansi->Cell(0, 0).background, 7);

  OPEN_OR_SKIP(vt100, "vt100");
  vt100->Play("\x1b[1;5mA");  // bold and blink, their padding left out
  EXPECT_EQ(vt100->FaultText(), "");
  EXPECT_TRUE(vt100->Cell(0, 0).bold && vt100->Cell(0, 0).blink);
}

TEST(ModelTerminal, SgrThatSplitsIntoNoneOfTheEntrysStringsIsAFault) {
  const std::vector<EntryCase> cases = {
      {"xterm-256color", "\x1b[0;3m"},  // italics: no string read
      {"xterm-256color", "\x1b[38;5;196m"},
      {"xterm-256color", "\x1b[1;;5m"},
      {"screen-256color", "\x1b[0;3m"},
      {"linux", "\x1b[0;21m"},
      {"ansi", "\x1b[0;1m"},  // its sgr0 is 0;10 together
      {"vt100", "\x1b[1;37m"},
      {"vt52", "\x1b[m"},
  };
  for (const EntryCase& c : cases) {
    std::optional<ModelTerminal> term = Open(c.entry);
    if (!term) continue;
    term->Play("x" + c.bytes);
    ASSERT_EQ(term->Faults().size(), 1u) << c.entry << " " << testing::PrintToString(c.bytes);
    EXPECT_EQ(term->Faults()[0].offset, 1u);
    EXPECT_EQ(term->Faults()[0].bytes, c.bytes);
  }
}

TEST(ModelTerminal, WrapsAsAmAndXenlSay) {
  OPEN_OR_SKIP(xterm, "xterm-256color", 10, 3);  // am, xenl
  xterm->Play("\x1b[1;10HA");
  EXPECT_EQ(xterm->CursorColumn(), 9);
  EXPECT_TRUE(xterm->WrapPending());
  xterm->Play("B");
  EXPECT_EQ(xterm->Cell(0, 1).glyph, U'B');
  EXPECT_EQ(xterm->CursorColumn(), 1);
  EXPECT_EQ(xterm->CursorRow(), 1);
  xterm->Play("\x1b[3;10HZ");  // the bottom-right cell: nothing scrolls yet
  EXPECT_EQ(xterm->FaultText(), "");
  xterm->Play("Y");
  EXPECT_EQ(Whats(*xterm), std::vector<std::string>{"scrolled"});
  EXPECT_EQ(xterm->Cell(9, 1).glyph, U'Z');
  EXPECT_EQ(xterm->Cell(0, 2).glyph, U'Y');

  OPEN_OR_SKIP(ansi, "ansi", 10, 3);  // am without xenl: the wrap comes at once
  ansi->Play("\x1b[1;10HA");
  EXPECT_FALSE(ansi->WrapPending());
  EXPECT_EQ(ansi->CursorColumn(), 0);
  EXPECT_EQ(ansi->CursorRow(), 1);
  EXPECT_EQ(ansi->FaultText(), "");
  ansi->Play("\x1b[3;10HZ");
  EXPECT_EQ(Whats(*ansi), std::vector<std::string>{"scrolled"});
  EXPECT_EQ(ansi->Cell(9, 1).glyph, U'Z');
  EXPECT_EQ(ansi->Cell(9, 0).glyph, U' ');  // A scrolled off the top

  OPEN_OR_SKIP(vt52, "vt52", 10, 3);  // no am: the last column is written over
  vt52->Play("\x1bY )AB");
  EXPECT_EQ(vt52->FaultText(), "");
  EXPECT_EQ(vt52->Cell(9, 0).glyph, U'B');
  EXPECT_EQ(vt52->CursorColumn(), 9);
  EXPECT_EQ(vt52->CursorRow(), 0);
}

TEST(ModelTerminal, AutowrapTurnedOffAndRelativeMovesWhileAWrapWaits) {
  OPEN_OR_SKIP(term, "xterm-256color", 10, 3);
  term->Play("\x1b[?7l\x1b[1;10HAB");
  EXPECT_FALSE(term->Autowrap());
  EXPECT_EQ(term->Cell(9, 0).glyph, U'B');
  EXPECT_EQ(term->CursorRow(), 0);
  term->Play("\x1b[?7h\x1b[2;10HA\r");  // an absolute move ends the wait
  EXPECT_EQ(term->FaultText(), "");
  EXPECT_FALSE(term->WrapPending());
  for (const char* move : {"\x1b[C", "\b", "\x1b[2D", "\x1b[A", "\n", "\x1bM"}) {
    term->Reset(*ModelEntryFromDatabase("xterm-256color"), 10, 3, true);
    term->Play(std::string("\x1b[2;10HA") + move);
    // First: CUF also leaves the screen.
    ASSERT_FALSE(term->Faults().empty()) << testing::PrintToString(std::string(move));
    EXPECT_EQ(term->Faults()[0].what, "relative move while a wrap is pending");
    EXPECT_EQ(term->Faults()[0].offset, 8u);
  }
}

TEST(ModelTerminal, MovesOffTheScreenAndScrollsAreFaults) {
  OPEN_OR_SKIP(term, "xterm-256color", 10, 3);
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"\x1b[H\b", "move off the screen"},
      {"\x1b[H\x1b[A", "move off the screen"},
      {"\x1b[1;5H\x1b[6C", "move off the screen"},
      {"\x1b[3;1H\x1b[1B", "move off the screen"},
      {"\x1b[3;1H\n", "scrolled"},
      {"\x1b[HM\x1bM", "scrolled"},
      {"\x1b[4;1H", "undefined sequence"},  // past the last row: no cup of the entry's gives it
  };
  for (const auto& [bytes, what] : cases) {
    term->Reset(*ModelEntryFromDatabase("xterm-256color"), 10, 3, true);
    term->Play(bytes);
    EXPECT_EQ(Whats(*term), std::vector<std::string>{what}) << testing::PrintToString(bytes);
  }
  term->Reset(*ModelEntryFromDatabase("xterm-256color"), 10, 3, true);
  term->Play("\x1b[2;1HA\x1bM\x1b[1;2HB\n\x1b[3;1H\x1b[2A\x1b[5C");  // within the screen, all fine
  EXPECT_EQ(term->FaultText(), "");
  EXPECT_EQ(term->CursorColumn(), 5);
  EXPECT_EQ(term->CursorRow(), 0);
}

TEST(ModelTerminal, InsertShiftsTheRestOfTheLineDroppingTheLastCell) {
  for (const char* name : {"linux", "xterm-256color"}) {
    std::optional<ModelTerminal> term = Open(name, 10, 2);
    if (!term) continue;
    term->Play("0123456789\x1b[1;3H\x1b[4hXY\x1b[4lZ");
    EXPECT_EQ(term->FaultText(), "") << name;
    EXPECT_EQ(term->RowText(0), "01XYZ34567") << name;
    EXPECT_FALSE(term->InsertMode());
  }
  OPEN_OR_SKIP(console, "linux", 10, 2);
  console->Play("\x1b[44m0123456789\x1b[1;2H\x1b[@");  // ich1: a blank, in the background where bce
  EXPECT_EQ(console->FaultText(), "");
  EXPECT_EQ(console->RowText(0), "0 12345678");
  EXPECT_EQ(console->Cell(1, 0).background, 1);
  EXPECT_EQ(console->CursorColumn(), 1);
  OPEN_OR_SKIP(ansi, "ansi", 10, 2);
  ansi->Play("0123456789\x1b[1;3H\x1b[2@\x1b[1;9H\x1b[5@");  // ich: a count of blanks, cut at the line's end
  EXPECT_EQ(ansi->FaultText(), "");
  EXPECT_EQ(ansi->RowText(0), "01  2345  ");
  EXPECT_EQ(ansi->CursorColumn(), 8);
}

TEST(ModelTerminal, UndefinedSequencesAndControlsAreFaults) {
  OPEN_OR_SKIP(vt52, "vt52");
  vt52->Play("A\x1b[1;1HB\tC");  // ANSI cursor placement: a VT52 has none
  ASSERT_EQ(vt52->Faults().size(), 2u) << vt52->FaultText();
  EXPECT_EQ(vt52->Faults()[0].offset, 1u);
  EXPECT_EQ(vt52->Faults()[0].bytes, "\x1b[1;1H");
  EXPECT_EQ(vt52->Faults()[0].what, "undefined sequence");
  EXPECT_EQ(vt52->Faults()[1].bytes, "\t");
  EXPECT_EQ(vt52->Faults()[1].what, "control byte");
  EXPECT_EQ(vt52->RowText(0).substr(0, 3), "ABC");
  vt52->Play("\x1bH\x1bJ\x1bY");  // clear, then a cup cut off
  EXPECT_EQ(vt52->Faults().size(), 3u);
  EXPECT_EQ(vt52->Faults()[2].offset, 14u);  // counted over both plays

  OPEN_OR_SKIP(xterm, "xterm-256color");
  xterm->Play("\x1b[?25h");  // half of xterm's cnorm
  xterm->Play("\x1b[?25l");
  EXPECT_FALSE(xterm->CursorVisible());
  xterm->Play("\x1b[?12l\x1b[?25h\x7f");
  EXPECT_TRUE(xterm->CursorVisible());
  EXPECT_EQ(Whats(*xterm), (std::vector<std::string>{"undefined sequence", "control byte"}));

  OPEN_OR_SKIP(ansi, "ansi");
  ansi->Play("\x1b[?25l\x1b[?7l\x1bM");  // civis, rmam and ri it lacks
  EXPECT_EQ(ansi->Faults().size(), 3u) << ansi->FaultText();
}

TEST(ModelTerminal, GlyphsInUtf8OrAsBytes) {
  OPEN_OR_SKIP(utf8, "xterm-256color", 80, 25, true);
  utf8->Play("\xe2\x95\x90\xc2\xb0\xe2\x28\xc0\xaf\xc2\x85\xed\xa0\x80");
  EXPECT_EQ(utf8->Cell(0, 0).glyph, U'\u2550');
  EXPECT_EQ(utf8->Cell(1, 0).glyph, U'\u00b0');
  EXPECT_EQ(Whats(*utf8),
            (std::vector<std::string>{"invalid UTF-8", "invalid UTF-8", "control byte", "invalid UTF-8"}));
  EXPECT_EQ(utf8->RowText(0).substr(0, 6), "\xe2\x95\x90\xc2\xb0(");

  OPEN_OR_SKIP(bytes, "xterm-256color", 80, 25, false);
  bytes->Play("\xb0\x85");
  EXPECT_EQ(bytes->Cell(0, 0).glyph, U'\u00b0');
  EXPECT_EQ(Whats(*bytes), std::vector<std::string>{"control byte"});
}

TEST(ModelTerminal, BellsAndAStalePictureCleared) {
  OPEN_OR_SKIP(term, "xterm-256color", 20, 4);
  term->FillJunk(99);
  EXPECT_NE(term->RowText(0), std::string(20, ' '));
  term->Play("\x1b[H\x1b[2J\a\a");
  EXPECT_EQ(term->FaultText(), "");
  EXPECT_EQ(term->Bells(), 2);
  // bce: the stale picture's current colours are what the screen is cleared in.
  const ModelCell pen = term->Pen();
  for (int row = 0; row < 4; ++row)
    for (int column = 0; column < 20; ++column) EXPECT_EQ(term->Cell(column, row).background, pen.background);
}

// The program's own dialect for a name the database lacks: given as a table.
TEST(ModelTerminal, ReadsAnEntryGivenAsATable) {
  ModelEntry dialect;
  dialect.strings = {
      {"cup", "\x1b[%i%p1%d;%p2%dH"}, {"el", "\x1b[K"},     {"ed", "\x1b[J"},    {"clear", "\x1b[H\x1b[2J"},
      {"rmam", "\x1b[?7l"},           {"smam", "\x1b[?7h"}, {"sgr0", "\x1b[0m"}, {"setaf", "\x1b[3%p1%dm"},
      {"setab", "\x1b[4%p1%dm"}};
  dialect.autowrap = dialect.wrapDeferred = true;
  dialect.colors = 8;
  ModelTerminal term(dialect, 80, 25, true);
  term.Play("\x1b[25;80H\x1b[0;37;44mX\x1b[?7l\x1b[1;1H\x1b[K");
  EXPECT_EQ(term.FaultText(), "");
  EXPECT_EQ(term.Cell(79, 24).glyph, U'X');
  EXPECT_EQ(term.Cell(79, 24).background, 1);
  EXPECT_FALSE(term.Autowrap());
  EXPECT_EQ(term.Cell(5, 0).background, kModelDefault);  // no bce
  term.Play("\x1b[C");
  EXPECT_EQ(Whats(term), std::vector<std::string>{"undefined sequence"});
}

// Strings without parameters are read as the entry gives them, codes of
// the parameter language and all; a lone printable byte is a glyph.
TEST(ModelTerminal, StringsWithoutParametersAsTheyStand) {
  ModelEntry entry;
  entry.strings = {{"cup", "\x1b[%i%p1%d;%p2%dH"}, {"civis", "\x1b%!0\x1bTD00\x1b%!1$<5>"}, {"cuf1", " "}};
  ModelTerminal term(entry, 10, 2, true);
  term.Play("\x1b%!0\x1bTD00\x1b%!1");
  EXPECT_FALSE(term.CursorVisible());
  EXPECT_EQ(term.FaultText(), "");
  term.Play(
      "\x1b"
      "0\x1bTD00\x1b"
      "1");
  EXPECT_EQ(Whats(term), (std::vector<std::string>{"undefined sequence", "undefined sequence", "undefined sequence"}));
  ModelTerminal spaces(entry, 10, 2, true);
  spaces.FillJunk(1);
  spaces.Play("\x1b[1;1H ");
  EXPECT_EQ(spaces.Cell(0, 0).glyph, U' ') << "cuf1's space writes over the cell";
}

// An SGR among character-set strings (xterm's sgr0 ESC ( B ESC [ m,
// screen's ESC [ m SI) joins other SGRs, the rest standing alone.
TEST(ModelTerminal, Sgr0sSgrJoinsOthers) {
  for (auto [name, bytes] : {std::pair("xterm-256color", "\x1b(B\x1b[0;97;44mA"), std::pair("screen-256color",
                                                                                            "\x1b[0;97;44m\x0f"
                                                                                            "A")}) {
    std::optional<ModelTerminal> term = Open(name);
    if (!term) continue;
    term->Play(std::string("\x1b[1m") + bytes);
    EXPECT_EQ(term->FaultText(), "") << name;
    EXPECT_FALSE(term->Cell(0, 0).bold) << name;
    EXPECT_EQ(term->Cell(0, 0).foreground, 15) << name;
    EXPECT_EQ(term->Cell(0, 0).background, 1) << name;
  }
}

// Direct colour: the PC palette's sixteen as RGB values, in the entry's
// form (xterm-direct's palette numbers 0-7 in the form of the others), or
// in ECMA-48's where the entry has Tc or COLORTERM says so; palette
// numbers and other RGB values are no strings of the entry's.
TEST(ModelTerminal, DirectColourReadsThePalettesRgbValues) {
  ModelEntry direct;
  direct.rgb = true;
  direct.colors = 1 << 24;
  direct.strings = {
      {"cup", "\x1b[%i%p1%d;%p2%dH"},
      {"setaf", "\x1b[%?%p1%{8}%<%t3%p1%d%e38:2::%p1%{65536}%/%d:%p1%{256}%/%{255}%&%d:%p1%{255}%&%d%;m"},
      {"setab", "\x1b[%?%p1%{8}%<%t4%p1%d%e48:2::%p1%{65536}%/%d:%p1%{256}%/%{255}%&%d:%p1%{255}%&%d%;m"}};
  ModelTerminal term(direct, 10, 2, true);
  term.Play("\x1b[38:2::0:0:170m\x1b[48:2::85:85:255mA\x1b[38:2::255:255:255m\x1b[48:2::0:0:0mB");
  EXPECT_EQ(term.FaultText(), "");
  EXPECT_EQ(term.Cell(0, 0).foreground, 1);   // 0x0000AA: blue
  EXPECT_EQ(term.Cell(0, 0).background, 9);   // 0x5555FF: light blue
  EXPECT_EQ(term.Cell(1, 0).foreground, 15);  // 0xFFFFFF: white
  EXPECT_EQ(term.Cell(1, 0).background, 0);   // black, in the form of the others
  term.Play("\x1b[34m\x1b[38:2::0:0:15m");
  EXPECT_EQ(Whats(term),
            (std::vector<std::string>{"SGR that splits into none of the entry's SGR strings", "undefined sequence"}));

  ModelEntry xterm = direct;
  xterm.rgb = false;
  xterm.colors = 8;
  xterm.strings["setaf"] = "\x1b[3%p1%dm";
  xterm.strings["setab"] = "\x1b[4%p1%dm";
  ModelEntry tc = xterm, colourTerm = xterm, otherForm = xterm;
  tc.tc = true;
  colourTerm.colourTerm = "24bit";
  otherForm.colourTerm = "truecolor";
  otherForm.strings["setaf"] = "\x1b[38;5;%p1%dm";
  for (auto [entry, form] : {std::pair(xterm, kModelPalette), std::pair(tc, kModelEcmaRgb),
                             std::pair(colourTerm, kModelEcmaRgb), std::pair(otherForm, kModelPalette)}) {
    EXPECT_EQ(ModelDirectColour(entry), form);
    ModelTerminal ecma(entry, 10, 2, true);
    ecma.Play("\x1b[38;2;255;255;255m\x1b[48;2;0;0;170mA");
    EXPECT_EQ(ecma.Faults().empty(), form == kModelEcmaRgb) << ecma.FaultText();
  }
}

// sgr0 gives the default colours only where it holds ECMA-48's reset.
TEST(ModelTerminal, Sgr0ResetsTheColoursOnlyAsAnSgr0) {
  for (auto [sgr0, resets] :
       {std::pair("\x1b[m", true), std::pair("\x1b(B\x1b[0;10m", true), std::pair("\x1bG0", false)}) {
    ModelEntry entry;
    entry.colors = 8;
    entry.strings = {{"cup", "\x1b[%i%p1%d;%p2%dH"},
                     {"setaf", "\x1b[3%p1%dm"},
                     {"setab", "\x1b[4%p1%dm"},
                     {"sgr0", sgr0},
                     {"bold", "\x1b[1m"}};
    ModelTerminal term(entry, 10, 2, true);
    term.Play(std::string("\x1b[1m\x1b[34m") + sgr0);
    EXPECT_EQ(term.FaultText(), "") << sgr0;
    EXPECT_FALSE(term.Pen().bold) << sgr0;
    EXPECT_EQ(term.Pen().foreground, resets ? kModelDefault : 1) << sgr0;
  }
}

}  // namespace
