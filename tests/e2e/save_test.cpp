// pick6 --save in tmux: the file holds exactly the rows the screen showed
// kept, in order and in the documented format, however the session ends;
// two sessions share one file line by line; rows a full disk refused are
// reported after the terminal is restored.
#include <gtest/gtest.h>
#include <signal.h>

#include <cctype>
#include <ctime>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "e2e_steps.h"
#include "local_stamp.h"
#include "pick6_screens.h"
#include "subprocess.h"
#include "tmux_session.h"

namespace e2e {
namespace {

// The numbers of a pick as the journal writes them: "2 5 6 15 33 34".
std::string Numbers(const Pick& pick) {
  std::string text;
  for (int number : pick) text += (text.empty() ? "" : " ") + std::to_string(number);
  return text;
}

struct SavedRow {
  std::string stamp;
  std::string range;    // "1-49"
  std::string numbers;  // "2 5 6 15 33 34"
};

// Whether text has the shape of pattern, where '9' stands for any digit.
bool Shaped(const std::string& text, const std::string& pattern) {
  if (text.size() != pattern.size()) return false;
  for (size_t i = 0; i < text.size(); ++i)
    if (pattern[i] == '9' ? !std::isdigit(static_cast<unsigned char>(text[i])) : text[i] != pattern[i]) return false;
  return true;
}

// Six numbers separated by single spaces, nothing else.
bool SixNumbers(const std::string& text) {
  std::istringstream fields(text);
  std::vector<int> numbers;
  for (int number; fields >> number;) numbers.push_back(number);
  return numbers.size() == 6 &&
         Numbers(Pick{numbers[0], numbers[1], numbers[2], numbers[3], numbers[4], numbers[5]}) == text;
}

// The journal's lines, each of which must have the documented form: date
// and time, a tab, the range, a tab, six numbers separated by single
// spaces, the newline. A line of any other form is a failure.
std::vector<SavedRow> ReadJournal(const std::string& text) {
  std::vector<SavedRow> rows;
  if (!text.empty() && text.back() != '\n') ADD_FAILURE() << "the last line is not whole";
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    size_t tab = line.find('\t');
    size_t secondTab = line.find('\t', tab + 1);
    SavedRow row;
    if (secondTab != std::string::npos)
      row = {line.substr(0, tab), line.substr(tab + 1, secondTab - tab - 1), line.substr(secondTab + 1)};
    bool range = row.range.size() > 2 && row.range.starts_with("1-") &&
                 row.range.find_first_not_of("0123456789", 2) == std::string::npos;
    if (!Shaped(row.stamp, "9999-99-99T99:99:99") || !range || !SixNumbers(row.numbers)) {
      ADD_FAILURE() << "not a journal line: \"" << line << "\"";
      continue;
    }
    rows.push_back(row);
  }
  return rows;
}

// The numbers of rows first..last of a captured screen.
std::vector<std::string> RowsShown(const Screen& screen, int first, int last) {
  std::vector<std::string> rows;
  for (int row = first; row <= last; ++row) rows.push_back(Numbers(ReadPick(screen, row)));
  return rows;
}

struct WayOut {
  const char* name;
  const char* key;   // typed, or empty
  int signalNumber;  // sent with kill, or 0
  int status;
  // Test names and messages show the case by its name.
  friend std::ostream& operator<<(std::ostream& out, const WayOut& c) { return out << c.name; }
};

class SavedSession : public ::testing::TestWithParam<WayOut> {};

// A full screen with a reject in it, the key to the next screen, two more
// kept rows, and the third left waiting for its answer when the session
// ends: the file holds the 22 kept rows, in order, and not the waiting one.
TEST_P(SavedSession, HoldsTheRowsKeptOnScreenInOrder) {
  const WayOut& way = GetParam();
  TmuxSession tmux;
  std::string before = LocalStamp();
  tmux.StartPick6("--save picks 2> err");
  Player player(tmux);
  player.Until(CheckUpperPrompt);
  player.EnterUpper("49\r", 49);
  player.Answer("x", 1);
  player.Answer(Repeat("k", 5) + "n", 6);
  Screen full = player.Answer(Repeat("k", 15), 20, true);
  player.Answer("x", 1);
  Screen last = player.Answer("kk", 3);
  ASSERT_FALSE(::testing::Test::HasFailure());

  if (way.signalNumber) tmux.Signal(way.signalNumber);
  if (*way.key) tmux.Type(way.key);
  ASSERT_NO_FATAL_FAILURE(ExpectExit(tmux, way.status));
  std::string after = LocalStamp();

  std::vector<std::string> kept = RowsShown(full, 3, 22);
  std::vector<std::string> next = RowsShown(last, 3, 4);
  kept.insert(kept.end(), next.begin(), next.end());
  std::vector<SavedRow> saved = ReadJournal(tmux.ReadFile("picks"));
  std::vector<std::string> savedNumbers;
  for (const SavedRow& row : saved) {
    savedNumbers.push_back(row.numbers);
    EXPECT_EQ(row.range, "1-49");
    EXPECT_GE(row.stamp, before);  // one width: text order is time order
    EXPECT_LE(row.stamp, after);
  }
  EXPECT_EQ(savedNumbers, kept);
  for (size_t i = 1; i < saved.size(); ++i) EXPECT_LE(saved[i - 1].stamp, saved[i].stamp);
  EXPECT_EQ(tmux.ReadFile("err"), "");
}

INSTANTIATE_TEST_SUITE_P(Ways, SavedSession,
                         ::testing::Values(WayOut{"QuitKey", "Q", 0, 0}, WayOut{"Sigterm", "", SIGTERM, 128 + SIGTERM},
                                           WayOut{"Sighup", "", SIGHUP, 128 + SIGHUP},
                                           WayOut{"CtrlC", "\x03", 0, 128 + SIGINT}),
                         [](const auto& instance) { return std::string(instance.param.name); });

// Two sessions typed at together append to one file: every line whole and
// each session's rows in its own order. The ranges tell them apart.
TEST(SavedSessions, TwoAppendingToOneFileInterleaveWholeLines) {
  TmuxSession first;
  TmuxSession second;
  std::string shared = ShellQuote(first.Dir() + "/shared");
  first.StartPick6("--save " + shared);
  second.StartPick6("--save " + shared);
  Player firstPlayer(first, 49, 49);
  Player secondPlayer(second, 99, 99);
  firstPlayer.Until(CheckUpperPrompt);
  secondPlayer.Until(CheckUpperPrompt);
  firstPlayer.EnterUpper("49\r", 49);
  secondPlayer.EnterUpper("99\r", 99);
  first.Type("x" + Repeat("k", 19));
  second.Type("x" + Repeat("k", 19));
  Screen firstScreen = firstPlayer.Until([](const Screen& s) { return CheckPicksWindow(s, 49, 49, 20); });
  Screen secondScreen = secondPlayer.Until([](const Screen& s) { return CheckPicksWindow(s, 99, 99, 20); });
  firstPlayer.Quit();
  secondPlayer.Quit();

  std::vector<std::string> firstSaved, secondSaved;
  for (const SavedRow& row : ReadJournal(first.ReadFile("shared"))) {
    if (row.range == "1-49")
      firstSaved.push_back(row.numbers);
    else if (row.range == "1-99")
      secondSaved.push_back(row.numbers);
    else
      ADD_FAILURE() << "range " << row.range;
  }
  EXPECT_EQ(firstSaved, RowsShown(firstScreen, 3, 21));  // the twentieth was waiting
  EXPECT_EQ(secondSaved, RowsShown(secondScreen, 3, 21));
}

// The pane's text from (1, row) to the end of the row, trailing blanks cut.
std::string LineAt(const Screen& screen, int row) {
  std::string text = screen.Text(row);
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

struct FullDiskCase {
  const char* name;
  const char* key;   // the way out: typed, or empty
  int signalNumber;  // or sent with kill, or 0
  int status;
  friend std::ostream& operator<<(std::ostream& out, const FullDiskCase& c) { return out << c.name; }
};

class FullDisk : public ::testing::TestWithParam<FullDiskCase> {};

constexpr char kLostLine[] = "pick6: 3 kept rows were not saved to '/dev/full': No space left on device";

// Three rows kept on a full disk: the dialogue goes on as ever, and at the
// end one line on standard error (the pane here) says so, after the
// terminal has been given back: in the terminal's own colours, on a line of
// its own, with the settings restored. The quit key's status is 3.
TEST_P(FullDisk, TheDialogueGoesOnAndTheLossIsReportedAfterTheRestore) {
  const FullDiskCase& c = GetParam();
  TmuxSession tmux;
  Player player(tmux);
  tmux.StartPick6("--save /dev/full");
  player.Until(CheckUpperPrompt);
  player.EnterUpper("49\r", 49);
  player.Answer("x", 1);
  player.Answer("kkk", 4);
  if (c.signalNumber) tmux.Signal(c.signalNumber);
  if (*c.key) tmux.Type(c.key);
  ASSERT_NO_FATAL_FAILURE(ExpectExit(tmux, c.status));

  std::string marker = "[exit " + std::to_string(c.status) + "]";
  Screen screen = tmux.WaitFor([&](const Screen& s) { return s.Find(marker).has_value(); });
  std::optional<std::pair<int, int>> lost = screen.Find(kLostLine);
  ASSERT_TRUE(lost) << screen.Dump();
  auto [column, row] = *lost;
  EXPECT_EQ(column, 1) << screen.Dump();
  EXPECT_EQ(LineAt(screen, row), kLostLine) << "the line is not alone";
  EXPECT_EQ(screen.At(1, row).fg, kDefaultColour) << "written before the colours were reset";
  EXPECT_EQ(screen.At(1, row).bg, kDefaultColour) << "written before the colours were reset";
  // After a signal the shell says so on the next line.
  EXPECT_EQ(screen.Find(marker), std::pair(1, row + (c.signalNumber ? 2 : 1))) << screen.Dump();
  // The picture stays above it: the sign-off, or the picks window.
  if (c.status == 3) {
    EXPECT_EQ(row, 3);
    EXPECT_EQ(screen.Text(2, 6, kSignOff.size()), kSignOff);
  } else {
    EXPECT_TRUE(screen.Find(std::string(kKeepPrompt))) << screen.Dump();
  }
}

INSTANTIATE_TEST_SUITE_P(WaysOut, FullDisk,
                         ::testing::Values(FullDiskCase{"QuitKey", "q", 0, 3},
                                           FullDiskCase{"Sigterm", "", SIGTERM, 128 + SIGTERM},
                                           FullDiskCase{"Sighup", "", SIGHUP, 128 + SIGHUP}),
                         [](const auto& instance) { return std::string(instance.param.name); });

// A file name is outside input: its control bytes reach the terminal in the
// refusal only as text, so a name cannot colour the screen or move the
// cursor.
TEST(SaveRefusal, ANameWithAnEscapeSequenceIsShownAsText) {
  TmuxSession tmux;
  tmux.StartPick6("--save \"$(printf 'a\\033[41mb/picks')\"");
  ASSERT_NO_FATAL_FAILURE(ExpectExit(tmux, 2));
  Screen screen = tmux.WaitFor([](const Screen& s) { return s.Find("[exit 2]").has_value(); });
  EXPECT_EQ(LineAt(screen, 1), "pick6: cannot append to 'a'$'\\033''[41mb/picks': No such file or directory")
      << screen.Dump();
  for (int row = 1; row <= screen.height; ++row)
    for (int column = 1; column <= screen.width; ++column)
      ASSERT_EQ(screen.At(column, row).bg, kDefaultColour) << "(" << column << ", " << row << ")";
}

// A FIFO that nothing reads is refused at once, before anything is drawn,
// rather than holding the start-up in open with the terminal untouched.
TEST(SaveRefusal, AFifoWithoutAReaderIsRefusedAtOnce) {
  TmuxSession tmux;
  tmux.StartCommand("mkfifo fifo && exec " + TmuxSession::Pick6Command("--save fifo 2> err"));
  ASSERT_NO_FATAL_FAILURE(ExpectExit(tmux, 2));
  EXPECT_EQ(tmux.ReadFile("err"), "pick6: cannot append to 'fifo': it is a pipe that nothing reads\n");
}

// A run that refuses its terminal creates no journal file: the terminal is
// checked before FILE is opened.
TEST(SaveRefusal, ARefusedRunCreatesNoFile) {
  struct {
    const char* name;
    int width, height;
    const char* arguments;
    std::vector<std::string> environment;
  } cases[] = {
      {"too small", 80, 24, "--save picks 2> err", {}},
      {"standard output a file", 80, 25, "--save picks > out 2> err", {}},
      {"standard input a file", 80, 25, "--save picks < /dev/null 2> err", {}},
      {"no cursor placement", 80, 25, "--save picks 2> err", {"TERM=dumb"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TmuxSession tmux(c.width, c.height);
    tmux.StartPick6(c.arguments, c.environment);
    ASSERT_NO_FATAL_FAILURE(ExpectExit(tmux, 2));
    EXPECT_FALSE(tmux.FileExists("picks"));
  }
}

}  // namespace
}  // namespace e2e
