// The runtime in a real xterm with its default settings, on a virtual X
// display (Xvfb), typed at with xdotool as a user's keyboard would, and
// photographed with xwd. A default xterm sends Alt-X as an 8-bit character
// unless the program asks for Esc before the key; the menus must still be
// left with Alt-X. What the screen oracle takes an erase to leave is what
// this xterm shows, and the demo's help screen has no black bars. Skipped,
// with the reason, where Xvfb, xterm, xdotool or xwd is missing or no
// display can start.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/testing/screen_oracle.h"
#include "tests/e2e/tmux_session.h"

namespace tavik::e2e {
namespace {

using Clock = std::chrono::steady_clock;

bool OnPath(const std::string& program) {
  return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}

// The first of `programs` not on the PATH; empty when all are.
std::string Lacking(std::initializer_list<const char*> programs) {
  for (const char* program : programs) {
    if (!OnPath(program)) return program;
  }
  return "";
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

// After the xterm's first output did not come: the xterm is stopped, DISPLAY
// unset and `log` given what it showed; true when it ended having shown
// nothing (no fonts, say), which is the machine's lack, not the program's.
bool XtermCouldNotStart(pid_t xterm, const std::string& logPath, std::string& log) {
  int status = 0;
  bool xtermGone = waitpid(xterm, &status, WNOHANG) == xterm;
  log = ReadFile(logPath);
  if (!xtermGone) Stop(xterm);
  unsetenv("DISPLAY");
  return xtermGone && log.empty();
}

TEST(XtermE2e, AltXLeavesTheMenusInADefaultXterm) {
  if (std::string lacking = Lacking({"Xvfb", "xterm", "xdotool"}); !lacking.empty())
    GTEST_SKIP() << lacking << " is not installed";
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
    std::string log;
    if (XtermCouldNotStart(xterm, dir.Path() + "/log", log))
      GTEST_SKIP() << "xterm could not start on the virtual display";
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
  if (std::string lacking = Lacking({"Xvfb", "xterm", "xdotool"}); !lacking.empty())
    GTEST_SKIP() << lacking << " is not installed";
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
    std::string log;
    if (XtermCouldNotStart(xterm, dir.Path() + "/log", log))
      GTEST_SKIP() << "xterm could not start on the virtual display";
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

// A picture of a window taken with xwd, and the cells of the xterm in it
// (xterm's inner border is 2 pixels wide).
class Screenshot {
 public:
  static std::optional<Screenshot> Take(const std::string& window, const std::string& path,
                                        int columns, int rows) {
    if (std::system(("xwd -silent -id " + window + " -out '" + path + "'").c_str()) != 0)
      return std::nullopt;
    Screenshot shot;
    shot.bytes_ = ReadFile(path);
    if (shot.bytes_.size() < 100) return std::nullopt;
    auto field = [&](int i) { return shot.Big(static_cast<std::size_t>(i) * 4); };
    shot.width_ = static_cast<int>(field(4));
    shot.height_ = static_cast<int>(field(5));
    shot.lsbFirst_ = field(7) == 0;
    shot.bytesPerLine_ = field(12);
    shot.data_ = field(0) + field(19) * 12;
    int border = static_cast<int>(field(24));
    if (field(11) != 32) return std::nullopt;  // 24-bit colour in 32-bit pixels
    shot.left_ = border + 2;
    shot.top_ = border + 2;
    shot.cellWidth_ = (static_cast<int>(field(20)) - 4) / columns;
    shot.cellHeight_ = (static_cast<int>(field(21)) - 4) / rows;
    if (shot.data_ + shot.bytesPerLine_ * static_cast<uint32_t>(shot.height_) > shot.bytes_.size())
      return std::nullopt;
    return shot;
  }

  // The colour of a pixel, 0xRRGGBB.
  uint32_t Pixel(int x, int y) const {
    std::size_t at =
        data_ + static_cast<std::size_t>(y) * bytesPerLine_ + static_cast<std::size_t>(x) * 4;
    uint32_t value = lsbFirst_ ? Little(at) : Big(at);
    return value & 0xFFFFFF;
  }
  // The colour of every pixel of the cell when it has only one (a blank).
  std::optional<uint32_t> BlankCell(int row, int column) const {
    int x0 = left_ + (column - 1) * cellWidth_, y0 = top_ + (row - 1) * cellHeight_;
    uint32_t colour = Pixel(x0, y0);
    for (int y = y0; y < y0 + cellHeight_; ++y)
      for (int x = x0; x < x0 + cellWidth_; ++x)
        if (Pixel(x, y) != colour) return std::nullopt;
    return colour;
  }

 private:
  uint32_t Big(std::size_t at) const {
    uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<uint8_t>(bytes_[at + i]);
    return value;
  }
  uint32_t Little(std::size_t at) const {
    uint32_t value = 0;
    for (std::size_t i = 4; i > 0; --i)
      value = value << 8 | static_cast<uint8_t>(bytes_[at + i - 1]);
    return value;
  }

  std::string bytes_;
  int width_ = 0, height_ = 0;
  bool lsbFirst_ = true;
  uint32_t bytesPerLine_ = 0;
  std::size_t data_ = 0;
  int left_ = 0, top_ = 0, cellWidth_ = 1, cellHeight_ = 1;
};

// An 80x25 xterm with its default settings running `script` (a shell line),
// its log of what it was sent kept in `log`.
class XtermWindow {
 public:
  XtermWindow(const std::string& script, const std::string& log)
      : pid_(Spawn({"xterm", "-l", "-lf", log, "-geometry", "80x25", "-e", "sh", "-c", script})) {}
  ~XtermWindow() { Stop(pid_); }
  // The window's id, once it is mapped.
  std::string Window() const {
    int fds[2];
    if (pipe(fds) != 0) return {};
    pid_t search =
        Spawn({"xdotool", "search", "--sync", "--onlyvisible", "--class", "xterm"}, fds[1]);
    close(fds[1]);
    std::string id;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') id += c;
    close(fds[0]);
    int status = 0;
    waitpid(search, &status, 0);
    return id;
  }

 private:
  pid_t pid_;
};

bool HasXTools(std::string& missing) {
  for (const char* program : {"Xvfb", "xterm", "xdotool", "xwd"}) {
    if (!OnPath(program)) {
      missing = program;
      return false;
    }
  }
  return true;
}

// The screen oracle's rule, that an erase leaves the background colour alone
// (no reverse video, no bold), and scrolls and the alternate screen with it,
// against what the real xterm shows: every blank cell of the screen in the
// colour the oracle says, read off the screenshot through a row of written
// blanks in each of the 16 colours.
TEST(XtermE2e, TheOraclesEraseRuleIsWhatXtermShows) {
  std::string missing;
  if (!HasXTools(missing)) GTEST_SKIP() << missing << " is not installed";
  VirtualDisplay display;
  if (!display.Name()) GTEST_SKIP() << "Xvfb could not start a display";
  TempDirectory dir;
  std::string bytes = "\x1b[?25l";
  auto row = [&](int n, std::string_view sequence) {
    bytes += "\x1b[m\x1b[" + std::to_string(n) + "H" + std::string(sequence);
  };
  row(1, "\x1b[37;40;7mAB\x1b[K");  // reverse video, as the renderer drew dark on light
  row(2, "\x1b[30;47mAB\x1b[K");
  row(3, "\x1b[1;5;33;44mAB\x1b[K");
  row(4, "\x1b[7mAB\x1b[K");
  row(5, "\x1b[97;104mAB\x1b[K");
  row(6, "\x1b[7;45;37mAB\x1b[K");
  row(7, "\x1b[42m\x1b[2K");
  row(8, "\x1b[3G\x1b[7;43m\x1b[5X");
  // Rows 10-12 as a region scrolled up, then down, in two colours.
  row(10, "one\r\ntwo\r\nthree\x1b[10;12r\x1b[12H\x1b[41m\n\x1b[10H\x1b[7;46;30m\x1bM\x1b[r");
  row(14, "\x1b[7;44;31m\x1b[J");              // rows 14-25: erased to the end of the screen
  for (int colour = 0; colour < 16; ++colour)  // written blanks, for each colour's pixels
    row(16,
        "\x1b[" + std::to_string(colour * 2 + 1) + "G\x1b[48;5;" + std::to_string(colour) + "m  ");
  row(18, "\x1b[mwritten in the default colours:\x1b[20H   ");
  bytes += "\x1b[m\x1b[?25l";
  dir.Write("bytes", bytes);
  ScreenOracle oracle(80, 25);
  oracle.Feed(bytes);
  setenv("DISPLAY", display.Name()->c_str(), 1);
  XtermWindow xterm("cat '" + dir.Path() + "/bytes'; echo > '" + dir.Path() + "/shown'; sleep 600",
                    dir.Path() + "/log");
  bool shown = WaitUntil([&] { return !ReadFile(dir.Path() + "/shown").empty(); });
  std::string window = xterm.Window();
  unsetenv("DISPLAY");
  if (!shown || window.empty()) GTEST_SKIP() << "xterm could not start on the virtual display";
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // drawn
  setenv("DISPLAY", display.Name()->c_str(), 1);
  auto shot = Screenshot::Take(window, dir.Path() + "/shot.xwd", 80, 25);
  unsetenv("DISPLAY");
  ASSERT_TRUE(shot) << "no screenshot";
  std::map<int, uint32_t> pixelOf;
  for (int colour = 0; colour < 16; ++colour)
    pixelOf[colour] = shot->BlankCell(16, colour * 2 + 1).value_or(0xFFFFFFFF);
  pixelOf[kTerminalBackground] = shot->BlankCell(20, 2).value_or(0xFFFFFFFF);
  int blanks = 0;
  for (int r = 1; r <= 25; ++r) {
    for (int c = 1; c <= 80; ++c) {
      ShownCell cell = oracle.At(r, c);
      if (cell.glyph != U' ' || r == 16) continue;
      ++blanks;
      auto pixel = shot->BlankCell(r, c);
      ASSERT_TRUE(pixel) << "row " << r << " column " << c << " is no blank in the xterm";
      ASSERT_TRUE(pixelOf.count(cell.background)) << cell.background;
      EXPECT_EQ(*pixel, pixelOf[cell.background])
          << "row " << r << " column " << c << ": the oracle says background " << cell.background;
    }
  }
  EXPECT_GT(blanks, 1500);
  EXPECT_EQ(pixelOf[0], 0x000000u) << "the erase under reverse video is black in xterm too";
}

// The demo's help screen in a default xterm (TERM=xterm: eight colours,
// back-colour erase): the menus' black on light grey, and every blank cell of
// the text area in that grey, none black.
TEST(XtermE2e, TheDemoHelpScreenHasNoBlackBars) {
  std::string missing;
  if (!HasXTools(missing)) GTEST_SKIP() << missing << " is not installed";
  VirtualDisplay display;
  if (!display.Name()) GTEST_SKIP() << "Xvfb could not start a display";
  TempDirectory dir;
  dir.CopyFrom(DemoDirectory());
  setenv("DISPLAY", display.Name()->c_str(), 1);
  std::string script = "cd '" + dir.Path() + "' && TAVIK_DELAY_SCALE=0.01 TAVIK_DRIVE_C='" +
                       dir.Path() + "' '" + TavikProgram() + "' M; exec sleep 600";
  XtermWindow xterm(script, dir.Path() + "/log");
  bool menu = WaitUntil(
      [&] { return ReadFile(dir.Path() + "/log").find("Welcome to the") != std::string::npos; });
  std::string window = menu ? xterm.Window() : "";
  if (!menu || window.empty()) {
    unsetenv("DISPLAY");
    GTEST_SKIP() << "xterm could not start on the virtual display";
  }
  int typed = std::system(("xdotool windowfocus --sync " + window + " key h").c_str());
  EXPECT_EQ(typed, 0);
  bool help = WaitUntil([&] {
    return ReadFile(dir.Path() + "/log").find("How to use these menus") != std::string::npos;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(500));  // drawn
  auto shot = Screenshot::Take(window, dir.Path() + "/shot.xwd", 80, 25);
  unsetenv("DISPLAY");
  ASSERT_TRUE(help) << "the help screen did not come";
  ASSERT_TRUE(shot) << "no screenshot";
  constexpr uint32_t kXtermGrey = 0xE5E5E5;  // xterm's colour 7, the demo's BACKGROUND=7
  int blanks = 0;
  std::string wrong;
  for (int r = 1; r <= 24; ++r) {
    for (int c = 1; c <= 80; ++c) {
      auto pixel = shot->BlankCell(r, c);
      if (!pixel) continue;
      ++blanks;
      if (*pixel != kXtermGrey && wrong.size() < 400) {
        char text[64];
        std::snprintf(text, sizeof text, "row %d column %d is #%06x; ", r, c, *pixel);
        wrong += text;
      }
    }
  }
  EXPECT_GT(blanks, 800);
  EXPECT_EQ(wrong, "") << "blank cells not in the menu's grey";
}

}  // namespace
}  // namespace tavik::e2e
