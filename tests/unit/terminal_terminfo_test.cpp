// The terminal's description from its entry: names and capabilities fed
// through the seam
// for each way a description can fall short, and the system's own database
// for the entries pick6 meets most.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "scoped_seam.h"
#include "terminfo.h"

namespace {

std::string Str(const DescString& text) { return std::string(text.bytes, text.size); }

// The entry the fake database holds; lookups of any other name miss.
struct FakeEntry {
  std::string name;
  TermEntryLookup lookup = kTermEntryFound;
  std::map<std::string, int> flags;
  std::map<std::string, std::string> strings;
  std::map<std::string, int> numbers = {{"lines", 24}, {"cols", 80}};
};

FakeEntry entry;
int loads, unloads;

TermEntryLookup FakeLoad(const char* name) {
  ++loads;
  return name == entry.name ? entry.lookup : kTermEntryMissing;
}
int FakeFlag(const char* capability) { return entry.flags.contains(capability) ? entry.flags[capability] : 0; }
int FakeNumber(const char* capability) { return entry.numbers.contains(capability) ? entry.numbers[capability] : -1; }
const char* FakeString(const char* capability) {
  auto found = entry.strings.find(capability);
  return found == entry.strings.end() ? nullptr : found->second.c_str();
}
void FakeUnload() { ++unloads; }

// The library's own calls, as the terminal layer has them in place.
TermEntryCalls RealCalls() {
  TermEntryCalls real = TermSetEntryCalls(TermEntryCalls{});
  TermSetEntryCalls(real);
  return real;
}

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
                    {"cnorm", "\x1b[?12l\x1b[?25h"}}};
}

class TerminalDescriptionRead : public ::testing::Test {
 protected:
  void SetUp() override {
    entry = Xterm();
    loads = unloads = 0;
  }
  // The library's tiparm stays: it expands without a terminal loaded.
  ScopedSeam<TermEntryCalls, const TermEntryCalls&> seam{
      TermSetEntryCalls, TermEntryCalls{FakeLoad, FakeFlag, FakeNumber, FakeString, RealCalls().expand, FakeUnload}};
};

TEST_F(TerminalDescriptionRead, FullEntryGivesEveryCapabilityReadyToSend) {
  TerminalDescription d = TermReadDescription("xterm-test");
  EXPECT_TRUE(d.known && d.placesCursor && d.erasesInColour && d.autowrap && d.wrapDeferred);
  EXPECT_EQ(Str(d.clear), "\x1b[H\x1b[2J");
  EXPECT_EQ(Str(d.eraseDown), "\x1b[J");
  EXPECT_EQ(Str(d.eraseLine), "\x1b[K");
  EXPECT_EQ(Str(d.eraseCellsBefore), "\x1b[");
  EXPECT_EQ(Str(d.eraseCellsAfter), "X");
  EXPECT_EQ(Str(d.wrapOff), "\x1b[?7l");
  EXPECT_EQ(Str(d.wrapOn), "\x1b[?7h");
  EXPECT_EQ(Str(d.cursorHide), "\x1b[?25l");
  EXPECT_EQ(Str(d.cursorShow), "\x1b[?12l\x1b[?25h");
  EXPECT_EQ(loads, 1);
  EXPECT_EQ(unloads, 1) << "nothing of the library stays loaded";
}

TEST_F(TerminalDescriptionRead, NoNameOrAnUnknownOneGivesTheBuiltInDialect) {
  for (const char* name : {static_cast<const char*>(nullptr), "", "no-such-terminal"}) {
    SCOPED_TRACE(name ? name : "(unset)");
    TerminalDescription d = TermReadDescription(name);
    EXPECT_FALSE(d.known);
    EXPECT_TRUE(d.placesCursor);
    EXPECT_FALSE(d.erasesInColour) << "blanks are written as spaces";
    EXPECT_EQ(Str(d.wrapOff), Str(DescBuiltIn().wrapOff));
    EXPECT_EQ(d.cursorHide.size, 0) << "the cursor is never hidden";
  }
  EXPECT_EQ(loads, 1) << "no look-up without a name";
  EXPECT_EQ(Str(DescBuiltIn().wrapOff), "\x1b[?7l");
  EXPECT_EQ(Str(DescBuiltIn().wrapOn), "\x1b[?7h");
}

TEST_F(TerminalDescriptionRead, WhatCannotPlaceTheCursorIsSaidSo) {
  struct Case {
    const char* name;
    TermEntryLookup lookup;
    bool hasCup;
  } cases[] = {{"an entry without cup (dumb)", kTermEntryFound, false},
               {"an entry the library refuses (hardcopy)", kTermEntryUnusable, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    entry = Xterm();
    entry.lookup = c.lookup;
    if (!c.hasCup) entry.strings.erase("cup");
    TerminalDescription d = TermReadDescription("xterm-test");
    EXPECT_TRUE(d.known);
    EXPECT_FALSE(d.placesCursor);
  }
}

// The strings pick6 uses, by capability name, ech as before + "7" + after.
std::map<std::string, std::string> Strings(const TerminalDescription& d) {
  std::string ech = d.eraseCellsBefore.size ? Str(d.eraseCellsBefore) + "7" + Str(d.eraseCellsAfter) : "";
  return {
      {"clear", Str(d.clear)},  {"ed", Str(d.eraseDown)}, {"el", Str(d.eraseLine)},     {"ech", ech},
      {"rmam", Str(d.wrapOff)}, {"smam", Str(d.wrapOn)},  {"civis", Str(d.cursorHide)}, {"cnorm", Str(d.cursorShow)}};
}

// What a description may hold that pick6 can't or must not use as it is.
TEST_F(TerminalDescriptionRead, StringsAreCleanedOrLeftOut) {
  struct Case {
    const char* name;
    std::map<std::string, std::string> entry;  // over the xterm's; "" takes one out
    std::map<std::string, std::string> read;   // what differs from the xterm's
  } cases[] = {
      {"padding taken out", {{"ed", "\x1b[J$<50>"}, {"el", "\x1b[K$<3*/>"}, {"ech", "\x1b[%p1%dX$<5>"}}, {}},
      {"a '$<' that is no padding kept", {{"el", "a$<x>"}}, {{"el", "a$<x>"}}},
      {"a string too long to keep", {{"el", std::string(kDescMaxString + 1, 'k')}}, {{"el", ""}}},
      {"ech whose count is not in decimal", {{"ech", "\x1b[%p1%cX"}}, {{"ech", ""}}},
      {"ech that counts from one more", {{"ech", "\x1b[%p1%{1}%+%dX"}}, {{"ech", ""}}},
      {"rmam without smam, civis without cnorm",
       {{"smam", ""}, {"cnorm", ""}},
       {{"rmam", ""}, {"smam", ""}, {"civis", ""}, {"cnorm", ""}}},
      {"smam without rmam, cnorm without civis",
       {{"rmam", ""}, {"civis", ""}},
       {{"rmam", ""}, {"smam", ""}, {"civis", ""}, {"cnorm", ""}}},
  };
  entry = Xterm();
  std::map<std::string, std::string> xterm = Strings(TermReadDescription("xterm-test"));
  EXPECT_EQ(xterm["ech"], "\x1b[7X");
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
    for (const auto& [name, value] : c.read) expected[name] = value;
    EXPECT_EQ(Strings(TermReadDescription("xterm-test")), expected);
  }
}

// The real library on the system's database (ncurses-base): the entries of
// an emulator, a multiplexer, and a terminal that can't place the cursor.
TEST(TerminalDescriptionDatabase, ReadsTheEntriesPick6MeetsMost) {
  TerminalDescription xterm = TermReadDescription("xterm-256color");
  EXPECT_TRUE(xterm.known && xterm.placesCursor && xterm.erasesInColour);
  EXPECT_EQ(Str(xterm.eraseCellsBefore) + "7" + Str(xterm.eraseCellsAfter), "\x1b[7X");
  EXPECT_EQ(Str(xterm.wrapOff), "\x1b[?7l");
  EXPECT_GT(xterm.cursorShow.size, 0);

  TerminalDescription screen = TermReadDescription("screen");
  EXPECT_TRUE(screen.known && screen.placesCursor && screen.autowrap && screen.wrapDeferred);
  EXPECT_FALSE(screen.erasesInColour);

  TerminalDescription dumb = TermReadDescription("dumb");
  EXPECT_TRUE(dumb.known);
  EXPECT_FALSE(dumb.placesCursor);

  EXPECT_FALSE(TermReadDescription("pick6-no-such-terminal").known);
}

}  // namespace
