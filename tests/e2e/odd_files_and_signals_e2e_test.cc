// The programs against what could hang or end them: files that are no
// regular files, a signal in the middle of a long read, and bursts of Ctrl-C
// and Ctrl-\ around a program item of a menu that cannot be left.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>

#include "tests/e2e/menu_files.h"
#include "tests/e2e/tmux_session.h"

namespace tavik::e2e {
namespace {

namespace fs = std::filesystem;

bool HasWord(const std::string& sttyOutput, const std::string& word) {
  std::string padded = " " + sttyOutput + " ";
  for (char& c : padded)
    if (c == '\n' || c == ';') c = ' ';
  return padded.find(" " + word + " ") != std::string::npos;
}

// Polls until the program has `name` open: it is then inside the read.
::testing::AssertionResult WaitUntilOpen(const TmuxSession& session, const std::string& name) {
  auto deadline = std::chrono::steady_clock::now() + kDefaultLimit;
  while (std::chrono::steady_clock::now() < deadline) {
    if (int pid = session.ProgramPid(); pid > 0) {
      std::error_code error;
      for (const auto& entry :
           fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error))
        if (fs::read_symlink(entry.path(), error).filename() == name)
          return ::testing::AssertionSuccess();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return ::testing::AssertionFailure() << "the program never opened " << name;
}

class OddFilesE2e : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.Write("MENU.MNU",
              MenuFile("Odd files menu", "Z=ZERO.HLP\r\nF=PIPE.HLP\r\nA=ABOUT.HLP\r\n"));
    dir.Write("ABOUT.HLP", "about line 1\r\n");
    ASSERT_EQ(symlink("/dev/zero", (dir.Path() + "/ZERO.HLP").c_str()), 0);
    ASSERT_EQ(mkfifo((dir.Path() + "/PIPE.HLP").c_str(), 0644), 0);
  }

  std::unique_ptr<TmuxSession> Start(std::vector<std::string> command) {
    return std::make_unique<TmuxSession>(
        std::move(command),
        SessionOptions{.workingDirectory = dir.Path(),
                       // The refusals stay for 0.6 seconds: long enough to be seen.
                       .environment = {{"TAVIK_DRIVE_C", dir.Path()},
                                       {"TAVIK_HELP_DIR", dir.Path()},
                                       {"TAVIK_DELAY_SCALE", "0.2"}}});
  }

  TempDirectory dir;
};

TEST_F(OddFilesE2e, ADeviceAndAFifoAreRefusedAsAMissingFileIs) {
  auto tavik = Start({TavikProgram(), "M"});
  ASSERT_TRUE(tavik->WaitForRow(1, "Odd files menu"));
  for (const char* key : {"z", "f"}) {
    tavik->SendKeys({key});
    std::string message = std::string(*key == 'z' ? "ZERO" : "PIPE") + ".HLP file missing...";
    ASSERT_TRUE(tavik->WaitForText(message)) << key;
    ASSERT_TRUE(tavik->WaitForTextGone(message)) << key;
    ASSERT_TRUE(tavik->WaitForRow(1, "Odd files menu")) << key;
  }
  // Alt-R names any file: the same refusal.
  tavik->SendKeys({"M-r"});
  ASSERT_TRUE(tavik->WaitForText(" File Name:"));
  tavik->SendText("pipe.hlp");
  tavik->SendKeys({"Enter"});
  ASSERT_TRUE(tavik->WaitForText("PIPE.HLP file missing..."));
  // The menu still works.
  tavik->SendKeys({"a"});
  ASSERT_TRUE(tavik->WaitForRow(1, "about line 1"));
  tavik->SendKeys({"Escape"});
  ASSERT_TRUE(tavik->WaitForRow(1, "Odd files menu"));
  tavik->SendKeys({"M-x"});
  EXPECT_EQ(tavik->WaitForExit(), 0);

  // The editor: the question for a missing file, and Y answered in words.
  for (const char* name : {"ZERO.HLP", "PIPE.HLP"}) {
    auto editor = Start({TavikedProgram(), name});
    ASSERT_TRUE(editor->WaitForText(std::string("Cannot find ") + name + " -- open it?")) << name;
    editor->SendKeys({"y"});
    ASSERT_TRUE(editor->WaitForText(std::string(name) + " cannot be written")) << name;
    editor->SendKeys({"x"});  // the refusal stands until a key
    ASSERT_TRUE(editor->WaitForText("File to edit (ESC=exit):")) << name;
    editor->SendKeys({"Escape"});
    EXPECT_EQ(editor->WaitForExit(), 0) << name;
  }
  EXPECT_TRUE(fs::is_fifo(dir.Path() + "/PIPE.HLP"));
  EXPECT_TRUE(fs::is_symlink(dir.Path() + "/ZERO.HLP"));
}

// A file of a terabyte of zeros and no line end: reading its first line takes
// minutes. A termination is served within a frame of the read; the bound of
// the wait only keeps a loaded machine from failing the test.
TEST_F(OddFilesE2e, ATerminationEndsALongReadAtOnceWithTheTerminalBack) {
  int fd = open((dir.Path() + "/BIG.HLP").c_str(), O_WRONLY | O_CREAT, 0644);
  ASSERT_GE(fd, 0);
  bool made = ftruncate(fd, off_t{1} << 40) == 0;
  close(fd);
  if (!made) GTEST_SKIP() << "this filesystem holds no sparse file of a terabyte";
  dir.Write("MENU.MNU", MenuFile("Odd files menu", "B=BIG.HLP\r\n"));

  struct Case {
    const char* name;
    std::vector<std::string> command;
    int signal;
  };
  const Case cases[] = {
      {"viewer", {TavikProgram(), "M"}, SIGTERM},
      {"editor", {TavikedProgram(), "BIG.HLP"}, SIGTERM},
      {"editor, Ctrl-C from outside", {TavikedProgram(), "BIG.HLP"}, SIGINT},
  };
  for (const Case& c : cases) {
    auto session = Start(c.command);
    if (c.command[0] == TavikProgram()) {
      ASSERT_TRUE(session->WaitForRow(1, "Odd files menu")) << c.name;
      session->SendKeys({"b"});
    }
    ASSERT_TRUE(WaitUntilOpen(*session, "BIG.HLP")) << c.name;
    session->Signal(c.signal);
    EXPECT_EQ(session->WaitForExit(std::chrono::seconds(10)), 128 + c.signal) << c.name;
    std::string mode = session->TerminalModeAfterExit();
    for (const char* flag : {"icanon", "echo", "isig"})
      EXPECT_TRUE(HasWord(mode, flag)) << c.name << ": " << flag << "\n" << mode;
  }
}

// A kiosk: no Alt-X, no Alt-D. Ctrl-C and Ctrl-\ reach the program as keys
// while its menus are shown, and as signals while a child has the terminal.
class KioskE2e : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.Write("MENU.MNU", MenuFile("Kiosk menu",
                                   "Q>sh QUICK.BAT\r\nS>sh SLEEPY.BAT\r\n"
                                   "NO-ALT-X\r\nNO-ALT-D\r\n"));
    dir.Write("QUICK.BAT", "exec sleep 0.01\n");
    // The child runs on the normal screen, where keys typed during earlier
    // runs were echoed: its line starts on a line of its own.
    dir.Write("SLEEPY.BAT", "echo; echo child running; exec sleep 600\n");
    session = std::make_unique<TmuxSession>(
        std::vector<std::string>{TavikProgram(), "M"},
        SessionOptions{.workingDirectory = dir.Path(),
                       .environment = {{"TAVIK_DRIVE_C", dir.Path()}}});
    ASSERT_TRUE(session->WaitForRow(1, "Kiosk menu"));
  }

  TempDirectory dir;
  std::unique_ptr<TmuxSession> session;
};

TEST_F(KioskE2e, BurstsOfCtrlCAndCtrlBackslashAroundAProgramItem) {
  TmuxSession& tavik = *session;
  // Each burst starts the item and goes on, a key at a time, while the child
  // starts, runs and ends, and while the menu comes back: some keys come as
  // keys to the menus, some as signals while the child has the terminal.
  std::thread others([&tavik] {
    for (int i = 0; i < 300; ++i) tavik.SendBytes(i % 2 ? "\x1c" : "\x03");
  });
  for (int burst = 0; burst < 150; ++burst) tavik.SendBytes("q");
  others.join();
  tavik.SendKeys({"M-x"});
  ASSERT_TRUE(tavik.WaitForRow(1, "Kiosk menu"));
  // One more run, whose end is seen: everything before it has been served.
  tavik.SendText("s");
  ASSERT_TRUE(tavik.WaitForText("child running"));
  tavik.SendBytes("\x03");
  ASSERT_TRUE(tavik.WaitForRow(1, "Kiosk menu"));
  EXPECT_FALSE(tavik.Ended()) << tavik.Screen();
  EXPECT_TRUE(HasWord(tavik.TerminalMode(), "-icanon"));
}

TEST_F(KioskE2e, TheChildGetsItsOwnCtrlCAndCtrlBackslash) {
  TmuxSession& tavik = *session;
  for (const char* key : {"\x03", "\x1c"}) {
    tavik.SendText("s");
    ASSERT_TRUE(tavik.WaitForText("child running"));
    tavik.SendBytes(key);
    // The sleep of ten minutes ends at once; the menu is back.
    ASSERT_TRUE(tavik.WaitForRow(1, "Kiosk menu"));
    ASSERT_TRUE(tavik.WaitForTextGone("child running"));
  }
  EXPECT_FALSE(tavik.Ended());
}

// Started from a shell with job control, as a user starts it: Ctrl-Z while
// a program item runs stops neither the runtime nor, for good, the item, so
// the shell never gets the terminal back from the kiosk.
TEST(KioskFromAShellE2e, CtrlZWhileAProgramItemRunsLeavesNothing) {
  TempDirectory dir;
  dir.Write("MENU.MNU", MenuFile("Kiosk menu", "S>sh SLEEPY.BAT\r\nNO-ALT-X\r\nNO-ALT-D\r\n"));
  dir.Write("SLEEPY.BAT", "echo; echo child running; exec sleep 600\n");
  TmuxSession shell({"bash", "--norc", "--noprofile", "-i"},
                    {.workingDirectory = dir.Path(),
                     .environment = {{"TAVIK_DRIVE_C", dir.Path()}, {"PS1", "shell$ "}}});
  ASSERT_TRUE(shell.WaitForText("shell$"));
  shell.SendText(std::string(TavikProgram()) + " M");
  shell.SendKeys({"Enter"});
  ASSERT_TRUE(shell.WaitForRow(1, "Kiosk menu"));
  shell.SendText("s");
  ASSERT_TRUE(shell.WaitForText("child running"));
  shell.SendBytes("\x1a");
  // The shell would say the job stopped and show its prompt; the item goes
  // on instead, and Ctrl-C ends it as before.
  EXPECT_FALSE(shell.WaitForText("Stopped", milliseconds(1000))) << shell.Screen();
  shell.SendBytes("\x03");
  ASSERT_TRUE(shell.WaitForRow(1, "Kiosk menu")) << shell.Screen();
  EXPECT_EQ(shell.Screen().find("shell$"), std::string::npos) << shell.Screen();
}

}  // namespace
}  // namespace tavik::e2e
