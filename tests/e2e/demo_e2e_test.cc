// The demo menus as a new user meets them after the README's demo command: a
// copy of demo/ and `tavik M` started in it.
#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <thread>

#include "tests/e2e/tmux_session.h"

namespace tavik::e2e {
namespace {

TEST(DemoE2e, ANewUsersTourOfTheDemoMenus) {
  TempDirectory dir;
  dir.CopyFrom(DemoDirectory());
  // The banner stays long enough to be seen on a busy machine.
  TmuxSession tavik({TavikProgram(), "M"}, {.workingDirectory = dir.Path(),
                                            .environment = {{"TAVIK_DELAY_SCALE", "0.5"}}});

  // The banner, then the main menu with the date and clock on its last row.
  ASSERT_TRUE(tavik.WaitForText("Press ALT-F1 for information"));
  ASSERT_TRUE(tavik.WaitForText("TAVIK  Main Menu"));
  // The date and the clock end the prompt line, morning or afternoon.
  const std::regex dateAndClock(R"([A-Z]{3} \d{1,2}/\d{1,2}/\d{4} +\d{1,2}:\d\d [AP]M$)");
  for (int poll = 0; poll < 500 && !std::regex_search(tavik.Row(25), dateAndClock); ++poll)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(std::regex_search(tavik.Row(25), dateAndClock)) << tavik.Row(25);

  // A sub-menu, back with Esc; again, back with Home.
  tavik.SendKeys({"s"});
  ASSERT_TRUE(tavik.WaitForText("TAVIK  Tools"));
  EXPECT_TRUE(tavik.WaitForText(" ESC = PRIOR MENU"));
  tavik.SendKeys({"Escape"});
  ASSERT_TRUE(tavik.WaitForText("TAVIK  Main Menu"));
  tavik.SendKeys({"s"});
  ASSERT_TRUE(tavik.WaitForText("TAVIK  Tools"));
  tavik.SendKeys({"Home"});
  ASSERT_TRUE(tavik.WaitForText("TAVIK  Main Menu"));

  // A help screen, paged and searched.
  tavik.SendKeys({"h"});
  ASSERT_TRUE(tavik.WaitForRow(2, "                            How to use these menus"));
  EXPECT_TRUE(tavik.WaitForText(" ESC = RETURN TO MENU"));
  tavik.SendKeys({"NPage"});
  ASSERT_TRUE(tavik.WaitForRow(1, "line.  Other keys at a menu:"));
  tavik.SendKeys({"PPage"});
  ASSERT_TRUE(tavik.WaitForRow(2, "                            How to use these menus"));
  tavik.SendKeys({"C-f"});
  ASSERT_TRUE(tavik.WaitForText(" Word to find:"));
  tavik.SendText("paragraph");
  tavik.SendKeys({"Enter"});
  ASSERT_TRUE(
      tavik.WaitForRow(24, "Try Ctrl-F now and look for the word  PARAGRAPH  further down."));
  tavik.SendKeys({"C-n"});
  ASSERT_TRUE(tavik.WaitForRow(
      24, "This paragraph is here so that there is something to find.  Menus are"));
  tavik.SendKeys({"Escape"});
  ASSERT_TRUE(tavik.WaitForText("TAVIK  Main Menu"));

  // A program item, and its pause.
  tavik.SendKeys({"l"});
  ASSERT_TRUE(tavik.WaitForText("To continue with TAVIK, press a key..."));
  EXPECT_TRUE(tavik.WaitForText("MENU.MNU")) << "what ls printed";
  tavik.SendKeys({"Space"});
  ASSERT_TRUE(tavik.WaitForText("TAVIK  Main Menu"));

  // Alt-D: one command typed at the prompt line.
  tavik.SendKeys({"M-d"});
  ASSERT_TRUE(tavik.WaitForText(" DOS command:"));
  tavik.SendText("echo the demo ran this");
  tavik.SendKeys({"Enter"});
  ASSERT_TRUE(tavik.WaitForText("the demo ran this"));
  ASSERT_TRUE(tavik.WaitForText("To continue with TAVIK, press a key..."));
  tavik.SendKeys({"Space"});
  ASSERT_TRUE(tavik.WaitForText("TAVIK  Main Menu"));

  // Alt-R: any file by name.
  tavik.SendKeys({"M-r"});
  ASSERT_TRUE(tavik.WaitForText(" File Name:"));
  tavik.SendText("notes.txt");
  tavik.SendKeys({"Enter"});
  ASSERT_TRUE(tavik.WaitForText("Any text file can be an item of a menu"));
  tavik.SendKeys({"Escape"});
  ASSERT_TRUE(tavik.WaitForText("TAVIK  Main Menu"));

  // The password-protected sub-menu: a wrong password leads back, the right
  // one (in any case) opens it; what is typed is never shown.
  tavik.SendKeys({"p"});
  ASSERT_TRUE(tavik.WaitForText(" Password:"));
  tavik.SendText("guess");
  EXPECT_EQ(tavik.Screen().find("guess"), std::string::npos);
  tavik.SendKeys({"Enter"});
  ASSERT_TRUE(tavik.WaitForText("TAVIK  Main Menu"));
  tavik.SendKeys({"p"});
  ASSERT_TRUE(tavik.WaitForText(" Password:"));
  tavik.SendText("DeMo");
  EXPECT_EQ(tavik.Screen().find("DeMo"), std::string::npos);
  tavik.SendKeys({"Enter"});
  ASSERT_TRUE(tavik.WaitForText(" ESC = PRIOR MENU"));
  tavik.SendKeys({"a"});
  ASSERT_TRUE(tavik.WaitForText("Everyone who knows the password of this menu"));
  tavik.SendKeys({"Escape"});
  ASSERT_TRUE(tavik.WaitForText("TAVIK  Private"));
  tavik.SendKeys({"Escape"});
  ASSERT_TRUE(tavik.WaitForText("TAVIK  Main Menu"));

  tavik.SendKeys({"M-x"});
  EXPECT_EQ(tavik.WaitForExit(), 0);
  EXPECT_TRUE(tavik.CursorState().visible);

  // The demo logs its use, and never a password.
  std::optional<std::string> log = dir.Read("TAVIK.LOG");
  ASSERT_TRUE(log.has_value());
  EXPECT_NE(log->find("EXEC: ls -l"), std::string::npos) << *log;
  EXPECT_NE(log->find("DOS command: echo the demo ran this"), std::string::npos) << *log;
  EXPECT_NE(log->find("READ: HELPME.HLP"), std::string::npos) << *log;
  EXPECT_NE(log->find("EXIT"), std::string::npos) << *log;
  EXPECT_EQ(log->find("DeMo"), std::string::npos) << *log;
  EXPECT_EQ(log->find("guess"), std::string::npos) << *log;
}

}  // namespace
}  // namespace tavik::e2e
