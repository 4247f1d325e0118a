// The runtime in a real xterm with its default settings, on a virtual X
// display (Xvfb), typed at with xdotool as a user's keyboard would. A default
// xterm sends Alt-X as an 8-bit character unless the program asks for Esc
// before the key; the menus must still be left with Alt-X. Skipped, with the
// reason, where Xvfb, xterm or xdotool is missing or no display can start.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/tmux_session.h"

namespace tavik::e2e {
namespace {

using Clock = std::chrono::steady_clock;

bool OnPath(const std::string& program) {
  return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Polls until `done` holds or the limit passes.
template <typename Condition>
bool WaitUntil(Condition done, std::chrono::seconds limit = std::chrono::seconds(20)) {
  auto deadline = Clock::now() + limit;
  while (Clock::now() < deadline) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return done();
}

pid_t Spawn(const std::vector<std::string>& argv, int outputFd = -1) {
  pid_t pid = fork();
  if (pid == 0) {
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(outputFd >= 0 ? outputFd : null, 1);
    dup2(null, 2);
    setpgid(0, 0);
    std::vector<char*> args;
    for (const std::string& word : argv) args.push_back(const_cast<char*>(word.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  return pid;
}

void Stop(pid_t pid) {
  if (pid <= 0) return;
  kill(-pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
}

// A virtual X display of its own, on a display number the server picks.
class VirtualDisplay {
 public:
  VirtualDisplay() {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = Spawn({"Xvfb", "-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "1024x768x24"},
                 fds[1]);
    close(fds[1]);
    std::string number;
    char c;
    // The server writes its display number once it is ready for clients.
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (!number.empty()) name_ = ":" + number;
  }
  ~VirtualDisplay() { Stop(pid_); }
  const std::optional<std::string>& Name() const { return name_; }

 private:
  pid_t pid_ = -1;
  std::optional<std::string> name_;
};

TEST(XtermE2e, AltXLeavesTheMenusInADefaultXterm) {
  for (const char* program : {"Xvfb", "xterm", "xdotool"}) {
    if (!OnPath(program)) GTEST_SKIP() << program << " is not installed";
  }
  VirtualDisplay display;
  if (!display.Name()) GTEST_SKIP() << "Xvfb could not start a display";
  TempDirectory dir;
  std::string menu = "Menu in an xterm\r\n";
  for (int row = 2; row <= 24; ++row) menu += "\r\n";
  dir.Write("MENU.MNU", menu);
  setenv("DISPLAY", display.Name()->c_str(), 1);
  // The xterm keeps a log of what it was sent, so the test can see the menu
  // come; no resources are loaded, so its settings are the defaults.
  std::string script = "cd '" + dir.Path() + "' && TAVIK_DELAY_SCALE=0.01 TAVIK_DRIVE_C='" +
                       dir.Path() + "' '" + TavikProgram() + "' M; echo $? > '" + dir.Path() +
                       "/exit'; exec sleep 600";
  // (the window stays after the program, until the test ends it)
  pid_t xterm = Spawn(
      {"xterm", "-l", "-lf", dir.Path() + "/log", "-geometry", "80x25", "-e", "sh", "-c", script});
  bool menuShown = WaitUntil(
      [&] { return ReadFile(dir.Path() + "/log").find("Menu in an xterm") != std::string::npos; });
  if (!menuShown) {
    int status = 0;
    bool xtermGone = waitpid(xterm, &status, WNOHANG) == xterm;
    std::string log = ReadFile(dir.Path() + "/log");
    if (!xtermGone) Stop(xterm);
    unsetenv("DISPLAY");
    // An xterm that ends before it shows anything (no fonts, say) is the machine's lack.
    if (xtermGone && log.empty()) GTEST_SKIP() << "xterm could not start on the virtual display";
    FAIL() << "the menu did not reach the xterm; its log:\n" << log;
  }
  // The keyboard of the X server (XTEST), into the focused xterm.
  int typed = std::system(
      ("xdotool search --sync --class xterm windowfocus --sync key --clearmodifiers alt+x >'" +
       dir.Path() + "/xdotool' 2>&1")
          .c_str());
  EXPECT_EQ(typed, 0) << ReadFile(dir.Path() + "/xdotool");
  bool ended = WaitUntil([&] { return !ReadFile(dir.Path() + "/exit").empty(); });
  EXPECT_TRUE(ended) << "Alt-X did not end tavik M";
  if (ended) {
    EXPECT_EQ(ReadFile(dir.Path() + "/exit"), "0\n");
  }
  // What the program asked of the xterm, and put back at the end.
  std::string log = ReadFile(dir.Path() + "/log");
  EXPECT_NE(log.find("\x1b[?1036h\x1b[?1039h"), std::string::npos);
  EXPECT_NE(log.find("\x1b[?1036r\x1b[?1039r"), std::string::npos);
  Stop(xterm);
  unsetenv("DISPLAY");
}

// Help mode's hotkey in a real xterm: Esc and then n typed 5 ms or 30 ms
// apart reach the program as Esc and n, never the pop-up; Alt-N pops it up
// and Esc closes it at once.
TEST(XtermE2e, EscThenNIsNeverTheHotkeyAltNIs) {
  for (const char* program : {"Xvfb", "xterm", "xdotool"}) {
    if (!OnPath(program)) GTEST_SKIP() << program << " is not installed";
  }
  VirtualDisplay display;
  if (!display.Name()) GTEST_SKIP() << "Xvfb could not start a display";
  TempDirectory dir;
  dir.Write("HELP.MNU", std::string(24, '\n') + "Help in an xterm\r\n");
  dir.Write("shell.sh", "#!/bin/sh\nexec cat -v\n");
  chmod((dir.Path() + "/shell.sh").c_str(), 0700);
  setenv("DISPLAY", display.Name()->c_str(), 1);
  std::string script = "cd '" + dir.Path() + "' && TAVIK_DRIVE_C='" + dir.Path() +
                       "' XDG_RUNTIME_DIR='" + dir.Path() + "' SHELL='" + dir.Path() +
                       "/shell.sh' '" + TavikProgram() + "' H; exec sleep 600";
  pid_t xterm = Spawn(
      {"xterm", "-l", "-lf", dir.Path() + "/log", "-geometry", "80x25", "-e", "sh", "-c", script});
  auto logHas = [&](std::string_view text) {
    return WaitUntil([&] { return ReadFile(dir.Path() + "/log").find(text) != std::string::npos; },
                     std::chrono::seconds(5));
  };
  if (!logHas("press ALT-N")) {
    int status = 0;
    bool xtermGone = waitpid(xterm, &status, WNOHANG) == xterm;
    std::string log = ReadFile(dir.Path() + "/log");
    if (!xtermGone) Stop(xterm);
    unsetenv("DISPLAY");
    if (xtermGone && log.empty()) GTEST_SKIP() << "xterm could not start on the virtual display";
    FAIL() << "tavik H did not reach the xterm; its log:\n" << log;
  }
  auto type = [&](const std::string& keys) {
    return std::system(("xdotool search --sync --class xterm windowfocus --sync key "
                        "--clearmodifiers " +
                        keys + " >'" + dir.Path() + "/xdotool' 2>&1")
                           .c_str());
  };
  for (const char* delay : {"5", "30"}) {
    EXPECT_EQ(type(std::string("--delay ") + delay + " Escape n Return"), 0)
        << ReadFile(dir.Path() + "/xdotool");
    EXPECT_TRUE(logHas(std::string("^[n"))) << delay << " ms";
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(ReadFile(dir.Path() + "/log").find("QUIT TAVIK HELP"), std::string::npos)
        << delay << " ms: the pop-up came";
    // The next round looks for its own echo.
    std::ofstream(dir.Path() + "/log", std::ios::trunc);
  }
  EXPECT_EQ(type("alt+n"), 0);
  EXPECT_TRUE(logHas("QUIT TAVIK HELP")) << "Alt-N did not pop the help up";
  EXPECT_EQ(type("Escape"), 0);
  EXPECT_TRUE(logHas("\x1b[?1047l")) << "Esc did not close the pop-up";
  Stop(xterm);
  unsetenv("DISPLAY");
}

}  // namespace
}  // namespace tavik::e2e
