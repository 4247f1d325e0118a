// The harness itself, on a plain shell script: what is typed arrives, the
// screen reads back, and the exit code is the program's.
#include <gtest/gtest.h>

#include "tests/e2e/tmux_session.h"

namespace tavik::e2e {
namespace {

TEST(HarnessE2e, TypesReadsTheScreenAndTheExitCode) {
  TempDirectory dir;
  TmuxSession shell({"sh", "-c",
                     "printf 'ready %s\\n' \"$GREETING\"; pwd; read answer; "
                     "printf 'got %s\\n' \"$answer\"; read more; exit 7"},
                    {.workingDirectory = dir.Path(), .environment = {{"GREETING", "hello"}}});
  ASSERT_TRUE(shell.WaitForText("ready hello"));
  EXPECT_EQ(shell.Row(1), "ready hello");
  EXPECT_NE(shell.Row(2).find("tavik-e2e-"), std::string::npos) << shell.Screen();
  shell.SendText("abc");
  shell.SendKeys({"Enter"});
  ASSERT_TRUE(shell.WaitForRow(4, "got abc"));
  EXPECT_FALSE(shell.Ended());
  shell.SendBytes("x\r");
  EXPECT_EQ(shell.WaitForExit(), 7);
}

TEST(HarnessE2e, ColoursAndCopiedFiles) {
  TempDirectory source;
  source.Write("SUB/NOTE.TXT", "note");
  TempDirectory copy;
  copy.CopyFrom(source.Path());
  EXPECT_EQ(copy.Read("SUB/NOTE.TXT"), "note");
  EXPECT_EQ(copy.Read("MISSING"), std::nullopt);

  TmuxSession shell(
      {"sh", "-c", "printf 'plain \\033[1;93;44mbright\\033[0m \\033[7mrev\\033[m\\n'; read x"});
  ASSERT_TRUE(shell.WaitForText("rev"));
  EXPECT_EQ(shell.ColoursAt("plain"), std::set<int>{});
  EXPECT_EQ(shell.ColoursAt("bright"), (std::set<int>{1, 93, 44}));
  EXPECT_EQ(shell.ColoursAt("rev"), std::set<int>{7});
  EXPECT_EQ(shell.ColoursAt("absent"), std::set<int>{-1});
}

// A program ended with its session may still be writing (the editor saves
// what it holds on a hangup): the session ends only once the program has, so
// that the test's directory can be removed after it.
TEST(HarnessE2e, EndingTheSessionWaitsForTheProgram) {
  TempDirectory dir;
  {
    TmuxSession shell({"sh", "-c",
                       "trap 'sleep 0.3; echo saved >LATE; exit 1' HUP; echo ready; "
                       "while :; do sleep 0.05; done"},
                      {.workingDirectory = dir.Path()});
    ASSERT_TRUE(shell.WaitForText("ready"));
  }
  EXPECT_EQ(dir.Read("LATE"), "saved\n");
}

}  // namespace
}  // namespace tavik::e2e
