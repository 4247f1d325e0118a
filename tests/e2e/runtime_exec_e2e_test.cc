// The runtime in a real terminal, around what leaves the menu screen: the
// viewer going on after the Alt keys that take the prompt line, a long answer,
// a device item and the usage log of a run.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/menu_files.h"
#include "tests/e2e/tmux_session.h"

namespace tavik::e2e {
namespace {

// Checks that the menu or the viewer comes back as it was after a question, a paused command or a
// write to a file. SetUp writes the files and starts the program, so each test begins at the drawn
// Exec menu. Results that never reach the screen are read from the directory, once the screen has
// shown that the step is over. StartsWith compares just the beginning of a prompt row, and is
// false for a text shorter than the start asked for.
bool StartsWith(std::string_view text, std::string_view start) {
  return text.substr(0, start.size()) == start;
}

class RuntimeExecE2e : public ::testing::Test {
 protected:
  void SetUp() override {
    // W names its program with a directory: BIN\sh WHERE.SH runs as "sh WHERE.SH" inside BIN.
    // USER-LOG asks for the TAVIK.LOG lines read below.
    dir.Write("MENU.MNU", MenuFile("Exec menu",
                                   "A=ABOUT.HLP\r\nO=OUT.I-O\r\nW>BIN\\sh WHERE.SH\r\n"
                                   "USER-LOG\r\n"));
    // The text before > goes to the file named after it, with < as a line end: ONE<TWO gives ONE,
    // CR LF, TWO and no line end after it.
    dir.Write("OUT.I-O", MenuFile("Device menu", "1=ONE<TWO>SENT.TXT\r\n"));
    std::string about;
    for (int n = 1; n <= 60; ++n) about += "about line " + std::to_string(n) + "\r\n";
    dir.Write("ABOUT.HLP", about);
    dir.Write("BIN/WHERE.SH", "pwd > ran-here.txt\n");
    session = std::make_unique<TmuxSession>(
        std::vector<std::string>{TavikProgram(), "M"},
        SessionOptions{.workingDirectory = dir.Path(),
                       .environment = {{"TAVIK_DRIVE_C", dir.Path()}}});
    // A fatal failure in SetUp keeps the test body from running, so the tests can use session at
    // once.
    ASSERT_TRUE(session->WaitForRow(1, "Exec menu"));
  }

  TempDirectory dir;
  std::unique_ptr<TmuxSession> session;
};

TEST_F(RuntimeExecE2e, TheViewerGoesOnAfterAltF1AndAltS) {
  TmuxSession& tavik = *session;
  tavik.SendKeys({"a"});
  ASSERT_TRUE(tavik.WaitForRow(1, "about line 1"));
  tavik.SendKeys({"M-F1"});
  ASSERT_TRUE(tavik.WaitForText("To continue with TAVIK, press a key..."));
  tavik.SendKeys({"x"});
  ASSERT_TRUE(tavik.WaitForRow(1, "about line 1"));
  tavik.SendKeys({"Down"});
  ASSERT_TRUE(tavik.WaitForRow(24, "about line 25"));
  // The blanks after the prompt show that no rest of the longer pause message stands right behind
  // it.
  EXPECT_TRUE(StartsWith(tavik.Row(25), " ESC = RETURN TO MENU   ")) << tavik.Screen();

  tavik.SendKeys({"M-s"});
  ASSERT_TRUE(tavik.WaitForText(" Execution time:"));
  EXPECT_EQ(tavik.CursorState().row, 25) << "the answer is typed on the prompt line";
  tavik.SendKeys({"Enter"});
  ASSERT_TRUE(tavik.WaitForTextGone(" Execution time:"));
  tavik.SendKeys({"Down"});
  ASSERT_TRUE(tavik.WaitForRow(24, "about line 26"));
  EXPECT_EQ(tavik.Row(1), "about line 3") << tavik.Screen();
  EXPECT_TRUE(StartsWith(tavik.Row(25), " ESC = RETURN TO MENU   ")) << tavik.Screen();
  tavik.SendKeys({"Escape"});
  ASSERT_TRUE(tavik.WaitForRow(1, "Exec menu"));
  tavik.SendKeys({"M-x"});
  EXPECT_EQ(tavik.WaitForExit(), 0);
}

TEST_F(RuntimeExecE2e, ALongAnswerIsKeptWholeAndScrollsNothing) {
  TmuxSession& tavik = *session;
  tavik.SendKeys({"M-d"});
  ASSERT_TRUE(tavik.WaitForText(" DOS command:"));
  // Prompt and "echo " take 19 columns, so with 70 letters the line needs 89, more than a row of
  // 80 holds.
  std::string word(70, 'z');
  tavik.SendText("echo " + word);
  ASSERT_TRUE(tavik.WaitForText(" DOS command: echo zzzz"));
  // A line that wrapped on the last row would have scrolled the title away.
  EXPECT_EQ(tavik.Row(1), "Exec menu") << tavik.Screen();
  tavik.SendKeys({"Enter"});
  ASSERT_TRUE(tavik.WaitForRow(1, word)) << "the part not shown was kept";
  ASSERT_TRUE(tavik.WaitForText("To continue with TAVIK, press a key..."));
  tavik.SendKeys({"x"});
  ASSERT_TRUE(tavik.WaitForRow(1, "Exec menu"));
  tavik.SendKeys({"M-x"});
  EXPECT_EQ(tavik.WaitForExit(), 0);
}

TEST_F(RuntimeExecE2e, ADeviceItemAndARunInItsOwnDirectory) {
  TmuxSession& tavik = *session;
  tavik.SendKeys({"o"});
  ASSERT_TRUE(tavik.WaitForRow(1, "Device menu"));
  tavik.SendKeys({"1"});
  // Item 1 changes nothing on the screen to wait for. Esc is sent behind it, so the return to Exec
  // menu tells that the item is done.
  tavik.SendKeys({"Escape"});
  ASSERT_TRUE(tavik.WaitForRow(1, "Exec menu"));
  EXPECT_EQ(dir.Read("SENT.TXT"), "ONE\r\nTWO");

  // The item names its script by a relative path: it runs in BIN, and its
  // log line lands there too; the menu's own lines stay in the home directory.
  tavik.SendKeys({"w"});
  ASSERT_TRUE(tavik.WaitForText("To continue with TAVIK, press a key..."));
  tavik.SendKeys({"x"});
  ASSERT_TRUE(tavik.WaitForRow(1, "Exec menu"));
  EXPECT_EQ(dir.Read("BIN/ran-here.txt"), dir.Path() + "/BIN\n");
  std::optional<std::string> runLog = dir.Read("BIN/TAVIK.LOG");
  ASSERT_TRUE(runLog.has_value());
  // The entry is padded to 36 columns: its 17 characters get 19 blanks, then come three more and
  // the line end.
  std::string entry = "EXEC: sh WHERE.SH";
  EXPECT_NE(runLog->find("   " + entry + std::string(36 - entry.size(), ' ') + "   \r\n"),
            std::string::npos)
      << *runLog;
  std::optional<std::string> homeLog = dir.Read("TAVIK.LOG");
  ASSERT_TRUE(homeLog.has_value());
  EXPECT_NE(homeLog->find("   MENU: OUT.I-O"), std::string::npos) << *homeLog;
  tavik.SendKeys({"M-x"});
  EXPECT_EQ(tavik.WaitForExit(), 0);
}

}  // namespace
}  // namespace tavik::e2e
