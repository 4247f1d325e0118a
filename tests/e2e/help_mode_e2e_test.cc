// Help mode in a real terminal: `tavik H` hosts a shell, and Alt-N pops the
// help menus up over whatever runs in it (a prompt, less, vi, top, tavik M),
// after which the screen, colours and cursor are exactly as before and the
// program's keys still work. Also: context help, a password, what does
// nothing in a pop-up, a second copy refused, Alt-X, and output written
// while the pop-up shows.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <thread>

#include "platform/testing/screen_oracle.h"
#include "platform/text_encoding.h"
#include "platform/wide_char.h"
#include "tests/e2e/menu_files.h"
#include "tests/e2e/tmux_session.h"

namespace tavik::e2e {
namespace {

constexpr std::string_view kPopupPrompt = "ESC = QUIT TAVIK HELP";
constexpr std::string_view kPrompt = "help$";  // the prompt, without the blank after it

class HelpModeE2e : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteHelpMenu("");
    dir.Write("PRINTING.HLP", Lines({"How to print: the printing help screen"}));
    dir.Write("MENU.MNU", MenuFile({"Menu mode inside the shell"}, ""));
    std::string text;
    for (int n = 1; n <= 200; ++n) text += "line \x1b[1mbold\x1b[0m " + std::to_string(n) + "\n";
    dir.Write("lines.txt", text);
    text.clear();
    for (int n = 1; n <= 200; ++n) text += "plain line " + std::to_string(n) + "\n";
    dir.Write("plain.txt", text);
    // A shell with line editing and a prompt of our own.
    dir.Write("shell.sh", "#!/bin/sh\nexec bash --norc --noprofile\n");
    std::filesystem::permissions(dir.Path() + "/shell.sh", std::filesystem::perms::owner_all);
  }

  void WriteHelpMenu(std::string_view extraItems) {
    dir.Write("HELP.MNU", MenuFile({"Help test menu", "  P  Printing", "  R  Run a program"},
                                   Lines({"P=PRINTING.HLP", "R>echo ran > RAN.TXT", "=PRINTING"}) +
                                       std::string(extraItems)));
  }

  TmuxSession& Start(int rows = 25) {
    session = std::make_unique<TmuxSession>(
        std::vector<std::string>{TavikProgram(), "H"},
        SessionOptions{.workingDirectory = dir.Path(),
                       .environment = {{"TAVIK_DRIVE_C", dir.Path()},
                                       {"SHELL", dir.Path() + "/shell.sh"},
                                       {"PS1", std::string(kPrompt) + " "},
                                       {"HISTFILE", "/dev/null"},
                                       {"XDG_RUNTIME_DIR", dir.Path()}},
                       .rows = rows});
    EXPECT_TRUE(session->WaitForText("To use TAVIK, press ALT-N"));
    EXPECT_TRUE(session->WaitForText(kPrompt));
    return *session;
  }

  // Types a command line at the shell.
  void Run(std::string_view command) {
    session->SendText(command);
    session->SendKeys({"Enter"});
  }

  ::testing::AssertionResult WaitForCursorColumn(int column) {
    for (int tries = 0; tries < 500; ++tries) {
      if (session->CursorState().column == column) return ::testing::AssertionSuccess();
      std::this_thread::sleep_for(milliseconds(10));
    }
    return ::testing::AssertionFailure()
           << "the cursor stayed in column " << session->CursorState().column;
  }

  // Alt-N, then Esc at the top menu: true when the screen with its colours
  // came back exactly as it was.
  ::testing::AssertionResult PopUpAndClose() {
    std::string before = session->ScreenAsSeen();
    TmuxSession::Cursor cursor = session->CursorState();
    session->SendKeys({"M-n"});
    if (auto shown = session->WaitForText(kPopupPrompt); !shown) return shown;
    session->SendKeys({"Escape"});
    if (auto gone = session->WaitForTextGone(kPopupPrompt); !gone) return gone;
    std::string after = session->ScreenAsSeen();
    TmuxSession::Cursor back = session->CursorState();
    if (after != before) {
      return ::testing::AssertionFailure() << "before:\n" << before << "\nafter:\n" << after;
    }
    if (back.row != cursor.row || back.column != cursor.column || back.visible != cursor.visible) {
      return ::testing::AssertionFailure()
             << "the cursor moved from " << cursor.column << "," << cursor.row << " to "
             << back.column << "," << back.row;
    }
    return ::testing::AssertionSuccess();
  }

  TempDirectory dir;
  std::unique_ptr<TmuxSession> session;
};

TEST_F(HelpModeE2e, TheShellRunsUnderTheBannerAndEndsTheHost) {
  Start();
  EXPECT_NE(session->Screen().find("TAVIK    (TM) Version 1.0"), std::string::npos);
  Run("echo hello from the shell");
  EXPECT_TRUE(session->WaitForText("\nhello from the shell"));
  Run("exit 7");
  EXPECT_EQ(session->WaitForExit(), 7);
  EXPECT_NE(session->TerminalModeAfterExit().find(" icanon"), std::string::npos);
}

TEST_F(HelpModeE2e, OnAnEightyByTwentyFourTerminalTheShellGetsAClearScreenUnderTheBanner) {
  Start(24);
  // The banner goes on through the window for small terminals: no hint for
  // a bigger terminal is left in the shell's screen.
  EXPECT_EQ(session->Screen().find("Make this terminal"), std::string::npos) << session->Screen();
  EXPECT_TRUE(PopUpAndClose());
  EXPECT_EQ(session->Screen().find("Make this terminal"), std::string::npos) << session->Screen();
}

TEST_F(HelpModeE2e, ThePopupOverAPromptLeavesItAsItWas) {
  Start();
  Run("printf '\\033[31mred\\033[0m and plain\\n'");
  ASSERT_TRUE(session->WaitForText("red and plain\nhelp$"));  // and the next prompt
  EXPECT_TRUE(PopUpAndClose());
  Run("echo still here");
  EXPECT_TRUE(session->WaitForText("\nstill here"));
}

TEST_F(HelpModeE2e, ThePopupOverLessLeavesItAndItsCursorKeysWorking) {
  Start();
  Run("less -R lines.txt");
  ASSERT_TRUE(session->WaitForText("lines.txt"));
  ASSERT_TRUE(session->WaitForRow(1, "line bold 1"));
  EXPECT_TRUE(PopUpAndClose());
  session->SendKeys({"Down", "Down"});
  EXPECT_TRUE(session->WaitForRow(1, "line bold 3"));
  session->SendKeys({"q"});
  EXPECT_TRUE(session->WaitForTextGone("line bold 3"));
}

TEST_F(HelpModeE2e, ThePopupOverViOnTheAlternateScreen) {
  Start();
  Run("vi -u NONE -N plain.txt");
  ASSERT_TRUE(session->WaitForText("\"plain.txt\""));
  EXPECT_TRUE(PopUpAndClose());
  session->SendKeys({"Down", "Down"});
  session->SendText("x");  // deletes the first character of line 3
  EXPECT_TRUE(session->WaitForRow(3, "lain line 3"));
  session->SendText(":q!");
  session->SendKeys({"Enter"});
  EXPECT_TRUE(session->WaitForTextGone("lain line 3"));
  EXPECT_TRUE(session->WaitForText(kPrompt));
}

TEST_F(HelpModeE2e, TopComesBackAndGoesOnUpdating) {
  Start();
  Run("top -d 0.3");
  ASSERT_TRUE(session->WaitForText("load average"));
  session->SendKeys({"M-n"});
  ASSERT_TRUE(session->WaitForText(kPopupPrompt));
  session->SendKeys({"Escape"});
  ASSERT_TRUE(session->WaitForTextGone(kPopupPrompt));
  ASSERT_TRUE(session->WaitForText("load average"));
  // Its clock in the first row moves on.
  EXPECT_TRUE(session->WaitForTextGone(session->Row(1)));
  session->SendKeys({"q"});
  EXPECT_TRUE(session->WaitForText(kPrompt));
}

TEST_F(HelpModeE2e, TheWordUnderTheCursorOpensItsHelpScreen) {
  Start();
  session->SendText("lpr printing.txt");
  for (int i = 0; i < 8; ++i) session->SendKeys({"Left"});
  // The shell has moved its cursor onto "printing" before the hotkey comes.
  ASSERT_TRUE(session->WaitForText("lpr printing.txt"));
  std::string line = session->Row(session->CursorState().row);
  ASSERT_TRUE(WaitForCursorColumn(static_cast<int>(line.find("printing.txt")) + 5));
  std::string before = session->ScreenWithColours();
  session->SendKeys({"M-n"});
  ASSERT_TRUE(session->WaitForText("How to print: the printing help screen"));
  session->SendKeys({"Escape"});  // straight back to the program
  ASSERT_TRUE(session->WaitForTextGone("How to print"));
  EXPECT_EQ(session->ScreenWithColours(), before);
}

TEST_F(HelpModeE2e, APasswordIsAskedInThePopup) {
  WriteHelpMenu("#SESAME\r\n");
  Start();
  session->SendKeys({"M-n"});
  ASSERT_TRUE(session->WaitForText("Password:"));
  session->SendText("wrong");
  session->SendKeys({"Enter"});
  session->SendText("sesame");
  session->SendKeys({"Enter"});
  ASSERT_TRUE(session->WaitForText("Help test menu"));
  session->SendKeys({"Escape"});
  EXPECT_TRUE(session->WaitForTextGone("Help test menu"));
}

TEST_F(HelpModeE2e, ProgramsAltDAndAltSDoNothingInThePopup) {
  Start();
  session->SendKeys({"M-n"});
  ASSERT_TRUE(session->WaitForText(kPopupPrompt));
  std::string menu = session->Row(1) + session->Row(2) + session->Row(3);
  session->SendKeys({"r", "M-d", "M-s"});
  // A key that does something afterwards shows the three were read and dropped.
  session->SendKeys({"p"});
  ASSERT_TRUE(session->WaitForText("How to print"));
  EXPECT_FALSE(dir.Read("RAN.TXT"));
  session->SendKeys({"Escape"});
  ASSERT_TRUE(session->WaitForText(kPopupPrompt));
  EXPECT_EQ(session->Row(1) + session->Row(2) + session->Row(3), menu);
  session->SendKeys({"Escape"});
  EXPECT_TRUE(session->WaitForTextGone(kPopupPrompt));
}

TEST_F(HelpModeE2e, ASecondCopyIsRefusedAndTavikMRunsInside) {
  Start();
  Run(std::string(TavikProgram()) + " H");
  ASSERT_TRUE(session->WaitForText("TAVIK can't be loaded again"));
  ASSERT_TRUE(session->WaitForText(kPrompt));
  EXPECT_TRUE(PopUpAndClose());
  Run(std::string(TavikProgram()) + " M");
  ASSERT_TRUE(session->WaitForRow(1, "Menu mode inside the shell"));
  EXPECT_TRUE(PopUpAndClose());
  session->SendKeys({"M-x"});
  EXPECT_TRUE(session->WaitForTextGone("Menu mode inside the shell"));
  EXPECT_TRUE(session->WaitForText(kPrompt));
}

TEST_F(HelpModeE2e, AltXUnloadsThenTheKeyPassesAndANewCopyLoads) {
  Start();
  Run("clear; echo before the pop-up");
  ASSERT_TRUE(session->WaitForText("before the pop-up\nhelp$"));
  std::string before = session->ScreenWithColours();
  std::string socket = dir.Path() + "/tavik-" + std::to_string(session->ProgramPid()) + ".sock";
  EXPECT_TRUE(std::filesystem::exists(socket));
  session->SendKeys({"M-n"});
  ASSERT_TRUE(session->WaitForText(kPopupPrompt));
  session->SendKeys({"M-x"});
  ASSERT_TRUE(session->WaitForTextGone(kPopupPrompt));
  EXPECT_EQ(session->ScreenWithColours(), before);
  EXPECT_FALSE(std::filesystem::exists(socket));
  Run("cat -v");
  session->SendKeys({"M-n", "Enter"});
  EXPECT_TRUE(session->WaitForText("^[n"));
  session->SendKeys({"C-c"});
  Run(std::string(TavikProgram()) + " H");
  EXPECT_TRUE(session->WaitForText("To use TAVIK, press ALT-N"));
}

TEST_F(HelpModeE2e, OutputWrittenDuringThePopupFollowsItWholeAndInOrder) {
  Start();
  Run("clear; while [ ! -e go ]; do sleep 0.05; done; seq 1 1500; echo SEQUENCE-DONE");
  session->SendKeys({"M-n"});
  ASSERT_TRUE(session->WaitForText(kPopupPrompt));
  { std::ofstream(dir.Path() + "/go"); }
  // The shell starts writing while the pop-up shows; what it writes waits.
  // (The prompt line's clock may move on meanwhile: the rows above it are compared.)
  auto menuRows = [this] {
    std::string rows = session->Screen();
    return rows.substr(0, rows.rfind(kPopupPrompt));
  };
  std::string menu = menuRows();
  for (int i = 0; i < 20; ++i)
    EXPECT_FALSE(session->WaitForTextGone(kPopupPrompt, milliseconds(25)));
  EXPECT_EQ(menuRows(), menu);
  session->SendKeys({"Escape"});
  ASSERT_TRUE(session->WaitForText("SEQUENCE-DONE"));
  std::string all = session->Scrollback();
  std::string expected;
  for (int n = 1; n <= 1500; ++n) expected += std::to_string(n) + "\n";
  expected += "SEQUENCE-DONE\n";
  EXPECT_NE(all.find(expected), std::string::npos) << all.substr(0, 2000);
}

TEST_F(HelpModeE2e, AFatalErrorInThePopupLeavesTheShellAndIsToldAgainAtTheEnd) {
  WriteHelpMenu("USER-LOG\r\n");
  std::filesystem::create_directory(dir.Path() + "/TAVIK.LOG");  // the log cannot be written
  Start();
  Run("clear; echo working");
  ASSERT_TRUE(session->WaitForText("working\nhelp$"));
  std::string before = session->ScreenWithColours();
  session->SendKeys({"M-n"});
  ASSERT_TRUE(session->WaitForText("Runtime error"));
  session->SendKeys({"Enter"});
  ASSERT_TRUE(session->WaitForTextGone("Runtime error"));
  EXPECT_EQ(session->ScreenWithColours(), before);
  // The copy is gone: the hotkey reaches the shell, which still works.
  Run("echo still working");
  ASSERT_TRUE(session->WaitForText("\nstill working"));
  Run("exit 3");
  EXPECT_EQ(session->WaitForExit(), 3);
  EXPECT_TRUE(session->WaitForText("Runtime error"));
}

TEST_F(HelpModeE2e, AResizeReachesTheShellAtOnceOrAfterThePopup) {
  Start();
  session->Resize(100, 30);
  Run("stty size");
  ASSERT_TRUE(session->WaitForText("\n30 100"));
  session->SendKeys({"M-n"});
  ASSERT_TRUE(session->WaitForText(kPopupPrompt));
  session->Resize(90, 28);
  ASSERT_TRUE(session->WaitForText(kPopupPrompt));
  session->SendKeys({"Escape"});
  ASSERT_TRUE(session->WaitForTextGone(kPopupPrompt));
  // The signal of the resize may reach the host only after the pop-up has
  // closed; the shell's next look at its size after that finds the new one.
  bool resized = false;
  for (int tries = 0; tries < 20 && !resized; ++tries) {
    Run("clear; stty size");
    resized = session->WaitForRow(1, "28 90", milliseconds(500));
  }
  EXPECT_TRUE(resized) << session->Screen();
}

TEST_F(HelpModeE2e, HangupAndTerminateEndTheHostWith128PlusTheSignal) {
  for (int signal : {SIGTERM, SIGHUP}) {
    Start();
    Run("echo ready");
    ASSERT_TRUE(session->WaitForText("\nready"));
    session->Signal(signal);
    EXPECT_EQ(session->WaitForExit(), 128 + signal) << signal;
    EXPECT_NE(session->TerminalModeAfterExit().find(" icanon"), std::string::npos) << signal;
  }
}

// vim's Esc n: however quickly the n follows, two writes are Esc and n for
// the program, never the hotkey; Esc and n in one write (what a terminal
// sends for Alt-N) pops the help up.
TEST_F(HelpModeE2e, EscThenNIsNeverTheHotkeyAltNInOneWriteIs) {
  Start();
  Run("cat -v");
  for (int gapMs : {5, 30}) {
    session->SendBytes("\x1b");
    std::this_thread::sleep_for(milliseconds(gapMs));
    session->SendText("n");
    session->SendKeys({"Enter"});
    EXPECT_TRUE(session->WaitForText("^[n\n")) << gapMs << " ms\n" << session->Screen();
    EXPECT_FALSE(session->WaitForText(kPopupPrompt, milliseconds(100))) << gapMs << " ms";
  }
  session->SendKeys({"C-c"});
  ASSERT_TRUE(session->WaitForText(kPrompt));
  session->SendBytes("\x1bn");
  ASSERT_TRUE(session->WaitForText(kPopupPrompt));
  session->SendBytes("\x1b");  // a lone Esc closes it
  EXPECT_TRUE(session->WaitForTextGone(kPopupPrompt));
}

// Over a shell the terminal itself keeps the screen: what libvterm cannot
// record (dim, the underline's colour, a column switch's clear) is exactly
// as it was after the pop-up.
TEST_F(HelpModeE2e, OverAShellTheScreenComesBackExactly) {
  Start();
  Run("clear; echo OLD-LINE-1; echo OLD-LINE-2; printf '\\033[?3lNEW after DECCOLM\\n'");
  ASSERT_TRUE(session->WaitForText("NEW after DECCOLM"));
  Run("printf '\\033[2mdim\\033[0m \\033[4;58;5;196mred underline\\033[0m\\n'");
  ASSERT_TRUE(session->WaitForText("red underline\nhelp$"));
  EXPECT_TRUE(PopUpAndClose());
}

TEST_F(HelpModeE2e, TheBannerEndsItsLineSoThePromptStandsOnItsOwn) {
  Start();
  std::string screen = session->Screen();
  std::size_t at = screen.find("To use TAVIK, press ALT-N");
  ASSERT_NE(at, std::string::npos);
  EXPECT_EQ(screen.substr(at, screen.find('\n', at) - at), "To use TAVIK, press ALT-N") << screen;
}

// `text` with blanks after it up to `columns` columns.
std::string Padded(std::string text, std::size_t columns) {
  std::size_t has = ColumnsOfUtf8(text, 200).Size();
  return text + std::string(columns > has ? columns - has : 0, ' ');
}

// What a program wrote in scripts the code page lacks (Russian, Japanese
// over two columns, combining accents) shows around a pop-up's window as it
// was written, and Esc gives the screen back, over less on the alternate
// screen too. A Cyrillic word under the shell's cursor opens its help
// screen, where a Cyrillic word typed at Ctrl-F is found. A resize, which
// paints the pop-up's whole screen again, keeps the program's characters.
TEST_F(HelpModeE2e, AProgramsCharactersInAnyScriptStayAroundThePopup) {
  WriteHelpMenu(
      "LEFT=21\r\nRIGHT=60\r\nTOP=6\r\nBOTTOM=12\r\n=\u043f\u0435\u0447\u0430\u0442\u044c\r\n");
  const std::string kHelpLine =
      "\u041a\u0430\u043a \u043f\u0435\u0447\u0430\u0442\u0430\u0442\u044c: "
      "\u043d\u0430\u0436\u043c\u0438\u0442\u0435 \u043a\u043b\u0430\u0432\u0438\u0448\u0443";
  dir.Write("\u043f\u0435\u0447\u0430\u0442\u044c.HLP", Lines({kHelpLine}));
  // Each row in three parts: left of the window, behind it, right of it.
  struct Row {
    std::string left, behind, right;
  };
  const Row kinds[] = {
      {"\u0421\u044a\u0435\u0448\u044c \u0436\u0435 \u0435\u0449\u0451",
       "\u044d\u0442\u0438\u0445 \u043c\u044f\u0433\u043a\u0438\u0445 "
       "\u0444\u0440\u0430\u043d\u0446\u0443\u0437\u0441\u043a\u0438\u0445 "
       "\u0431\u0443\u043b\u043e\u043a",
       "\u0434\u0430 \u0432\u044b\u043f\u0435\u0439 \u0447\u0430\u044e"},
      {"\u65e5\u672c\u8a9e\u306e\u30c6\u30ad\u30b9\u30c8",
       "\u6f22\u5b57\u3068\u4eee\u540d\u306e\u884c\u304c\u7d9a\u304d\u307e\u3059",
       "\u53f3\u5074\u306e\u7aef\u307e\u3067"},
      {"cafe\u0301 e\u0301te\u0301", "To\u0304kyo\u0304 na\u0308ive combining accents",
       "stay on the letters"},
  };
  std::vector<Row> rows;
  std::string text;
  for (int n = 1; n <= 15; ++n) {
    Row row = kinds[(n - 1) % 3];
    row.left = Padded((n < 10 ? "0" : "") + std::to_string(n) + " " + row.left, 20);
    row.behind = Padded(row.behind, 40);
    rows.push_back(row);
    text += row.left + row.behind + row.right + "\n";
  }
  dir.Write("world.txt", text);
  Start();
  Run("clear; cat world.txt");
  ASSERT_TRUE(session->WaitForRow(16, "help$"));
  // Every row as written, or around the window where it stands (rows 6-12).
  auto shownAround = [&]() -> ::testing::AssertionResult {
    for (int n = 1; n <= 15; ++n) {
      const Row& row = rows[static_cast<std::size_t>(n - 1)];
      std::string shown = session->Row(n);
      bool whole = n < 6 || n > 12;
      bool right = whole ? shown == row.left + row.behind + row.right
                         : shown.starts_with(row.left) && shown.ends_with(row.right);
      if (!right) return ::testing::AssertionFailure() << "row " << n << ": " << shown;
    }
    return ::testing::AssertionSuccess();
  };
  ASSERT_TRUE(shownAround()) << session->Screen();
  std::string before = session->ScreenWithColours();
  session->SendKeys({"M-n"});
  ASSERT_TRUE(session->WaitForText(kPopupPrompt));
  EXPECT_TRUE(shownAround());
  session->SendKeys({"Escape"});
  ASSERT_TRUE(session->WaitForTextGone(kPopupPrompt));
  EXPECT_EQ(session->ScreenWithColours(), before);
  // Over a program on the alternate screen, which the host paints again.
  Run("less world.txt");
  ASSERT_TRUE(session->WaitForRow(25, "world.txt (END)"));
  EXPECT_TRUE(PopUpAndClose());
  session->SendKeys({"q"});
  ASSERT_TRUE(session->WaitForRow(17, "help$"));

  // Context help on a word in Cyrillic: "help$ lpr " is ten columns, the cursor
  // goes onto its third letter.
  Run("clear");
  ASSERT_TRUE(session->WaitForRow(1, "help$"));
  session->SendText("lpr \u043f\u0435\u0447\u0430\u0442\u044c.txt");
  for (int i = 0; i < 8; ++i) session->SendKeys({"Left"});
  ASSERT_TRUE(WaitForCursorColumn(13));
  before = session->ScreenWithColours();
  session->SendKeys({"M-n"});
  ASSERT_TRUE(session->WaitForText(kHelpLine));
  session->SendKeys({"C-f"});
  ASSERT_TRUE(session->WaitForText("Word to find:"));
  session->SendText("\u043a\u043b\u0430\u0432\u0438\u0448\u0443");
  session->SendKeys({"Enter"});
  ASSERT_TRUE(session->WaitForTextGone("Word to find:"));
  std::set<int> marked, plain;
  for (int tries = 0; tries < 100 && marked == plain; ++tries) {
    std::this_thread::sleep_for(milliseconds(20));
    marked = session->ColoursAt("\u043a\u043b\u0430\u0432\u0438\u0448\u0443");
    plain = session->ColoursAt("\u041a\u0430\u043a");
  }
  EXPECT_NE(marked, plain) << "the word found is not marked";
  EXPECT_NE(marked, std::set<int>{-1});
  session->SendKeys({"Escape"});
  ASSERT_TRUE(session->WaitForTextGone(kHelpLine));
  EXPECT_EQ(session->ScreenWithColours(), before);

  // A resize paints the pop-up's screen, the program's part of it included,
  // again. (Sizes other than the first: tmux may hold back a resize to the
  // size a pane started from.)
  session->SendKeys({"C-e", "C-u"});
  Run("clear; cat world.txt");
  ASSERT_TRUE(session->WaitForRow(16, "help$"));
  session->SendKeys({"M-n"});
  ASSERT_TRUE(session->WaitForText(kPopupPrompt));
  EXPECT_TRUE(shownAround());
  for (auto [columns, lines] : {std::pair{90, 30}, std::pair{100, 28}}) {
    session->Resize(columns, lines);
    // The screen reads the same before the repaint as after it: it is let come.
    std::this_thread::sleep_for(milliseconds(200));
    ::testing::AssertionResult shown = shownAround();
    for (int tries = 0; tries < 100 && !shown; ++tries) {
      std::this_thread::sleep_for(milliseconds(20));
      shown = shownAround();
    }
    EXPECT_TRUE(shown) << columns << "x" << lines << "\n" << session->Screen();
  }
  session->SendKeys({"Escape"});
  EXPECT_TRUE(session->WaitForTextGone(kPopupPrompt));
}

// `tavik H` in `directory` on a pty of the test's own in raw mode, as an
// xterm of `columns` x `rows`, with `shell` for its shell: its pid (-1 when
// it cannot start), the pty in `master`.
pid_t StartOnAPty(const std::string& directory, const std::string& shell, int columns, int rows,
                  int& master) {
  struct termios raw {};
  cfmakeraw(&raw);
  struct winsize size {};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  pid_t pid = forkpty(&master, nullptr, &raw, &size);
  if (pid == 0) {
    if (chdir(directory.c_str()) != 0) _exit(126);
    setenv("SHELL", shell.c_str(), 1);
    setenv("TAVIK_DRIVE_C", directory.c_str(), 1);
    setenv("XDG_RUNTIME_DIR", directory.c_str(), 1);
    setenv("PS1", "help$ ", 1);
    setenv("TERM", "xterm", 1);
    execl(TavikProgram(), "tavik", "H", static_cast<char*>(nullptr));
    _exit(127);
  }
  return pid;
}

// `tavik H` on a pty of the test's own, everything it writes decoded by the
// screen oracle: every cell, blanks and colours included, is what a terminal
// shows. A resize is told to the oracle as a terminal takes it: what it
// showed before is kept or moved as that terminal likes (tmux and xterm keep
// the bottom rows and bring back scrolled-off ones), so no cell of it is known.
class OracleTerminal {
 public:
  OracleTerminal(const std::string& directory, int columns, int rows)
      : oracle_(columns, rows),
        pid_(StartOnAPty(directory, directory + "/shell.sh", columns, rows, master_)) {}
  ~OracleTerminal() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
  }
  bool Started() const { return pid_ > 0; }
  void Type(std::string_view bytes) {
    if (write(master_, bytes.data(), bytes.size()) < 0) ADD_FAILURE() << "cannot type";
  }
  // What was written, until `done` holds of the screen and nothing more has
  // come for a while; false when it never held within `wait`.
  template <typename Condition>
  bool ReadUntil(Condition done, milliseconds wait = kDefaultLimit) {
    auto limit = std::chrono::steady_clock::now() + wait;
    while (std::chrono::steady_clock::now() < limit) {
      struct pollfd in = {master_, POLLIN, 0};
      if (poll(&in, 1, 200) <= 0) {
        if (done(oracle_)) return true;  // quiet, and there
        continue;
      }
      char buffer[65536];
      ssize_t n = read(master_, buffer, sizeof buffer);
      if (n <= 0) return done(oracle_);
      oracle_.Feed(std::string_view(buffer, static_cast<std::size_t>(n)));
    }
    return false;
  }
  void Resize(int columns, int rows) {
    ReadUntil([](const ScreenOracle&) { return true; });
    oracle_.Resize(columns, rows);
    oracle_.Forget();
    struct winsize size {};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    ioctl(master_, TIOCSWINSZ, &size);
  }
  const ScreenOracle& Oracle() const { return oracle_; }

 private:
  ScreenOracle oracle_;
  int master_ = -1;  // (before pid_, which starts the program on it)
  pid_t pid_ = -1;
};

// Row `row` of a screen as its glyphs.
std::string RowText(const ShownScreen& screen, int row) {
  std::string text;
  for (int column = 1; column <= screen.columns; ++column)
    AppendUtf8(text, screen.At(row, column).glyph);
  return text;
}

// The pop-up's prompt line stands on one of the rows shown.
bool PopupShows(const ScreenOracle& oracle) {
  for (int row = 1; row <= oracle.Rows(); ++row)
    if (RowText(oracle.Screen(), row).find(kPopupPrompt) != std::string::npos) return true;
  return false;
}

// The prompt row `meant` was copied from a screen shown earlier: the clock
// and the date on it may have moved on since, so from the date's first digit
// on, where the two rows differ only in a character of a date or a time in
// the same colours, the row shown now is taken.
void TakeTheClockOf(const ShownScreen& shown, ShownScreen& meant, int row) {
  auto digit = [](char32_t glyph) { return glyph >= U'0' && glyph <= U'9'; };
  auto ofTheClock = [&](char32_t glyph) {
    return digit(glyph) || glyph == U':' || glyph == U'/' || glyph == U' ' || glyph == U'A' ||
           glyph == U'P';
  };
  int from = 1;
  while (from <= meant.columns && !digit(meant.At(row, from).glyph)) ++from;
  for (int column = from; column <= meant.columns && column <= shown.columns; ++column) {
    ShownCell& cell = meant.At(row, column);
    ShownCell now = shown.At(row, column);
    if (ofTheClock(cell.glyph) && ofTheClock(now.glyph)) {
      now.glyph = cell.glyph;
      if (now == cell) cell.glyph = shown.At(row, column).glyph;
    }
  }
}

// A resize while the pop-up shows draws it again whole at the new size:
// smaller, the prompt line on the terminal's last row under a window of the
// rows above it; larger, the PC's screen at the top-left corner with blanks
// in the terminal's own colours beside and below it. Every cell is checked.
TEST_F(HelpModeE2e, AResizeWhileThePopupShowsDrawsItAgainWhole) {
  std::string menu = "Help test menu\r\n  P  Printing\r\n  R  Run a program\r\n";
  for (int row = 4; row <= 24; ++row) menu += "menu line " + std::to_string(row) + "\r\n";
  dir.Write("HELP.MNU", menu + "P=PRINTING.HLP\r\nFOREGROUND=14\r\nBACKGROUND=1\r\n");
  OracleTerminal terminal(dir.Path(), 80, 25);
  ASSERT_TRUE(terminal.Started());
  auto rowReads = [](int row, std::string_view text) {
    return [row, text](const ScreenOracle& oracle) {
      return row <= oracle.Rows() && RowText(oracle.Screen(), row).find(text) != std::string::npos;
    };
  };
  ASSERT_TRUE(terminal.ReadUntil(rowReads(1, "TAVIK")));
  ASSERT_TRUE(terminal.ReadUntil(
      [](const ScreenOracle& o) { return o.Screen().cursorVisible && o.Screen().cursorRow > 3; }));
  terminal.Type("\x1bn");
  ASSERT_TRUE(terminal.ReadUntil(rowReads(25, kPopupPrompt)));
  const ShownScreen popup = terminal.Oracle().Screen();
  ASSERT_NE(RowText(popup, 1).find("Help test menu"), std::string::npos);
  ASSERT_EQ(RowText(popup, 1).find(kPopupPrompt), std::string::npos);

  // Smaller: a window of rows 1-24 above row 25.
  terminal.Resize(80, 20);
  EXPECT_TRUE(terminal.ReadUntil(rowReads(20, kPopupPrompt)));
  ShownScreen small = terminal.Oracle().Screen();
  int first = 1;
  while (first <= 5 && RowText(popup, first) != RowText(small, 1)) ++first;
  ShownScreen meant = small;
  for (int row = 1; row <= 19; ++row)
    for (int column = 1; column <= 80; ++column)
      meant.At(row, column) = popup.At(first + row - 1, column);
  for (int column = 1; column <= 80; ++column) meant.At(20, column) = popup.At(25, column);
  meant.cursorVisible = popup.cursorVisible;
  TakeTheClockOf(small, meant, 20);
  EXPECT_EQ(DiffScreens(small, meant), "") << "rows " << first << "-" << first + 18;

  // Larger: the whole screen, and blanks around it.
  terminal.Resize(100, 30);
  EXPECT_TRUE(terminal.ReadUntil(rowReads(25, kPopupPrompt)));
  ShownScreen large = terminal.Oracle().Screen();
  meant = large;
  for (int row = 1; row <= 30; ++row)
    for (int column = 1; column <= 100; ++column)
      meant.At(row, column) = row <= 25 && column <= 80 ? popup.At(row, column) : ShownCell{};
  meant.cursorVisible = popup.cursorVisible;
  TakeTheClockOf(large, meant, 25);
  EXPECT_EQ(DiffScreens(large, meant), "");
  // Esc still closes it.
  terminal.Type("\x1b");
  EXPECT_TRUE(terminal.ReadUntil([](const ScreenOracle& oracle) { return !PopupShows(oracle); }));
}

// A window in the colours the docs recommend (dark on grey): its frames
// reach the PC's ordinary cells with a pen that merely looks like theirs
// (reverse video over dark on grey), over cells the program wrote in the
// terminal's own colours. Every cell of the program's screen comes back as
// it was, on a terminal of the PC's size and on a larger one.
TEST_F(HelpModeE2e, OverAFullScreenProgramEveryCellComesBackInItsOwnColours) {
  std::string menu = "Help test menu\r\n  P  Printing\r\n";
  for (int row = 3; row <= 24; ++row) menu += "\r\n";
  dir.Write("HELP.MNU", menu + "P=PRINTING.HLP\r\nFOREGROUND=0\r\nBACKGROUND=7\r\n");
  for (auto [columns, rows] : {std::pair{80, 25}, std::pair{100, 30}}) {
    OracleTerminal terminal(dir.Path(), columns, rows);
    ASSERT_TRUE(terminal.Started());
    ASSERT_TRUE(terminal.ReadUntil([](const ScreenOracle& o) {
      return o.Screen().cursorVisible && o.Screen().cursorRow > 3;
    }));
    terminal.Type("less -R lines.txt\r");
    ASSERT_TRUE(terminal.ReadUntil([](const ScreenOracle& o) {
      return RowText(o.Screen(), 1).find("line bold 1") != std::string::npos;
    }));
    const ShownScreen before = terminal.Oracle().Screen();
    terminal.Type("\x1bn");
    ASSERT_TRUE(terminal.ReadUntil(PopupShows)) << columns << "x" << rows;
    terminal.Type("\x1b");
    ASSERT_TRUE(terminal.ReadUntil([&](const ScreenOracle& o) { return !PopupShows(o); }))
        << columns << "x" << rows << "\n"
        << DiffScreens(terminal.Oracle().Screen(), before);
    EXPECT_EQ(DiffScreens(terminal.Oracle().Screen(), before), "") << columns << "x" << rows;
  }
}

TEST_F(HelpModeE2e, TerminateDuringAPopupGivesTheScreenBackFirst) {
  for (int signal : {SIGTERM, SIGHUP}) {
    Start();
    Run("clear; echo before the pop-up");
    ASSERT_TRUE(session->WaitForText("before the pop-up\nhelp$"));
    session->SendKeys({"M-n"});
    ASSERT_TRUE(session->WaitForText(kPopupPrompt));
    session->Signal(signal);
    EXPECT_EQ(session->WaitForExit(), 128 + signal) << signal;
    EXPECT_EQ(session->Screen().find(kPopupPrompt), std::string::npos) << session->Screen();
    EXPECT_NE(session->Screen().find("before the pop-up"), std::string::npos) << session->Screen();
    EXPECT_TRUE(session->CursorState().visible) << signal;
  }
}

// vttest's screens of cursor movements (menu 1) and screen features (menu
// 2): under tavik H they show exactly as in a plain tmux pane, and each comes
// back exactly after a pop-up over it. (On the alternate screen, where the
// host paints the screen again from its record, the record shows five of
// them as xterm does and tmux does not: tmux is no reference there.)
TEST_F(HelpModeE2e, VttestScreensPassThroughAndComeBackAfterAPopup) {
  if (!std::filesystem::exists("/usr/bin/vttest")) GTEST_SKIP() << "vttest is not installed";
  dir.Write("vttest.sh", "#!/bin/sh\nexec vttest\n");
  std::filesystem::permissions(dir.Path() + "/vttest.sh", std::filesystem::perms::owner_all);
  TmuxSession plain({"vttest"}, SessionOptions{.workingDirectory = dir.Path(), .rows = 24});
  session = std::make_unique<TmuxSession>(
      std::vector<std::string>{TavikProgram(), "H"},
      SessionOptions{.workingDirectory = dir.Path(),
                     .environment = {{"TAVIK_DRIVE_C", dir.Path()},
                                     {"SHELL", dir.Path() + "/vttest.sh"},
                                     {"XDG_RUNTIME_DIR", dir.Path()}},
                     .rows = 24});
  constexpr std::string_view kMenu = "Enter choice number";
  ASSERT_TRUE(plain.WaitForText(kMenu));
  ASSERT_TRUE(session->WaitForText(kMenu));
  // The screen once nothing more comes.
  auto settled = [](const TmuxSession& terminal) {
    std::string screen = terminal.ScreenWithColours();
    for (int tries = 0; tries < 50; ++tries) {
      std::this_thread::sleep_for(milliseconds(60));
      std::string again = terminal.ScreenWithColours();
      if (again == screen) return screen;
      screen = again;
    }
    return screen;
  };
  int screens = 0;
  for (const char* menu : {"1", "2"}) {
    for (TmuxSession* terminal : {&plain, session.get()}) {
      terminal->SendText(menu);
      terminal->SendKeys({"Enter"});
    }
    for (int step = 0; step < 30; ++step) {
      std::string shown = settled(plain);
      std::string hosted = settled(*session);
      EXPECT_EQ(hosted, shown) << "menu " << menu << ", screen " << step;
      if (shown.find(kMenu) != std::string::npos) break;  // back at the menu
      EXPECT_TRUE(PopUpAndClose()) << "menu " << menu << ", screen " << step;
      ++screens;
      for (TmuxSession* terminal : {&plain, session.get()}) terminal->SendKeys({"Enter"});
    }
  }
  EXPECT_GE(screens, 10);
}

// What the host writes to its terminal, read from a raw pty of our own: the
// bytes of a 100 MB cat come through unchanged, none lost, none added.
TEST(HelpModeThroughput, ACatOf100MegabytesReachesTheTerminalByteForByte) {
  TempDirectory dir;
  std::mt19937 random(11);
  std::string data;
  data.reserve(100u << 20);
  const std::string pieces[] = {"\x1b[1;31m", "\x1b[0m",   "\xc3\xa9",         "\xe2\x94\x80", "\t",
                                "\x1b[K",     "\x1b[2;5H", "\x1b]0;title\x07", "\r\n"};
  while (data.size() < (100u << 20)) {
    std::size_t length = 10 + random() % 90;
    for (std::size_t i = 0; i < length; ++i) data += static_cast<char>('!' + random() % 90);
    data += pieces[random() % std::size(pieces)];
  }
  dir.Write("data.txt", data);
  dir.Write("HELP.MNU", std::string(24, '\n'));
  const std::string start = "\x01\x02START\x02\x01", stop = "\x01\x02STOP\x02\x01";
  dir.Write("cat.sh",
            "#!/bin/sh\nstty -opost\nprintf '\\001\\002START\\002\\001'\ncat data.txt\n"
            "printf '\\001\\002STOP\\002\\001'\n");
  std::filesystem::permissions(dir.Path() + "/cat.sh", std::filesystem::perms::owner_all);

  int master = -1;
  pid_t pid = StartOnAPty(dir.Path(), dir.Path() + "/cat.sh", 80, 25, master);
  ASSERT_GE(pid, 0);
  std::string written;
  written.reserve(data.size() + 65536);
  char buffer[65536];
  while (true) {
    struct pollfd in = {master, POLLIN, 0};
    if (poll(&in, 1, 120000) <= 0) break;  // two minutes without a byte: it has stopped
    ssize_t n = read(master, buffer, sizeof buffer);
    if (n <= 0) break;
    written.append(buffer, static_cast<std::size_t>(n));
  }
  close(master);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  std::size_t from = written.find(start);
  std::size_t to = written.rfind(stop);
  ASSERT_NE(from, std::string::npos);
  ASSERT_NE(to, std::string::npos);
  from += start.size();
  ASSERT_GE(to, from);
  EXPECT_EQ(to - from, data.size());
  EXPECT_TRUE(written.compare(from, to - from, data) == 0) << "the bytes differ";
}

}  // namespace
}  // namespace tavik::e2e
