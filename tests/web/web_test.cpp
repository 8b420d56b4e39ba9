// The page in a headless chromium, as a person meets it: keys typed as key
// events, the screen read from the page's DOM and judged by the same checks
// as the terminal's; the rows of a fixed second against the Linux build's
// --print; the kept rows in the page's storage, in its download and after a
// reload.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "browser_session.h"
#include "e2e_steps.h"
#include "pick6_screens.h"
#include "subprocess.h"

namespace {

using namespace e2e;

// The page's offer to start again, on the line below the sign-off.
const std::string kRestartLine = "Press any key to start pick6 again.";
// 2023-11-14 22:13:20 UTC.
constexpr int64_t kSecond = 1700000000;

// The six numbers of screen row `row`, as --print and the journal write them.
std::string PickOn(const Screen& screen, int row) {
  std::string text;
  for (int number : ReadPick(screen, row)) text += (text.empty() ? "" : " ") + std::to_string(number);
  return text;
}

std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The page opened at the start screen, the upper number 49 entered: the
// range line waits for the key that opens the picks window.
void StartAtRangeLine(BrowserSession& page, const std::string& query = "", std::optional<int64_t> nowMs = {}) {
  page.Open(query, nowMs);
  page.Until(CheckUpperPrompt);
  page.Type("49\r");
  page.Until([](const Screen& s) { return CheckRangeShown(s, 49); });
}

Screen Answer(BrowserSession& page, const std::string& keys, int rows, bool full = false) {
  page.Type(keys);
  return page.Until([&](const Screen& s) { return CheckPicksWindow(s, 49, 49, rows, full); });
}

// Quits with `key` at a prompt: the black screen with the sign-off, the
// page's offer below it, and the run's status 0.
void Quit(BrowserSession& page, const std::string& key = "q") {
  page.Press({key});
  page.Until([](const Screen& s) { return CheckSignedOff(s, kRestartLine); });
  EXPECT_EQ(page.EndStatus(), 0);
}

TEST(WebStartScreen, CellByCellInWhiteOnBlueWithTheCursorBehindThePrompt) {
  BrowserSession page;
  page.Open();
  Screen screen = page.Until(CheckUpperPrompt);
  EXPECT_TRUE(screen.cursorVisible);
  // Text-mode white on blue, as the page's palette draws the ANSI colours.
  EXPECT_EQ(page.Evaluate("getComputedStyle(document.querySelector('.xterm-rows span')).color"),
            "\"rgb(255, 255, 255)\"");
  EXPECT_EQ(page.Evaluate("getComputedStyle(document.querySelector('.xterm-rows span')).backgroundColor"),
            "\"rgb(0, 0, 170)\"");
  EXPECT_EQ(page.Evaluate("[document.title, document.documentElement.lang]"), "[\"pick6\", \"en\"]");
  // Nothing kept yet, so nothing stored.
  EXPECT_EQ(page.Evaluate("localStorage.length"), "0");
}

// A whole session: a full screen of twenty kept rows, a fresh screen after
// the key, a rejected row, Q; then any key starts a fresh run. The kept
// rows are in the storage, as the journal's lines, in the order kept.
TEST(WebSession, AFullScreenAFreshOneAndQuitThenAFreshRun) {
  BrowserSession page;
  StartAtRangeLine(page);
  Answer(page, "k", 1);
  Answer(page, Repeat("k", 19), 20);
  Screen full = Answer(page, "k", 20, true);
  Answer(page, "k", 1);
  Answer(page, "n", 1);
  Quit(page);

  std::vector<std::string> kept = LinesOf(page.Storage().value_or(""));
  ASSERT_EQ(kept.size(), 20u);
  for (int row = 3; row <= 22; ++row) {
    const std::string& line = kept[static_cast<size_t>(row - 3)];
    EXPECT_EQ(line.substr(line.find('\t')), "\t1-49\t" + PickOn(full, row)) << "row " << row;
  }

  page.Press({"x"});
  page.Until(CheckUpperPrompt);
  EXPECT_EQ(page.EndStatus(), std::nullopt);
}

// Ctrl-C ends the run as the interrupt it is on a terminal: the picture
// given back with the cursor on a fresh line below it, where the offer to
// start again goes; the rows kept before it stay kept.
TEST(WebSession, CtrlCEndsTheRunAsAnInterrupt) {
  BrowserSession page;
  StartAtRangeLine(page);
  Answer(page, "kk", 2);
  page.Press({"Ctrl+c"});
  Screen screen = page.Until([](const Screen& s) {
    return s.Text(25, 1, static_cast<int>(kRestartLine.size())) == kRestartLine ? "" : "no offer on row 25";
  });
  EXPECT_EQ(screen.Text(24), RowWith(7, kKeepPrompt)) << screen.Dump();
  EXPECT_EQ(page.EndStatus(), 130);
  EXPECT_EQ(LinesOf(page.Storage().value_or("")).size(), 1u);
}

// The extended keys as typed on a keyboard: each arrives in two reads, 0
// and its PC scan code, as in a terminal (the cases the Linux and Wine
// tests play from terminal bytes).
class WebExtendedKey : public ::testing::TestWithParam<TwoReadKey> {};

std::string KeyNamed(const std::string& bytes) {
  if (bytes == "\x1bOP") return "F1";
  if (bytes == "\x1b[A") return "ArrowUp";
  if (bytes == "\x1b[6~") return "PageDown";
  if (bytes == "\x1b[3~") return "Delete";
  return "";
}

TEST_P(WebExtendedKey, AnswersTheNextTwoWaits) {
  const TwoReadKey& c = GetParam();
  std::string key = KeyNamed(c.key);
  ASSERT_NE(key, "") << "no key for the case's bytes";
  BrowserSession page;
  StartAtRangeLine(page);
  if (c.rowsBefore > 0) Answer(page, Repeat("k", c.rowsBefore), c.rowsBefore);
  if (c.rowsAfter == 0) {
    Quit(page, key);
    return;
  }
  page.Press({key});
  page.Until([&](const Screen& s) { return CheckPicksWindow(s, 49, 49, c.rowsAfter, c.fullAfter); });
  Quit(page);
}

INSTANTIATE_TEST_SUITE_P(Keys, WebExtendedKey, ::testing::ValuesIn(kExtendedKeys),
                         [](const auto& instance) { return std::string(instance.param.name); });

// An arrow ends the range field: its 0 is the key that ends the field, its
// scan code ends the range line's wait, so the picks open at once.
TEST(WebExtendedKey, AnArrowEndsTheFieldAndOpensThePicks) {
  BrowserSession page;
  page.Open();
  page.Until(CheckUpperPrompt);
  page.Press({"9", "ArrowUp"});
  page.Until([](const Screen& s) { return CheckPicksWindow(s, 9, 9, 1); });
}

// The rows of a second, with Date fixed at it before the page loads: the
// first screen of picks is what the Linux build's --print gives for that
// second under the same TZ. The zone comes from ?TZ= where the page has
// one, else from the browser's own.
struct FixedClock {
  const char* name;
  const char* query;
  const char* browserZone;
  const char* linuxZone;
  int64_t second;
  friend std::ostream& operator<<(std::ostream& out, const FixedClock& c) { return out << c.name; }
};

class WebClock : public ::testing::TestWithParam<FixedClock> {};

TEST_P(WebClock, TheFirstScreenIsTheRowsOfLinuxPrint) {
  const FixedClock& c = GetParam();
  std::string zone = std::string("TZ=") + c.linuxZone + " ";
  RunResult local = e2e::Run({"sh", "-c", zone + "date -d @" + std::to_string(c.second) + " '+%F %T'"}, "/dev/null");
  ASSERT_EQ(local.status, 0);
  std::string frozen = local.output.substr(0, local.output.find('\n'));
  RunResult onLinux = e2e::Run({"sh", "-c",
                                zone + "exec " + ShellQuote(PICK6_FAKETIME) + " -f " + ShellQuote(frozen) + " " +
                                    ShellQuote(PICK6_BINARY) + " --print 49 20"},
                               "/dev/null");
  std::vector<std::string> rows = LinesOf(onLinux.output);
  ASSERT_EQ(rows.size(), 20u) << onLinux.output;

  BrowserSession page;
  page.SetZone(c.browserZone);
  StartAtRangeLine(page, c.query, c.second * 1000);
  Screen screen = Answer(page, Repeat("k", 20), 20);
  for (int row = 3; row <= 22; ++row) EXPECT_EQ(PickOn(screen, row), rows[static_cast<size_t>(row - 3)]) << row;
}

INSTANTIATE_TEST_SUITE_P(Zones, WebClock,
                         ::testing::Values(FixedClock{"Utc", "?TZ=UTC0", "UTC", "UTC0", kSecond},
                                           FixedClock{"NineHoursEast", "?TZ=JST-9", "Asia/Tokyo", "JST-9", kSecond},
                                           // July: daylight saving in force on both sides.
                                           FixedClock{"DaylightSaving", "?TZ=EST5EDT", "America/New_York", "EST5EDT",
                                                      1689372800},
                                           FixedClock{"TheBrowsersOwnZone", "", "Asia/Tokyo", "JST-9", kSecond}),
                         [](const auto& instance) { return std::string(instance.param.name); });

// Kept rows go to the page's storage as the journal's lines the moment they
// are kept, and nothing else does; the Download control saves the same
// text; a reload starts a fresh run and adds to what is kept.
TEST(WebKeptRows, InStorageInTheDownloadAndAfterAReload) {
  BrowserSession page;
  page.SetZone("UTC");
  StartAtRangeLine(page, "", kSecond * 1000);
  Answer(page, "k", 1);
  Answer(page, "k", 2);
  Answer(page, "n", 2);
  Screen screen = Answer(page, "k", 3);
  std::string kept;
  for (int row = 3; row <= 4; ++row) kept += "2023-11-14T22:13:20\t1-49\t" + PickOn(screen, row) + "\n";
  EXPECT_EQ(page.Storage(), kept);
  EXPECT_EQ(page.Evaluate("localStorage.length"), "1");
  EXPECT_EQ(page.Download(), kept);

  page.Reload();
  page.Until(CheckUpperPrompt);
  EXPECT_EQ(page.Storage(), kept);
  page.Type("49\rk");
  screen = Answer(page, "k", 2);
  EXPECT_EQ(page.Storage(), kept + "2023-11-14T22:13:20\t1-49\t" + PickOn(screen, 3) + "\n");
}

}  // namespace
