// Both programs on terminals smaller than the PC's screen (80x24, the most
// common default, and 60x20): the prompt line and the status row stay on the
// terminal's last row, the rows above follow the cursor, and a resize in the
// middle of a question keeps it in view. Also what the programs leave on
// standard output and standard error when they refuse to start, and a pasted
// text with CR LF line ends.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/e2e/tmux_session.h"

namespace tavik::e2e {
namespace {

struct Size {
  int columns, rows;
};
constexpr Size kSizes[] = {{80, 24}, {60, 20}};

std::string Cut(std::string text, int columns) {
  if (static_cast<int>(text.size()) > columns) text.resize(static_cast<std::size_t>(columns));
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

std::string Lines(int count, std::string_view prefix) {
  std::string text;
  for (int n = 1; n <= count; ++n) text += std::string(prefix) + std::to_string(n) + "\r\n";
  return text;
}

TEST(SmallTerminalE2e, TheRuntimesPromptsStayOnTheLastRow) {
  for (Size size : kSizes) {
    SCOPED_TRACE(std::to_string(size.columns) + "x" + std::to_string(size.rows));
    TempDirectory dir;
    std::string menu = "Small menu\r\n  K  Kept menu\r\n";
    for (int row = 3; row <= 24; ++row) menu += "\r\n";
    dir.Write("MENU.MNU", menu + "K=KEPT.MNU\r\n");
    std::string kept = "Kept menu screen\r\n";
    for (int row = 2; row <= 24; ++row) kept += "\r\n";
    dir.Write("KEPT.MNU", kept + "#Sesame\r\n");
    dir.Write("NOTE.TXT", "a note read by name\r\n");
    TmuxSession tavik({TavikProgram(), "M"}, {.workingDirectory = dir.Path(),
                                              .environment = {{"TAVIK_DRIVE_C", dir.Path()}},
                                              .columns = size.columns,
                                              .rows = size.rows});
    ASSERT_TRUE(tavik.WaitForRow(1, "Small menu"));
    tavik.SendKeys({"k"});
    ASSERT_TRUE(tavik.WaitForRow(size.rows, " Password:"));
    EXPECT_EQ(tavik.Screen().find("Make this terminal"), std::string::npos);
    tavik.SendText("sesame");
    tavik.SendKeys({"Enter"});
    ASSERT_TRUE(tavik.WaitForRow(1, "Kept menu screen"));
    tavik.SendKeys({"M-r"});
    ASSERT_TRUE(tavik.WaitForRow(size.rows, " File Name:"));
    tavik.SendText("note.txt");
    tavik.SendKeys({"Enter"});
    ASSERT_TRUE(tavik.WaitForRow(1, "a note read by name"));
    tavik.SendKeys({"Escape"});
    ASSERT_TRUE(tavik.WaitForRow(1, "Kept menu screen"));
    tavik.SendKeys({"M-x"});
    EXPECT_EQ(tavik.WaitForExit(), 0);
    EXPECT_EQ(tavik.Screen().find("Make this terminal"), std::string::npos)
        << "no hint left behind";
  }
}

std::string StatusLine(int line, int column) {
  return "MENU.MNU  Line " + std::to_string(line) + "  Col " + std::to_string(column) +
         "  F1=help  F9=eraseLine  ^WrapOff InsOff ^GrphOff";
}

TEST(SmallTerminalE2e, TheEditorsStatusRowQuestionsAndCursorRowAreShown) {
  for (Size size : kSizes) {
    SCOPED_TRACE(std::to_string(size.columns) + "x" + std::to_string(size.rows));
    TempDirectory dir;
    dir.Write("MENU.MNU", Lines(30, "line "));
    TmuxSession editor({TavikedProgram()}, {.workingDirectory = dir.Path(),
                                            .environment = {{"TAVIK_DRIVE_C", dir.Path()},
                                                            {"TAVIK_HELP_DIR", dir.Path()}},
                                            .columns = size.columns,
                                            .rows = size.rows});
    ASSERT_TRUE(editor.WaitForRow(size.rows, "File to edit (ESC=exit):"));
    editor.SendText("menu.mnu");
    editor.SendKeys({"Enter"});
    ASSERT_TRUE(editor.WaitForRow(size.rows, Cut(StatusLine(1, 1), size.columns)));
    EXPECT_EQ(editor.Row(1), "line 1");
    // Down to the page's last row, 24: the rows above follow the cursor.
    for (int i = 0; i < 23; ++i) editor.SendKeys({"Down"});
    ASSERT_TRUE(editor.WaitForRow(size.rows, Cut(StatusLine(24, 1), size.columns)));
    int firstShown = 24 - (size.rows - 1) + 1;
    EXPECT_EQ(editor.Row(1), "line " + std::to_string(firstShown));
    EXPECT_EQ(editor.Row(size.rows - 1), "line 24");
    EXPECT_EQ(editor.CursorState().row, size.rows - 1);
    // And back to the top: rows 1 and on again.
    for (int i = 0; i < 23; ++i) editor.SendKeys({"Up"});
    ASSERT_TRUE(editor.WaitForRow(size.rows, Cut(StatusLine(1, 1), size.columns)));
    EXPECT_EQ(editor.Row(1), "line 1");
    EXPECT_EQ(editor.CursorState().row, 1);
    // The abandon question, whose end holds the cursor.
    editor.SendText("X");
    editor.SendKeys({"Escape"});
    ASSERT_TRUE(editor.WaitForText("without saving the changes you've made?"));
    EXPECT_NE(editor.Row(size.rows).find("without saving the changes you've made?"),
              std::string::npos);
    editor.SendText("y");
    ASSERT_TRUE(editor.WaitForRow(size.rows, "File to edit (ESC=exit):"));
    editor.SendKeys({"Escape"});
    EXPECT_EQ(editor.WaitForExit(), 0);
  }
}

TEST(SmallTerminalE2e, AResizeInTheMiddleOfAQuestionKeepsItInView) {
  TempDirectory dir;
  dir.Write("MENU.MNU", Lines(30, "line "));
  TmuxSession editor(
      {TavikedProgram(), "MENU.MNU"},
      {.workingDirectory = dir.Path(),
       .environment = {{"TAVIK_DRIVE_C", dir.Path()}, {"TAVIK_HELP_DIR", dir.Path()}}});
  ASSERT_TRUE(editor.WaitForRow(25, StatusLine(1, 1)));
  editor.SendText("X");
  editor.SendKeys({"Escape"});
  const std::string question =
      "You want to abandon this file without saving the changes you've made?";
  ASSERT_TRUE(editor.WaitForText(question));
  editor.Resize(80, 24);
  ASSERT_TRUE(editor.WaitForRow(24, question));
  EXPECT_EQ(editor.Row(1), "Xine 1");  // typed over the l
  editor.Resize(80, 25);
  ASSERT_TRUE(editor.WaitForRow(25, question));
  EXPECT_EQ(editor.Row(24), "line 24");
  editor.SendText("n");
  ASSERT_TRUE(editor.WaitForRow(25, StatusLine(1, 2)));
}

TEST(PasteE2e, CrLfLinesPastedIntoTheEditorGiveOneLineEach) {
  TempDirectory dir;
  dir.Write("MENU.MNU", "");
  TmuxSession editor(
      {TavikedProgram(), "MENU.MNU"},
      {.workingDirectory = dir.Path(),
       .environment = {{"TAVIK_DRIVE_C", dir.Path()}, {"TAVIK_HELP_DIR", dir.Path()}}});
  ASSERT_TRUE(editor.WaitForText("MENU.MNU  Line 1  Col 1"));
  // As a terminal sends a paste of a text with CR LF line ends.
  editor.SendBytes("\x1b[200~first\r\nsecond\r\nthird\x1b[201~");
  ASSERT_TRUE(editor.WaitForText("MENU.MNU  Line 3  Col 6"));
  EXPECT_EQ(editor.Row(1), "first");
  EXPECT_EQ(editor.Row(2), "second");
  EXPECT_EQ(editor.Row(3), "third");
  EXPECT_EQ(editor.Row(4), "");
}

// Runs `command` in a pseudo-terminal of its own (util-linux's script), with
// standard error into a file; what it wrote on standard output is kept too.
struct Refusal {
  int exitCode = -1;
  std::string output;  // what reached the terminal
  std::string error;
};

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

Refusal RunInPty(const TempDirectory& dir, const std::string& command) {
  std::string line = "cd '" + dir.Path() + "' && script -q -e -c \"" + command + " 2>'" +
                     dir.Path() + "/err'\" '" + dir.Path() + "/out' </dev/null >/dev/null 2>&1";
  Refusal refusal;
  int status = std::system(line.c_str());
  refusal.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  // script's log has its own first and last lines (and a line end before the
  // last) around what the program wrote.
  std::string log = ReadFile(dir.Path() + "/out");
  std::size_t start = log.find('\n');
  std::size_t end = log.rfind("Script done");
  if (start != std::string::npos && end != std::string::npos && end > start)
    refusal.output = log.substr(start + 1, end - start - 1);
  if (refusal.output.ends_with('\n')) refusal.output.pop_back();
  refusal.error = ReadFile(dir.Path() + "/err");
  return refusal;
}

TEST(RefusalsE2e, OneLineOnStandardErrorAndTheTerminalUntouched) {
  if (std::system("command -v script >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "util-linux's script is not installed";
  TempDirectory dir;
  const std::string tavik = TavikProgram();
  struct Case {
    const char* name;
    std::string command;
    std::string error;
  };
  const Case cases[] = {
      {"no letter", tavik,
       "SYNTAX:  \"TAVIK H\" = Help system\n         \"TAVIK M\" = Menu system\n"
       "Try 'tavik --help' for more information.\n"},
      {"unknown letter", tavik + " X",
       "SYNTAX:  \"TAVIK H\" = Help system\n         \"TAVIK M\" = Menu system\n"
       "Try 'tavik --help' for more information.\n"},
      {"unknown letter, no terminal", tavik + " X </dev/null",
       "SYNTAX:  \"TAVIK H\" = Help system\n         \"TAVIK M\" = Menu system\n"
       "Try 'tavik --help' for more information.\n"},
      {"no menu file", tavik + " M",
       "MENU.MNU not present\ntavik: looked for MENU.MNU in " + dir.Path() +
           ", the current directory.\nTo write a menu of your own: taviked MENU.MNU (its format: "
           "man tavik-menu).\n"},
      {"dumb terminal", "TERM=dumb " + tavik + " M",
       "tavik: this terminal (TERM=dumb) cannot move its cursor: a full-screen program cannot run "
       "on it\n"},
      {"no TERM", "env -u TERM " + tavik + " M",
       "tavik: this terminal (TERM=not set) cannot move its cursor: a full-screen program cannot "
       "run on it\n"},
      {"output not a terminal", tavik + " M >/dev/null",
       "tavik: standard output is not a terminal\n"},
      {"input not a terminal", tavik + " M </dev/null",
       "tavik: standard input is not a terminal\n"},
      {"editor on a dumb terminal", "TERM=dumb " + std::string(TavikedProgram()),
       "taviked: this terminal (TERM=dumb) cannot move its cursor: a full-screen program cannot "
       "run on it\n"},
      {"editor into a file", std::string(TavikedProgram()) + " >/dev/null",
       "taviked: standard output is not a terminal\n"},
  };
  for (const auto& c : cases) {
    Refusal refusal = RunInPty(dir, c.command);
    EXPECT_EQ(refusal.exitCode, 1) << c.name;
    EXPECT_EQ(refusal.error, c.error) << c.name;
    // Nothing at all on the terminal: no screen codes, no cleared screen.
    EXPECT_EQ(refusal.output, "") << c.name;
  }
}

}  // namespace
}  // namespace tavik::e2e
