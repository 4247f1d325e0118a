// The menu loop on small menu files: drawing, sub-menus and the stack, Home,
// levels, item kinds, Alt-R, passwords of sub-menus, timed runs, Alt-X and
// context help.
#include "runtime/core/menu_loop.h"

#include "runtime/core/runtime_fixture.h"

namespace tavik::runtime {
namespace {

// Plays whole sessions: a test writes menu files, queues keys, lets RunMenus work until it waits
// for a key that is not there, and then reads the screen, the log and the list of started
// programs. A second Run enters RunMenus afresh, but the current menu, the depth and the item
// table carry over in the shared state, so it goes on from the menu where the last one stopped.
// Tests in which the menus end by themselves call RunMenus directly.
class MenuLoopTest : public RuntimeFixture {
 protected:
  // A menu file whose first screen row names it.
  void Menu(std::string_view name, std::string_view items, std::string_view title = {}) {
    std::string file = std::string(title.empty() ? name : title) + " screen\r\n";
    // DrawMenu takes one line for each row of the text area before the items are read, so the
    // items must start right after row 24; row 25 is the prompt line.
    for (int row = 2; row <= 24; ++row) file += "\r\n";
    file += items;
    pc.WriteFile(name, file);
  }
  // Runs the menus until the script runs out; the screen is then as the user sees it.
  void Run() {
    bool waited = RunsOutOfKeys([&] { RunMenus(state, platform); });
    EXPECT_TRUE(waited) << "the menus ended instead of waiting";
  }
  std::string Prompt() {
    // Only the left 50 columns are compared, so what stands further right on the prompt line does
    // not matter.
    std::string text = Row(25).substr(0, 50);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
  }
};

TEST_F(MenuLoopTest, SubMenuAndBackWithEsc) {
  Menu("MENU.MNU", "S=SUB.MNU\r\n");
  Menu("SUB.MNU", "X=X.HLP\r\n");
  pc.keyboard.Type("s");
  Run();
  EXPECT_EQ(Row(1), "SUB.MNU screen");
  EXPECT_EQ(Prompt(), " ESC = PRIOR MENU");
  EXPECT_EQ(state.menuDepth, 1);
  EXPECT_EQ(state.menuStack[0].Str(), "MENU.MNU");
  // AfterChoice clears the entry at depth 1, steps down to 0 and takes MENU.MNU back from
  // menuStack[0].
  pc.keyboard.Key(27);
  Run();
  EXPECT_EQ(Row(1), "MENU.MNU screen");
  EXPECT_EQ(Prompt(), "");
  EXPECT_EQ(state.menuDepth, 0);
  EXPECT_EQ(pc.memory.AttributeAt(3, 3), 0x83) << "the menu colours";
}

TEST_F(MenuLoopTest, HomeFromTheThirdLevelAndTheStackAtDepthTen) {
  Menu("MENU.MNU", "A=M1.MNU\r\n");
  // M11.MNU names a menu that is not written; the ten keys below stop at M10.MNU.
  for (int level = 1; level <= 11; ++level)
    Menu("M" + std::to_string(level) + ".MNU", "A=M" + std::to_string(level + 1) + ".MNU\r\n");
  pc.keyboard.Type("aa");
  Run();
  EXPECT_EQ(Row(1), "M2.MNU screen");
  // Home takes topMenu and sets the depth to 0 in one step; StartMenu then clears every name in
  // the stack, which the loop below checks.
  pc.keyboard.Extended(scan::kHome);
  Run();
  EXPECT_EQ(Row(1), "MENU.MNU screen");
  EXPECT_EQ(state.menuDepth, 0);
  for (const MenuName& name : state.menuStack) EXPECT_TRUE(name.Empty());

  // The ninth key stores M8.MNU in entry 8 and raises the depth to 9. The tenth stores M9.MNU in
  // entry 9, and there the depth stops.
  pc.keyboard.Type("aaaaaaaaaa");  // ten levels down
  Run();
  EXPECT_EQ(Row(1), "M10.MNU screen");
  EXPECT_EQ(state.menuDepth, 9) << "the stack keeps ten names";
  EXPECT_EQ(state.menuStack[9].Str(), "M9.MNU");
  // Esc clears entry 9 and goes to entry 8, which holds M8.MNU, so M9.MNU is passed over.
  pc.keyboard.Key(27);
  Run();
  EXPECT_EQ(Row(1), "M8.MNU screen") << "Esc from the deepest level skips one";
}

TEST_F(MenuLoopTest, ItemsByKindLevelAndKey) {
  Menu("MENU.MNU",
       "H=PRICES.HLP (50)\r\nA=A.HLP\r\nA=OTHER.HLP\r\nM=RIGHT.HLP\r\nB>backup.sh\r\nL>ls -l "
       "(20)\r\n");
  pc.WriteFile("PRICES.HLP", "prices\r\n");
  pc.WriteFile("A.HLP", "first a\r\n");
  pc.WriteFile("RIGHT.HLP", "right arrow\r\n");
  // Below both levels, 50 for H and 20 for L, so ChooseItem drops either key before it views or
  // runs anything.
  state.userLevel = 10;
  pc.keyboard.Type("hl");
  Run();
  EXPECT_EQ(Row(1), "MENU.MNU screen") << "items above the level are not offered";
  EXPECT_TRUE(pc.interpreter->Runs().empty());

  // Equal to the level of H: only a lower user level is refused.
  state.userLevel = 50;
  pc.keyboard.Type("h");
  Run();
  EXPECT_EQ(Row(1), "prices");
  // The string is split because "a" is a hexadecimal digit and would otherwise become part of the
  // \x1b escape.
  pc.keyboard.Type(
      "\x1b"
      "a");
  Run();
  EXPECT_EQ(Row(1), "first a") << "the first of two items with a key";
  pc.keyboard.Type("\x1b").Extended(scan::kRight);
  Run();
  EXPECT_EQ(Row(1), "right arrow") << "the Right arrow counts as M";
  pc.keyboard.Type(
      "\x1b"
      "l ");
  Run();
  ASSERT_EQ(pc.interpreter->Runs().size(), 1u);
  // ">ls -l (20)" has 11 characters; taking off the 4 of the level and then the blank leaves 6,
  // and the command is cut to the same length as the text.
  EXPECT_EQ(pc.interpreter->Runs()[0].request.tail, "/C ls -l")
      << "as written, the level taken off";
}

TEST_F(MenuLoopTest, AnItemNotOfferedStillTakesItsKey) {
  // The item owns the key even when this user may not have it: Home does not
  // also act as Home.
  Menu("MENU.MNU", "S=SUB.MNU\r\n");
  Menu("SUB.MNU", "\xFE=SECRET.HLP (50)\r\n");
  pc.WriteFile("SECRET.HLP", "secret\r\n");
  state.userLevel = 10;
  // ChooseItem finds the item, sees 10 < 50 and sets keyCode to 0. AfterChoice therefore no longer
  // sees kKeyTopMenu and stays in the sub-menu.
  pc.keyboard.Type("s").Extended(scan::kHome);
  Run();
  EXPECT_EQ(Row(1), "SUB.MNU screen");
  EXPECT_EQ(state.menuDepth, 1);
}

TEST_F(MenuLoopTest, AKeyOfNoCodeChoosesNoEmptySlot) {
  Menu("MENU.MNU", "#open\r\nA=A.HLP\r\n");
  // RunMenus asks for the password before it reads any menu file, so the flag and the password
  // text must already be in the state.
  state.hasPassword = true;
  state.items[0].text = "#OPEN";
  state.userLog = true;
  // The password line sits in slot 0 with key 0. Without the test for code 0 in ChooseItem, this
  // key would choose that slot and hand "#OPEN" to ViewFile.
  pc.keyboard.Type("open\r").Key(0);
  Run();
  EXPECT_EQ(Row(1), "MENU.MNU screen");
  EXPECT_EQ(pc.memory.bellCount, 0) << "no file missing";
  EXPECT_EQ(pc.ReadFile("TAVIK.LOG").find("OPEN"), std::string::npos)
      << "the password line is no file to show";
}

TEST_F(MenuLoopTest, CommandItemsDoNothingInHelpMode) {
  state.menuMode = false;
  Menu("MENU.MNU", "B>BACKUP.BAT\r\n");
  // The item is found, but RunItem is called only in menu mode; the loop then shows the menu again
  // and waits.
  pc.keyboard.Type("b");
  Run();
  EXPECT_TRUE(pc.interpreter->Runs().empty());
}

TEST_F(MenuLoopTest, EscAtTheTopClosesAPopUpAndPutsTheScreenBack) {
  state.menuMode = false;
  Menu("MENU.MNU", "A=A.HLP\r\n");
  platform.screen.WriteDirect(10, 10, "the program underneath", 0x1E);
  platform.screen.GotoXY(7, 12);
  std::string before = ScreenDump(pc.memory);
  // At depth 0 no menu lies above, so with menuMode off Esc ends the loop, and RunMenus puts back
  // the screen and the cursor it saved on entry.
  pc.keyboard.Key(27);
  RunMenus(state, platform);
  EXPECT_EQ(ScreenDump(pc.memory), before);
  EXPECT_EQ(platform.screen.WhereX(), 7);
  EXPECT_EQ(platform.screen.WhereY(), 12);
  EXPECT_FALSE(pc.memory.CursorHidden());
}

TEST_F(MenuLoopTest, EscAtTheTopDoesNothingInMenuMode) {
  Menu("MENU.MNU", "A=A.HLP\r\n");
  // The same key as in a pop-up, but menuMode makes AfterChoice return to the menu each time.
  pc.keyboard.Type("\x1b\x1b");
  Run();
  EXPECT_EQ(Row(1), "MENU.MNU screen");
}

TEST_F(MenuLoopTest, ReadFileByName) {
  pc.MakeDirectory("WORK");
  pc.WriteFile("DOCS/NOTE.TXT", "note in docs\r\n");
  pc.WriteFile("WORK/NOTE.TXT", "note in work\r\n");
  pc.WriteFile("WORK/DOCS/NOTE.TXT", "note in work docs\r\n");
  Menu("MENU.MNU", "");
  struct ReadCase {
    std::string answer;
    std::string shown;
  } cases[] = {
      {"C:\\DOCS\\NOTE.TXT", "note in docs"},
      {"\\NOTE.TXT", "note in work"},
      {"DOCS\\NOTE.TXT", "note in work docs"},
      {"/DOCS/NOTE.TXT", "note in docs"},
  };
  for (const ReadCase& c : cases) {
    // RunMenus takes callerDirectory from the directory current at its start and then moves to the
    // home directory, so each case has to set it again.
    ASSERT_EQ(platform.directories.ChangeDirectory("\\WORK"), 0);
    // A separator in the first or third place makes ReadFileByName change directory first.
    // "\NOTE.TXT" has nothing before its last separator, so the file comes from WORK.
    // "DOCS\NOTE.TXT" has no separator in either place and is opened as a whole, relative to WORK.
    pc.keyboard.Extended(scan::kAltR).Type(c.answer + "\r");
    Run();
    EXPECT_EQ(Row(1), c.shown) << c.answer;
    DropKeys();
  }
}

TEST_F(MenuLoopTest, ASubMenuWithAPasswordSendsBackOnAWrongOne) {
  Menu("MENU.MNU", "S=SUB.MNU\r\n");
  Menu("SUB.MNU", "#inner\r\n");
  // The refusal sets keyCode to Esc, and the usual way through AfterChoice leads back to the menu
  // above.
  pc.keyboard.Type("swrong\r");
  Run();
  EXPECT_EQ(Row(1), "MENU.MNU screen");
  // No password is asked at the start of this Run: MENU.MNU has no # line, so drawing it again has
  // reset hasPassword.
  pc.keyboard.Type("sINNER\r");
  Run();
  EXPECT_EQ(Row(1), "SUB.MNU screen");
}

TEST_F(MenuLoopTest, TheTopMenuPasswordIsAskedUntilItMatches) {
  Menu("MENU.MNU", "#open\r\n");
  state.hasPassword = true;
  state.items[0].text = "#OPEN";
  // Two wrong answers keep the loop at the start of RunMenus going; it waits for a third and no
  // menu has been drawn yet.
  pc.keyboard.Type("no\rnope\r");
  EXPECT_TRUE(RunsOutOfKeys([&] { RunMenus(state, platform); }));
  EXPECT_EQ(Row(25), " Password:");
  pc.keyboard.Type("open\r");
  Run();
  EXPECT_EQ(Row(1), "MENU.MNU screen");
}

TEST_F(MenuLoopTest, AfterATimedRunThePauseKeyIsNoChoice) {
  Menu("MENU.MNU", "A=A.HLP\r\n");
  pc.WriteFile("A.HLP", "help a\r\n");
  state.scheduledTime = 1346;
  state.scheduledItem = " Nightly.sh";
  // The wait of two minutes lets 1346 come. The "a" after it must be used up as the pause key and
  // not open A.HLP.
  pc.keyboard.Wait(2 * 60 * 1000).Type("a");
  Run();
  ASSERT_EQ(pc.interpreter->Runs().size(), 1u);
  // The first character, a blank here and > in other tests, holds the place of an item's mark and
  // is no part of the command.
  EXPECT_EQ(pc.interpreter->Runs()[0].request.tail, "/C Nightly.sh");
  EXPECT_EQ(Row(1), "MENU.MNU screen") << ScreenText(pc.memory);
  EXPECT_EQ(state.scheduledItem.Str(), "> ");
}

TEST_F(MenuLoopTest, ATimedRunDueInTheViewerRunsFromTheMenu) {
  Menu("MENU.MNU", "A=A.HLP\r\n");
  pc.WriteFile("A.HLP", "help a\r\n");
  state.scheduledTime = 1346;
  state.lastRunTime = 1300;
  state.scheduledItem = ">job.sh";
  // The time comes while the help screen is open. Back in the menu, ReadKeyAndAct looks at
  // timedRunDue before it waits for a key, so the run needs no further choice.
  pc.keyboard.Type("a").Wait(2 * 60 * 1000).Type(" ");
  Run();
  ASSERT_EQ(pc.interpreter->Runs().size(), 1u);
  EXPECT_EQ(pc.interpreter->Runs()[0].request.tail, "/C job.sh");
}

TEST_F(MenuLoopTest, ATypedCharacterOfTheTimedRunsCodeRunsNothing) {
  // The terminal gives the CP437 code 252 for a typed superscript n, and an
  // extended key may carry that scan code: neither is the timed run.
  Menu("MENU.MNU", "A=A.HLP\r\n\xFC=A.HLP\r\n");
  pc.WriteFile("A.HLP", "help a\r\n");
  // A command is waiting, so a mistaken run would show twice: in the list of runs and as "> " in
  // this field.
  state.scheduledItem = ">job.sh";
  pc.keyboard.Key(252);
  Run();
  EXPECT_EQ(Row(1), "help a") << "the item of that key";
  pc.keyboard.Key(27).Extended(252).Type("a");
  Run();
  EXPECT_EQ(pc.interpreter->Runs().size(), 0u);
  EXPECT_EQ(Row(1), "help a");
  EXPECT_EQ(state.scheduledItem.Str(), ">job.sh");
}

TEST_F(MenuLoopTest, AltXLeavesWithTheScreenAsItWas) {
  Menu("MENU.MNU", "A=A.HLP\r\n");
  platform.screen.WriteDirect(1, 1, "banner", 7);
  std::string before = ScreenDump(pc.memory);
  state.userLog = true;
  pc.keyboard.Extended(scan::kAltX);
  // Alt-X ends the program instead of returning from RunMenus, hence the exit code; the screen
  // must be back by then.
  EXPECT_EQ(ExitCodeOf([&] { RunMenus(state, platform); }), 0);
  EXPECT_EQ(ScreenDump(pc.memory), before);
  EXPECT_NE(pc.ReadFile("TAVIK.LOG").find("EXIT"), std::string::npos);

  state.noAltX = true;
  pc.keyboard.Extended(scan::kAltX);
  Run();
  EXPECT_EQ(Row(1), "MENU.MNU screen") << "NO-ALT-X: Alt-X acts as Esc";
}

TEST_F(MenuLoopTest, AltDIsRefusedWithNoAltD) {
  Menu("MENU.MNU", "NO-ALT-D\r\n");
  state.noAltD = true;
  // Were Alt-D to ask for a command, "ls" would be run; refused, these keys are plain menu keys
  // that match no item.
  pc.keyboard.Extended(scan::kAltD).Type("ls\r");
  Run();
  EXPECT_TRUE(pc.interpreter->Runs().empty());
}

TEST_F(MenuLoopTest, AMissingMenuFileIsReportedAndTheKeysStillWork) {
  pc.keyboard.Type("x");
  Run();
  EXPECT_EQ(Prompt(), "MENU.MNU file missing...");
  Menu("MENU.MNU", "");
  pc.keyboard.Type("x");
  Run();
  EXPECT_EQ(Row(1), "MENU.MNU screen") << "tried again after the key";

  Menu("MENU.MNU", "S=GONE.MNU\r\n");
  // StartMenu has left Esc in keyCode and the depth is 1, so the failed open goes straight to
  // AfterChoice, with no message and no delay.
  pc.keyboard.Type("s");
  Run();
  EXPECT_EQ(Row(1), "MENU.MNU screen") << "a missing sub-menu leads back silently";
}

TEST_F(MenuLoopTest, AMissingSubMenuAsksNoPasswordAgain) {
  Menu("MENU.MNU", "#open\r\nG=GONE.MNU\r\nB=B.HLP\r\n");
  pc.WriteFile("B.HLP", "help b\r\n");
  state.hasPassword = true;
  state.items[0].text = "#OPEN";
  // ShowMenu takes enteredSubMenu back when GONE.MNU fails to open. Left set, it would bring up
  // the password question on return, and the "b" would be taken as the answer.
  pc.keyboard.Type("open\rgb");
  Run();
  EXPECT_EQ(Row(1), "help b");
}

TEST_F(MenuLoopTest, UsageLogOfMenusAndFiles) {
  state.userLog = true;
  Menu("MENU.MNU", "A=A.HLP\r\n");
  pc.WriteFile("A.HLP", "help a\r\n");
  pc.keyboard.Type("a\x1b");
  Run();
  std::string log = pc.ReadFile("TAVIK.LOG");
  EXPECT_NE(log.find("MENU: MENU.MNU"), std::string::npos);
  EXPECT_NE(log.find("READ: A.HLP"), std::string::npos);
  // The search starts at the READ entry, so the MENU entry from the first drawing does not count.
  EXPECT_NE(log.find("MENU: MENU.MNU", log.find("READ")), std::string::npos)
      << "logged at every redraw";
}

TEST_F(MenuLoopTest, ContextHelpFindsTheWordAtTheCursor) {
  state.menuMode = false;
  state.hasContextKeywords = true;
  state.userLog = true;
  // The keyword stands both in the file and in slot 0: StartMenu looks in the table before the
  // file is read, and the cases that draw the menu load the table anew.
  Menu("MENU.MNU", "=PRINTING\r\n");
  state.items[0].text = "^PRINTING";
  pc.WriteFile("PRINTING.HLP", "how to print\r\n");
  // "printing" fills columns 6-13. From the blank in column 15 the search goes left over the comma
  // to its last letter; from the blank in column 5 it goes left to "see", which is no keyword.
  platform.screen.WriteDirect(5, 1, "see  printing, then", 7);
  std::string before = ScreenDump(pc.memory);
  struct WordCase {
    int column;
    bool shown;
  } cases[] = {{8, true}, {13, true}, {15, true}, {5, false}, {2, false}, {17, false}};
  for (const WordCase& c : cases) {
    // The screen is put back after the help, so the log is what tells whether it was shown; it is
    // emptied to hold this case alone.
    pc.WriteFile("TAVIK.LOG", "");
    platform.screen.GotoXY(c.column, 5);
    if (c.shown) {
      pc.keyboard.Key(27);
      RunMenus(state, platform);  // Esc from the help screen closes the pop-up
      EXPECT_EQ(ScreenDump(pc.memory), before);
    } else {
      Run();
      EXPECT_EQ(Row(1), "MENU.MNU screen") << c.column;
    }
    EXPECT_EQ(pc.ReadFile("TAVIK.LOG").find("READ: PRINTING.HLP") != std::string::npos, c.shown)
        << c.column;
    // A Run that stops at a wait never reaches the restoring at the end of RunMenus, so the text
    // for the next case is put back by hand.
    platform.screen.RestoreRectangle(1, 1, 80, 25, state.screenSave);
    DropKeys();
  }
}

}  // namespace
}  // namespace tavik::runtime
