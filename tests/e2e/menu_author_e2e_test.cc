// What a new menu author meets, with the real programs: tavik --check on the
// demo and on faulty files (no terminal), F8 in the editor, the editor's
// Alt-D DIR and a directory given as the file, End in a shown file, and the
// terminal sent ASCII only.
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/e2e/menu_files.h"
#include "tests/e2e/tmux_session.h"

namespace tavik::e2e {
namespace {

// The exit code stays -1 unless the shell ends normally, so a run that never finished cannot pass
// for one of the expected codes 0, 1 and 2.
struct Outcome {
  int exitCode = -1;
  std::string out;
  std::string err;
};

// `arguments` of tavik run in `dir` with no terminal at all.
Outcome RunTavik(const TempDirectory& dir, const std::string& arguments) {
  // The `cd` makes relative names in `arguments` resolve inside `dir`. The shell splits
  // `arguments`, so a caller quotes any path in it. The output files are truncated on each run, so
  // several runs can share one directory.
  std::string line = "cd '" + dir.Path() + "' && '" + TavikProgram() + "' " + arguments +
                     " </dev/null >'" + dir.Path() + "/.out' 2>'" + dir.Path() + "/.err'";
  int status = std::system(line.c_str());
  Outcome outcome;
  // std::system returns a wait status, not an exit code; WEXITSTATUS means something only when
  // WIFEXITED holds.
  outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  outcome.out = dir.Read(".out").value_or("");
  outcome.err = dir.Read(".err").value_or("");
  return outcome;
}

TEST(MenuAuthorE2e, CheckTellsFaultsAsFileLineMessageWithoutATerminal) {
  TempDirectory demo;
  // RunTavik writes .out and .err into the directory it runs in, so the check works on a copy of
  // the demo.
  demo.CopyFrom(DemoDirectory());
  Outcome clean = RunTavik(demo, "--check");
  EXPECT_EQ(clean.exitCode, 0) << clean.out << clean.err;
  // Exit code 0 does not mean silence: notes may be printed, but no other kind of line. Empty
  // output passes too.
  std::istringstream lines(clean.out);
  for (std::string line; std::getline(lines, line);)
    EXPECT_NE(line.find(": note: "), std::string::npos) << line;

  TempDirectory dir;
  dir.Write("MENU.MNU", MenuFile("Faults", Lines({"Q ls -l", "BACKGROUND = 1", "USER-LOG please",
                                                  "Y=NOPE.MNU", "G>no-such-command -x",
                                                  "K>echo this command is longer than it may be",
                                                  "@1730backup.sh"})));
  Outcome faulty = RunTavik(dir, "--check");
  EXPECT_EQ(faulty.exitCode, 1);
  EXPECT_EQ(faulty.out,
            "MENU.MNU:25: ignored: no item (= or > in column 2), password (#), timed run (@), "
            "context keyword (=), comment ({) or setting\n"
            "MENU.MNU:26: ignored: write BACKGROUND= with no blank before the = sign\n"
            "MENU.MNU:27: ignored: USER-LOG must stand alone on its line, with nothing after it, "
            "not even a blank\n"
            "MENU.MNU:28: the sub-menu 'NOPE.MNU' is missing\n"
            "MENU.MNU:28: note: the key Y is also chosen by Shift-F6 at a menu\n"
            "MENU.MNU:29: 'no-such-command' is not found: no command of the shell, and no program "
            "on the PATH or in the directory the menus start in\n"
            "MENU.MNU:30: the command is cut to 29 characters: 'han it may be' is left out\n"
            "MENU.MNU:31: column 6 is dropped before the command runs, and holds 'b': put a blank "
            "there\n"
            "MENU.MNU:31: 'ackup.sh' is not found: no command of the shell, and no program on the "
            "PATH or in the directory the menus start in\n");

  // A file named from elsewhere is shown by the path it was given.
  Outcome named = RunTavik(demo, "--check '" + dir.Path() + "/MENU.MNU'");
  EXPECT_EQ(named.exitCode, 1);
  // rfind with position 0 matches only at the start, so this tests for a prefix.
  EXPECT_EQ(named.out.rfind(dir.Path() + "/MENU.MNU:25: ignored", 0), 0u) << named.out;

  // Exit code 2 stands apart from 1: there was no file to check, whether a named one or, in an
  // empty directory, the default.
  Outcome unreadable = RunTavik(dir, "--check NONE.MNU");
  EXPECT_EQ(unreadable.exitCode, 2);
  EXPECT_EQ(unreadable.err, "tavik: NONE.MNU cannot be read\n");
  TempDirectory empty;
  EXPECT_EQ(RunTavik(empty, "--check").exitCode, 2);
}

TEST(MenuAuthorE2e, F8InTheEditorShowsEachFindingInTurn) {
  TempDirectory dir;
  dir.Write("MENU.MNU", MenuFile("Faults", Lines({"USER-LOG please", "S=SUB.MNU"})));
  TmuxSession editor(
      {TavikedProgram(), "MENU.MNU"},
      {.workingDirectory = dir.Path(), .environment = {{"TAVIK_DRIVE_C", dir.Path()}}});
  ASSERT_TRUE(editor.WaitForText("F1=help"));
  editor.SendKeys({"F8"});
  // Two faulty lines make three findings, since one line can give several. The expected text stops
  // before the ", not even a blank" that --check prints for the same fault.
  ASSERT_TRUE(editor.WaitForRow(
      25, "[1/3] 25: ignored: USER-LOG must stand alone on its line, with nothing after it"));
  editor.SendKeys({"F8"});
  ASSERT_TRUE(editor.WaitForRow(25, "[2/3] 26: the sub-menu 'SUB.MNU' is missing"));
  editor.SendKeys({"Escape"});
  ASSERT_TRUE(editor.WaitForText("MENU.MNU  Line 1  Col 1"));
  EXPECT_EQ(editor.Row(1), "Faults");
}

TEST(MenuAuthorE2e, TheEditorsDirExampleWorksAndADirectoryIsSaidToBeOne) {
  TempDirectory dir;
  // The name is in lower case while the pattern typed below is in capitals, so DIR must match
  // without regard to case.
  dir.Write("menu.mnu", "lower case\r\n");
  dir.Write("DOCS/NOTE.TXT", "note\r\n");
  TmuxSession editor({TavikedProgram()}, {.workingDirectory = dir.Path(),
                                          .environment = {{"TAVIK_DRIVE_C", dir.Path()}}});
  ASSERT_TRUE(editor.WaitForText("File to edit (ESC=exit):"));
  // The help screen's own example.
  ASSERT_TRUE(editor.WaitForText("ALT-D = enter DOS command, such as \"DIR *.MNU\""));
  editor.SendKeys({"M-d"});
  ASSERT_TRUE(editor.WaitForText("DOS command:"));
  editor.SendText("DIR *.MNU");
  editor.SendKeys({"Enter"});
  ASSERT_TRUE(editor.WaitForText("To continue, press"));
  EXPECT_NE(editor.Screen().find("menu.mnu"), std::string::npos) << editor.Screen();
  EXPECT_EQ(editor.Screen().find("not found"), std::string::npos) << editor.Screen();
  editor.SendKeys({"Enter"});
  ASSERT_TRUE(editor.WaitForText("File to edit (ESC=exit):"));
  editor.SendText("DOCS");
  editor.SendKeys({"Enter"});
  ASSERT_TRUE(editor.WaitForRow(25, "DOCS is a directory -- give the name of a file in it"));
  ASSERT_TRUE(editor.WaitForText("File to edit (ESC=exit):"));
}

TEST(MenuAuthorE2e, EndShowsTheLastPageOfAShownFile) {
  TempDirectory dir;
  std::string text;
  for (int n = 1; n <= 5000; ++n) text += "line " + std::to_string(n) + "\r\n";
  dir.Write("BIG.TXT", text);
  // O gives the End key an item to choose at the menu, while in the shown file the same key goes
  // to the last page.
  dir.Write("MENU.MNU", MenuFile("Viewer", "B=BIG.TXT\r\nO=NOTES.TXT\r\n"));
  dir.Write("NOTES.TXT", "the notes\r\n");
  TmuxSession tavik({TavikProgram(), "M"}, {.workingDirectory = dir.Path(),
                                            .environment = {{"TAVIK_DRIVE_C", dir.Path()}}});
  ASSERT_TRUE(tavik.WaitForRow(1, "Viewer"));
  tavik.SendKeys({"b"});
  ASSERT_TRUE(tavik.WaitForRow(1, "line 1"));
  tavik.SendKeys({"End"});
  ASSERT_TRUE(tavik.WaitForRow(24, "line 5000"));
  EXPECT_EQ(tavik.Row(1), "line 4977");
  tavik.SendKeys({"Up"});
  ASSERT_TRUE(tavik.WaitForRow(1, "line 4976"));
  tavik.SendKeys({"PPage"});
  ASSERT_TRUE(tavik.WaitForRow(1, "line 4952"));
  tavik.SendKeys({"Home"});
  ASSERT_TRUE(tavik.WaitForRow(1, "line 1"));
  tavik.SendKeys({"NPage"});
  ASSERT_TRUE(tavik.WaitForRow(1, "line 25"));
  // At the menu End still chooses the item O.
  tavik.SendKeys({"Escape"});
  ASSERT_TRUE(tavik.WaitForRow(1, "Viewer"));
  tavik.SendKeys({"End"});
  ASSERT_TRUE(tavik.WaitForRow(1, "the notes"));
}

TEST(MenuAuthorE2e, TheTerminalCanBeSentAsciiOnly) {
  TempDirectory demo;
  demo.CopyFrom(DemoDirectory());
  TmuxSession tavik({TavikProgram(), "M"},
                    {.workingDirectory = demo.Path(),
                     .environment = {{"TAVIK_DRIVE_C", demo.Path()}, {"TAVIK_CHARSET", "ASCII"}}});
  // The notice must be seen before its going is awaited; a screen not yet drawn lacks it too.
  ASSERT_TRUE(tavik.WaitForText("Press ALT-F1 for information"));
  ASSERT_TRUE(tavik.WaitForTextGone("Press ALT-F1 for information"));
  std::string screen = tavik.Screen();
  // Proves that something was drawn, because the loop below would also pass on an empty screen.
  EXPECT_NE(screen.find("+="), std::string::npos) << screen;
  // The unsigned type matters: where char is signed, bytes from 0x80 up would be negative and pass
  // the comparison.
  for (unsigned char c : screen) EXPECT_LT(c, 0x80) << screen;
}

}  // namespace
}  // namespace tavik::e2e
