// The page in real browsers, as people meet it: keys typed as key events,
// with their modifiers; text without key events; a phone's taps; the screen
// read from the page's DOM and judged by the same checks as the terminal's;
// the rows of a fixed second against the Linux build's --print; the kept
// rows in the page's storage, in its download and after a reload, and the
// storage's refusals said at once; the live region's lines; offline; a
// plain static server from a sub-path; what the page needs, where it lacks
// it; and a whole session in Firefox ESR.
#include <dirent.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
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

// What sh prints for `command` under TZ=zone, its first line.
std::string ShellLine(const std::string& zone, const std::string& command) {
  RunResult result = e2e::Run({"sh", "-c", "TZ=" + zone + " " + command}, "/dev/null");
  EXPECT_EQ(result.status, 0) << command;
  return result.output.substr(0, result.output.find('\n'));
}

// The local date and time of `second` under TZ=zone, as the journal writes
// it on Linux.
std::string LinuxDate(const std::string& zone, int64_t second) {
  return ShellLine(zone, "date -d @" + std::to_string(second) + " '+%Y-%m-%dT%H:%M:%S'");
}

// The rows that the Linux build's --print gives at `second` under TZ=zone.
std::vector<std::string> LinuxRows(const std::string& zone, int64_t second, int count = 20) {
  std::string frozen = ShellLine(zone, "date -d @" + std::to_string(second) + " '+%F %T'");
  RunResult onLinux = e2e::Run({"sh", "-c",
                                "TZ=" + zone + " exec " + ShellQuote(PICK6_FAKETIME) + " -f " + ShellQuote(frozen) +
                                    " " + ShellQuote(PICK6_BINARY) + " --print 49 " + std::to_string(count)},
                               "/dev/null");
  std::vector<std::string> rows = LinesOf(onLinux.output);
  EXPECT_EQ(rows.size(), static_cast<size_t>(count)) << onLinux.output;
  rows.resize(static_cast<size_t>(count));
  return rows;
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

// The page's focus is on its screen, where the keys go.
std::string Focused(BrowserSession& page) { return page.Evaluate("document.activeElement.id"); }

// The expression of the button below the grid labelled `label`.
std::string KeyButton(const std::string& label) {
  return "[...document.querySelectorAll('#keys button')].find((b) => b.textContent === " + JsonString(label) + ")";
}

TEST(WebStartScreen, CellByCellInWhiteOnBlueWithTheCursorBehindThePrompt) {
  BrowserSession page;
  std::cout << "on " << page.Version() << "\n";
  page.Open();
  Screen screen = page.Until(CheckUpperPrompt);
  EXPECT_TRUE(screen.cursorVisible);
  // Text-mode white on blue, in the PC's palette; one element a row.
  EXPECT_EQ(page.Evaluate("getComputedStyle(document.querySelector('#grid span')).color"), "\"rgb(255, 255, 255)\"");
  EXPECT_EQ(page.Evaluate("getComputedStyle(document.querySelector('#grid span')).backgroundColor"),
            "\"rgb(0, 0, 170)\"");
  EXPECT_EQ(page.Evaluate("document.querySelectorAll('#grid > .row').length"), "25");
  EXPECT_EQ(page.Evaluate("[document.title, document.documentElement.lang]"), "[\"pick6\",\"en\"]");
  // Nothing kept yet, so nothing stored; the page has its focus at once.
  EXPECT_EQ(page.Evaluate("localStorage.length"), "0");
  EXPECT_EQ(Focused(page), "\"input\"");
  // No request failed, the favicon's included, and nothing was warned of.
  EXPECT_EQ(page.Evaluate("document.querySelector('link[rel=icon]').getAttribute('href')"), "\"favicon.png\"");
  EXPECT_EQ(page.Evaluate("fetch('favicon.png').then((r) => r.status)"), "200");
  EXPECT_EQ(page.Problems(), "");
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
  EXPECT_EQ(page.Problems(), "");
}

// Ctrl-C ends the run as the interrupt it is on a terminal: the picture
// moves up a line for the offer to start again below it, as a terminal's
// would; the rows kept before it stay kept.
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

// Keys with modifiers as the PC gives them, told apart by what their scan
// code answers at the keep prompt after their 0 has kept a row: 'Q' or 'q'
// quits, 'n' rejects the row shown, any other keeps it. With the clock
// fixed, the rows on the screen are those of --print at that second, a
// rejected one skipped. None of them leaves the screen or reloads the page.
struct ModifiedKey {
  const char* name;
  const char* key;
  std::vector<int> rows;  // the --print rows shown after it; empty: it quit
  friend std::ostream& operator<<(std::ostream& out, const ModifiedKey& c) { return out << c.name; }
};

class WebModifiedKey : public ::testing::TestWithParam<ModifiedKey> {};

TEST_P(WebModifiedKey, AnswersAsThePcsCodes) {
  const ModifiedKey& c = GetParam();
  std::vector<std::string> rows = LinuxRows("UTC0", kSecond, 4);
  BrowserSession page;
  page.SetZone("UTC");
  StartAtRangeLine(page, "?TZ=UTC0", kSecond * 1000);
  Answer(page, "k", 1);
  // What the page did with the key's event, seen after it (the page's own
  // listener is the document's, before the window's).
  page.Evaluate(
      "window.pick6Loaded = 'once'; window.addEventListener('keydown', (e) => { window.pick6Prevented = "
      "e.defaultPrevented; })");
  page.Press({c.key});
  if (c.rows.empty()) {
    page.Until([](const Screen& s) { return CheckSignedOff(s, kRestartLine); });
    EXPECT_EQ(page.EndStatus(), 0);
  } else {
    Screen screen = page.Until([&](const Screen& s) { return CheckPicksWindow(s, 49, 49, int(c.rows.size())); });
    for (size_t i = 0; i < c.rows.size(); ++i)
      EXPECT_EQ(PickOn(screen, 3 + int(i)), rows[size_t(c.rows[i])]) << "row " << 3 + i;
  }
  EXPECT_EQ(Focused(page), "\"input\"");
  EXPECT_EQ(page.Evaluate("window.pick6Loaded"), "\"once\"");
  EXPECT_EQ(page.Evaluate("window.pick6Prevented"), "true") << "the browser was left to act on it too";
}

INSTANTIATE_TEST_SUITE_P(
    Keys, WebModifiedKey,
    ::testing::Values(
        // {0xE0, 0xA1} and {0xE0, 0x76}: two rows kept, where Page Down alone quits.
        ModifiedKey{"AltPageDown", "Alt+PageDown", {0, 1, 2}}, ModifiedKey{"CtrlPageDown", "Ctrl+PageDown", {0, 1, 2}},
        ModifiedKey{"PageDown", "PageDown", {}}, ModifiedKey{"KeypadPageDown", "KeypadPageDown", {}},
        // Alt-F10 is 0x71, 'q'; Alt-F7 0x6E, 'n'; Shift-F7 0x5A and Ctrl-F7 0x64 keep.
        ModifiedKey{"AltF10", "Alt+F10", {}}, ModifiedKey{"AltF7", "Alt+F7", {0, 2}},
        ModifiedKey{"ShiftF7", "Shift+F7", {0, 1, 2}}, ModifiedKey{"CtrlF7", "Ctrl+F7", {0, 1, 2}},
        // The keys that a browser takes for itself unless the page keeps them.
        ModifiedKey{"ShiftTab", "Shift+Tab", {0, 1, 2}}, ModifiedKey{"Tab", "Tab", {0, 1}},
        ModifiedKey{"F1", "F1", {0, 1, 2}}, ModifiedKey{"F5", "F5", {0, 1, 2}}, ModifiedKey{"AltK", "Alt+k", {0, 1, 2}},
        ModifiedKey{"AltShiftQ", "Alt+Shift+Q", {0, 1, 2}}, ModifiedKey{"Backspace", "Backspace", {0, 1}},
        ModifiedKey{"ArrowLeft", "ArrowLeft", {0, 1, 2}}),
    [](const auto& instance) { return std::string(instance.param.name); });

// The keys the page leaves to the browser: paste, zoom, copy while text is
// selected, a dead key, the system's own. They reach no prompt.
TEST(WebBrowsersKeys, AreLeftToTheBrowserAndReachNoPrompt) {
  BrowserSession page;
  StartAtRangeLine(page);
  Answer(page, "k", 1);
  page.Evaluate(
      "window.addEventListener('keydown', (e) => { window.pick6Left = (window.pick6Left || []).concat("
      "e.defaultPrevented ? [] : [e.key]); })");
  page.Evaluate("getSelection().selectAllChildren(document.getElementById('grid'))");
  page.Press({"Ctrl+v", "Ctrl+=", "Ctrl+-", "Ctrl+0", "Ctrl+c", "Shift+Insert", "Meta+a"});
  page.Evaluate("getSelection().removeAllRanges()");
  EXPECT_EQ(page.Evaluate("window.pick6Left"), "[\"v\",\"=\",\"-\",\"0\",\"c\",\"Insert\",\"a\"]");
  page.Type("k");
  page.Until([](const Screen& s) { return CheckPicksWindow(s, 49, 49, 2); });
  EXPECT_EQ(page.EndStatus(), std::nullopt);
}

// A character that ends the upper number's field is echoed there as its
// code page 437 glyph: after Enter, in column 3 of the prompt's row. So the
// characters that keys with modifiers give, and text that comes without
// key events, are seen as the program took them.
struct TypedCharacter {
  const char* name;
  const char* key;   // a key's events, or
  const char* text;  // text without them (starting "ime:" an input method's)
  const char* glyph;
  friend std::ostream& operator<<(std::ostream& out, const TypedCharacter& c) { return out << c.name; }
};

class WebTypedCharacter : public ::testing::TestWithParam<TypedCharacter> {};

TEST_P(WebTypedCharacter, IsTheCharacterOfThePcsKey) {
  const TypedCharacter& c = GetParam();
  BrowserSession page;
  page.Open();
  page.Until(CheckUpperPrompt);
  page.Type("\r49");
  std::string text = c.text;
  if (*c.key != '\0')
    page.Press({c.key});
  else if (text.rfind("ime:", 0) == 0)
    page.Compose(text.substr(4));
  else
    page.InsertText(text);
  page.Until([&](const Screen& s) { return CheckRangeShown(s, 49, std::string("49") + c.glyph); });
  EXPECT_EQ(Focused(page), "\"input\"");
}

INSTANTIATE_TEST_SUITE_P(Keys, WebTypedCharacter,
                         ::testing::Values(TypedCharacter{"CtrlA", "Ctrl+a", "", "\u263A"},
                                           TypedCharacter{"CtrlShiftA", "Ctrl+Shift+A", "", "\u263A"},
                                           TypedCharacter{"CtrlBackspace", "Ctrl+Backspace", "", "\u2302"},
                                           TypedCharacter{"CtrlLeftBracket", "Ctrl+[", "", "\u2190"},
                                           TypedCharacter{"CtrlRightBracket", "Ctrl+]", "", "\u2194"},
                                           TypedCharacter{"AccentedLetter", "\u00e9", "", "\u00e9"},
                                           TypedCharacter{"CtrlAltMakesACharacter", "Ctrl+Alt+@", "", "@"},
                                           TypedCharacter{"Dictated", "", "\u00fc", "\u00fc"},
                                           TypedCharacter{"AnEmojiPickersEmoji", "", "\U0001F600", "?"},
                                           TypedCharacter{"AnInputMethodsWord", "", "ime:\u00e0", "\u00e0"},
                                           TypedCharacter{"PastedControlsAreNoKeys", "", "\x03k", "k"}),
                         [](const auto& instance) { return std::string(instance.param.name); });

// Text without key events plays a whole entry: the digits, a line break
// as Enter, a letter as the key that opens the picks and keeps a row.
TEST(WebText, DictationPlaysAsTypedKeys) {
  BrowserSession page;
  page.Open();
  page.Until(CheckUpperPrompt);
  page.InsertText("49\n");
  page.Until([](const Screen& s) { return CheckRangeShown(s, 49); });
  page.InsertText("kk");
  page.Until([](const Screen& s) { return CheckPicksWindow(s, 49, 49, 2); });
}

// A phone: a tap on the screen gives it the focus (which brings up the
// keyboard, numeric for the upper number); the keys below the grid answer
// each prompt; the grid and the keys fit with no scrolling, each key large
// enough to tap and named. A whole session by taps, and the phone's
// keyboard for the digits.
class WebTouch : public ::testing::TestWithParam<std::pair<int, int>> {};

TEST_P(WebTouch, AWholeSessionByTaps) {
  auto [width, height] = GetParam();
  BrowserSession page;
  page.Touch(width, height);
  page.Open();
  page.Until(CheckUpperPrompt);
  EXPECT_EQ(page.Evaluate("[innerWidth, innerHeight]"),
            "[" + std::to_string(width) + "," + std::to_string(height) + "]");
  const std::string fits =
      "(() => { const page = document.documentElement; const inside = (e) => { const r = e.getBoundingClientRect(); "
      "return r.left >= 0 && r.top >= 0 && r.right <= innerWidth && r.bottom <= innerHeight; }; "
      "return page.scrollWidth <= innerWidth && page.scrollHeight <= innerHeight && inside(document.getElementById("
      "'grid')) && [...document.querySelectorAll('#keys button')].every((b) => inside(b) && b.offsetWidth >= 44 && "
      "b.offsetHeight >= 44); })()";
  EXPECT_EQ(page.Evaluate(fits), "true");

  page.Evaluate("document.activeElement.blur()");
  page.Tap("document.getElementById('grid')");
  page.UntilTrue("document.activeElement.id === 'input'");
  EXPECT_EQ(page.Evaluate("document.getElementById('input').inputMode"), "\"numeric\"");
  page.InsertText("49");
  page.Until([](const Screen& s) { return s.Text(7, 59, 2) == "49" ? "" : "no 49 typed"; });
  page.Tap(KeyButton("Enter"));
  page.Until([](const Screen& s) { return CheckRangeShown(s, 49); });
  EXPECT_EQ(page.Evaluate(fits), "true");
  page.Tap(KeyButton("Continue"));
  page.Until([](const Screen& s) { return CheckPicksWindow(s, 49, 49, 1); });
  EXPECT_EQ(page.Evaluate(fits), "true");
  EXPECT_EQ(page.Evaluate("document.getElementById('input').inputMode"), "\"text\"");
  page.Tap(KeyButton("Keep"));
  page.Until([](const Screen& s) { return CheckPicksWindow(s, 49, 49, 2); });
  page.Tap(KeyButton("Keep"));
  Screen before = page.Until([](const Screen& s) { return CheckPicksWindow(s, 49, 49, 3); });
  page.Tap(KeyButton("N Reject"));
  page.Until([&](const Screen& s) {
    if (std::string problem = CheckPicksWindow(s, 49, 49, 3); !problem.empty()) return problem;
    return PickOn(s, 5) == PickOn(before, 5) ? std::string("row 5 not rejected") : std::string();
  });
  page.Tap(KeyButton("Q Quit"));
  page.Until([](const Screen& s) { return CheckSignedOff(s, kRestartLine); });
  EXPECT_EQ(page.EndStatus(), 0);
  EXPECT_EQ(LinesOf(page.Storage().value_or("")).size(), 2u);
  page.Tap(KeyButton("Start again"));
  page.Until(CheckUpperPrompt);
  // Each key is a button that a screen reader names by its label.
  std::string tree = page.Accessibility();
  EXPECT_NE(tree.find("button\t-\tEnter\n"), std::string::npos) << tree;
  EXPECT_NE(tree.find("button\t-\tEsc\n"), std::string::npos) << tree;
}

INSTANTIATE_TEST_SUITE_P(Phones, WebTouch, ::testing::Values(std::pair{375, 667}, std::pair{320, 480}),
                         [](const auto& instance) {
                           return std::to_string(instance.param.first) + "x" + std::to_string(instance.param.second);
                         });

// The service worker keeps the page's files on the first visit: with the
// network off and the server gone, a reload plays as before.
TEST(WebOffline, AReloadWithNoNetworkStillPlays) {
  BrowserSession page;
  page.Open();
  page.Until(CheckUpperPrompt);
  page.UntilTrue("navigator.serviceWorker.controller");
  page.Offline();
  EXPECT_EQ(page.Evaluate("fetch('nowhere.txt').then(() => 'online', () => 'offline')"), "\"offline\"");
  page.Reload();
  page.Until(CheckUpperPrompt);
  page.Type("49\r");
  page.Until([](const Screen& s) { return CheckRangeShown(s, 49); });
  Answer(page, "kk", 2);
  // One cache, the page's version's.
  EXPECT_EQ(page.Evaluate("caches.keys().then((names) => names.length === 1 && names[0].startsWith('pick6-'))"),
            "true");
}

// The page can be installed as an app: its manifest, its icons, a service
// worker that serves it; the PC's blue as its theme.
TEST(WebInstallable, TheManifestTheIconsAndTheWorker) {
  BrowserSession page;
  page.Open();
  page.UntilTrue("navigator.serviceWorker.controller");
  EXPECT_EQ(page.Evaluate("fetch('manifest.json').then((r) => r.json()).then((m) => [m.name, m.theme_color, "
                          "m.icons.map((i) => i.sizes).join(' ')])"),
            "[\"pick6\",\"#0000aa\",\"192x192 512x512\"]");
  EXPECT_EQ(page.Evaluate("Promise.all(['icon-192.png', 'icon-512.png'].map((n) => new Promise((ok) => { const i = "
                          "new Image(); i.onload = () => ok(i.naturalWidth); i.onerror = () => ok(0); i.src = n; })))"),
            "[192,512]");
  EXPECT_EQ(page.Evaluate("document.querySelector('meta[name=theme-color]').content"), "\"#0000aa\"");
  EXPECT_EQ(page.Installability(), "");
}

// The live region says whole lines as the dialogue shows them: the screen's
// lines, a pick row as its six numbers, the message, the sign-off and the
// page's offer; nothing while the digits are typed, never a fragment.
TEST(WebLiveRegion, SaysWholeLinesAfterEachKey) {
  std::vector<std::string> rows = LinuxRows("UTC0", kSecond, 24);
  BrowserSession page;
  page.SetZone("UTC");
  size_t heard = 0;
  auto says = [&](const std::vector<std::string>& lines) {
    std::vector<std::string> spoken;
    for (int tries = 0; tries < 2000; ++tries) {
      spoken = page.Spoken();
      if (spoken.size() >= heard + lines.size() || ::testing::Test::HasFailure()) break;
      std::this_thread::sleep_for(30ms);
    }
    std::vector<std::string> fresh(spoken.begin() + static_cast<long>(std::min(heard, spoken.size())), spoken.end());
    EXPECT_EQ(fresh, lines);
    heard = spoken.size();
  };
  const std::string prompt = "Keep this pick? Press N = Reject, Q = Quit, any other to continue..";
  page.Open("?TZ=UTC0", kSecond * 1000);
  says({"Pick 6 TAVEK Random Number Generator", "Version 3.0 - 12/05/93", "Enter the Upper Number of your TAVEK >"});
  page.Type("49");
  page.Until([](const Screen& s) { return s.Text(7, 59, 2) == "49" ? "" : "no 49 typed"; });
  says({});
  page.Type("\r");
  says({"This OS/2 Software will provide Pick-6 TAVEK numbers",
        "in the range of 1 to 49 for any TAVEK that meets this criteria."});
  page.Type("k");
  says({"Pick 6 1-49 Tavek Picks Window", rows[0], prompt});
  page.Type("k");
  says({rows[1]});
  page.Type("n");
  says({rows[2]});
  std::vector<std::string> next(rows.begin() + 3, rows.begin() + 21);
  next.push_back("All Picks Made for This Screen.. Press any key....");
  page.Type(Repeat("k", 19));
  says(next);
  // A fresh screen starts with the rows of the last, seeded by the same
  // second: its first row is said with the prompt, though its numbers stand
  // where they stood.
  page.Type("k");
  says({rows[0], prompt});
  page.Type("q");
  says({"Pick 6 TAVEK Random Number Generator - good luck!", kRestartLine});

  // In the accessibility tree: the page's own log, polite, and its status
  // line; no other region speaks, the grid included.
  std::string tree = page.Accessibility();
  std::vector<std::string> live;
  for (const std::string& line : LinesOf(tree))
    if (line.find("\t-\t") == std::string::npos) live.push_back(line);
  EXPECT_EQ(live, (std::vector<std::string>{"log\tpolite\tpick6 says", "status\tpolite\t"})) << tree;
}

// Storage full: the first keep that can't be stored is said at once, with
// how many rows are not stored and where they are; the download still holds
// them; the quit keeps the page's words and ends with status 3.
TEST(WebKeptRows, StorageFullIsSaidAtTheFirstKeep) {
  BrowserSession page;
  page.SetZone("UTC");
  StartAtRangeLine(page, "?TZ=UTC0", kSecond * 1000);
  // What room the storage has, filled: halves of it until none is left.
  page.Evaluate(
      "(() => { let held = 0; for (let size = 1 << 24; size >= 1; size >>= 1) { try { "
      "localStorage.setItem('filler' + held, 'x'.repeat(size)); held += size; } catch (e) {} } return held; "
      "})()");
  Screen screen = Answer(page, "k", 1);
  Answer(page, "k", 2);
  const std::string one =
      "1 kept row is not stored: the browser's storage for this page is full. Download kept rows still holds it "
      "until this tab closes.";
  EXPECT_EQ(page.Evaluate("document.getElementById('status').textContent"), JsonString(one));
  Answer(page, "k", 3);
  const std::string two =
      "2 kept rows are not stored: the browser's storage for this page is full. Download kept rows still holds "
      "them until this tab closes.";
  EXPECT_EQ(page.Evaluate("document.getElementById('status').textContent"), JsonString(two));
  std::string kept = "2023-11-14T22:13:20\t1-49\t" + PickOn(screen, 3) + "\n";
  EXPECT_NE(page.Download().find(kept), std::string::npos);
  EXPECT_EQ(page.Storage(), std::nullopt);
  page.Press({"q"});
  page.Until([](const Screen& s) { return CheckSignedOff(s, kRestartLine); });
  EXPECT_EQ(page.EndStatus(), 3);
  EXPECT_EQ(page.Evaluate("document.getElementById('status').textContent"), JsonString(two));
}

// Storage refused mid-run: said at the next keep; the download holds the
// row stored before and the one refused, in the order kept.
TEST(WebKeptRows, StorageRefusedMidRunIsSaidAtTheNextKeep) {
  BrowserSession page;
  page.SetZone("UTC");
  StartAtRangeLine(page, "?TZ=UTC0", kSecond * 1000);
  Answer(page, "k", 1);
  Screen screen = Answer(page, "k", 2);
  page.Evaluate(
      "Storage.prototype.setItem = function () { throw new DOMException('The operation is insecure.', "
      "'SecurityError'); }");
  Answer(page, "k", 3);
  EXPECT_EQ(page.Evaluate("document.getElementById('status').textContent"),
            JsonString("1 kept row is not stored: the browser does not let this page use its storage. Download "
                       "kept rows still holds it until this tab closes."));
  std::string kept;
  for (int row = 3; row <= 4; ++row) kept += "2023-11-14T22:13:20\t1-49\t" + PickOn(screen, row) + "\n";
  EXPECT_EQ(page.Download(), kept);
}

// A kept row is stored once the frame that answers its key is in the DOM:
// the storage's write finds the grid as the answer leaves it.
TEST(WebKeptRows, StoredOnceItsFrameIsInTheDom) {
  BrowserSession page;
  page.SetZone("UTC");
  StartAtRangeLine(page, "?TZ=UTC0", kSecond * 1000);
  page.Evaluate(
      "(() => { window.gridAtStore = []; const setItem = Storage.prototype.setItem; "
      "Storage.prototype.setItem = function (key, value) { "
      "window.gridAtStore.push(document.getElementById('grid').textContent); "
      "return setItem.call(this, key, value); }; return 0; })()");
  Answer(page, "k", 1);
  Answer(page, "k", 2);
  EXPECT_EQ(page.Evaluate("window.gridAtStore.length"), "1");
  EXPECT_EQ(page.Evaluate("window.gridAtStore[0] === document.getElementById('grid').textContent"), "true");
  EXPECT_EQ(LinesOf(page.Storage().value_or("")).size(), 1u);
}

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
  EXPECT_EQ(page.Evaluate("document.getElementById('status').textContent"), "\"\"");

  page.Reload();
  page.Until(CheckUpperPrompt);
  EXPECT_EQ(page.Storage(), kept);
  page.Type("49\rk");
  screen = Answer(page, "k", 2);
  EXPECT_EQ(page.Storage(), kept + "2023-11-14T22:13:20\t1-49\t" + PickOn(screen, 3) + "\n");
}

// The rows of a second, with Date fixed at it before the page loads: the
// first screen of picks is what the Linux build's --print gives for that
// second under the same TZ, and a kept row's date what Linux writes, past
// 2038 as well. The zone comes from ?TZ= where the page has one, else from
// the browser's own.
struct FixedClock {
  const char* name;
  const char* query;
  const char* browserZone;
  const char* linuxZone;
  int64_t second;
  friend std::ostream& operator<<(std::ostream& out, const FixedClock& c) { return out << c.name; }
};

class WebClock : public ::testing::TestWithParam<FixedClock> {};

TEST_P(WebClock, TheFirstScreenIsTheRowsOfLinuxPrintAndTheDatesLinuxs) {
  const FixedClock& c = GetParam();
  std::vector<std::string> rows = LinuxRows(c.linuxZone, c.second);
  BrowserSession page;
  page.SetZone(c.browserZone);
  StartAtRangeLine(page, c.query, c.second * 1000);
  Screen screen = Answer(page, Repeat("k", 20), 20);
  for (int row = 3; row <= 22; ++row) EXPECT_EQ(PickOn(screen, row), rows[static_cast<size_t>(row - 3)]) << row;
  std::vector<std::string> kept = LinesOf(page.Storage().value_or(""));
  ASSERT_EQ(kept.size(), 19u);
  EXPECT_EQ(kept[0], LinuxDate(c.linuxZone, c.second) + "\t1-49\t" + rows[0]);
}

INSTANTIATE_TEST_SUITE_P(Zones, WebClock,
                         ::testing::Values(FixedClock{"Utc", "?TZ=UTC0", "UTC", "UTC0", kSecond},
                                           FixedClock{"NineHoursEast", "?TZ=JST-9", "Asia/Tokyo", "JST-9", kSecond},
                                           // July: daylight saving in force on both sides.
                                           FixedClock{"DaylightSaving", "?TZ=EST5EDT", "America/New_York", "EST5EDT",
                                                      1689372800},
                                           FixedClock{"TheBrowsersOwnZone", "", "Asia/Tokyo", "JST-9", kSecond},
                                           // The second after the last a 32-bit time_t holds, and later.
                                           FixedClock{"AtTheEndOf2038", "?TZ=UTC0", "UTC", "UTC0", 2147483648},
                                           FixedClock{"In2040", "?TZ=UTC0", "UTC", "UTC0", 2213265600}),
                         [](const auto& instance) { return std::string(instance.param.name); });

// The grid scales to the window, and its text is text: found in the page,
// selected and copied as the screen's lines.
TEST(WebGrid, ScalesToTheWindowAndIsText) {
  for (const char* window : {"1024x768", "1600x1000"}) {
    BrowserOptions options;
    options.window = window;
    BrowserSession page(options);
    page.Open();
    page.Until(CheckUpperPrompt);
    EXPECT_EQ(page.Evaluate("(() => { const g = document.getElementById('grid').getBoundingClientRect(); const r = "
                            "document.getElementById('room').getBoundingClientRect(); return g.width <= r.width && "
                            "g.height <= r.height && Math.max(g.width / r.width, g.height / r.height) > 0.9; })()"),
              "true")
        << window;
    EXPECT_EQ(page.Evaluate("window.find('Enter the Upper Number of your TAVEK')"), "true");
    std::string copied = page.Evaluate(
        "(() => { const r = document.createRange(); r.selectNodeContents(document.getElementById('grid')); "
        "getSelection().removeAllRanges(); getSelection().addRange(r); return getSelection().toString(); })()");
    EXPECT_NE(copied.find("\\n                      Pick 6 TAVEK Random Number Generator"), std::string::npos)
        << copied;
  }
}

// busybox httpd from a sub-path, with no MIME types for the page's files
// but the few it knows: the page plays, its WebAssembly taken from bytes,
// with no warning, and its service worker in place.
TEST(WebStaticServer, BusyboxFromASubPath) {
  BrowserOptions options;
  options.busybox = true;
  BrowserSession page(options);
  StartAtRangeLine(page);
  Answer(page, "k", 1);
  EXPECT_EQ(page.Evaluate("location.pathname"), "\"/pick6/page/\"");
  EXPECT_NE(page.Evaluate("fetch('pick6.wasm').then((r) => r.headers.get('Content-Type'))"), "\"application/wasm\"");
  page.UntilTrue("navigator.serviceWorker.controller");
  EXPECT_EQ(page.Problems(), "");
}

// What the page needs, said in one sentence where it is missing: with
// scripts off (and no Download control then), without WebAssembly, from a
// file: address.
TEST(WebNeeds, ScriptsOffSaysSo) {
  BrowserSession page;
  page.ScriptsOff();
  page.Load("");
  EXPECT_EQ(page.Evaluate("document.querySelector('.needs').textContent"),
            "\"pick6 needs JavaScript, which is turned off for this page.\"");
  EXPECT_EQ(page.Evaluate("document.getElementById('download').offsetParent === null"), "true");
  // The start screen in the page's HTML is not shown: it could not be played.
  EXPECT_EQ(page.Evaluate("document.getElementById('grid').offsetParent === null"), "true");
}

TEST(WebNeeds, NoWebAssemblySaysSo) {
  BrowserOptions options;
  options.flags = {"--js-flags=--jitless"};  // V8 without its compilers has no WebAssembly
  BrowserSession page(options);
  page.Load("");
  page.UntilTrue("document.querySelector('.needs')");
  EXPECT_EQ(page.Evaluate("document.querySelector('.needs').textContent"),
            "\"pick6 needs WebAssembly, which this browser lacks or has turned off.\"");
  EXPECT_EQ(page.Problems(), "");
}

TEST(WebNeeds, AFileAddressSaysSo) {
  BrowserSession page;
  page.Load(std::string("file://") + PICK6_WEB_SITE + "/index.html");
  page.UntilTrue("document.querySelector('.needs')");
  EXPECT_EQ(page.Evaluate("document.querySelector('.needs').textContent"),
            "\"pick6 needs to be loaded from a web server (any static one will do), not opened as a file.\"");
}

// Firefox ESR over WebDriver BiDi: a whole session, the same screens, and
// the rows and kept lines of --print at the same second.
TEST(WebFirefox, AWholeSessionWithTheRowsOfLinuxPrint) {
  std::vector<std::string> rows = LinuxRows("UTC0", kSecond, 20);
  BrowserOptions options;
  options.firefox = true;
  BrowserSession page(options);
  std::cout << "on " << page.Version() << "\n";
  StartAtRangeLine(page, "?TZ=UTC0", kSecond * 1000);
  Answer(page, "k", 1);
  Screen full = Answer(page, Repeat("k", 20), 20, true);
  for (int row = 3; row <= 22; ++row) EXPECT_EQ(PickOn(full, row), rows[static_cast<size_t>(row - 3)]) << row;
  // A fresh screen starts as the last, seeded by the same second.
  Screen fresh = Answer(page, "k", 1);
  EXPECT_EQ(PickOn(fresh, 3), rows[0]);
  Quit(page);
  std::vector<std::string> kept = LinesOf(page.Storage().value_or(""));
  ASSERT_EQ(kept.size(), 20u);
  for (size_t i = 0; i < kept.size(); ++i) EXPECT_EQ(kept[i], "2023-11-14T22:13:20\t1-49\t" + rows[i]);
}

// The driver ends its browser on every way out: here the browser refuses
// the driver's connection, and nothing of it is left running.
TEST(WebDriver, EndsItsBrowserWhenItCannotConnect) {
  char folder[] = "/tmp/pick6-driver-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  BrowserOptions options;
  options.driverFlags = {"--origin", "http://elsewhere.test", "--profile-in", folder};
  RunResult run = e2e::Run(DriverCommand(options), std::string(folder) + ".log");
  std::string log = Slurp(std::string(folder) + ".log");
  EXPECT_NE(run.status, 0);
  EXPECT_NE(log.find("403"), std::string::npos) << log;
  // No process whose command line names the profile's folder.
  auto left = [&] {
    int count = 0;
    DIR* proc = opendir("/proc");
    for (dirent* entry; proc != nullptr && (entry = readdir(proc)) != nullptr;) {
      if (entry->d_name[0] < '0' || entry->d_name[0] > '9') continue;
      std::ifstream in(std::string("/proc/") + entry->d_name + "/cmdline");
      std::string line((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      if (line.find(folder) != std::string::npos) ++count;
    }
    if (proc != nullptr) closedir(proc);
    return count;
  };
  EXPECT_EQ(left(), 0);
  EXPECT_EQ(e2e::Run({"rmdir", folder}, "/dev/null").status, 0) << "the profile is left behind";
  std::remove((std::string(folder) + ".log").c_str());
}

}  // namespace
