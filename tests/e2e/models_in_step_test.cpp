// The two terminal models kept in step. The bench's emulator
// (bench/pick6bench/terminal.py) follows whatever a program sends, as
// xterm, GNU screen or the Linux console would, for pick6 and its ncurses
// peers alike; the tests' model terminal reads output only by one entry's
// strings and calls anything else a fault. For each terminal type the
// bench measures on, the real pick6 plays a whole session on a pty; after
// every step of it, and at the end, both are given the same bytes and
// must show the same: each cell's glyph, colours and attributes, the
// cursor and whether it is shown or waits to wrap, the pen, the autowrap
// and insert modes; and the bench's must have acted on every byte.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "model_screen.h"
#include "model_session.h"
#include "model_terminal.h"
#include "pick6_screens.h"
#include "subprocess.h"

namespace e2e {
namespace {

// A colour as bench_screens.py writes it: "-" for the default.
std::string ColourText(int colour) { return colour == kModelDefault ? "-" : std::to_string(colour); }

// A cell's colours (the numbers given to setaf and setab) and attributes,
// as bench_screens.py writes a pen.
std::string StyleText(const ModelCell& cell) {
  return "{" + ColourText(cell.ansiForeground) + "," + ColourText(cell.ansiBackground) + (cell.bold ? ",bold" : "") +
         (cell.blink ? ",blink" : "") + "}";
}

// What the model shows, in bench_screens.py's form. The model's faults
// stand where the bench's emulator says what it did not act on.
std::vector<std::string> ModelScreen(const ModelTerminal& model) {
  std::vector<std::string> lines = {"cursor " + std::to_string(model.CursorColumn() + 1) + " " +
                                        std::to_string(model.CursorRow() + 1) +
                                        (model.CursorVisible() ? " shown" : " hidden") +
                                        (model.WrapPending() ? ", wrap pending" : ", no wrap pending"),
                                    std::string("modes: autowrap ") + (model.Autowrap() ? "on" : "off") + ", insert " +
                                        (model.InsertMode() ? "on" : "off"),
                                    "pen " + StyleText(model.Pen()), "between sequences: yes",
                                    "not acted on: " + (model.Faults().empty() ? "none" : model.FaultText())};
  for (int row = 0; row < model.Rows(); ++row) {
    std::string text = "row " + std::to_string(row + 1) + ": ";
    std::string last;
    for (int column = 0; column < model.Columns(); ++column) {
      std::string style = StyleText(model.Cell(column, row));
      if (style != last) text += style;
      last = style;
      text += Utf8Of(model.Cell(column, row).glyph);
    }
    lines.push_back(text);
  }
  return lines;
}

// The lines of text, without their ends.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

// A directory of the test's own, removed at the end.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "pick6-models-XXXXXX").string();
    if (mkdtemp(pattern.data())) path_ = pattern;
  }
  ~TempDir() {
    if (!path_.empty()) std::filesystem::remove_all(path_);
  }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

// A moment of the session: after which step, and how many bytes pick6
// had written by then.
struct Moment {
  std::string step;
  size_t offset;
};

class ModelsInStep : public ::testing::TestWithParam<const char*> {};

TEST_P(ModelsInStep, ShowTheSameAtEveryStepOfASession) {
  const std::string term = GetParam();
  std::optional<ModelEntry> entry = ModelEntryFromDatabase(term);
  ASSERT_TRUE(entry) << "the terminfo database lacks " << term;
  // What would make pick6 send other bytes than the entry's own.
  for (const char* name : {"NO_COLOR", "COLORTERM"}) unsetenv(name);
  ModelSession pick6(*entry, {"TERM=" + term, "LANG=C.UTF-8", "TZ=UTC0"});
  ASSERT_TRUE(pick6.Started());
  std::vector<Moment> moments;
  ASSERT_EQ(PlaySession(pick6, [&](const std::string& step) { moments.push_back({step, pick6.Output().size()}); }), "");
  moments.push_back({"the end", pick6.Output().size()});

  TempDir dir;
  ASSERT_FALSE(dir.Path().empty());
  const std::string output = pick6.Output();
  WriteText(dir.Path() + "/output", output);
  std::vector<std::string> command = {
      "python3", "-B", PICK6_BENCH_SCREENS, dir.Path() + "/output", term, entry->erasesInColour ? "bce" : "no-bce"};
  for (const Moment& moment : moments) command.push_back(std::to_string(moment.offset));
  RunResult bench = e2e::Run(command, dir.Path() + "/errors");
  ASSERT_EQ(bench.status, 0) << Slurp(dir.Path() + "/errors");
  std::vector<std::string> benchLines = Lines(bench.output);

  // The first difference is enough: the later ones mostly follow from it.
  size_t at = 0;
  for (const Moment& moment : moments) {
    ASSERT_LT(at, benchLines.size()) << "bench_screens.py wrote too little";
    ASSERT_EQ(benchLines[at++], "at " + std::to_string(moment.offset));
    ModelTerminal model(*entry, kScreenColumns, kScreenRows, true);
    model.Play(output.substr(0, moment.offset));
    for (const std::string& line : ModelScreen(model)) {
      ASSERT_LT(at, benchLines.size()) << "bench_screens.py wrote too little";
      ASSERT_EQ(benchLines[at++], line) << "after " << moment.step << " (" << moment.offset
                                        << " bytes): the bench's emulator first, the model terminal second";
    }
  }
}

// The types of the bench's measures that a Debian system's base entries
// hold: xterm's, GNU screen's and the Linux console's, and two without
// colour, vt100 with autowrap and vt52, which speaks no ANSI.
INSTANTIATE_TEST_SUITE_P(TerminalTypes, ModelsInStep,
                         ::testing::Values("xterm-256color", "screen-256color", "linux", "vt100", "vt52"),
                         [](const ::testing::TestParamInfo<const char*>& type) {
                           std::string name;
                           for (const char* c = type.param; *c; ++c)
                             if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                           return name;
                         });

}  // namespace
}  // namespace e2e
