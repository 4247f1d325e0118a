// The checker of menu files: a table of faulty files and the exact lines it
// writes for each; files it reaches; the editor's text checked in memory.
#include "runtime/core/menu_check.h"

#include "runtime/core/runtime_fixture.h"

namespace tavik::runtime {
namespace {

// Puts a menu file on the fixture's disk, runs a checker over it and turns its findings into text,
// so a test compares whole output lines and so pins wording, line numbers, note marks and order at
// once. Check takes the complete file; CheckItems puts the screen lines in front first.
class MenuCheckTest : public RuntimeFixture {
 protected:
  // These names are what the command lookup can find in the tests: 'ls' passes while the misspelt
  // 'lss' is reported. Taking a name out would add a "not found" line to the cases that use it,
  // such as 'backup.sh' in the timed runs.
  MenuCheckTest() { pc.interpreter->SetKnownCommands({"ls", "echo", "backup.sh", "date"}); }

  // The lines the checker writes for a MENU.MNU of 24 screen lines and these item lines.
  std::vector<std::string> Check(std::string_view file, MenuMode mode = MenuMode::kMenu,
                                 std::string_view name = "MENU.MNU") {
    // The file has to be on the disk before the checker runs, because CheckFile opens it by name.
    // A later call with the same name puts its own text there, which is how one test checks many
    // versions of MENU.MNU.
    pc.WriteFile(name, file);
    // A new checker for each call keeps the cases apart. Settings carry on from file to file
    // within one checker, so a window or colour set by one case would otherwise reach the next,
    // and the record of names already checked would too.
    MenuChecker checker(platform);
    EXPECT_TRUE(checker.CheckFile(name, mode));
    std::vector<std::string> lines;
    // The findings keep the checker's order, so an expected list must give them in that order and
    // not just hold the same lines.
    for (const Finding& finding : checker.Findings())
      lines.push_back(FindingLine(finding.file, finding));
    return lines;
  }
  std::vector<std::string> CheckItems(std::string_view items, MenuMode mode = MenuMode::kMenu) {
    return Check(MenuFile(items), mode);
  }
};

// One row of the table. The expected list is the complete output, notes included, so an extra
// finding fails the row just as a missing one does.
struct FaultyFile {
  const char* what;
  // Holds one or more lines, each ended by CR LF.
  std::string items;  // after the 24 screen lines
  std::vector<std::string> expected;
};

TEST_F(MenuCheckTest, FaultyLinesAreToldOneLineEach) {
  // Lets items that name HELPME.HLP pass the file lookup, leaving just the fault under test. Where
  // a row still reports it missing, the name looked up is longer: text such as ' (5)', not taken
  // as a level, stays part of the name.
  pc.WriteFile("HELPME.HLP", "help\r\n");
  // Makes =PRINTING the keyword that draws no finding, beside =NOTHERE, whose help screen is
  // missing.
  pc.WriteFile("PRINTING.HLP", "printing\r\n");
  // With this directory present, \TOOLS\date gives no directory error, while \NODIR\RUN.SH in the
  // same row gives DOS error 3.
  pc.MakeDirectory("TOOLS");
  // Limits are tested by what is left over. A command keeps 29 characters: 'echo this command is
  // longer t' stays and 'han it may be' is reported. An item's text keeps 30: HELPME.HLP is 10
  // characters and 20 blanks fill the rest, so 'and more' falls off, and the blanks remain in the
  // name that is looked up. For colours, 14 less 7 shows as 7; FOREGROUND=123 is first cut to 12,
  // then shows as 5. Several rows expect two findings for one line, because a cut or misread value
  // is still checked further.
  const FaultyFile cases[] = {
      {"an item without = or >",
       "Q ls -l\r\n",
       {"MENU.MNU:25: ignored: no item (= or > in column 2), password (#), timed run (@), "
        "context keyword (=), comment ({) or setting"}},
      {"a blank before the equals sign",
       "BACKGROUND = 1\r\n",
       {"MENU.MNU:25: ignored: write BACKGROUND= with no blank before the = sign"}},
      {"a flag with more on its line",
       "USER-LOG please\r\nNO-ALT-X \r\n",
       {"MENU.MNU:25: ignored: USER-LOG must stand alone on its line, with nothing after it, not "
        "even a blank",
        "MENU.MNU:26: ignored: NO-ALT-X must stand alone on its line, with nothing after it, not "
        "even a blank"}},
      {"the key's sign away from column 2",
       "H = HELPME.HLP\r\n",
       {"MENU.MNU:25: ignored: the = or > of an item stands in column 2, right after its key"}},
      {"a short line", "H=\r\n", {"MENU.MNU:25: ignored: a line of two characters or fewer"}},
      {"a missing sub-menu",
       "Y=NOPE.MNU\r\n",
       {"MENU.MNU:25: the sub-menu 'NOPE.MNU' is missing",
        "MENU.MNU:25: note: the key Y is also chosen by Shift-F6 at a menu"}},
      {"a missing file to show",
       "H=MISSING.HLP\r\n",
       {"MENU.MNU:25: the file 'MISSING.HLP' is missing: its key shows \"MISSING.HLP file "
        "missing...\""}},
      {"a long command",
       "K>echo this command is longer than it may be\r\n",
       {"MENU.MNU:25: the command is cut to 29 characters: 'han it may be' is left out"}},
      {"a long item text",
       "H=HELPME.HLP" + std::string(20, ' ') + "and more\r\n",
       {"MENU.MNU:25: the item's text is cut to 30 characters: 'and more' is left out",
        "MENU.MNU:25: the file 'HELPME.HLP" + std::string(20, ' ') +
            "' is missing: its key shows \"HELPME.HLP" + std::string(20, ' ') +
            " file missing...\""}},
      {"a command not on the PATH",
       "L>lss -l\r\nM>ls -l\r\nN>$HOME/x.sh\r\n",
       {"MENU.MNU:25: 'lss' is not found: no command of the shell, and no program on the PATH or "
        "in the directory the menus start in",
        "MENU.MNU:26: note: the key M is also chosen by Right at a menu"}},
      {"a command's missing directory",
       "X>\\NODIR\\RUN.SH\r\nT>\\TOOLS\\date\r\n",
       {"MENU.MNU:25: the directory C:\\NODIR cannot be made current (DOS error 3): the item "
        "shows \"Error 3\" instead of running",
        "MENU.MNU:25: note: the key X is also chosen by Shift-F5 at a menu",
        "MENU.MNU:26: note: the key T is also chosen by Shift-F1 at a menu"}},
      {"an empty command", "E> \r\n", {"MENU.MNU:25: the command is empty"}},
      {"two items of one key",
       "H=HELPME.HLP\r\nh>ls\r\n",
       {"MENU.MNU:26: the key H was given on line 25 already, and only that item is chosen"}},
      {"keys that extended keys choose",
       "A=HELPME.HLP\r\n1=HELPME.HLP\r\n",
       {"MENU.MNU:25: note: the key A is also chosen by F7 at a menu",
        "MENU.MNU:26: note: the key 1 is also chosen by Alt-N at a menu"}},
      {"a level no password gives",
       "#boss (40)\r\nH=HELPME.HLP (50)\r\n",
       {"MENU.MNU:26: no password of the top menu gives the level 50: the item is never offered"}},
      {"a level that is none",
       "H=HELPME.HLP (5)\r\n",
       {"MENU.MNU:25: '(5)' is not read as a level: a level is two characters in parentheses at "
        "the end, as (05)",
        "MENU.MNU:25: the file 'HELPME.HLP (5)' is missing: its key shows \"HELPME.HLP (5) file "
        "missing...\""}},
      {"a level read as a number it is not",
       "H=HELPME.HLP (ab)\r\n",
       {"MENU.MNU:25: the level '(AB)' is read as 0",
        "MENU.MNU:25: note: the level has no effect: the top menu has no password, so every item "
        "is offered"}},
      {"a password cut",
       "#" + std::string(35, 'p') + "\r\n",
       {"MENU.MNU:25: the password is cut to 29 characters: 'pppppp' is left out"}},
      {"a password with a tab",
       "#pass\tword\r\n",
       {"MENU.MNU:25: the password cannot be typed: it holds a control character"}},
      {"timed runs that cannot work",
       "@2500 backup.sh\r\n@1275 backup.sh\r\n@1730backup.sh\r\n@1730 >backup.sh\r\n@2:15 date\r\n"
       "@ab   date\r\n",
       {"MENU.MNU:25: the time '2500' is read as 2500, which is no time of day: the run never "
        "fires",
        "MENU.MNU:26: the time '1275' has 75 minutes: the run fires at the next full hour",
        "MENU.MNU:27: column 6 is dropped before the command runs, and holds 'b': put a blank "
        "there",
        "MENU.MNU:27: 'ackup.sh' is not found: no command of the shell, and no program on the PATH "
        "or in the directory the menus start in",
        "MENU.MNU:28: write no > before the command: the shell reads it as a redirection that "
        "empties the file",
        "MENU.MNU:29: note: the time '2:15' is read as 14:15; four digits on the 24-hour clock say "
        "what is meant",
        "MENU.MNU:30: the time 'ab  ' cannot be read and is taken as 0:00"}},
      {"a context keyword",
       "=PRINTING\r\n=NOTHERE\r\n=TWO WORDS\r\n",
       {"MENU.MNU:26: the keyword's help screen 'NOTHERE.HLP' is missing",
        "MENU.MNU:27: the keyword is cut to 8 characters: 'S' is left out",
        "MENU.MNU:27: the keyword 'TWO WORD' never matches: the word under the cursor is letters "
        "and digits"}},
      {"settings out of range",
       "FOREGROUND=7 \r\nFOREGROUND=14\r\nFOREGROUND=123\r\nBACKGROUND=16\r\nLEFT=0\r\n"
       "COMMAND-DISK=\r\nCOMMAND-DISK=1\r\nHOTKEY-CODE=$0031\r\nHOTKEY=CTRL-ALT-F9\r\n",
       {"MENU.MNU:25: '7 ' is not a number and is read as 0 (a blank after a number makes it 0)",
        "MENU.MNU:26: note: FOREGROUND=14 shows as colour 7 (light grey) on the menu screen: a "
        "foreground above 7 loses 7",
        "MENU.MNU:27: only columns 12-13 are read: '3' is left out",
        "MENU.MNU:27: note: FOREGROUND=12 shows as colour 5 (magenta) on the menu screen: a "
        "foreground above 7 loses 7",
        "MENU.MNU:28: BACKGROUND=16 is out of range (0-15)",
        "MENU.MNU:29: LEFT=0 is out of range (1-80)",
        "MENU.MNU:30: COMMAND-DISK= needs the drive letter in column 14",
        "MENU.MNU:31: '1' is not a drive letter",
        "MENU.MNU:32: note: HOTKEY-CODE= counts only in HELP.MNU, read when tavik H starts",
        "MENU.MNU:32: note: a hotkey without Alt, Ctrl or Shift takes that key from every program "
        "in the shell",
        "MENU.MNU:33: the hotkey's name is cut to 7 characters: 'T-F9' is left out"}},
      {"a window that cannot be set",
       "LEFT=60\r\nRIGHT=20\r\n",
       {"MENU.MNU:26: the window LEFT=60 RIGHT=20 TOP=1 BOTTOM=25 cannot be set, and the menus "
        "keep the window they had"}},
      {"a screen longer than 24 lines",
       "\xBA more screen \xBA\r\n\r\n  and more\r\nH=HELPME.HLP\r\n",
       {"MENU.MNU:25: ignored: no item (= or > in column 2), password (#), timed run (@), "
        "context keyword (=), comment ({) or setting -- is the screen longer than 24 lines?",
        "MENU.MNU:27: ignored: no item (= or > in column 2), password (#), timed run (@), "
        "context keyword (=), comment ({) or setting -- is the screen longer than 24 lines?"}},
  };
  // The rows share one disk: the help files and the directory made above stay, and just MENU.MNU
  // changes from row to row.
  for (const FaultyFile& c : cases) {
    // EXPECT rather than ASSERT lets the later rows run after a mismatch, and the row's
    // description tells which one failed.
    EXPECT_EQ(CheckItems(c.items), c.expected) << c.what;
  }
}

TEST_F(MenuCheckTest, AScreenOfTheWrongLengthAndLinesNeverRead) {
  std::string shortScreen;
  for (int row = 1; row <= 20; ++row) shortScreen += "row " + std::to_string(row) + "\r\n";
  shortScreen += "+=====+\r\n#####\r\nH=HELPME.HLP\r\nL>ls -l\r\n";
  pc.WriteFile("HELPME.HLP", "help\r\n");
  EXPECT_EQ(Check(shortScreen),
            (std::vector<std::string>{
                "MENU.MNU:23: this line is in the screen part (the first 24 lines), so it shows as "
                "text and does nothing: if the screen ends above it, it has 22 lines and needs 2 "
                "more"}));

  std::string items;
  for (int k = 1; k <= 50; ++k) items += "{ comment\r\n";
  items += "\r\nH=HELPME.HLP\r\n";
  EXPECT_EQ(
      CheckItems(items),
      (std::vector<std::string>{
          "MENU.MNU:76: never read: only the 50 lines after the screen (lines 25-74) are read"}));

  // A file with a screen and nothing else gets a note, which does not fail the check.
  EXPECT_EQ(Check("just a screen\r\n"),
            (std::vector<std::string>{"MENU.MNU:1: note: the file has no item lines: they start "
                                      "at line 25, after the 24 screen lines"}));

  // A window of 15 screen lines: the menu is drawn from lines 1-15, and the
  // loader reads on from line 16.
  std::string windowed;
  for (int row = 1; row <= 15; ++row) windowed += "row " + std::to_string(row) + "\r\n";
  windowed += "\r\n\r\nX>ls\r\n";
  for (int row = 19; row <= 24; ++row) windowed += "\r\n";
  // BOTTOM less TOP, 20 - 5, gives the 15 screen lines that the second message names.
  windowed += "TOP=5\r\nBOTTOM=20\r\n";
  EXPECT_EQ(Check(windowed),
            (std::vector<std::string>{
                "MENU.MNU:18: this line is in the screen part (the first 24 lines), so it shows as "
                "text and does nothing: if the screen ends above it, it has 17 lines and needs 7 "
                "more",
                "MENU.MNU:18: read as an item line when the menu is shown: the window shows 15 "
                "screen lines, and the item lines follow them"}));
}

TEST_F(MenuCheckTest, MenusReachedAreCheckedOnceEachInTheirMode) {
  // The item B leads back to MENU.MNU, so the two menus form a loop. The check must end, and
  // MENU.MNU's findings must not appear a second time. The lower-case x is reported as key X.
  pc.WriteFile("SUB.MNU", MenuFile("B=MENU.MNU\r\nx=NOTES.TXT\r\n"));
  pc.WriteFile("NOTES.TXT", "notes\r\n");
  // This one is reached through an item as well, but its items are device items: the first has a >
  // followed by LPT1 and passes, the second has no > and so sends nothing.
  pc.WriteFile("DEV.I-O", MenuFile("1=HELLO<>LPT1\r\n3=NOTHING\r\n"));
  // The top menu's findings come first, then those of the menus it reaches, in the order of the
  // items that name them.
  EXPECT_EQ(CheckItems("S=SUB.MNU\r\nV=DEV.I-O\r\n"),
            (std::vector<std::string>{
                "MENU.MNU:25: note: the key S is also chosen by Del at a menu",
                "MENU.MNU:26: note: the key V is also chosen by Shift-F3 at a menu",
                "SUB.MNU:25: note: the key B is also chosen by F8 at a menu",
                "SUB.MNU:26: note: the key X is also chosen by Shift-F5 at a menu",
                "DEV.I-O:25: note: the key 1 is also chosen by Alt-N at a menu",
                "DEV.I-O:26: sends nothing: a device item is its text, a > and the device or file, "
                "as HELLO<>LPT1"}));

  // Help mode runs no programs and no timed runs, and asks no sub-menu's password.
  pc.WriteFile("HSUB.MNU", MenuFile("#secret\r\n"));
  // The mode passes on to the menus reached: HSUB.MNU gets its password note because HELP.MNU was
  // checked in help mode. Of the four lines, just the timed run is more than a note.
  EXPECT_EQ(Check(MenuFile("L>ls\r\n@1730 date\r\nZ=HSUB.MNU\r\n"), MenuMode::kHelp, "HELP.MNU"),
            (std::vector<std::string>{
                "HELP.MNU:25: note: program items do nothing in help mode (tavik H)",
                "HELP.MNU:26: a timed run never runs in help mode (tavik H)",
                "HELP.MNU:27: note: the key Z is also chosen by Shift-F7 at a menu",
                "HSUB.MNU:25: note: a sub-menu's password is not asked in help mode (tavik H)"}));
}

// The demo a new user starts from checks clean: notes at most.
TEST_F(MenuCheckTest, TheDemoChecksClean) {
  WriteDemoFiles();
  // The commands of its items, found on every Linux system.
  pc.interpreter->SetKnownCommands({"ls", "df", "echo", "pwd", "id", "uname", "du", "date"});
  // One checker reads both top menus, as its settings are held separately for each mode, and the
  // findings of both gather in one list.
  MenuChecker checker(platform);
  // ASSERT is needed here: a file that cannot be read leaves no findings, and the checks below
  // would then pass without having looked at anything.
  ASSERT_TRUE(checker.CheckFile("MENU.MNU", MenuMode::kMenu));
  ASSERT_TRUE(checker.CheckFile("HELP.MNU", MenuMode::kHelp));
  // Names the offending line when the demo breaks; Failed() below gives the same verdict, but as a
  // bare yes or no.
  for (const Finding& finding : checker.Findings())
    EXPECT_TRUE(finding.note) << FindingLine(finding.file, finding);
  EXPECT_FALSE(checker.Failed());
}

TEST_F(MenuCheckTest, AFileThatCannotBeReadIsNoFinding) {
  MenuChecker checker(platform);
  // The return value alone reports this failure, unlike a missing sub-menu, which becomes a
  // finding of the item that names it.
  EXPECT_FALSE(checker.CheckFile("NONE.MNU", MenuMode::kMenu));
  EXPECT_TRUE(checker.Findings().empty());
  // Failed() is false here although nothing was checked, so a caller must look at CheckFile's
  // result as well.
  EXPECT_FALSE(checker.Failed());
}

TEST_F(MenuCheckTest, TheEditorsTextIsCheckedAsItStands) {
  // Lines in memory carry no CR LF, and the flag says that none was cut. The 24 of them fill the
  // screen part, so the lines added next are 25 and 26.
  std::vector<MenuTextLine> lines(24, MenuTextLine{"screen", false});
  lines.push_back({"USER-LOG please", false});
  lines.push_back({"S=SUB.MNU", false});
  MenuChecker checker(platform);
  // No MENU.MNU is written in this test: the text comes from the vector, and the disk is used just
  // to look for SUB.MNU.
  checker.CheckText("MENU.MNU", lines, MenuMode::kMenu);
  // The three are the flag with more on its line, the missing sub-menu and the note that Del also
  // chooses S. ASSERT stops the test on a wrong count, before the indexes below could run past the
  // end.
  ASSERT_EQ(checker.Findings().size(), 3u);
  EXPECT_EQ(checker.Findings()[0].line, 25);
  EXPECT_EQ(checker.Findings()[1].message, "the sub-menu 'SUB.MNU' is missing");
  // The first two findings make this true; the note on S by itself would not.
  EXPECT_TRUE(checker.Failed());
}

}  // namespace
}  // namespace tavik::runtime
