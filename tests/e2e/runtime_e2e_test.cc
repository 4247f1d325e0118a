// The menu runtime in a real terminal: the refusals at start-up, and a small
// menu of our own walked through as a user would (banner, sub-menus, a help
// screen paged and searched, program items, Alt-D, Alt-R, a password, Alt-X).
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/menu_files.h"
#include "tests/e2e/tmux_session.h"

namespace tavik::e2e {
namespace {

// Drives the menu runtime through a terminal session and checks the rows it shows, its exit codes
// and the files its commands leave in a scratch directory. The fixture writes a small tree of
// menus first; a test then gets its session from Start, or makes one itself to see the banner.
// From there each test sends a key and waits for the screen that key brings before it sends the
// next, because keys and drawing run in separate processes. The start-up refusals and the windowed
// menu need other files, so those tests build their own directory and session.
class RuntimeE2e : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.Write("MENU.MNU",
              MenuFile({"Test menu", "", "  A  About this menu", "  S  Sub-menu", "  K  Kept menu",
                        "  P  Program", "  Q  Program with a parameter"},
                       Lines({"A=ABOUT.HLP", "S=SUB.MNU", "K=KEPT.MNU",
                              "P>echo hello from the item", "Q>echo got ?"})));
    dir.Write("SUB.MNU", MenuFile({"Sub-menu screen", "  B  Deeper"}, Lines({"B=DEEP.MNU"})));
    dir.Write("DEEP.MNU", MenuFile({"Deep menu screen"}, ""));
    // The password is written in mixed case; the test types it in lower case and is let in.
    dir.Write("KEPT.MNU", MenuFile({"Kept menu screen"}, Lines({"#Sesame"})));
    std::string about;
    for (int n = 1; n <= 60; ++n)
      about += "about line " + std::to_string(n) + (n == 40 ? " treasure" : "") + "\r\n";
    dir.Write("ABOUT.HLP", about);
    // No menu item names this file, so Alt-R is the way the tests reach it.
    dir.Write("NOTE.TXT", Lines({"a note read by name"}));
  }

  // Starts the menus and waits for the top menu.
  TmuxSession& Start() {
    session = std::make_unique<TmuxSession>(
        std::vector<std::string>{TavikProgram(), "M"},
        SessionOptions{.workingDirectory = dir.Path(),
                       .environment = {{"TAVIK_DRIVE_C", dir.Path()}}});
    // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function returning
    // a reference cannot do. After a failure here the test still goes on with the session.
    EXPECT_TRUE(session->WaitForRow(1, "Test menu"));
    return *session;
  }

  // Declared before the session, so it is destroyed after it: the program's working directory
  // outlives the terminal.
  TempDirectory dir;
  std::unique_ptr<TmuxSession> session;
};

TEST(RuntimeRefusalsE2e, SyntaxTextForAMissingOrUnknownLetter) {
  TempDirectory dir;
  // (A word such as -M is an option, refused on standard error: see install_e2e_test.cc.)
  for (std::vector<std::string> command :
       {std::vector<std::string>{TavikProgram()}, std::vector<std::string>{TavikProgram(), "X"}}) {
    TmuxSession tavik(command, {.workingDirectory = dir.Path()});
    // The size printed on failure tells the two cases apart: 1 is the missing letter, 2 the
    // unknown one.
    EXPECT_EQ(tavik.WaitForExit(), 1) << command.size();
    // The two lines and where to read more, and nothing else.
    EXPECT_EQ(tavik.Screen(),
              "SYNTAX:  \"TAVIK H\" = Help system\n"
              "         \"TAVIK M\" = Menu system\n"
              "Try 'tavik --help' for more information.\n" +
                  std::string(22, '\n'));
    // Rows count from 1: the message takes rows 1 to 3, and the cursor waits on the fourth.
    EXPECT_EQ(tavik.CursorState().row, 4) << "the cursor below the message";
  }
}

TEST(RuntimeRefusalsE2e, NoMenuFileSaysWhereItLookedAndWhatToDo) {
  TempDirectory dir;
  // The letter is taken in lower case too; it picks which file is looked for, MENU.MNU or
  // HELP.MNU.
  for (const char* mode : {"m", "h"}) {
    TmuxSession tavik({TavikProgram(), mode}, {.workingDirectory = dir.Path(),
                                               .environment = {{"TAVIK_DRIVE_C", dir.Path()}}});
    EXPECT_EQ(tavik.WaitForExit(), 1);
    std::string menu = mode[0] == 'm' ? "MENU.MNU" : "HELP.MNU";
    // The build tree has no installed examples to point to; an install does
    // (install_e2e_test.cc).
    EXPECT_EQ(tavik.Screen(),
              menu + " not present\ntavik: looked for " + menu + " in " + dir.Path() +
                  ", the current directory.\nTo write a menu of "
                  "your own: taviked " +
                  menu + " (its format: man tavik-menu).\n" + std::string(22, '\n'));
  }
}

TEST_F(RuntimeE2e, BannerThenTheMenuThenAltX) {
  // Start is not used here: it returns once the menu is up, when the banner has already been
  // replaced.
  session = std::make_unique<TmuxSession>(
      std::vector<std::string>{TavikProgram(), "M"},
      SessionOptions{.workingDirectory = dir.Path(),
                     .environment = {{"TAVIK_DRIVE_C", dir.Path()}, {"TAVIK_DELAY_SCALE", "0.5"}}});
  ASSERT_TRUE(session->WaitForText("Press ALT-F1 for information"));
  EXPECT_NE(session->Row(1).find("TAVIK    (TM) Version 1.0"), std::string::npos)
      << session->Screen();
  ASSERT_TRUE(session->WaitForRow(1, "Test menu"));
  session->SendKeys({"M-x"});
  EXPECT_EQ(session->WaitForExit(), 0);
  // The user's own screen comes back: nothing of the menus stays on it.
  EXPECT_EQ(session->Screen().find("Test menu"), std::string::npos) << session->Screen();
  EXPECT_TRUE(session->CursorState().visible);
}

TEST_F(RuntimeE2e, SubMenusAndBackWithEscAndHome) {
  TmuxSession& tavik = Start();
  tavik.SendKeys({"s"});
  ASSERT_TRUE(tavik.WaitForRow(1, "Sub-menu screen"));
  EXPECT_TRUE(tavik.WaitForText(" ESC = PRIOR MENU"));
  tavik.SendKeys({"Escape"});
  ASSERT_TRUE(tavik.WaitForRow(1, "Test menu"));
  // The capital chooses the same item as the small letter did above.
  tavik.SendKeys({"S"});
  ASSERT_TRUE(tavik.WaitForRow(1, "Sub-menu screen"));
  tavik.SendKeys({"b"});
  ASSERT_TRUE(tavik.WaitForRow(1, "Deep menu screen"));
  // From two levels down, Home goes straight to the top menu; Esc in the sub-menu went back one
  // level.
  tavik.SendKeys({"Home"});
  ASSERT_TRUE(tavik.WaitForRow(1, "Test menu"));
  tavik.SendKeys({"M-x"});
  EXPECT_EQ(tavik.WaitForExit(), 0);
}

TEST_F(RuntimeE2e, HelpScreenPagedAndSearched) {
  TmuxSession& tavik = Start();
  tavik.SendKeys({"a"});
  ASSERT_TRUE(tavik.WaitForRow(1, "about line 1"));
  EXPECT_EQ(tavik.Row(24), "about line 24");
  EXPECT_TRUE(tavik.WaitForText(" ESC = RETURN TO MENU"));
  tavik.SendKeys({"PageDown"});
  ASSERT_TRUE(tavik.WaitForRow(1, "about line 25"));
  tavik.SendKeys({"PageUp"});
  ASSERT_TRUE(tavik.WaitForRow(1, "about line 1"));
  tavik.SendKeys({"Down"});
  ASSERT_TRUE(tavik.WaitForRow(24, "about line 25"));
  tavik.SendKeys({"C-f"});
  ASSERT_TRUE(tavik.WaitForText(" Word to find:"));
  tavik.SendText("TREASURE");
  tavik.SendKeys({"Enter"});
  ASSERT_TRUE(tavik.WaitForRow(24, "about line 40 treasure"));
  tavik.SendKeys({"Escape"});
  ASSERT_TRUE(tavik.WaitForRow(1, "Test menu"));
  tavik.SendKeys({"M-x"});
  EXPECT_EQ(tavik.WaitForExit(), 0);
}

TEST_F(RuntimeE2e, ProgramItemsPauseAndTheParameterRunsNothingElse) {
  TmuxSession& tavik = Start();
  tavik.SendKeys({"p"});
  ASSERT_TRUE(tavik.WaitForText("hello from the item"));
  ASSERT_TRUE(tavik.WaitForText("To continue with TAVIK, press a key..."));
  tavik.SendKeys({"x"});
  ASSERT_TRUE(tavik.WaitForRow(1, "Test menu"));

  // The ? in this item's command makes the runtime ask for a parameter before it runs anything.
  tavik.SendKeys({"q"});
  ASSERT_TRUE(tavik.WaitForText(" Parameter:"));
  tavik.SendText("x; touch PWNED");
  tavik.SendKeys({"Enter"});
  // The whole answer must come back as one word of echo's output. Had a shell split it at the
  // semicolon, the screen would show "got x" and touch would have made a file.
  ASSERT_TRUE(tavik.WaitForText("got x; touch PWNED"));
  // The pause comes after the command has ended, so the look for the file below is not too early.
  ASSERT_TRUE(tavik.WaitForText("To continue with TAVIK, press a key..."));
  EXPECT_FALSE(dir.Read("PWNED").has_value()) << "the answer ran no second command";
  tavik.SendKeys({"Enter"});
  ASSERT_TRUE(tavik.WaitForRow(1, "Test menu"));
  tavik.SendKeys({"M-x"});
  EXPECT_EQ(tavik.WaitForExit(), 0);
}

TEST_F(RuntimeE2e, AltDAndAltR) {
  TmuxSession& tavik = Start();
  tavik.SendKeys({"M-d"});
  ASSERT_TRUE(tavik.WaitForText(" DOS command:"));
  // Unlike a parameter, this line is the user's own command: the redirection and the second
  // command must both work.
  tavik.SendText("echo Typed Here > made.txt; cat made.txt");
  tavik.SendKeys({"Enter"});
  ASSERT_TRUE(tavik.WaitForText("Typed Here"));
  ASSERT_TRUE(tavik.WaitForText("To continue with TAVIK, press a key..."));
  EXPECT_EQ(dir.Read("made.txt"), "Typed Here\n") << "run as typed, case kept";
  tavik.SendKeys({"Enter"});
  ASSERT_TRUE(tavik.WaitForRow(1, "Test menu"));

  tavik.SendKeys({"M-r"});
  ASSERT_TRUE(tavik.WaitForText(" File Name:"));
  // The small letters find NOTE.TXT, whose name is in capitals.
  tavik.SendText("note.txt");
  tavik.SendKeys({"Enter"});
  ASSERT_TRUE(tavik.WaitForRow(1, "a note read by name"));
  tavik.SendKeys({"Escape"});
  ASSERT_TRUE(tavik.WaitForRow(1, "Test menu"));
  tavik.SendKeys({"M-x"});
  EXPECT_EQ(tavik.WaitForExit(), 0);
}

TEST_F(RuntimeE2e, PasswordProtectedSubMenu) {
  TmuxSession& tavik = Start();
  tavik.SendKeys({"k"});
  ASSERT_TRUE(tavik.WaitForText(" Password:"));
  // The kept menu's title is drawn before the password is asked, so the title alone does not prove
  // entry.
  EXPECT_EQ(tavik.Row(1), "Kept menu screen");
  tavik.SendText("wrong");
  tavik.SendKeys({"Enter"});
  ASSERT_TRUE(tavik.WaitForRow(1, "Test menu"));
  tavik.SendKeys({"k"});
  ASSERT_TRUE(tavik.WaitForText(" Password:"));
  tavik.SendText("sesame");
  EXPECT_EQ(tavik.Screen().find("sesame"), std::string::npos) << "nothing typed is shown";
  tavik.SendKeys({"Enter"});
  // This hint takes the place of the question once the password is accepted, and so is the sign of
  // being let in.
  ASSERT_TRUE(tavik.WaitForText(" ESC = PRIOR MENU"));
  EXPECT_EQ(tavik.Row(1), "Kept menu screen");
  tavik.SendKeys({"M-x"});
  EXPECT_EQ(tavik.WaitForExit(), 0);
}

// A top menu with its own window and a password that gives a level: keys that
// choose nothing leave the menu as drawn, a missing sub-menu leads back
// without a second password, and answers are typed inside the window.
TEST(RuntimeWindowE2e, PasswordLevelsAndAWindowOfItsOwn) {
  TempDirectory dir;
  // Boss has level 20 and guest none given, while A asks for 10. LEFT=5 leaves four blank columns
  // before the text, and TOP=3 and BOTTOM=20 put the title on row 3 and the questions on row 20.
  dir.Write("MENU.MNU",
            MenuFile({"Windowed menu", "  B  Help on B"},
                     Lines({"#boss (20)", "#guest", "A=A.HLP (10)", "B=B.HLP", "G=GONE.MNU",
                            "LEFT=5", "RIGHT=75", "TOP=3", "BOTTOM=20"})));
  dir.Write("A.HLP", Lines({"help on a"}));
  dir.Write("B.HLP", Lines({"help on b"}));
  TmuxSession tavik({TavikProgram(), "M"}, {.workingDirectory = dir.Path(),
                                            .environment = {{"TAVIK_DRIVE_C", dir.Path()}}});
  // Five blanks: four from the window's left edge and one that the question itself begins with.
  ASSERT_TRUE(tavik.WaitForRow(20, "     Password:")) << "on the window's last row";
  tavik.SendText("GUEST");
  tavik.SendKeys({"Enter"});
  ASSERT_TRUE(tavik.WaitForRow(3, "    Windowed menu"));

  // A is above the guest's level; G names a file that is not there.
  tavik.SendKeys({"a", "g", "M-r"});
  ASSERT_TRUE(tavik.WaitForText(" File Name:")) << "no password asked again";
  tavik.SendText("abcdef");
  tavik.SendKeys({"BSpace", "BSpace"});
  // Six letters less two leave "abcd", still inside the window.
  ASSERT_TRUE(tavik.WaitForRow(20, "     File Name: abcd"));
  EXPECT_EQ(tavik.Row(3), "    Windowed menu") << "the menu has not moved";
  EXPECT_EQ(tavik.Row(4), "      B  Help on B");
  // Four more erase the rest; Enter on an empty answer closes the question and opens no file.
  tavik.SendKeys({"BSpace", "BSpace", "BSpace", "BSpace", "Enter"});
  ASSERT_TRUE(tavik.WaitForTextGone(" File Name:"));
  tavik.SendKeys({"b"});
  // B carries no level, so the guest may open it, and its text starts at the same corner of the
  // window as the menu.
  ASSERT_TRUE(tavik.WaitForRow(3, "    help on b"));
  tavik.SendKeys({"M-x"});
  EXPECT_EQ(tavik.WaitForExit(), 0);
}

}  // namespace
}  // namespace tavik::e2e
