// What the terminal shows is what the programs meant, frame by frame (the
// harness checks every frame with the screen oracle), in the places the
// screen went wrong before: the editor's block commands, each followed by
// its status row; the viewer on terminals smaller than the screen, where
// every line must be seen while paging, every match found and the last line
// reached; and terminals bigger than the screen, whose status rows stay on
// row 25 and whose area beside and below the screen stays blank.
#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/menu_files.h"
#include "tests/e2e/tmux_session.h"

namespace tavik::e2e {
namespace {

struct Terminal {
  const char* term;
  int columns, rows;
};

std::string Name(const Terminal& t) {
  return std::string(t.term) + " " + std::to_string(t.columns) + "x" + std::to_string(t.rows);
}
void PrintTo(const Terminal& t, std::ostream* out) { *out << Name(t); }

std::string ParamName(const ::testing::TestParamInfo<Terminal>& param) {
  std::string name = Name(param.param);
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

// Polls until the screen is no longer `before`; the new screen.
std::string ScreenAfter(const TmuxSession& session, const std::string& before) {
  std::string screen = session.Screen();
  for (int i = 0; i < 300 && screen == before; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    screen = session.Screen();
  }
  return screen;
}

// Waits for the screen to settle after a key: the same twice, 60 ms apart.
std::string SettledScreen(const TmuxSession& session) {
  std::string screen = session.Screen();
  for (int i = 0; i < 100; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    std::string again = session.Screen();
    if (again == screen) return screen;
    screen = again;
  }
  return screen;
}

// The numbers of the file's lines ("line 17 ...") the screen shows.
std::set<int> LinesShown(const std::string& screen) {
  std::set<int> lines;
  static const std::regex kLine("^line (\\d+) ");
  std::istringstream in(screen);
  std::string row;
  std::smatch match;
  while (std::getline(in, row))
    if (std::regex_search(row, match, kLine)) lines.insert(std::stoi(match[1]));
  return lines;
}

std::string Missing(const std::set<int>& seen, int last) {
  std::string missing;
  for (int line = 1; line <= last; ++line)
    if (!seen.count(line)) missing += " " + std::to_string(line);
  return missing;
}

constexpr int kFileLines = 200;

// A 200-line help file, the word "needle" on three of its lines.
std::string BigHelpFile() {
  std::string text;
  for (int line = 1; line <= kFileLines; ++line) {
    text += "line " + std::to_string(line) + " of the big help file";
    if (line == 24 || line == 77 || line == 150) text += " with a needle in it";
    text += "\r\n";
  }
  return text;
}

void ViewBigFile(const Terminal& t, const std::string& window);

class SmallViewer : public ::testing::TestWithParam<Terminal> {};

// Paging forward from the top to the end and back shows every line; the
// last line can be reached with Down too; every Ctrl-F and Ctrl-N match is
// on the screen, marked. In the whole screen, and in a menu window whose
// prompt line is row 24, which stays in view with the page.
TEST_P(SmallViewer, EveryLineIsSeenEveryMatchShownAndTheLastLineReached) {
  for (const char* window : {"", "TOP=2\r\nBOTTOM=24\r\n"}) {
    SCOPED_TRACE(window);
    ViewBigFile(GetParam(), window);
  }
}

void ViewBigFile(const Terminal& t, const std::string& window) {
  TempDirectory dir;
  dir.Write("MENU.MNU", MenuFile("Big help", "B=BIG.HLP\r\n" + window));
  dir.Write("BIG.HLP", BigHelpFile());
  TmuxSession tavik({TavikProgram(), "M"},
                    {.workingDirectory = dir.Path(),
                     .environment = {{"TAVIK_DRIVE_C", dir.Path()}, {"TERM", t.term}},
                     .columns = t.columns,
                     .rows = t.rows});
  ASSERT_TRUE(tavik.WaitForText("Big help"));
  tavik.SendKeys({"b"});
  ASSERT_TRUE(tavik.WaitForText("line 1 of the big help file"));
  std::string screen = SettledScreen(tavik);
  std::set<int> forward = LinesShown(screen);
  for (int page = 0; page < 30 && !forward.count(kFileLines); ++page) {
    tavik.SendKeys({"NPage"});
    screen = ScreenAfter(tavik, screen);
    std::set<int> shown = LinesShown(screen);
    forward.insert(shown.begin(), shown.end());
  }
  EXPECT_EQ(Missing(forward, kFileLines), "") << "lines never seen paging forward";
  std::set<int> back = LinesShown(screen);
  for (int page = 0; page < 30 && !back.count(1); ++page) {
    tavik.SendKeys({"PPage"});
    screen = ScreenAfter(tavik, screen);
    std::set<int> shown = LinesShown(screen);
    back.insert(shown.begin(), shown.end());
  }
  EXPECT_EQ(Missing(back, kFileLines), "") << "lines never seen paging back";
  EXPECT_NE(screen.find("ESC = RETURN TO MENU"), std::string::npos) << screen;
  ASSERT_TRUE(tavik.FramesShownAsMeant());

  // Ctrl-F from the top, then Ctrl-N twice: each match is on the screen, in
  // the reverse colours.
  for (int match : {24, 77, 150}) {
    std::string before = SettledScreen(tavik);
    if (match == 24) {
      tavik.SendKeys({"C-f"});
      ASSERT_TRUE(tavik.WaitForText("Word to find:"));
      tavik.SendText("needle");
      tavik.SendKeys({"Enter"});
    } else {
      tavik.SendKeys({"C-n"});
    }
    std::string line = "line " + std::to_string(match) + " of the big help file with a ";
    ASSERT_TRUE(tavik.WaitForText(line)) << "match on line " << match;
    SettledScreen(tavik);
    std::set<int> marked = tavik.ColoursAt("needle");
    std::set<int> plain = tavik.ColoursAt(line);
    EXPECT_NE(marked, plain) << "the match on line " << match << " is not marked";
    EXPECT_NE(marked, std::set<int>{-1});
  }
  ASSERT_TRUE(tavik.FramesShownAsMeant());

  // Down to the end: the last line comes onto the screen.
  tavik.SendKeys({"Home"});
  ASSERT_TRUE(tavik.WaitForText("line 1 of the big help file"));
  for (int i = 0; i < kFileLines; ++i) tavik.SendKeys({"Down"});
  EXPECT_TRUE(tavik.WaitForText("line 200 of the big help file"));
  tavik.SendKeys({"Escape"});
  ASSERT_TRUE(tavik.WaitForText("Big help"));
  tavik.SendKeys({"M-x"});
  EXPECT_EQ(tavik.WaitForExit(), 0);
}

INSTANTIATE_TEST_SUITE_P(Sizes, SmallViewer,
                         ::testing::Values(Terminal{"screen", 80, 24}, Terminal{"screen", 60, 20},
                                           Terminal{"xterm-256color", 80, 24},
                                           Terminal{"xterm", 60, 20},
                                           Terminal{"xterm-256color", 80, 25}),
                         ParamName);

class EditorBlocks : public ::testing::TestWithParam<Terminal> {};

// Every block command of Ctrl-K (B, K, H, C, V, Y, R, W) on a shown block of
// a ten-line file: the status line comes back on the last row, and what the
// terminal shows after each equals the editor's screen.
TEST_P(EditorBlocks, TheTerminalShowsTheEditorsScreenAfterEachBlockCommand) {
  const Terminal& t = GetParam();
  TempDirectory dir;
  std::string text;
  for (int line = 1; line <= 10; ++line) text += "line " + std::to_string(line) + "\r\n";
  dir.Write("TEN.TXT", text);
  TmuxSession editor({TavikedProgram(), "TEN.TXT"},
                     {.workingDirectory = dir.Path(),
                      .environment = {{"TAVIK_DRIVE_C", dir.Path()}, {"TERM", t.term}},
                      .columns = t.columns,
                      .rows = t.rows});
  auto status = [](int line) {
    return "TEN.TXT  Line " + std::to_string(line) + "  Col 1  F1=help";
  };
  ASSERT_TRUE(editor.WaitForText(status(1)));
  struct Step {
    std::vector<std::string> keys;
    const char* answer;  // typed at the command's question, if any
    int line;            // where the cursor is afterwards
  } steps[] = {
      {{"Down", "Down", "C-k", "b"}, nullptr, 3},  // lines 3-5 marked
      {{"Down", "Down", "C-k", "k"}, nullptr, 5},
      {{"C-k", "h"}, nullptr, 5},  // hidden, and shown again
      {{"C-k", "h"}, nullptr, 5},
      {{"Down", "Down", "Down", "C-k", "c"}, nullptr, 8},  // copied above line 8
      {{"C-k", "w"}, "part.txt", 8},
      {{"Down", "C-k", "v"}, nullptr, 9},  // moved above line 9
      {{"Up", "Up", "Up", "Up", "Up", "Up", "C-k", "y"}, nullptr, 3},
      {{"C-k", "r"}, "part.txt", 3},
  };
  for (const Step& step : steps) {
    std::string what;
    for (const std::string& key : step.keys) {
      editor.SendKeys({key});
      what += key + " ";
    }
    SCOPED_TRACE(what);
    if (step.answer) {
      ASSERT_TRUE(editor.WaitForText("Name of file"));
      editor.SendText(step.answer);
      editor.SendKeys({"Enter"});
    }
    std::string statusRow = status(step.line) + "  F9=eraseLine  ^WrapOff InsOff ^GrphOff";
    ASSERT_TRUE(
        editor.WaitForRow(t.rows, statusRow.substr(0, static_cast<std::size_t>(t.columns))));
    SettledScreen(editor);
    ASSERT_TRUE(editor.FramesShownAsMeant());
  }
  // The block read back above line 3 is the block written: the text as
  // erase and read left it.
  ASSERT_TRUE(editor.WaitForRow(3, "line 3"));
  editor.Kill();
}

INSTANTIATE_TEST_SUITE_P(Terminals, EditorBlocks,
                         ::testing::Values(Terminal{"screen", 80, 25},
                                           Terminal{"xterm-256color", 80, 25},
                                           Terminal{"xterm", 80, 24},
                                           Terminal{"xterm-256color", 60, 20}),
                         ParamName);

// The rows and columns of the screen beyond 80x25 are blank.
std::string OutsideTheScreen(const std::string& screen) {
  std::string outside;
  std::istringstream in(screen);
  std::string row;
  for (int n = 1; std::getline(in, row); ++n) {
    std::string beyond = n > 25 ? row : row.size() > 80 ? row.substr(80) : "";
    if (beyond.find_first_not_of(' ') != std::string::npos)
      outside += "row " + std::to_string(n) + ": " + beyond + "\n";
  }
  return outside;
}

// A terminal taller and wider than the screen: the status rows on row 25,
// nothing beside or below the screen, also after it was made small and big
// again; the runtime's prompt line and the editor's status row alike.
TEST(BigTerminalE2e, TheStatusRowsStayOnRow25AndTheRestStaysBlank) {
  TempDirectory dir;
  dir.Write("MENU.MNU",
            MenuFile("Wide menu", "E>" + std::string(TavikedProgram()) + " NOTE.TXT\r\n"));
  dir.Write("NOTE.TXT", "a note\r\n");
  TmuxSession tavik({TavikProgram(), "M"},
                    {.workingDirectory = dir.Path(),
                     .environment = {{"TAVIK_DRIVE_C", dir.Path()}, {"TERM", "xterm-256color"}},
                     .columns = 200,
                     .rows = 60});
  ASSERT_TRUE(tavik.WaitForRow(1, "Wide menu"));
  SettledScreen(tavik);
  EXPECT_EQ(OutsideTheScreen(tavik.Screen()), "");
  tavik.SendKeys({"M-r"});
  ASSERT_TRUE(tavik.WaitForRow(25, " File Name:"));
  EXPECT_EQ(tavik.Row(60), "");
  tavik.SendKeys({"Escape"});
  tavik.Resize(60, 20);
  ASSERT_TRUE(tavik.WaitForRow(1, "Wide menu"));
  tavik.Resize(200, 60);
  SettledScreen(tavik);
  EXPECT_EQ(OutsideTheScreen(tavik.Screen()), "") << "left over from the small size";
  ASSERT_TRUE(tavik.FramesShownAsMeant());
  tavik.SendKeys({"M-x"});
  EXPECT_EQ(tavik.WaitForExit(), 0);

  TmuxSession editor({TavikedProgram(), "NOTE.TXT"},
                     {.workingDirectory = dir.Path(),
                      .environment = {{"TAVIK_DRIVE_C", dir.Path()}, {"TERM", "xterm"}},
                      .columns = 132,
                      .rows = 43});
  ASSERT_TRUE(editor.WaitForRow(25,
                                "NOTE.TXT  Line 1  Col 1  F1=help  F9=eraseLine  ^WrapOff "
                                "InsOff ^GrphOff"));
  EXPECT_EQ(editor.Row(43), "");
  EXPECT_EQ(OutsideTheScreen(SettledScreen(editor)), "");
  editor.Resize(80, 24);
  ASSERT_TRUE(editor.WaitForRow(24,
                                "NOTE.TXT  Line 1  Col 1  F1=help  F9=eraseLine  ^WrapOff "
                                "InsOff ^GrphOff"));
  editor.Resize(132, 43);
  ASSERT_TRUE(editor.WaitForRow(25,
                                "NOTE.TXT  Line 1  Col 1  F1=help  F9=eraseLine  ^WrapOff "
                                "InsOff ^GrphOff"));
  EXPECT_EQ(OutsideTheScreen(SettledScreen(editor)), "");
  EXPECT_TRUE(editor.FramesShownAsMeant());
}

}  // namespace
}  // namespace tavik::e2e
