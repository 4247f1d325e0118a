// The end-to-end harness: runs a program in a detached 80 x 25 tmux session,
// types at it and reads its screen back, as a user at a real terminal would.
//
// A test in tests/e2e/NAME_e2e_test.cc (picked up by the build on its own):
//
//   TempDirectory dir;
//   dir.Write("MENU.MNU", "...");
//   TmuxSession tavik({TavikProgram(), "M"}, {.workingDirectory = dir.Path(),
//                                             .environment = {{"TAVIK_DRIVE_C", dir.Path()}}});
//   ASSERT_TRUE(tavik.WaitForText("Main menu"));
//   tavik.SendKeys({"Down", "Enter"});    // tmux key names: Up, F1, M-x, C-c, Escape, BSpace...
//   tavik.SendText("hello");              // literal characters
//   tavik.SendBytes("\x1b[1;5D");         // raw bytes, exactly as a terminal would send them
//   EXPECT_EQ(tavik.Row(3), "  1  Word processor");
//   tavik.SendKeys({"M-x"});
//   EXPECT_EQ(tavik.WaitForExit(), 0);
//
// Every frame the programs send is checked: they log each frame's bytes and
// the screen it was meant to show (TAVIK_FRAME_LOG), and when the session
// ends the screen oracle decodes the bytes as a terminal does and compares
// every cell of every frame, blanks and their colours included; a frame that
// shows anything else fails the test. TAVIK_E2E_CHECK_FRAMES=0 turns this off;
// TAVIK_E2E_KEEP_FRAMES=DIR keeps the log of a failing program there.
// TAVIK_E2E_TERM=NAME sets TERM for the programs (tmux's own "screen" has
// eight colours and no back-colour erase; xterm-256color has both).
//
// After the program ends the pane stays open showing what the program left,
// cursor and modes included. Each session has its own tmux server (a socket in its own temporary
// directory), so tests run in parallel and never touch the user's tmux.
// TAVIK_DELAY_SCALE is 0.01 unless the test sets it, so the programs' own
// waits are short. Waits poll the screen; they never sleep for long.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <initializer_list>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavik::e2e {

// The programs under test and the demo content, as the build names them.
const char* TavikProgram();
const char* TavikedProgram();
const char* TermtestProgram();
const char* DemoDirectory();

// A fresh directory, removed with everything in it at the end of the test.
class TempDirectory {
 public:
  TempDirectory();
  ~TempDirectory();
  TempDirectory(const TempDirectory&) = delete;
  TempDirectory& operator=(const TempDirectory&) = delete;

  const std::string& Path() const { return path_; }
  // Writes a file below the directory ("MENU.MNU", "DOCS/NOTE.TXT"), making
  // its directories; the bytes exactly as given.
  void Write(std::string_view relativePath, std::string_view bytes) const;
  // A file's bytes; nullopt when it does not exist.
  std::optional<std::string> Read(std::string_view relativePath) const;
  // Copies the files and folders of `directory` in (e.g. DemoDirectory()).
  void CopyFrom(const std::string& directory) const;

 private:
  std::string path_;
};

struct SessionOptions {
  std::string workingDirectory;  // empty: the test's own
  // Added to the test's environment; TAVIK_DELAY_SCALE=0.01 unless given here.
  std::vector<std::pair<std::string, std::string>> environment;
  // Removed from the environment (e.g. "NO_COLOR").
  std::vector<std::string> unset;
  int columns = 80;
  int rows = 25;
  // Whether every frame is checked (see above); the tests that hand the
  // terminal to programs of their own may need to say no.
  bool checkFrames = true;
};

using std::chrono::milliseconds;
inline constexpr milliseconds kDefaultLimit{15000};

class TmuxSession {
 public:
  // Starts `command` (program and arguments, not a shell line).
  explicit TmuxSession(std::vector<std::string> command, SessionOptions options = {});
  // Kills the session and its server.
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  // tmux key names, one key each: "Up", "F10", "Enter", "Escape", "M-x", "C-Left", "a";
  // Insert is "IC", Delete "DC", PgUp "PPage", PgDn "NPage", Backspace "BSpace".
  void SendKeys(std::initializer_list<std::string_view> keys);
  // Literal text, each character typed as itself (UTF-8 stays UTF-8).
  void SendText(std::string_view text);
  // Pastes the text as a terminal does (marked as a paste when the program
  // asked for that).
  void Paste(std::string_view text);
  // Raw bytes as a terminal sends them, for sequences tmux has no name for.
  void SendBytes(std::string_view bytes);

  // The visible screen: one line a row, trailing blanks removed, each ended by '\n'.
  std::string Screen() const;
  // Row `row` (1-based), trailing blanks removed.
  std::string Row(int row) const;
  // The lines scrolled off the top and the screen below them, one line a
  // row, trailing blanks removed.
  std::string Scrollback() const;
  // The screen with the colours and attributes as SGR escape sequences (capture-pane -e).
  std::string ScreenWithColours() const;
  // The same capture as each printed cell shows: its character with the
  // colours and attributes it shows in, a blank with its background alone.
  // Two captures that differ only in codes no printed cell shows (tmux
  // carries the pen from row to row and lists no cell an erase cleared)
  // come out alike.
  std::string ScreenAsSeen() const;
  // The SGR codes in force where `text` first shows: the foreground (30-37,
  // 90-97) and background (40-47, 100-107) unless the terminal's own, and
  // 1 bold, 5 blink, 7 reverse. {-1} when the text is not on the screen.
  // E.g. {93, 44} for yellow on blue (PC attribute 0x1E), {30, 47} for 0x70.
  // Reverse video of two colours is given as the colours it shows, swapped.
  std::set<int> ColoursAt(std::string_view text) const;
  // The cursor's 1-based column and row, and whether it is shown.
  struct Cursor {
    int column = 0;
    int row = 0;
    bool visible = false;
  };
  Cursor CursorState() const;

  // Polls the screen until `text` shows somewhere on it; fails showing the screen.
  ::testing::AssertionResult WaitForText(std::string_view text,
                                         milliseconds limit = kDefaultLimit) const;
  // Polls until row `row` reads exactly `text` (trailing blanks removed).
  ::testing::AssertionResult WaitForRow(int row, std::string_view text,
                                        milliseconds limit = kDefaultLimit) const;
  // Polls until `text` is no longer on the screen.
  ::testing::AssertionResult WaitForTextGone(std::string_view text,
                                             milliseconds limit = kDefaultLimit) const;

  // Waits for the program to end; its exit code, or nullopt when it went on
  // past the limit.
  std::optional<int> WaitForExit(milliseconds limit = kDefaultLimit) const;
  bool Ended() const;
  // What `stty -a` says of the pane's terminal now (raw mode shows "-icanon").
  std::string TerminalMode() const;
  // What `stty -a` said right after the program ended (is the terminal back
  // in its normal mode?); empty before.
  std::string TerminalModeAfterExit() const;

  // Whether every frame sent so far showed what it was meant to (see above);
  // the session checks this again when it ends.
  ::testing::AssertionResult FramesShownAsMeant() const;

  // Changes the terminal's size (the program gets SIGWINCH).
  void Resize(int columns, int rows);
  // Sends a signal to the program.
  void Signal(int signal) const;
  // The program's process id (0 when unknown).
  int ProgramPid() const;

  void Kill();

 private:
  std::string Tmux(std::vector<std::string> arguments, bool check = true) const;

  std::string directory_;  // socket, exit-code file and frame logs
  std::string socket_;
  bool alive_ = false;
  bool checkFrames_ = false;
  mutable bool framesFailed_ = false;  // reported once
};

}  // namespace tavik::e2e
