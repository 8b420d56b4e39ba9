/*
 * Runs a command on a pty and judges it by what its bytes draw in the model terminal. PlaySession
 * walks a list of steps, each a name, keys and a check; Step types the keys and replays the output
 * into the model until the check passes on the resulting Screen. Checks return an empty string for
 * a pass, and the first text that is not empty travels up through Step and PlaySession to the
 * caller. The steps depend on their order, since each expects the screen the earlier keys led to.
 */
#include "model_session.h"

#include <chrono>
#include <optional>
#include <tuple>

#include "model_screen.h"
#include "pick6_screens.h"

namespace e2e {

using namespace std::chrono_literals;

ModelSession::ModelSession(const ModelEntry& entry, const std::vector<std::string>& environment,
                           const std::vector<std::string>& command)
    : PtySession(command.empty() ? std::vector<std::string>{PICK6_BINARY} : command, environment, kScreenColumns,
                 kScreenRows),
      entry_(entry),
      model_(entry, kScreenColumns, kScreenRows, true) {}

std::string ModelSession::Step(const std::string& keys, const std::function<std::string(const Screen&)>& check) {
  // Taken before typing, so that a reply to the keys counts as new however soon it comes.
  size_t before = Output().size();
  if (!keys.empty() && !Type(keys)) return "the pty did not take the keys";
  auto end = std::chrono::steady_clock::now() + 60s;
  std::string problem = "nothing more written";
  do {
    Read(50ms);
    // The old screen may already pass check, as when row 9 is redrawn with nine rows showing
    // before and after; only new output may end the step.
    if (Output().size() <= before) continue;
    // A read can stop inside a sequence, so the model starts afresh each round instead of carrying
    // a half-read one over.
    model_.Reset(entry_, kScreenColumns, kScreenRows, true);
    model_.Play(Output());
    problem = model_.Faults().empty() ? check(ScreenOf(model_)) : model_.FaultText();
    if (problem.empty()) return "";
  } while (std::chrono::steady_clock::now() < end);
  return problem + "\n" + ScreenOf(model_).Dump();
}

std::string CheckTextRows(const Screen& screen, const std::vector<std::pair<int, std::string>>& rows, int cursorColumn,
                          int cursorRow) {
  for (int row = 1; row <= screen.height; ++row) {
    std::string expected = BlankRow();
    for (const auto& [number, text] : rows)
      if (number == row) expected = text;
    if (screen.Text(row) != expected)
      return "row " + std::to_string(row) + " is \"" + screen.Text(row) + "\", not \"" + expected + "\"";
  }
  // Rows count from 1, so the default cursorRow of 0 leaves the cursor unchecked.
  if (cursorRow > 0 && (screen.cursorColumn != cursorColumn || screen.cursorRow != cursorRow))
    return "cursor at (" + std::to_string(screen.cursorColumn) + ", " + std::to_string(screen.cursorRow) + ")";
  return "";
}

std::string CheckPicksText(const Screen& screen, int picks, bool full) {
  std::vector<std::pair<int, std::string>> rows = {{1, RowWith(24, PicksTitle(49))},
                                                   {25, RowWith(7, full ? kFullScreenMessage : kKeepPrompt)}};
  for (int row = 3; row < 3 + picks; ++row) {
    // The numbers differ from run to run, so a row is checked for form and range, then its own
    // text is expected below; that leaves CheckTextRows to prove the remaining rows blank.
    if (std::string problem = CheckPickRow(screen, row, 49); !problem.empty()) return problem;
    rows.emplace_back(row, screen.Text(row));
  }
  return full ? CheckTextRows(screen, rows) : CheckTextRows(screen, rows, 75, 25);
}

std::string PlaySession(ModelSession& pick6, const std::function<void(const std::string&)>& reached) {
  using Check = std::function<std::string(const Screen&)>;
  // The cursor column moves with the echo: 59 after the bare prompt, 60 after "4", 61 after "49".
  auto start = [](const std::string& echo, int cursorColumn) -> Check {
    return [echo, cursorColumn](const Screen& s) {
      return CheckTextRows(s,
                           {{2, RowWith(23, kProgramTitle)},
                            {5, RowWith(29, kVersionLine)},
                            {7, RowWith(20, std::string(kUpperPrompt) + echo)}},
                           cursorColumn, 7);
    };
  };
  auto picks = [](int rows, bool full = false) -> Check {
    return [rows, full](const Screen& s) { return CheckPicksText(s, rows, full); };
  };
  std::vector<std::tuple<std::string, std::string, Check>> steps = {{"the start screen", "", start("", 59)},
                                                                    {"4", "4", start("4", 60)},
                                                                    {"9", "9", start("49", 61)},
                                                                    {"Enter", "\r",
                                                                     [](const Screen& s) {
                                                                       return CheckTextRows(
                                                                           s, {{2, RowWith(23, kProgramTitle)},
                                                                               {5, RowWith(29, kVersionLine)},
                                                                               {7, RowWith(14, kRangeIntro)},
                                                                               {8, RowWith(8, RangeLine(49))}});
                                                                     }},
                                                                    {"row 1 shown", " ", picks(1)}};
  // Each k keeps the row shown and brings up the next, so with nine rows on screen eight are kept.
  for (int rows = 2; rows <= 9; ++rows) steps.emplace_back("row " + std::to_string(rows) + " shown", "k", picks(rows));
  steps.emplace_back("row 9 rejected and drawn again", "n", picks(9));
  for (int rows = 10; rows <= 20; ++rows)
    steps.emplace_back("row " + std::to_string(rows) + " shown", "k", picks(rows));
  // No row is added here: the count stays at 20 and only row 25 changes.
  steps.emplace_back("the twentieth kept: the full-screen message", "k", picks(20, true));
  steps.emplace_back("the next screen's first row", " ", picks(1));
  steps.emplace_back("Q: the sign-off", "Q", [](const Screen& s) {
    return CheckTextRows(s, {{2, RowWith(6, kSignOff)}});
  });
  for (const auto& [name, keys, check] : steps) {
    if (std::string problem = pick6.Step(keys, check); !problem.empty()) return name + ": " + problem;
    if (reached) reached(name);
  }
  std::optional<int> status = pick6.Exit();
  // An empty optional also differs from 0, so a run that never ended fails here too.
  if (status != 0) return "the exit: status " + (status ? std::to_string(*status) : std::string("none within 10 s"));
  return "";
}

}  // namespace e2e
