// A whole session of the real binary on a terminal that speaks no ANSI at
// all: TERM=vt52 (cup as ESC Y and two characters, no colours, no
// autowrap), on a pty of the test's own. Everything pick6 writes is played
// on the model terminal of the vt52 entry, which reads it only by that
// entry's strings: each screen must show the dialogue's texts, and the
// whole session must hold nothing else.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "model_screen.h"
#include "model_terminal.h"
#include "pick6_screens.h"
#include "pty_session.h"
#include "screen_capture.h"
#include "screen_texts.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

// pick6 on the slave side of a pty of 80 x 25, its controlling terminal.
class Pick6OnPty : public PtySession {
 public:
  explicit Pick6OnPty(const std::vector<std::string>& environment)
      : PtySession({PICK6_BINARY}, environment, kScreenColumns, kScreenRows) {}

  void Type(const std::string& keys) { ASSERT_TRUE(PtySession::Type(keys)); }
};

// Empty when the screen holds rows (row number to text, from column 1) and
// every other row blank, with the cursor at (column, row) where given;
// else what differs first.
std::string CheckRows(const Screen& screen, const std::vector<std::pair<int, std::string>>& rows, int cursorColumn = 0,
                      int cursorRow = 0) {
  for (int row = 1; row <= screen.height; ++row) {
    std::string expected = BlankRow();
    for (const auto& [number, text] : rows)
      if (number == row) expected = text;
    if (screen.Text(row) != expected)
      return "row " + std::to_string(row) + " is \"" + screen.Text(row) + "\", not \"" + expected + "\"";
  }
  if (cursorRow > 0 && (screen.cursorColumn != cursorColumn || screen.cursorRow != cursorRow))
    return "cursor at (" + std::to_string(screen.cursorColumn) + ", " + std::to_string(screen.cursorRow) + ")";
  return "";
}

// The picks window's text: the title, picks rows of six numbers, the
// prompt with the cursor behind it or, once twenty are kept, the message.
std::string CheckPicks(const Screen& screen, int picks, bool full) {
  std::vector<std::pair<int, std::string>> rows = {{1, RowWith(24, PicksTitle(49))},
                                                   {25, RowWith(7, full ? kFullScreenMessage : kKeepPrompt)}};
  for (int row = 3; row < 3 + picks; ++row) {
    if (std::string problem = CheckPickRow(screen, row, 49); !problem.empty()) return problem;
    rows.emplace_back(row, screen.Text(row));
  }
  return full ? CheckRows(screen, rows) : CheckRows(screen, rows, 75, 25);
}

class Vt52Session : public ::testing::Test {
 protected:
  void SetUp() override {
    std::optional<ModelEntry> vt52 = ModelEntryFromDatabase("vt52");
    if (!vt52) GTEST_SKIP() << "the database lacks vt52";
    entry_ = *vt52;
  }

  // Reads what pick6 writes, played from the start on a fresh model, until
  // there is more than before bytes and check passes on what the model
  // shows; a failure with that screen if it never does. (A row rejected
  // and drawn again with the very same numbers would send nothing: one
  // chance in some fourteen million.)
  void Until(Pick6OnPty& pick6, size_t before, const std::function<std::string(const Screen&)>& check) {
    if (HasFailure()) return;
    auto end = std::chrono::steady_clock::now() + 10s;
    std::string problem = "nothing more written";
    do {
      pick6.Read(50ms);
      if (pick6.Output().size() <= before) continue;
      ModelTerminal model(entry_, kScreenColumns, kScreenRows, true);
      model.Play(pick6.Output());
      problem = check(ScreenOf(model));
      if (problem.empty()) return;
    } while (std::chrono::steady_clock::now() < end);
    ModelTerminal model(entry_, kScreenColumns, kScreenRows, true);
    model.Play(pick6.Output());
    ADD_FAILURE() << problem << "\n" << ScreenOf(model).Dump();
  }

  // Types keys, then waits for the picks window with picks rows.
  void Answer(Pick6OnPty& pick6, const std::string& keys, int picks, bool full = false) {
    Type(pick6, keys, [&](const Screen& s) { return CheckPicks(s, picks, full); });
  }

  // Types keys, then waits for what they bring.
  void Type(Pick6OnPty& pick6, const std::string& keys, const std::function<std::string(const Screen&)>& check) {
    size_t before = pick6.Output().size();
    pick6.Type(keys);
    Until(pick6, before, check);
  }

  ModelEntry entry_;
};

TEST_F(Vt52Session, AFullScreenOfPicksAndTheQuitInTheEntrysOwnTerms) {
  Pick6OnPty pick6({"TERM=vt52", "LANG=C.UTF-8", "TZ=UTC0"});
  ASSERT_TRUE(pick6.Started());
  Until(pick6, 0, [](const Screen& s) {
    return CheckRows(
        s, {{2, RowWith(23, kProgramTitle)}, {5, RowWith(29, kVersionLine)}, {7, RowWith(20, kUpperPrompt)}}, 59, 7);
  });
  Type(pick6, "4",
       [](const Screen& s) { return s.Text(7, 59, 2) == "4 " && s.cursorColumn == 60 ? "" : "no echo of 4"; });
  Type(pick6, "9",
       [](const Screen& s) { return s.Text(7, 59, 2) == "49" && s.cursorColumn == 61 ? "" : "no echo of 9"; });
  Type(pick6, "\r", [](const Screen& s) {
    return CheckRows(s, {{2, RowWith(23, kProgramTitle)},
                         {5, RowWith(29, kVersionLine)},
                         {7, RowWith(14, kRangeIntro)},
                         {8, RowWith(8, RangeLine(49))}});
  });
  Answer(pick6, " ", 1);
  for (int picks = 2; picks <= 9; ++picks) Answer(pick6, "k", picks);
  Answer(pick6, "n", 9);  // rejected: drawn again in its place
  for (int picks = 10; picks <= 20; ++picks) Answer(pick6, "k", picks);
  Answer(pick6, "k", 20, true);  // the twentieth kept: the full-screen message
  Answer(pick6, " ", 1);         // the next screen
  Type(pick6, "Q", [](const Screen& s) { return CheckRows(s, {{2, RowWith(6, kSignOff)}}); });
  EXPECT_EQ(pick6.Exit(), 0);

  ModelTerminal model(entry_, kScreenColumns, kScreenRows, true);
  model.Play(pick6.Output());
  EXPECT_EQ(model.FaultText(), "") << "everything is the vt52 entry's own";
  EXPECT_EQ(pick6.Output().find("\x1b["), std::string::npos) << "no ANSI sequence at all";
}

}  // namespace
}  // namespace e2e
