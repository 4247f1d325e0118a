// The editor in a real terminal: starting with and without a file name, the
// help screen, typing, moving, paging, saving, the status line, graphics
// characters, and leaving a file with its questions.
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/tmux_session.h"

namespace tavik::e2e {
namespace {

// Runs the editor inside a tmux terminal and checks it from outside: by what the screen shows,
// where the cursor stands, how the program exits and what is left on disk. A test prepares its
// files in the fixture's directory, starts the editor there, then alternates keys with waits for
// the text those keys should bring up. Rows, colours, cursor and files are read without waiting,
// so these reads belong after a wait that proves the screen has caught up. GoogleTest builds a new
// fixture for each test, so no files pass from one test to another.
class EditorE2eTest : public ::testing::Test {
 protected:
  // The program's path goes first and the arguments follow it as given. The directory is at once
  // the working directory, drive C: and the place for help files, so a test that needs them apart
  // has to build its session itself.
  std::unique_ptr<TmuxSession> Start(std::vector<std::string> arguments = {}) {
    std::vector<std::string> command = {TavikedProgram()};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return std::make_unique<TmuxSession>(
        command, SessionOptions{.workingDirectory = dir.Path(),
                                .environment = {{"TAVIK_DRIVE_C", dir.Path()},
                                                {"TAVIK_HELP_DIR", dir.Path()}}});
  }

  // Belongs to the fixture, so it outlives the sessions, which are locals of the test bodies and
  // end first.
  TempDirectory dir;
};

// The whole status row for MENU.MNU with word wrap and graphics mode off. Tests that edit another
// file or switch one of these modes on wait for a part of the row instead.
std::string StatusLine(int line, int column, bool insert = false) {
  return "MENU.MNU  Line " + std::to_string(line) + "  Col " + std::to_string(column) +
         "  F1=help  F9=eraseLine  ^WrapOff" + (insert ? " InsOn" : " InsOff") + " ^GrphOff";
}

TEST_F(EditorE2eTest, WithoutANameTheHelpScreenListsTheFiles) {
  dir.Write("MENU.MNU", "");
  dir.Write("HELPFILE.MNU", "");
  dir.Write("GO.BAT", "");
  auto editor = Start();
  ASSERT_TRUE(editor->WaitForText("File to edit (ESC=exit):"));
  EXPECT_EQ(editor->Row(4),
            "   F1 = Help in creating menus & screens           F6 = save file being edited");
  EXPECT_EQ(editor->Row(16), "\".MNU\" FILES:");
  // The names come in the order the directory gives them, each in nine columns.
  std::string menus = editor->Row(17);
  // Either order passes, and the second name starts in column 12 both ways: 8 letters and 3
  // blanks, or 4 letters and 7 blanks.
  EXPECT_TRUE(menus == "HELPFILE   MENU" || menus == "MENU       HELPFILE") << menus;
  EXPECT_EQ(editor->Row(18), "");
  EXPECT_EQ(editor->Row(19), "\".BAT\" FILES:");
  EXPECT_EQ(editor->Row(20), "GO");
  EXPECT_EQ(editor->Row(25), "File to edit (ESC=exit):");
  EXPECT_EQ(editor->CursorState().row, 25);
  // The prompt is 24 characters long and a blank follows it, so typing starts in column 26,
  // counted from 1.
  EXPECT_EQ(editor->CursorState().column, 26);

  // Esc at the empty prompt ends the editor.
  editor->SendKeys({"Escape"});
  EXPECT_EQ(editor->WaitForExit(), 0);
}

TEST_F(EditorE2eTest, TypeMovePageAndSave) {
  std::string text;
  for (int i = 1; i <= 30; ++i) text += "line " + std::to_string(i) + "\r\n";
  dir.Write("MENU.MNU", text);
  auto editor = Start({"menu.mnu"});
  // The name was given in small letters; the status row shows it in capitals.
  ASSERT_TRUE(editor->WaitForRow(25, StatusLine(1, 1)));
  EXPECT_EQ(editor->Row(1), "line 1");
  EXPECT_EQ(editor->Row(24), "line 24");
  // The status row in reverse video (black on light grey), the text in normal.
  EXPECT_EQ(editor->ColoursAt("F9=eraseLine"), (std::set<int>{30, 47}));
  EXPECT_EQ(editor->ColoursAt("line 24"), (std::set<int>{37, 40}));

  editor->SendKeys({"Insert"});
  editor->SendText("new ");
  ASSERT_TRUE(editor->WaitForRow(25, StatusLine(1, 5, true)));
  EXPECT_EQ(editor->Row(1), "new line 1");

  // Down and Right move; the status line follows the cursor.
  editor->SendKeys({"Down", "Down", "Right", "Right"});
  ASSERT_TRUE(editor->WaitForRow(25, StatusLine(3, 7, true)));
  EXPECT_EQ(editor->CursorState().row, 3);
  EXPECT_EQ(editor->CursorState().column, 7);

  // PgDn shows the next page with the cursor at its first line.
  editor->SendKeys({"PageDown"});
  ASSERT_TRUE(editor->WaitForRow(25, StatusLine(25, 1, true)));
  EXPECT_EQ(editor->Row(1), "line 25");
  EXPECT_EQ(editor->Row(6), "line 30");
  editor->SendText("X");
  editor->SendKeys({"PageUp"});
  // Going back a page puts the cursor on that page's last line, 24, and in column 1, although
  // typing the X had left it in column 2.
  ASSERT_TRUE(editor->WaitForRow(25, StatusLine(24, 1, true)));
  EXPECT_EQ(editor->Row(1), "new line 1");

  // F6 asks to save, then under which name.
  editor->SendKeys({"F6"});
  ASSERT_TRUE(editor->WaitForText("You want to save this file now?"));
  editor->SendText("y");
  ASSERT_TRUE(editor->WaitForText("Save as MENU.MNU?"));
  editor->SendText("y");
  // The prompt for the next file is the sign that the save is done, so the file is read only after
  // it.
  ASSERT_TRUE(editor->WaitForText("File to edit (ESC=exit):"));
  std::string saved = *dir.Read("MENU.MNU");
  EXPECT_EQ(saved.substr(0, 12), "new line 1\r\n");
  EXPECT_NE(saved.find("Xline 25\r\n"), std::string::npos);
  editor->SendKeys({"Escape"});
  EXPECT_EQ(editor->WaitForExit(), 0);
}

// A line longer than a line holds is told of at once, and the save asks
// again before the cut text goes over the file.
TEST_F(EditorE2eTest, LongLinesAreToldAndTheSaveAsksBeforeCuttingThem) {
  // Only the middle line goes over the limit of 79, so the message counts one line. The LF endings
  // matter too: the saved copy must still have them.
  const std::string text = "short\n" + std::string(100, 'x') + "\nend\n";
  dir.Write("README.TXT", text);
  auto editor = Start({"README.TXT"});
  ASSERT_TRUE(editor->WaitForRow(
      25, "1 line is too long -- saving cuts it to 79: ENTER edits, ESC leaves it"));
  editor->SendKeys({"Enter"});
  ASSERT_TRUE(editor->WaitForText("README.TXT  Line 1  Col 1"));
  EXPECT_EQ(editor->Row(2), std::string(79, 'x'));
  editor->SendKeys({"F6"});
  ASSERT_TRUE(editor->WaitForText("You want to save this file now?"));
  editor->SendText("y");
  ASSERT_TRUE(editor->WaitForText("Save as README.TXT?"));
  editor->SendText("y");
  ASSERT_TRUE(editor->WaitForRow(25, "Long lines of README.TXT were cut -- save over it?"));
  // While the question is open the file must still hold all 100 characters.
  EXPECT_EQ(*dir.Read("README.TXT"), text);
  editor->SendText("n");
  ASSERT_TRUE(editor->WaitForText("Name of file to which text is to be saved:"));
  editor->SendText("cut.txt");
  editor->SendKeys({"Enter"});
  ASSERT_TRUE(editor->WaitForText("File to edit (ESC=exit):"));
  EXPECT_EQ(*dir.Read("README.TXT"), text);
  // The name typed in small letters becomes a file in capitals. The optional itself is compared,
  // so a missing file fails the check instead of being dereferenced.
  EXPECT_EQ(dir.Read("CUT.TXT"), "short\n" + std::string(79, 'x') + "\nend\n");
  editor->SendKeys({"Escape"});
  EXPECT_EQ(editor->WaitForExit(), 0);
}

TEST_F(EditorE2eTest, EscAsksBeforeAbandoningTheChanges) {
  dir.Write("MENU.MNU", "keep\r\n");
  auto editor = Start({"MENU.MNU"});
  ASSERT_TRUE(editor->WaitForRow(25, StatusLine(1, 1)));
  // The editor starts in overwrite mode, so the four letters replace "keep" and leave the cursor
  // in column 5.
  editor->SendText("LOST");
  editor->SendKeys({"Escape"});
  ASSERT_TRUE(
      editor->WaitForText("You want to abandon this file without saving the changes you've made?"));
  // N goes on editing where the cursor was.
  editor->SendText("n");
  ASSERT_TRUE(editor->WaitForRow(25, StatusLine(1, 5)));
  editor->SendKeys({"Escape"});
  ASSERT_TRUE(editor->WaitForText("You want to abandon this file"));
  editor->SendText("y");
  ASSERT_TRUE(editor->WaitForText("File to edit (ESC=exit):"));
  EXPECT_EQ(*dir.Read("MENU.MNU"), "keep\r\n");

  // A typed name opens it; a missing one is offered to be made.
  editor->SendText("other.mnu");
  editor->SendKeys({"Enter"});
  ASSERT_TRUE(editor->WaitForText("Cannot find OTHER.MNU -- open it?"));
  editor->SendText("y");
  ASSERT_TRUE(editor->WaitForText("OTHER.MNU  Line 1  Col 1"));
  // The file exists as soon as its opening is confirmed, before any save.
  EXPECT_TRUE(dir.Read("OTHER.MNU").has_value());
  editor->SendKeys({"Escape"});
  // The question comes for the new file as well, though nothing was typed into it.
  ASSERT_TRUE(editor->WaitForText("You want to abandon this file"));
  editor->SendText("y");
  ASSERT_TRUE(editor->WaitForText("File to edit (ESC=exit):"));
  editor->SendKeys({"Escape"});
  EXPECT_EQ(editor->WaitForExit(), 0);
}

TEST_F(EditorE2eTest, GraphicsModeDrawsADoubleFrame) {
  auto editor = Start({"FRAME.MNU"});
  ASSERT_TRUE(editor->WaitForText("Cannot find FRAME.MNU -- open it?"));
  editor->SendText("y");
  ASSERT_TRUE(editor->WaitForText("FRAME.MNU  Line 1"));
  editor->SendKeys({"C-g"});
  ASSERT_TRUE(editor->WaitForText("^GrphOn"));
  // The digits draw the frame piece that matches their place on a numeric keypad: 7 the top left
  // corner, 5 the crossing, 3 the bottom right corner. The equals sign draws the horizontal line.
  editor->SendText("7=8=9");
  editor->SendKeys({"Enter"});
  editor->SendText("4=5=6");
  editor->SendKeys({"Enter"});
  editor->SendText("1=2=3");
  // The row typed last is awaited, so the two above it can then be read at once.
  ASSERT_TRUE(editor->WaitForRow(3, "╚═╩═╝"));
  EXPECT_EQ(editor->Row(1), "╔═╦═╗");
  EXPECT_EQ(editor->Row(2), "╠═╬═╣");

  editor->SendKeys({"F6"});
  ASSERT_TRUE(editor->WaitForText("You want to save this file now?"));
  editor->SendText("y");
  ASSERT_TRUE(editor->WaitForText("Save as FRAME.MNU?"));
  editor->SendText("y");
  ASSERT_TRUE(editor->WaitForText("File to edit (ESC=exit):"));
  // Each frame character is stored as a single byte, not as UTF-8. The last row gets its CR LF
  // although Enter was not pressed after it.
  EXPECT_EQ(*dir.Read("FRAME.MNU"),
            "\xC9\xCD\xCB\xCD\xBB\r\n\xCC\xCD\xCE\xCD\xB9\r\n\xC8\xCD\xCA\xCD\xBC\r\n");
  editor->SendKeys({"Escape"});
  EXPECT_EQ(editor->WaitForExit(), 0);
}

// Word wrap at the end of line 24 carries the last word down onto the next
// page, which shows it on its first row; the save keeps it.
TEST_F(EditorE2eTest, WordWrapCarriesTheLastWordOntoTheNextPage) {
  std::string text;
  for (int i = 1; i <= 23; ++i) text += "l" + std::to_string(i) + "\r\n";
  // 67 letters and " lorem ipsu" make 78 characters, one short of the 79 a line holds.
  text += std::string(67, 'x') + " lorem ipsu\r\nafter\r\n";
  dir.Write("MENU.MNU", text);
  auto editor = Start({"MENU.MNU"});
  ASSERT_TRUE(editor->WaitForRow(25, StatusLine(1, 1)));
  editor->SendKeys({"C-w"});
  ASSERT_TRUE(editor->WaitForText("^WrapOn"));
  std::string moves;
  for (int i = 0; i < 23; ++i) moves += "\x1b[B";
  for (int i = 0; i < 78; ++i) moves += "\x1b[C";
  editor->SendBytes(moves);
  ASSERT_TRUE(editor->WaitForText("Line 24  Col 79"));
  editor->SendText("ms");
  ASSERT_TRUE(editor->WaitForText("Line 25  Col 7"));
  EXPECT_EQ(editor->Row(1), "ipsums");
  EXPECT_EQ(editor->Row(2), "after");
  EXPECT_EQ(editor->CursorState().row, 1);
  EXPECT_EQ(editor->CursorState().column, 7);

  editor->SendKeys({"F6"});
  ASSERT_TRUE(editor->WaitForText("You want to save this file now?"));
  editor->SendText("y");
  ASSERT_TRUE(editor->WaitForText("Save as MENU.MNU?"));
  editor->SendText("y");
  ASSERT_TRUE(editor->WaitForText("File to edit (ESC=exit):"));
  std::string saved = *dir.Read("MENU.MNU");
  // The blank between the two words is gone at the break, and "after" stays a line of its own.
  EXPECT_NE(saved.find(" lorem\r\nipsums\r\nafter\r\n"), std::string::npos) << saved;
  editor->SendKeys({"Escape"});
  EXPECT_EQ(editor->WaitForExit(), 0);
}

// Ctrl-PgDn and Ctrl-PgUp type the last character again below and above,
// turning the page at its edges as Down and Up do.
TEST_F(EditorE2eTest, RepeatedCharacterAcrossAPageEdge) {
  std::string text;
  for (int i = 1; i <= 30; ++i) text += "L" + std::to_string(i) + "\r\n";
  dir.Write("MENU.MNU", text);
  auto editor = Start({"MENU.MNU"});
  ASSERT_TRUE(editor->WaitForRow(25, StatusLine(1, 1)));
  std::string downs;
  for (int i = 0; i < 23; ++i) downs += "\x1b[B";
  editor->SendBytes(downs);
  ASSERT_TRUE(editor->WaitForText("Line 24  Col 1"));
  // Overwrites the L of L24 and leaves the cursor in column 2. The repeats go in column 1, right
  // under the last one, so L25 becomes |25.
  editor->SendText("|");
  editor->SendKeys({"C-NPage", "C-NPage"});
  ASSERT_TRUE(editor->WaitForRow(25, StatusLine(26, 2)));
  EXPECT_EQ(editor->Row(1), "|25");
  EXPECT_EQ(editor->Row(2), "|26");
  EXPECT_EQ(editor->CursorState().row, 2);

  editor->SendKeys({"C-PPage", "C-PPage"});
  ASSERT_TRUE(editor->WaitForRow(25, StatusLine(24, 2)));
  EXPECT_EQ(editor->Row(1), "L1");
  EXPECT_EQ(editor->Row(24), "|24");
  EXPECT_EQ(editor->CursorState().row, 24);
  EXPECT_EQ(editor->CursorState().column, 2);
}

TEST_F(EditorE2eTest, F1FindsTheHelpFileInTheHelpDirectory) {
  TempDirectory help;
  help.Write("E1.HLP", "Keys of the editor\r\nF6 saves\r\n");
  dir.Write("MENU.MNU", "text\r\n");
  // Built without Start, which would make the fixture's directory the help directory. E1.HLP lies
  // only in `help`, so finding it shows that the variable was followed.
  TmuxSession editor({TavikedProgram(), "MENU.MNU"},
                     SessionOptions{.workingDirectory = dir.Path(),
                                    .environment = {{"TAVIK_HELP_DIR", help.Path()}}});
  ASSERT_TRUE(editor.WaitForRow(25, StatusLine(1, 1)));
  editor.SendKeys({"F1"});
  ASSERT_TRUE(editor.WaitForText("Keys of the editor"));
  EXPECT_EQ(editor.Row(2), "F6 saves");
  editor.SendKeys({"Enter"});
  ASSERT_TRUE(editor.WaitForRow(1, "text"));
  EXPECT_EQ(editor.Row(25), StatusLine(1, 1));
}

// Every signal from outside that ends the editor keeps the text first.
TEST_F(EditorE2eTest, AHangupOrAnInterruptKeepsTheTextInASavCopy) {
  for (int signal : {SIGHUP, SIGTERM, SIGINT, SIGQUIT}) {
    SCOPED_TRACE(strsignal(signal));
    dir.Write("NOTES.TXT", "first\nsecond\n");
    // The copy from the round before would satisfy the wait below at once. In the first round
    // there is none, and removing a missing file is no error.
    std::filesystem::remove(dir.Path() + "/NOTES.TXT.SAV");
    auto editor = Start({"NOTES.TXT"});
    ASSERT_TRUE(editor->WaitForText("NOTES.TXT  Line 1  Col 1"));
    editor->SendText("new ");
    ASSERT_TRUE(editor->WaitForText("Col 5"));
    editor->Signal(signal);
    // The shell's convention for an end by signal: SIGTERM, 15, gives 143.
    EXPECT_EQ(editor->WaitForExit(), 128 + signal);
    // Allows the copy up to two seconds to appear, 200 polls of 10 ms.
    for (int i = 0; i < 200 && !dir.Read("NOTES.TXT.SAV"); ++i)
      std::this_thread::sleep_for(milliseconds(10));
    ASSERT_TRUE(dir.Read("NOTES.TXT.SAV").has_value());
    // "new " overwrites the first four letters of "first" and leaves the t. The file itself keeps
    // its old text.
    EXPECT_EQ(*dir.Read("NOTES.TXT.SAV"), "new t\nsecond\n");
    EXPECT_EQ(*dir.Read("NOTES.TXT"), "first\nsecond\n");
  }
}

}  // namespace
}  // namespace tavik::e2e
