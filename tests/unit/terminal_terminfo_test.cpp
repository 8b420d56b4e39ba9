// The terminal's description from its entry: names and capabilities fed
// through the seam for each way a description can fall short, and the
// system's own database for the entries pick6 meets most.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "scoped_seam.h"
#include "terminfo.h"

namespace {

// The entry the fake database holds; lookups of any other name miss.
struct FakeEntry {
  std::string name;
  TermEntryLookup lookup = kTermEntryFound;
  std::map<std::string, int> flags;
  std::map<std::string, std::string> strings;
  std::map<std::string, int> numbers = {{"lines", 24}, {"cols", 80}, {"colors", 256}};
};

// The seam takes plain function pointers, which can't carry state, so the fakes read this global.
// Tests change it before calling TermReadDescription.
FakeEntry entry;
int loads, unloads;

// Counts every look-up, misses included. The name must not be null, because comparing it with a
// std::string reads it.
TermEntryLookup FakeLoad(const char* name) {
  ++loads;
  return name == entry.name ? entry.lookup : kTermEntryMissing;
}
// An absent flag reads as 0, an absent number as -1 and an absent string as null, the same answers
// terminfo's own routines give for a capability the entry lacks.
int FakeFlag(const char* capability) { return entry.flags.contains(capability) ? entry.flags[capability] : 0; }
int FakeNumber(const char* capability) { return entry.numbers.contains(capability) ? entry.numbers[capability] : -1; }
// The pointer leads into the entry's own string and holds only until that string is changed or
// erased, so the entry must stay as it is while a description is being read.
const char* FakeString(const char* capability) {
  auto found = entry.strings.find(capability);
  return found == entry.strings.end() ? nullptr : found->second.c_str();
}
void FakeUnload() { ++unloads; }

// An xterm's entry as the database has it.
FakeEntry Xterm() {
  return FakeEntry{"xterm-test",
                   kTermEntryFound,
                   {{"bce", 1}, {"am", 1}, {"xenl", 1}},
                   {{"cup", "\x1b[%i%p1%d;%p2%dH"},
                    {"clear", "\x1b[H\x1b[2J"},
                    {"ed", "\x1b[J"},
                    {"el", "\x1b[K"},
                    {"ech", "\x1b[%p1%dX"},
                    {"rmam", "\x1b[?7l"},
                    {"smam", "\x1b[?7h"},
                    {"civis", "\x1b[?25l"},
                    {"cnorm", "\x1b[?12l\x1b[?25h"},
                    {"cud1", "\n"},
                    {"sgr0", "\x1b(B\x1b[m"},
                    {"op", "\x1b[39;49m"},
                    {"bold", "\x1b[1m"},
                    {"blink", "\x1b[5m"},
                    {"setaf", "\x1b[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m"},
                    {"setab", "\x1b[%?%p1%{8}%<%t4%p1%d%e%p1%{16}%<%t10%p1%{8}%-%d%e48;5;%p1%d%;m"}}};
}

class TerminalDescriptionRead : public ::testing::Test {
 protected:
  // Each test starts from the full xterm entry with the counts at zero. Tests that change the
  // entry in a loop have to set it to Xterm() again for each case, or one case's changes would
  // leak into the next.
  void SetUp() override {
    entry = Xterm();
    loads = unloads = 0;
  }
  ScopedSeam<TermEntryCalls, const TermEntryCalls&> seam{
      TermSetEntryCalls, TermEntryCalls{FakeLoad, FakeFlag, FakeNumber, FakeString, FakeUnload}};
};

// The bytes ready to go out. A capability the description doesn't hold comes back as an empty
// string, which is how the tests check that something was left out.
std::string Sent(const TerminalDescription& d, DescCapability capability) {
  return std::string(DescBytes(d, d.sent[capability]));
}
// The strings that still hold their parameter codes, kept apart from the ones that are sent as
// they stand.
std::string Format(const TerminalDescription& d, DescCapability capability) {
  return std::string(DescBytes(d, d.formats[capability]));
}
std::string Foreground(const TerminalDescription& d, int colour) {
  return std::string(DescBytes(d, d.foreground[colour]));
}
std::string Background(const TerminalDescription& d, int colour) {
  return std::string(DescBytes(d, d.background[colour]));
}

TEST_F(TerminalDescriptionRead, FullEntryGivesEveryCapabilityReadyToSend) {
  TerminalDescription d = TermReadDescription("xterm-test");
  EXPECT_TRUE(d.known && d.placesCursor && d.erasesInColour && d.autowrap && d.wrapDeferred);
  EXPECT_EQ(Format(d, kDescCup), "\x1b[%i%p1%d;%p2%dH") << "kept as the entry gives it";
  EXPECT_EQ(Format(d, kDescEch), "\x1b[%p1%dX");
  EXPECT_EQ(Sent(d, kDescCup), "") << "expanded only as moves ask";
  EXPECT_EQ(Sent(d, kDescClear), "\x1b[H\x1b[2J");
  EXPECT_EQ(Sent(d, kDescEd), "\x1b[J");
  EXPECT_EQ(Sent(d, kDescEl), "\x1b[K");
  EXPECT_EQ(Sent(d, kDescRmam), "") << "with xenl autowrap stays on";
  EXPECT_EQ(Sent(d, kDescSmam), "");
  EXPECT_EQ(Sent(d, kDescCivis), "\x1b[?25l");
  EXPECT_EQ(Sent(d, kDescCnorm), "\x1b[?12l\x1b[?25h");
  EXPECT_EQ(Sent(d, kDescSgr0), "\x1b(B\x1b[m");
  // ESC ( B takes bytes 0 to 2, so ESC [ m starts at 3 and is three bytes long. For op the SGR is
  // the whole string, and clear has none, which a size of 0 says.
  EXPECT_EQ(d.sent[kDescSgr0].sgrAt, 3) << "its SGR after ESC ( B";
  EXPECT_EQ(d.sent[kDescSgr0].sgrSize, 3);
  EXPECT_EQ(d.sent[kDescOp].sgrSize, d.sent[kDescOp].size);
  EXPECT_EQ(d.sent[kDescClear].sgrSize, 0) << "no SGR";
  // The entry has 256 colours, but the description uses no more than sixteen.
  EXPECT_EQ(d.colours, kDescSixteenColours);
  EXPECT_EQ(Foreground(d, 9), "\x1b[91m");
  EXPECT_EQ(Background(d, 4), "\x1b[44m");
  // True because this entry's cud1 is a bare line feed.
  EXPECT_TRUE(d.lineFeedDown);
  EXPECT_EQ(d.shownBits, 0xFF);
  EXPECT_EQ(d.lines, 24);
  EXPECT_EQ(loads, 1);
  EXPECT_EQ(unloads, 1) << "nothing of the library stays loaded";
}

TEST_F(TerminalDescriptionRead, NoNameOrAnUnknownOneGivesTheBuiltInDialect) {
  // The three names stand for TERM unset, empty and not in the database; all of them must lead to
  // the same built-in description.
  for (const char* name : {static_cast<const char*>(nullptr), "", "no-such-terminal"}) {
    SCOPED_TRACE(name ? name : "(unset)");
    TerminalDescription d = TermReadDescription(name);
    EXPECT_FALSE(d.known);
    EXPECT_TRUE(d.placesCursor);
    EXPECT_FALSE(d.erasesInColour) << "blanks are written as spaces";
    EXPECT_EQ(Sent(d, kDescRmam), Sent(DescBuiltIn(), kDescRmam));
    EXPECT_EQ(d.sent[kDescCivis].size, 0) << "the cursor is never hidden";
  }
  // The count runs over the whole loop, so only the third name reached the library; the null and
  // the empty one were settled before any load.
  EXPECT_EQ(loads, 1) << "no look-up without a name";
  const TerminalDescription& builtIn = DescBuiltIn();
  EXPECT_EQ(Format(builtIn, kDescCup), "\x1b[%i%p1%d;%p2%dH");
  EXPECT_EQ(Sent(builtIn, kDescHome), "\x1b[H");
  EXPECT_EQ(Sent(builtIn, kDescRmam), "") << "with xenl autowrap stays on";
  EXPECT_EQ(Sent(builtIn, kDescSmam), "");
  EXPECT_EQ(builtIn.colours, kDescSixteenColours);
  EXPECT_EQ(Foreground(builtIn, 7), "\x1b[37m");
  EXPECT_EQ(Foreground(builtIn, 15), "\x1b[97m");
  EXPECT_EQ(Background(builtIn, 1), "\x1b[41m");
  EXPECT_TRUE(builtIn.autowrap && builtIn.wrapDeferred);
  EXPECT_EQ(builtIn.formats[kDescEch].size, 0) << "no bce, so nothing to erase cells with";
}

// In all three cases the entry exists, so known stays true, unlike for a missing name. A caller
// can thus tell a terminal that can't be used from one that nothing is known about.
TEST_F(TerminalDescriptionRead, WhatCannotPlaceTheCursorIsSaidSo) {
  struct Case {
    const char* name;
    TermEntryLookup lookup;
    // The second case's %z is not a terminfo code, so that cup is present but can't be expanded;
    // having the string is not enough.
    const char* cup;  // null: none
  } cases[] = {{"an entry without cup (dumb)", kTermEntryFound, nullptr},
               {"a cup that fails to expand", kTermEntryFound, "\x1b[%p1%zH"},
               {"an entry the library refuses (hardcopy)", kTermEntryUnusable, "\x1b[%i%p1%d;%p2%dH"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    entry = Xterm();
    entry.lookup = c.lookup;
    // A null cup takes the capability out of the entry altogether, which is not the same as an
    // empty string.
    if (c.cup)
      entry.strings["cup"] = c.cup;
    else
      entry.strings.erase("cup");
    TerminalDescription d = TermReadDescription("xterm-test");
    EXPECT_TRUE(d.known);
    EXPECT_FALSE(d.placesCursor);
  }
}

// The strings pick6 sends as they are, by capability name.
std::map<std::string, std::string> Strings(const TerminalDescription& d) {
  // Keyed by capability name so that a failed comparison shows which string differs. A capability
  // that was left out is in the map with an empty value, and so can be compared too.
  std::map<std::string, std::string> strings;
  for (int cap = kDescFirstFixed; cap < kDescCapabilities; ++cap)
    strings[DescCapabilityName(static_cast<DescCapability>(cap))] = std::string(DescBytes(d, d.sent[cap]));
  return strings;
}

// What a description may hold that pick6 can't or must not use as it is.
TEST_F(TerminalDescriptionRead, StringsAreCleanedOrLeftOut) {
  struct Case {
    const char* name;
    // An empty value erases the capability, so these cases can't express one that is present but
    // empty.
    std::map<std::string, std::string> entry;  // over the xterm's; "" takes one out
    std::map<std::string, std::string> read;   // what differs from the xterm's
  } cases[] = {
      {"padding taken out", {{"ed", "\x1b[J$<50>"}, {"el", "\x1b[K$<3*/>"}}, {}},
      {"a '$<' that is no padding kept", {{"el", "a$<x>"}}, {{"el", "a$<x>"}}},
      {"a string of any length", {{"el", std::string(4000, 'k')}}, {{"el", std::string(4000, 'k')}}},
      // A string without parameters goes as it stands, as curses sends it.
      {"codes in a string without parameters",
       {{"civis", "\x1b%!0\x1bTD00\x1b%!1"}, {"el", "\x1b[%zK%%"}},
       {{"civis", "\x1b%!0\x1bTD00\x1b%!1"}, {"el", "\x1b[%zK%%"}}},
      {"rmam without smam, civis without cnorm",
       {{"smam", ""}, {"cnorm", ""}},
       {{"rmam", ""}, {"smam", ""}, {"civis", ""}, {"cnorm", ""}}},
      {"smam without rmam, cnorm without civis",
       {{"rmam", ""}, {"civis", ""}},
       {{"rmam", ""}, {"smam", ""}, {"civis", ""}, {"cnorm", ""}}},
      {"smir without rmir", {{"smir", "\x1b[4h"}}, {}},
      {"insert mode whole", {{"smir", "\x1b[4h"}, {"rmir", "\x1b[4l"}}, {{"smir", "\x1b[4h"}, {"rmir", "\x1b[4l"}}},
  };
  entry = Xterm();
  // The baseline is read through the same function from the unchanged entry, so each case lists
  // only its differences. The padding case lists none: ESC [J$<50> must come out as the ESC [J the
  // xterm already has. Likewise a smir without its rmir is dropped, which leaves it empty as
  // before.
  std::map<std::string, std::string> xterm = Strings(TermReadDescription("xterm-test"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    entry = Xterm();
    for (const auto& [name, value] : c.entry) {
      if (value.empty())
        entry.strings.erase(name);
      else
        entry.strings[name] = value;
    }
    std::map<std::string, std::string> expected = xterm;
    // An empty value here means that the string must come out empty, not that its key is missing
    // from the map.
    for (const auto& [name, value] : c.read) expected[name] = value;
    EXPECT_EQ(Strings(TermReadDescription("xterm-test")), expected);
  }
  entry = Xterm();
  // A string with parameters is stored untouched, padding included, unlike the fixed strings
  // above, which lose theirs when read. This one is 16 + 300 + 4 = 320 bytes long, and it must
  // still expand for placesCursor to hold.
  std::string longCup = "\x1b[%i%p1%d;%p2%dH" + std::string(300, ' ') + "$<5>";
  entry.strings["cup"] = longCup;
  TerminalDescription d = TermReadDescription("xterm-test");
  EXPECT_EQ(Format(d, kDescCup), longCup) << "kept whole";
  EXPECT_TRUE(d.placesCursor);
}

// Colours are used all or not at all, and bold and blink only where sgr0
// can turn them off again.
TEST_F(TerminalDescriptionRead, ColoursAsTheEntryGivesThem) {
  struct Case {
    const char* name;
    int colors;
    std::map<std::string, std::string> entry;  // over the xterm's; "" takes one out
    DescColours colours;
    // The attribute bits that can be shown. Losing bold takes out 0x08, so 0xFF becomes 0xF7;
    // losing blink takes out 0x80, giving 0x7F; without sgr0 both go, giving 0x77. Without colours
    // nothing is left.
    int shownBits;
    std::string brightRed;  // setaf 9, or setaf 1 with eight colours
  } cases[] = {
      {"sixteen", 16, {}, kDescSixteenColours, 0xFF, "\x1b[91m"},
      {"eight: bright as bold", 8, {}, kDescEightColours, 0xFF, "\x1b[31m"},
      {"eight without bold", 8, {{"bold", ""}}, kDescEightColours, 0xF7, "\x1b[31m"},
      {"no sgr0: neither bold nor blink", 8, {{"sgr0", ""}}, kDescEightColours, 0x77, "\x1b[31m"},
      {"sixteen without blink", 256, {{"blink", ""}}, kDescSixteenColours, 0x7F, "\x1b[91m"},
      {"too few", 4, {}, kDescNoColours, 0, ""},
      {"none", -1, {}, kDescNoColours, 0, ""},
      {"no setab", 256, {{"setab", ""}}, kDescNoColours, 0, ""},
      {"a setaf that fails", 8, {{"setaf", "\x1b[3%p1%zm"}}, kDescNoColours, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    entry = Xterm();
    // The -1 of the case without colours is also what the fake answers for a number the entry
    // doesn't have.
    entry.numbers["colors"] = c.colors;
    for (const auto& [name, value] : c.entry) {
      if (value.empty())
        entry.strings.erase(name);
      else
        entry.strings[name] = value;
    }
    TerminalDescription d = TermReadDescription("xterm-test");
    EXPECT_EQ(d.colours, c.colours);
    EXPECT_EQ(d.shownBits, c.shownBits);
    // Colour 9 has a string of its own only with sixteen colours, so the other cases look at
    // colour 1. Without setab even the foreground must be empty, though setaf itself is fine.
    EXPECT_EQ(Foreground(d, c.colours == kDescSixteenColours ? 9 : 1), c.brightRed);
  }
}

// Direct colour: setaf and setab take RGB values, and the colours go as the
// PC palette's, a value that the entry would send as a palette number of
// its own in the form of the others; or the entry has Tc, and they go in
// ECMA-48's form.
TEST_F(TerminalDescriptionRead, DirectColourSendsThePalettesRgbValues) {
  // Values below 8 are palette numbers here and the others are split into bytes. Bright red is
  // 0xFF5555: divided by 65536 it gives 255, divided by 256 and masked 85, and masked alone 85,
  // hence 38:2::255:85:85.
  const std::string kXtermDirectSetaf =
      "\x1b[%?%p1%{8}%<%t3%p1%d%e38:2::%p1%{65536}%/%d:%p1%{256}%/%{255}%&%d:%p1%{255}%&%d%;m";
  const std::string kXtermDirectSetab =
      "\x1b[%?%p1%{8}%<%t4%p1%d%e48:2::%p1%{65536}%/%d:%p1%{256}%/%{255}%&%d:%p1%{255}%&%d%;m";
  // No palette branch at all: even a value of 0 comes out as RGB, and the parts are set apart by
  // semicolons instead of colons.
  const std::string kRgbOnly = "\x1b[38;2;%p1%{65536}%/%d;%p1%{256}%/%{255}%&%d;%p1%{255}%&%dm";
  // Here values below 256 are palette numbers. The palette's blue is 0x0000AA, that is 170, which
  // this string would send as 38;5;170, a different colour; the description has to give it the RGB
  // form instead.
  const std::string kDirect256 =
      "\x1b[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e%?%p1%{256}%<%t38;5;%p1%d%e38:2::%p1%{65536}%/%d:%p1%{256}%/"
      "%{255}%&%d:%p1%{255}%&%d%;%;m";
  struct Case {
    const char* name;
    bool rgbFlag, tc;
    int colors;
    std::string setaf, setab;
    // Whether direct colour must be found. A count of 2^24 alone doesn't decide it: with a setaf
    // that sends 38;5;n the colours stay palette numbers.
    bool direct;
    // setaf of ANSI 4 (blue), 9 (bright red) and 15 (white); setab of 4.
    std::string blue, brightRed, white, blueBackground;
  } cases[] = {
      {"xterm-direct: RGB beyond its palette's 0-7", true, false, 1 << 24, kXtermDirectSetaf, kXtermDirectSetab, true,
       "\x1b[38:2::0:0:170m", "\x1b[38:2::255:85:85m", "\x1b[38:2::255:255:255m", "\x1b[48:2::0:0:170m"},
      {"2^24 colours in the RGB form, no flag", false, false, 1 << 24, kXtermDirectSetaf, kXtermDirectSetab, true,
       "\x1b[38:2::0:0:170m", "\x1b[38:2::255:85:85m", "\x1b[38:2::255:255:255m", "\x1b[48:2::0:0:170m"},
      {"every value RGB", true, false, 1 << 24, kRgbOnly,
       "\x1b[48;2;%p1%{65536}%/%d;%p1%{256}%/%{255}%&%d;%p1%{255}%&%dm", true, "\x1b[38;2;0;0;170m",
       "\x1b[38;2;255;85;85m", "\x1b[38;2;255;255;255m", "\x1b[48;2;0;0;170m"},
      {"xterm-direct256: RGB beyond its palette's 256", true, false, 1 << 24, kDirect256, kXtermDirectSetab, true,
       "\x1b[38:2::0:0:170m", "\x1b[38:2::255:85:85m", "\x1b[38:2::255:255:255m", "\x1b[48:2::0:0:170m"},
      {"2^24 colours by palette number", false, false, 1 << 24, "\x1b[38;5;%p1%dm", "\x1b[48;5;%p1%dm", false,
       "\x1b[38;5;4m", "\x1b[38;5;9m", "\x1b[38;5;15m", "\x1b[48;5;4m"},
      {"Tc on 256 colours: ECMA-48's form", false, true, 256, "\x1b[38;5;%p1%dm", "\x1b[48;5;%p1%dm", true,
       "\x1b[38;2;0;0;170m", "\x1b[38;2;255;85;85m", "\x1b[38;2;255;255;255m", "\x1b[48;2;0;0;170m"},
      {"Tc on eight colours: still sixteen", false, true, 8, "\x1b[3%p1%dm", "\x1b[4%p1%dm", true, "\x1b[38;2;0;0;170m",
       "\x1b[38;2;255;85;85m", "\x1b[38;2;255;255;255m", "\x1b[48;2;0;0;170m"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    entry = Xterm();
    entry.numbers["colors"] = c.colors;
    // The flags are set only where a case has them; the xterm entry holds neither, and an absent
    // flag reads as 0.
    if (c.rgbFlag) entry.flags["RGB"] = 1;
    if (c.tc) entry.flags["Tc"] = 1;
    entry.strings["setaf"] = c.setaf;
    entry.strings["setab"] = c.setab;
    TerminalDescription d = TermReadDescription("xterm-test");
    EXPECT_EQ(d.directColour, c.direct);
    // Direct colour changes how a colour is sent, not how many there are: sixteen stay in use,
    // even with Tc on an entry of eight.
    EXPECT_EQ(d.colours, kDescSixteenColours);
    EXPECT_EQ(Foreground(d, 4), c.blue);
    EXPECT_EQ(Foreground(d, 9), c.brightRed);
    EXPECT_EQ(Foreground(d, 15), c.white);
    EXPECT_EQ(Background(d, 4), c.blueBackground);
    // Black has the value 0, which the entries with a palette branch would send as ESC [30m, so it
    // too must be turned into RGB. Which separator it gets depends on the case's form, so both are
    // accepted.
    if (c.direct) {
      std::string black = Foreground(d, 0);
      EXPECT_TRUE(black == "\x1b[38;2;0;0;0m" || black == "\x1b[38:2::0:0:0m") << "black: " << black;
    }
  }
}

// COLORTERM, as the terminal layer reads it from the environment, gives
// direct colour on xterm's colour strings where it says truecolor or 24bit.
TEST_F(TerminalDescriptionRead, ColortermTruecolorOrTwentyFourBitGivesDirectColour) {
  entry = Xterm();
  // The entry is an xterm's without RGB or Tc, so the direct colour can come only from the second
  // argument, and it goes in the semicolon form because setaf itself has no RGB form to follow.
  for (const char* colourTerm : {"truecolor", "24bit"}) {
    TerminalDescription d = TermReadDescription("xterm-test", colourTerm);
    EXPECT_TRUE(d.directColour) << colourTerm;
    EXPECT_EQ(Background(d, 4), "\x1b[48;2;0;0;170m") << colourTerm;
  }
  // Anything but those two words, null and empty included, leaves the entry's own strings in use:
  // blue background is 44 again.
  for (const char* colourTerm : {static_cast<const char*>(nullptr), "", "yes", "256"}) {
    TerminalDescription d = TermReadDescription("xterm-test", colourTerm);
    EXPECT_FALSE(d.directColour) << (colourTerm ? colourTerm : "unset");
    EXPECT_EQ(Background(d, 4), "\x1b[44m");
  }
}

// Whether sgr0 also gives the default colours, which op then need not.
TEST_F(TerminalDescriptionRead, Sgr0ResetsTheColoursWhereItHoldsSgr0) {
  // What counts is the state after the whole string. ESC [m followed by ESC [37;40m resets and
  // then sets colours again, so it fails, while 0;1 passes because bold is no colour. ESC ( B only
  // picks a character set, and ESC G0 is no SGR at all.
  struct Case {
    const char* sgr0;
    bool resets;
  } cases[] = {{"\x1b[m", true},
               {"\x1b(B\x1b[m", true},
               {"\x1b[0m\x0f", true},
               {"\x1b[0;10m", true},
               {"\x1b[m\x1b[37;40m", false},
               {"\x1b[0;1m", true},
               {"\x1b(B", false},
               {"\x1bG0", false}};
  for (const Case& c : cases) {
    entry = Xterm();
    entry.strings["sgr0"] = c.sgr0;
    // PrintToString shows the escape bytes in readable form, so a failure message doesn't act on
    // the terminal it is printed to.
    EXPECT_EQ(TermReadDescription("xterm-test").sgr0ResetsColours, c.resets) << ::testing::PrintToString(c.sgr0);
  }
}

// The user's NO_COLOR: a description with colours made one without.
TEST_F(TerminalDescriptionRead, DroppedColoursLeaveTheRestAsItWas) {
  TerminalDescription d = TermReadDescription("xterm-test");
  // Works in place on a description already read, so the entry isn't loaded again. Bold and blink
  // go along with the colours, as shownBits shows, but sgr0 and everything about cursor and
  // erasing stay.
  DescDropColours(&d);
  EXPECT_EQ(d.colours, kDescNoColours);
  EXPECT_EQ(d.shownBits, 0);
  EXPECT_EQ(d.foreground[15].size, 0u);
  EXPECT_EQ(d.background[1].size, 0u);
  EXPECT_TRUE(d.placesCursor && d.erasesInColour);
  EXPECT_EQ(Sent(d, kDescSgr0), "\x1b(B\x1b[m");
}

TEST_F(TerminalDescriptionRead, LineFeedMovesDownWhereCud1OrIndIsLf) {
  struct Case {
    const char* cud1;
    // In the third case ESC D is written as two literals because D is a hex digit: in one literal
    // it would be read as part of the \x escape.
    const char* ind;
    bool down;
  } cases[] = {{"\n", nullptr, true},
               {"\x1b[B", "\n", true},
               {"\x1b[B",
                "\x1b"
                "D",
                false},
               {nullptr, nullptr, false}};
  for (const Case& c : cases) {
    entry = Xterm();
    // The xterm's own cud1 is a line feed, so it has to go before a case sets its own; ind isn't
    // in that entry and needs no erasing.
    entry.strings.erase("cud1");
    if (c.cud1) entry.strings["cud1"] = c.cud1;
    if (c.ind) entry.strings["ind"] = c.ind;
    EXPECT_EQ(TermReadDescription("xterm-test").lineFeedDown, c.down) << (c.cud1 ? c.cud1 : "-");
  }
}

// The real library on the system's database (ncurses-base): an emulator, a
// multiplexer, the Linux console, terminals without colours, and one that
// can't place the cursor.
TEST(TerminalDescriptionDatabase, ReadsTheEntriesPick6MeetsMost) {
  // This test has no fixture and so no fake: the look-ups go to the terminfo database of the
  // machine it runs on, and the result depends on the entries installed there.
  TerminalDescription xterm = TermReadDescription("xterm-256color");
  EXPECT_TRUE(xterm.known && xterm.placesCursor && xterm.erasesInColour);
  EXPECT_GT(xterm.formats[kDescSetaf].size, 50) << "setaf kept whole";
  EXPECT_EQ(xterm.colours, kDescSixteenColours);
  EXPECT_EQ(Foreground(xterm, 12), "\x1b[94m");
  EXPECT_EQ(Sent(xterm, kDescRmam), "") << "with xenl autowrap stays on";
  EXPECT_GT(xterm.sent[kDescCnorm].size, 0);

  TerminalDescription screen = TermReadDescription("screen");
  EXPECT_TRUE(screen.known && screen.placesCursor && screen.autowrap && screen.wrapDeferred);
  // The contrast with xterm: the entry lacks bce, so erased cells can't be relied on to take the
  // current background.
  EXPECT_FALSE(screen.erasesInColour);

  TerminalDescription linux = TermReadDescription("linux");
  EXPECT_EQ(linux.colours, kDescEightColours);
  EXPECT_EQ(linux.shownBits, 0xFF);

  // Without colours no attribute bit is shown, not even for vt100, whose entry does have bold and
  // blink.
  for (const char* name : {"vt100", "vt52"}) {
    TerminalDescription plain = TermReadDescription(name);
    EXPECT_TRUE(plain.placesCursor) << name;
    EXPECT_EQ(plain.colours, kDescNoColours) << name;
    EXPECT_EQ(plain.shownBits, 0) << name;
  }
  EXPECT_EQ(Sent(TermReadDescription("vt100"), kDescCuf1), "\x1b[C") << "padding taken out";
  EXPECT_FALSE(TermReadDescription("vt52").autowrap);

  // Found in the database but without cup, so it is known and still can't place the cursor; the
  // name looked up last isn't found at all.
  TerminalDescription dumb = TermReadDescription("dumb");
  EXPECT_TRUE(dumb.known);
  EXPECT_FALSE(dumb.placesCursor);

  EXPECT_FALSE(TermReadDescription("pick6-no-such-terminal").known);
}

}  // namespace

// Here at the end: it defines every capability's name (lines, ...) as a macro.
#include <term.h>

namespace {

// The real routines read each string, flag and number the description asks
// for as tigetstr, tigetflag and tigetnum give it (through term.h's names
// for the known ones, among the extended names for RGB and Tc), on the
// entries of ncurses-base, cancelled strings included (xterm-r6's,
// screen's), and on those of ncurses-term with RGB (2^24 colours, more
// than term.h's numbers hold) where it is installed.
TEST(TerminalDescriptionDatabase, ValuesAreTheLibrarysOwn) {
  // Setting returns the calls it replaces, so an empty set is swapped in to get hold of the real
  // ones and they are put back at once. The test then calls them directly.
  TermEntryCalls real = TermSetEntryCalls(TermEntryCalls{});
  TermSetEntryCalls(real);
  const char* names[] = {"cup",   "hpa",   "vpa",   "cuf",  "cub",   "cuu",  "cud",  "ech",   "ich",
                         "setaf", "setab", "cr",    "home", "ri",    "ind",  "cuf1", "cub1",  "cuu1",
                         "cud1",  "sgr0",  "op",    "bold", "blink", "el",   "ed",   "clear", "rmam",
                         "smam",  "civis", "cnorm", "smir", "rmir",  "ich1", "smm",  "rmm",   "kf1"};
  for (const char* terminal :
       {"xterm-256color", "xterm-r6", "screen", "screen-256color", "linux", "vt100", "vt52", "ansi", "dumb",
        "tmux-256color", "rxvt-unicode-256color", "xterm-direct", "tmux-direct"}) {
    // An entry this system doesn't have is skipped, so the test also passes where only some of
    // them are installed.
    if (real.load(terminal) != kTermEntryFound) continue;
    // The raw answers are compared, so the library's special values count too: tigetflag gives -1
    // for a name that is no flag, and tigetnum gives -2 for one that is no number. RGB is asked
    // for both ways because an entry may hold it as either.
    for (const char* name : {"bce", "am", "xenl", "RGB", "Tc"})
      EXPECT_EQ(real.flag(name), tigetflag(name)) << terminal << " " << name;
    for (const char* name : {"colors", "lines", "cols", "RGB"})
      EXPECT_EQ(real.number(name), tigetnum(name)) << terminal << " " << name;
    for (const char* name : names) {
      const char* library = tigetstr(name);
      // tigetstr returns null for an absent or cancelled string but (char*)-1 for a name that is
      // no string capability. The seam has one answer for both, null, so they are made equal
      // before comparing.
      if (library == reinterpret_cast<const char*>(-1)) library = nullptr;
      const char* read = real.string(name);
      // Checks first that both have the string or neither does; the contents are compared only if
      // both do.
      EXPECT_EQ(read == nullptr, library == nullptr) << terminal << " " << name;
      if (read && library) {
        EXPECT_STREQ(read, library) << terminal << " " << name;
      }
    }
    // Comes after the comparisons because the strings belong to the loaded entry and must not be
    // read once it is gone.
    real.unload();
  }
}

}  // namespace
