// A command on a pty of its own, everything it writes read through the
// model terminal of one terminfo entry rather than through tmux: the model
// knows that entry's strings alone, so that a session is checked byte for
// byte against the entry it was given.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "model_terminal.h"
#include "pty_session.h"
#include "screen_capture.h"

namespace e2e {

class ModelSession : public PtySession {
 public:
  // command (the built pick6 where empty) on a pty of 80 x 25, with
  // environment as PtySession takes it, read as entry with UTF-8 glyphs.
  ModelSession(const ModelEntry& entry, const std::vector<std::string>& environment,
               const std::vector<std::string>& command = {});

  // Types keys (none: only waits), then reads until there is more than
  // before them and the model, played from the start, shows what check
  // passes and has seen no fault; so what was read then ends between two
  // sequences. "" then; else what was wrong last, with the screen. Up to
  // 60 s: a loaded machine is slow. (A row rejected and drawn again with
  // the very same numbers would send nothing: one chance in some fourteen
  // million.)
  std::string Step(const std::string& keys, const std::function<std::string(const Screen&)>& check);

  // The model of everything read by the last Step.
  const ModelTerminal& Model() const { return model_; }

 private:
  ModelEntry entry_;
  ModelTerminal model_;
};

// Empty when the screen's text holds rows (row number to text, from column
// 1) and every other row is blank, with the cursor at (column, row) where
// row is given; else what differs first. Colours are not looked at, for
// terminals without any.
std::string CheckTextRows(const Screen& screen, const std::vector<std::pair<int, std::string>>& rows,
                          int cursorColumn = 0, int cursorRow = 0);

// The picks window of 1 to 49 in text alone: the title, picks rows of six
// numbers, and the prompt with the cursor behind it or, once twenty are
// kept (full), the message.
std::string CheckPicksText(const Screen& screen, int picks, bool full = false);

// A whole session, each step waited for by its screen's text: 4, 9,
// Enter, the range line's key, twenty kept rows with
// the tenth rejected once, the full-screen message's key, the first row of
// the next screen, Q; then the exit. After each step, reached(step) with
// the step's name. "" when every step came and pick6 exited 0; else the
// step and what was wrong.
std::string PlaySession(ModelSession& pick6, const std::function<void(const std::string&)>& reached = {});

}  // namespace e2e
