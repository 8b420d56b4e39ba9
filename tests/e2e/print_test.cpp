// pick6 --print as a script runs it, with no terminal: valid rows on a pipe
// and in a file, the rows of the first screen of a session opened in the
// same second, the usage errors, and output that cannot be written.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "e2e_steps.h"
#include "pick6_screens.h"
#include "subprocess.h"
#include "tmux_session.h"

namespace e2e {
namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Empty when text is `count` whole lines of six distinct ascending numbers
// in 1..upper separated by single spaces; else what is wrong.
std::string CheckRows(const std::string& text, int upper, int count) {
  if (!text.empty() && text.back() != '\n') return "the last line is not whole";
  std::vector<std::string> lines = Lines(text);
  if (static_cast<int>(lines.size()) != count) return std::to_string(lines.size()) + " lines";
  for (const std::string& line : lines) {
    std::istringstream fields(line);
    std::vector<int> numbers;
    std::string rebuilt;
    for (int number; fields >> number;) {
      numbers.push_back(number);
      rebuilt += (rebuilt.empty() ? "" : " ") + std::to_string(number);
    }
    if (numbers.size() != 6 || rebuilt != line) return "not six numbers: \"" + line + "\"";
    for (size_t i = 0; i < numbers.size(); ++i) {
      if (numbers[i] < 1 || numbers[i] > upper) return "out of range: \"" + line + "\"";
      if (i > 0 && numbers[i] <= numbers[i - 1]) return "not distinct ascending: \"" + line + "\"";
    }
  }
  return "";
}

class PrintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/pick6-print-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  // Runs `command` (shell words, pick6's among them) by sh in dir, standard
  // input /dev/null, standard output a pipe, standard error the file "err".
  RunResult Shell(const std::string& command) const {
    return e2e::Run({"sh", "-c", "cd " + ShellQuote(dir) + " && " + command}, dir + "/err");
  }
  RunResult Pick6(const std::string& arguments) const { return Shell("exec " + TmuxSession::Pick6Command(arguments)); }
  std::string File(const std::string& name) const { return Slurp(dir + "/" + name); }

  std::string dir;
};

struct Accepted {
  const char* name;
  const char* arguments;
  int upper;
  int count;
  friend std::ostream& operator<<(std::ostream& out, const Accepted& c) { return out << c.name; }
};

class PrintAccepts : public PrintTest, public ::testing::WithParamInterface<Accepted> {};

TEST_P(PrintAccepts, WritesTheRowsAndNothingElse) {
  const Accepted& c = GetParam();
  RunResult result = Pick6(c.arguments);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(CheckRows(result.output, c.upper, c.count), "") << result.output;
  EXPECT_EQ(File("err"), "");
}

INSTANTIATE_TEST_SUITE_P(Arguments, PrintAccepts,
                         ::testing::Values(Accepted{"OneRowByDefault", "--print 49", 49, 1},
                                           Accepted{"TheLeastUpper", "--print 6 3", 6, 3},
                                           Accepted{"TheMostUpper", "--print 99 1000", 99, 1000},
                                           Accepted{"LeadingZeros", "--print 007 0002", 7, 2},
                                           Accepted{"Abbreviated", "--pri 49 2", 49, 2},
                                           Accepted{"WithEquals", "--print=49 3", 49, 3},
                                           Accepted{"CountAfterDoubleDash", "--print 49 -- 3", 49, 3}),
                         [](const auto& instance) { return std::string(instance.param.name); });

TEST_F(PrintTest, IntoAFileTheSameRows) {
  RunResult result = Pick6("--print 49 500 > rows");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.output, "");
  EXPECT_EQ(CheckRows(File("rows"), 49, 500), "");
}

struct Refused {
  const char* name;
  const char* arguments;
  const char* message;  // the line naming what is wrong
  friend std::ostream& operator<<(std::ostream& out, const Refused& c) { return out << c.name; }
};

class PrintRefuses : public PrintTest, public ::testing::WithParamInterface<Refused> {};

// One line on standard error naming what is wrong, then the hint; status 2,
// nothing written and no file made.
TEST_P(PrintRefuses, NamingWhatIsWrong) {
  RunResult result = Pick6(GetParam().arguments);
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.output, "");
  EXPECT_EQ(File("err"), std::string("pick6: ") + GetParam().message + "\nTry 'pick6 --help'.\n");
  EXPECT_FALSE(std::filesystem::exists(dir + "/picks"));
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, PrintRefuses,
    ::testing::Values(
        Refused{"NoUpper", "--print", "option '--print' needs an argument"},
        Refused{"UpperBelowSix", "--print 5", "UPPER must be a whole number from 6 to 99, not '5'"},
        Refused{"UpperZero", "--print 0", "UPPER must be a whole number from 6 to 99, not '0'"},
        Refused{"UpperPastTheField", "--print 100", "UPPER must be a whole number from 6 to 99, not '100'"},
        Refused{"UpperWithPlus", "--print +49", "UPPER must be a whole number from 6 to 99, not '+49'"},
        Refused{"UpperWithMinus", "--print -49", "UPPER must be a whole number from 6 to 99, not '-49'"},
        Refused{"UpperWithALetter", "--print 49x", "UPPER must be a whole number from 6 to 99, not '49x'"},
        Refused{"UpperWithABlank", "--print ' 49'", "UPPER must be a whole number from 6 to 99, not ' 49'"},
        Refused{"UpperEmpty", "--print ''", "UPPER must be a whole number from 6 to 99, not ''"},
        // 2^32 + 49 would be 49 in 32 bits.
        Refused{"UpperWrappingTo49", "--print 4294967345",
                "UPPER must be a whole number from 6 to 99, not '4294967345'"},
        Refused{"UpperHuge", "--print 99999999999999999999",
                "UPPER must be a whole number from 6 to 99, not '99999999999999999999'"},
        Refused{"CountZero", "--print 49 0", "COUNT must be a whole number from 1 to 1000000000, not '0'"},
        Refused{"CountNegative", "--print 49 -1", "unknown option '-1'"},
        Refused{"CountWithPlus", "--print 49 +3", "COUNT must be a whole number from 1 to 1000000000, not '+3'"},
        Refused{"CountWithALetter", "--print 49 3x", "COUNT must be a whole number from 1 to 1000000000, not '3x'"},
        Refused{"CountEmpty", "--print 49 ''", "COUNT must be a whole number from 1 to 1000000000, not ''"},
        Refused{"CountPastTheMost", "--print 49 1000000001",
                "COUNT must be a whole number from 1 to 1000000000, not '1000000001'"},
        Refused{"CountWrappingToOne", "--print 49 4294967297",
                "COUNT must be a whole number from 1 to 1000000000, not '4294967297'"},
        Refused{"ExtraArgument", "--print 49 2 3", "unexpected argument '3'"},
        Refused{"PrintWithSave", "--print 49 --save picks", "--save and --print cannot be used together"},
        Refused{"SaveWithPrint", "--save picks --print 49", "--save and --print cannot be used together"},
        Refused{"SaveWithTwoFiles", "--save picks b", "unexpected argument 'b'"},
        Refused{"UnknownLongOption", "--bogus", "unknown option '--bogus'"},
        Refused{"UnknownShortOption", "-x", "unknown option '-x'"},
        Refused{"ArgumentToAnOptionWithout", "--version=2", "option '--version=2' takes no argument"},
        // What the user typed is shown as text, never as a control sequence.
        Refused{"UpperWithAnEscape", "--print \"$(printf '4\\0339')\"",
                "UPPER must be a whole number from 6 to 99, not '4'$'\\033''9'"}),
    [](const auto& instance) { return std::string(instance.param.name); });

struct WriteFailure {
  const char* name;
  const char* command;  // %s: pick6's command line
  int status;
  const char* error;  // standard error, whole
  friend std::ostream& operator<<(std::ostream& out, const WriteFailure& c) { return out << c.name; }
};

class PrintFails : public PrintTest, public ::testing::WithParamInterface<WriteFailure> {};

// A write that fails is reported, never passed off as success. A reader
// that goes away chose to stop reading: the rows end quietly, by SIGPIPE,
// or where SIGPIPE is ignored with the status a shell shows for it.
TEST_P(PrintFails, WhenStandardOutputTakesNoMore) {
  const WriteFailure& c = GetParam();
  std::string command = c.command;
  command.replace(command.find("%s"), 2, TmuxSession::Pick6Command("--print 49 1000000 2> pick6.err"));
  Shell(command);
  EXPECT_EQ(File("status"), std::to_string(c.status) + "\n");
  EXPECT_EQ(File("pick6.err"), c.error);
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, PrintFails,
    ::testing::Values(WriteFailure{"FullDisk", "%s > /dev/full; echo $? > status", 3,
                                   "pick6: cannot write the picks: No space left on device\n"},
                      WriteFailure{"ReaderGoneSigpipeIgnored",
                                   "trap '' PIPE; (%s; echo $? > status) | head -c 1 > /dev/null", 128 + 13, ""},
                      // With SIGPIPE as the default, whatever this process was given.
                      WriteFailure{"ReaderGone",
                                   "(env --default-signal=PIPE %s; echo $? > status) | head -c 1 > /dev/null", 128 + 13,
                                   ""}),
    [](const auto& instance) { return std::string(instance.param.name); });

// --help and --version that cannot write their text say so and fail: a
// script reading them would otherwise take nothing for the whole text.
TEST_F(PrintTest, HelpAndVersionThatCannotBeWrittenFail) {
  struct {
    const char* command;
    const char* error;
  } cases[] = {
      {"--help > /dev/full", "pick6: cannot write the help: No space left on device\n"},
      {"--version > /dev/full", "pick6: cannot write the version: No space left on device\n"},
      {"-V >&-", "pick6: cannot write the version: Bad file descriptor\n"},
      {"-h >&-", "pick6: cannot write the help: Bad file descriptor\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    RunResult result = Pick6(c.command);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(File("err"), c.error);
  }
}

// The seed is the clock's second: rows printed in the second in which a
// picks window opens are the rows of its first screen. Tried again when
// the second changed in between.
TEST_F(PrintTest, RowsAreTheFirstScreenOfASessionOpenedInTheSameSecond) {
  for (int attempt = 0; attempt < 5; ++attempt) {
    TmuxSession tmux;
    Player player(tmux);
    player.StartAtRangeLine();
    ASSERT_FALSE(HasFailure());
    time_t before = time(nullptr);
    tmux.Type("x");
    RunResult printed = Pick6("--print 49 20");
    player.Until([](const Screen& s) { return CheckPicksWindow(s, 49, 49, 1); });
    if (time(nullptr) != before) continue;
    Screen screen = player.Answer(Repeat("k", 19), 20);
    std::vector<std::string> lines = Lines(printed.output);
    ASSERT_EQ(lines.size(), 20u) << printed.output;
    for (int row = 3; row <= 22; ++row) {
      std::string shown;
      for (int number : ReadPick(screen, row)) shown += (shown.empty() ? "" : " ") + std::to_string(number);
      EXPECT_EQ(lines[static_cast<size_t>(row - 3)], shown) << "row " << row;
    }
    return;
  }
  FAIL() << "the second changed in every attempt";
}

}  // namespace
}  // namespace e2e
