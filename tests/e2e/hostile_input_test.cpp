// pick6 under input no person means to give: pastes of random bytes, keys
// faster than the screen, resizes, a stop and continue. Afterwards it still
// answers, shows what its grid holds and leaves the terminal as it was.
#include <gtest/gtest.h>

#include <ostream>
#include <random>

#include "e2e_steps.h"
#include "pick6_screens.h"
#include "tmux_session.h"

namespace e2e {
namespace {

// Pieces of a hostile paste besides single bytes: sequences of the common
// terminals, malformed ones, invalid and valid UTF-8. None decodes to Q:
// Page Down (ESC [ 6 ~ and its variants) would arrive as scan code 0x51,
// which the prompt takes as Q.
const std::vector<std::string> kSequences = {"\x1b[A",
                                             "\x1b[B",
                                             "\x1b[C",
                                             "\x1b[D",
                                             "\x1b[H",
                                             "\x1b[F",
                                             "\x1bOA",
                                             "\x1bOP",
                                             "\x1b[2~",
                                             "\x1b[3~",
                                             "\x1b[5~",
                                             "\x1b[1;5C",
                                             "\x1b[15~",
                                             "\x1b[24~",
                                             "\x1b[[A",
                                             "\x1b[7~",
                                             "\x1b[",
                                             "\x1bO",
                                             "\x1b",
                                             "\x1b\x1b",
                                             "\x1b[99999999999999999999~",
                                             "\x1b[1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16;17;18;19;20;21;22;23;24;25H",
                                             "\x1b]0;title\x07",
                                             "\x1bP1$r\x1b\\",
                                             "\x1b[?1049h",
                                             "\x1b[>c",
                                             "\x1b[200~",
                                             "\xff",
                                             "\xfe",
                                             "\xc3\x28",
                                             "\x80",
                                             "\xe2\x82",
                                             "\xf0\x9f\x98",
                                             "\xc0\xaf",
                                             "\xed\xa0\x80",
                                             "\xc3\xa9",
                                             "\xe2\x96\x91",
                                             "\xf0\x9f\x98\x80"};

// Bytes a paste leaves out: Ctrl-C, Ctrl-\ and Ctrl-Z are signals (tested
// on their own), Q would quit.
bool Forbidden(unsigned char byte) {
  return byte == 0x03 || byte == 0x1C || byte == 0x1A || byte == 'q' || byte == 'Q';
}

bool IsFieldByte(unsigned char byte) { return (byte >= '0' && byte <= '9') || byte == '+' || byte == '-'; }

// A reproducible paste of `pieces` pieces. `withoutNumbers` leaves out all
// digits and signs, so that at the range field no upper number is ever
// entered and the dialogue keeps coming back to the start screen.
std::string HostilePaste(unsigned seed, int pieces, bool withoutNumbers) {
  std::mt19937 random(seed);
  std::string paste;
  while (pieces > 0) {
    std::string piece;
    if (random() % 3 == 0)
      piece = kSequences[random() % kSequences.size()];
    else
      piece = std::string(1, static_cast<char>(random() % 256));
    bool usable = true;
    for (unsigned char byte : piece)
      if (Forbidden(byte) || (withoutNumbers && IsFieldByte(byte))) usable = false;
    // Two pieces must not join into a Page Down either.
    std::string joined = paste + piece;
    if (joined.find("\x1b[6") != std::string::npos || joined.find("\x1b[0") != std::string::npos ||
        joined.find("\x1bOs") != std::string::npos)
      usable = false;
    if (!usable) continue;
    paste = joined;
    --pieces;
  }
  // A final letter ends any sequence left open.
  return paste + "z";
}

std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// The screens of a picks window (rows kept so far unknown): whatever the
// paste did, the window is intact.
std::string CheckAnyPicksWindow(const Screen& screen, int rows) {
  bool full = screen.Text(25) == RowWith(7, kFullScreenMessage);
  return CheckPicksWindow(screen, 49, 49, rows, full);
}

class Paste : public ::testing::TestWithParam<unsigned> {};

TEST_P(Paste, AtTheRangeFieldLeavesTheStartScreenUsable) {
  TmuxSession tmux;
  Player player(tmux);
  player.Start();
  tmux.SendBytes(Bytes(HostilePaste(GetParam(), 150, true)));
  Screen screen = tmux.WaitUntilStill();
  // The field or the range line's wait: either way the start screen's own
  // lines stand, all in white on blue.
  EXPECT_EQ(screen.Text(2), RowWith(23, kProgramTitle)) << screen.Dump();
  EXPECT_EQ(screen.Text(5), RowWith(29, kVersionLine)) << screen.Dump();
  EXPECT_EQ(CheckAllCells(screen, kWhiteOnBlue), "") << screen.Dump();

  // Enter ends the range line's wait, or is skipped by the field.
  tmux.Type("\r49\r");
  player.Until([](const Screen& s) { return CheckRangeShown(s, 49, s.Text(7, 1, 13)); });
  player.Answer("k", 1);
  player.Quit();
}

TEST_P(Paste, AtThePromptKeepsAndRejectsRows) {
  TmuxSession tmux;
  Player player(tmux);
  player.StartAtRangeLine();
  player.Answer("k", 1);

  tmux.SendBytes(Bytes(HostilePaste(GetParam(), 150, false)));
  Screen screen = tmux.WaitUntilStill();
  int rows = PickRowsShown(screen);
  EXPECT_EQ(CheckAnyPicksWindow(screen, rows), "") << screen.Dump();
  if (rows == 20 && screen.Text(25) == RowWith(7, kFullScreenMessage)) player.Answer("k", 1);
  player.Quit();
}

INSTANTIATE_TEST_SUITE_P(Seeds, Paste, ::testing::Values(1u, 2u, 3u));

// A control byte that ends the field is echoed as its code page 437 glyph,
// never sent to the terminal as a control: after Enter the echo starts at
// column 1, where the range entry's lines leave it visible.
struct EchoedByte {
  const char* name;
  uint8_t byte;
  const char* locale;
  const char* glyph;  // nullptr: any one printable ASCII stand-in
  // Test names and messages show the case by its name.
  friend std::ostream& operator<<(std::ostream& out, const EchoedByte& c) { return out << c.name; }
};

class ControlByteEcho : public ::testing::TestWithParam<EchoedByte> {};

TEST_P(ControlByteEcho, IsDrawnNotObeyed) {
  const EchoedByte& echoed = GetParam();
  TmuxSession tmux;
  Player player(tmux);
  player.Start({std::string("LC_ALL=") + echoed.locale});
  tmux.Type("\r49");
  tmux.SendBytes({echoed.byte});
  Screen screen = player.Until([](const Screen& s) { return CheckRangeShown(s, 49, "49" + s.At(3, 7).glyph); });
  std::string glyph = screen.At(3, 7).glyph;
  if (echoed.glyph) {
    EXPECT_EQ(glyph, echoed.glyph);
  } else {
    ASSERT_EQ(glyph.size(), 1u);
    EXPECT_TRUE(glyph[0] > ' ' && glyph[0] < 0x7F) << "byte " << int(glyph[0]);
  }
  player.Answer("k", 1);
  player.Quit();
}

INSTANTIATE_TEST_SUITE_P(Bytes, ControlByteEcho,
                         ::testing::Values(EchoedByte{"SmileyUtf8", 0x01, "C.UTF-8", "\u263A"},
                                           EchoedByte{"ShiftOutUtf8", 0x0E, "C.UTF-8", "\u266B"},
                                           EchoedByte{"EscapeUtf8", 0x1B, "C.UTF-8", "\u2190"},
                                           EchoedByte{"UnitSeparatorUtf8", 0x1F, "C.UTF-8", "\u25BC"},
                                           EchoedByte{"EscapeAscii", 0x1B, "C", nullptr},
                                           EchoedByte{"ShiftOutAscii", 0x0E, "C", nullptr}),
                         [](const auto& instance) { return std::string(instance.param.name); });

TEST(TypeAhead, KeysFasterThanTheScreenAreAllAnswered) {
  TmuxSession tmux;
  Player player(tmux);
  player.Start();
  // The entry, the key that opens the window, twenty kept rows, the key
  // after the full screen, three more kept rows: the fourth row waits.
  player.Answer("49\rk" + Repeat("k", 20) + "k" + Repeat("k", 3), 4);
  player.Quit();
}

// The notice that stands in for the picture while the terminal is smaller
// than it, in the terminal's default colours.
std::string CheckNotice(const Screen& screen) {
  return CheckOnlyAtTopLeft(screen, "pick6 needs 80 x 25; this terminal is " + std::to_string(screen.width) + " x " +
                                        std::to_string(screen.height));
}

// Larger, the picture as it was and nothing outside it, straight away and
// after a shrink (where tmux brings back pieces of what it hid); smaller,
// the notice.
TEST(Resize, RepaintsTheScreenFromTheGrid) {
  TmuxSession tmux;
  Player player(tmux);
  player.StartAtRangeLine();
  Screen shown = player.Answer("kkk", 3);

  for (auto [width, height] : {std::pair(100, 30), std::pair(60, 20), std::pair(110, 35), std::pair(80, 25)}) {
    SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
    tmux.Resize(width, height);
    if (width >= 80 && height >= 25) {
      auto repainted = [&](const Screen& s) { return PicturePart(s) == shown && CheckOutsideBlank(s).empty(); };
      Screen screen = tmux.WaitFor(repainted);
      EXPECT_EQ(PicturePart(screen), shown) << screen.Dump();
      EXPECT_EQ(CheckOutsideBlank(screen), "") << screen.Dump();
    } else {
      player.Until(CheckNotice);
    }
  }
  player.Answer("k", 4);
  player.Quit();
}

// While the terminal is too small for the picture, the notice stands in
// for it and keys are not answered, not even Q; once the size is back, so
// is the picture, exactly, and the dialogue goes on where it stood.
TEST(Resize, ShrinkingShowsANoticeAndNoKeyIsAnsweredUnseen) {
  TmuxSession tmux;
  Player player(tmux);
  player.StartAtRangeLine();
  Screen shown = player.Answer("kkk", 3);
  tmux.Resize(70, 20);
  player.Until(CheckNotice);
  tmux.Type("Qnk");
  Screen meanwhile = tmux.WaitUntilStill();
  EXPECT_EQ(CheckNotice(meanwhile), "") << meanwhile.Dump();
  EXPECT_FALSE(tmux.FileExists("status")) << "a key typed at the notice was answered";
  tmux.Resize(80, 25);
  Screen back = tmux.WaitFor([&](const Screen& s) { return s == shown; });
  EXPECT_EQ(back, shown) << back.Dump() << "\nwas\n" << shown.Dump();
  player.Answer("k", 4);
  player.Quit("Q");
}

// Ctrl-Z under a shell with job control: the terminal is the shell's while
// the program is stopped; after fg the screen comes back as it was and the
// dialogue goes on where it stood, at the field and at the prompt.
struct Job {
  const char* name;
  std::string commandLine;
  // Test names and messages show the case by its name.
  friend std::ostream& operator<<(std::ostream& out, const Job& c) { return out << c.name; }
};

class Suspend : public ::testing::TestWithParam<Job> {
 protected:
  // Stops the program, checks that the shell has a working terminal, and
  // continues it: the screen must come back exactly.
  void StopAndContinue(TmuxSession& tmux, const std::string& record) {
    Screen shown = tmux.WaitUntilStill();
    tmux.Type("\x1a");
    tmux.WaitFor([](const Screen& s) { return s.Find("Stopped").has_value(); });
    tmux.Type("stty -g > " + record + "\r");
    tmux.WaitFor([&](const Screen&) { return !tmux.ReadFile(record).empty(); });
    EXPECT_EQ(tmux.ReadFile(record), tmux.ReadFile("before")) << "stopped in raw mode";
    tmux.Type("fg\r");
    Screen screen = tmux.WaitFor([&](const Screen& s) { return s == shown; });
    EXPECT_EQ(screen, shown) << screen.Dump() << "\nwas\n" << shown.Dump();
  }
};

TEST_P(Suspend, CtrlZAndFgAtTheFieldAndAtThePrompt) {
  TmuxSession tmux;
  tmux.StartShell();
  tmux.WaitFor([](const Screen& s) { return s.Text(1, 1, 2) == "$ "; });
  tmux.Type(std::string(TmuxSession::kRecordBefore) + "\r");
  tmux.WaitFor([&](const Screen&) { return !tmux.ReadFile("before").empty(); });
  tmux.Type(GetParam().commandLine + "\r");
  Player player(tmux);
  player.Until(CheckUpperPrompt);

  tmux.Type("4");
  player.Until([](const Screen& s) { return s.Text(7, 59, 1) == "4" ? "" : "no echo"; });
  StopAndContinue(tmux, "stopped-at-field");
  player.EnterUpper("9\r", 49);
  player.Answer("kk", 2);
  StopAndContinue(tmux, "stopped-at-prompt");
  player.Answer("k", 3);

  tmux.Type("q");
  player.Until([](const Screen& s) { return CheckSignedOff(s, "$ "); });
  tmux.Type(std::string(TmuxSession::kRecordAfter) + "\r");
  ExpectExit(tmux, 0);
}

// Typed at the prompt, pick6 is the job's only process.
INSTANTIATE_TEST_SUITE_P(OwnJob, Suspend, ::testing::Values(Job{"Direct", TmuxSession::Pick6Command()}),
                         [](const auto& instance) { return std::string(instance.param.name); });

// Started by another program, as `make run` does, the job holds a parent
// that stops at once: the shell takes the terminal back while pick6 is
// still restoring it, from the background, where a tcsetattr that isn't
// shielded from SIGTTOU would stop it with the shell left in raw mode.
INSTANTIATE_TEST_SUITE_P(UnderAParent, Suspend,
                         ::testing::Values(Job{"Sh", "sh -c \"" + TmuxSession::Pick6Command() + "; exit \\$?\""}),
                         [](const auto& instance) { return std::string(instance.param.name); });

}  // namespace
}  // namespace e2e
