// A whole session of the real binary on a terminal that speaks no ANSI at
// all: TERM=vt52 (cup as ESC Y and two characters, no colours, no
// autowrap), on a pty of the test's own. Everything pick6 writes is played
// on the model terminal of the vt52 entry, which reads it only by that
// entry's strings: each screen must show the dialogue's texts, and the
// whole session must hold nothing else.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "model_session.h"
#include "model_terminal.h"
#include "pick6_screens.h"

namespace e2e {
namespace {

TEST(Vt52Session, AFullScreenOfPicksAndTheQuitInTheEntrysOwnTerms) {
  std::optional<ModelEntry> vt52 = ModelEntryFromDatabase("vt52");
  if (!vt52) GTEST_SKIP() << "the database lacks vt52";
  ModelSession pick6(*vt52, {"TERM=vt52", "LANG=C.UTF-8", "TZ=UTC0"});
  ASSERT_TRUE(pick6.Started());
  EXPECT_EQ(PlaySession(pick6), "");

  ModelTerminal model(*vt52, kScreenColumns, kScreenRows, true);
  model.Play(pick6.Output());
  EXPECT_EQ(model.FaultText(), "") << "everything is the vt52 entry's own";
  EXPECT_EQ(pick6.Output().find("\x1b["), std::string::npos) << "no ANSI sequence at all";
}

}  // namespace
}  // namespace e2e
