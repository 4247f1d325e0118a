// A kiosk menu (no Alt-X, no Alt-D) against bursts of Ctrl-Z, Ctrl-\ and
// Ctrl-C during and around a program item, started as a user starts it: from
// a script (`sh -c`), from an interactive shell, and from a script that an
// interactive shell runs. The menus answer afterwards, and whatever started
// them is still alive.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "tests/e2e/menu_files.h"
#include "tests/e2e/tmux_session.h"

namespace tavik::e2e {
namespace {

// True while the process runs (a zombie has ended).
bool Alive(int pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  std::size_t name = text.rfind(')');
  return pid > 0 && kill(pid, 0) == 0 && name != std::string::npos && name + 2 < text.size() &&
         text[name + 2] != 'Z';
}

// The first child of a process; 0 when it has none.
int FirstChild(int pid) {
  std::ifstream children("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) +
                         "/children");
  int child = 0;
  children >> child;
  return child;
}

void Pause(int milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

enum class Start { kScript, kInteractiveShell, kScriptOfAnInteractiveShell };

class KioskJobControlE2e : public ::testing::TestWithParam<Start> {
 protected:
  void SetUp() override {
    dir.Write("MENU.MNU",
              MenuFile("Kiosk menu", "L>sleep 2\r\nA=ABOUT.HLP\r\nNO-ALT-X\r\nNO-ALT-D\r\n"));
    dir.Write("ABOUT.HLP", "about the kiosk\r\n");
    SessionOptions options{.workingDirectory = dir.Path(),
                           .environment = {{"TAVIK_DRIVE_C", dir.Path()}, {"PS1", "shell$ "}}};
    std::string tavik = std::string(TavikProgram()) + " M";
    const std::string script = tavik + "; echo the script goes on; exec sleep 600";
    if (GetParam() == Start::kScript) {
      session =
          std::make_unique<TmuxSession>(std::vector<std::string>{"sh", "-c", script}, options);
    } else {
      session = std::make_unique<TmuxSession>(
          std::vector<std::string>{"bash", "--norc", "--noprofile", "-i"}, options);
      ASSERT_TRUE(session->WaitForText("shell$"));
      session->SendText(GetParam() == Start::kInteractiveShell ? tavik : "sh -c '" + script + "'");
      session->SendKeys({"Enter"});
    }
    ASSERT_TRUE(session->WaitForRow(1, "Kiosk menu"));
    parents = {session->ProgramPid()};
    if (GetParam() == Start::kScriptOfAnInteractiveShell) parents.push_back(FirstChild(parents[0]));
  }

  // The menus answer: a help screen comes and goes.
  void ExpectTheMenusAnswer(const char* after) {
    TmuxSession& tavik = *session;
    ASSERT_TRUE(tavik.WaitForRow(1, "Kiosk menu")) << after;
    tavik.SendKeys({"a"});
    ASSERT_TRUE(tavik.WaitForRow(1, "about the kiosk")) << after;
    tavik.SendKeys({"Escape"});
    ASSERT_TRUE(tavik.WaitForRow(1, "Kiosk menu")) << after;
    for (int pid : parents) EXPECT_TRUE(Alive(pid)) << after << ": " << pid;
    std::string screen = tavik.Screen();
    for (const char* word : {"Stopped", "Quit", "shell$", "goes on"})
      EXPECT_EQ(screen.find(word), std::string::npos) << after << ":\n" << screen;
  }

  TempDirectory dir;
  std::unique_ptr<TmuxSession> session;
  std::vector<int> parents;
};

TEST_P(KioskJobControlE2e, CtrlZCtrlBackslashAndCtrlCDuringAndAroundAProgramItem) {
  TmuxSession& tavik = *session;
  ASSERT_GT(parents.back(), 0);
  // Ctrl-Z twice while the item runs: it is continued, runs to its end, and
  // the pause follows.
  tavik.SendKeys({"l"});
  Pause(300);
  tavik.SendBytes("\x1a");
  Pause(600);
  tavik.SendBytes("\x1a\x1a");
  ASSERT_TRUE(tavik.WaitForText("To continue with TAVIK, press a key..."));
  tavik.SendKeys({"x"});
  ExpectTheMenusAnswer("Ctrl-Z");

  // A burst of each key, from the item's start on: the first ones reach the
  // item, the rest the pause and the menus.
  for (const char* burst : {"\x1c", "\x03", "\x1a"}) {
    tavik.SendKeys({"l"});
    Pause(200);
    for (int i = 0; i < 12; ++i) tavik.SendBytes(burst);
    if (*burst == '\x1a') {
      ASSERT_TRUE(tavik.WaitForText("To continue with TAVIK, press a key..."));
    }
    Pause(300);
    tavik.SendKeys({"x"});
    ExpectTheMenusAnswer(*burst == '\x1c' ? "Ctrl-\\" : *burst == '\x03' ? "Ctrl-C" : "Ctrl-Zs");
  }

  // All three at once, around the item started and ended again and again.
  std::string mixed;
  for (int i = 0; i < 40; ++i) mixed += i % 8 == 0 ? "l" : std::string(1, "\x1a\x1c\x03"[i % 3]);
  tavik.SendBytes(mixed);
  Pause(2500);
  tavik.SendKeys({"x"});
  ExpectTheMenusAnswer("all three");
}

INSTANTIATE_TEST_SUITE_P(Starts, KioskJobControlE2e,
                         ::testing::Values(Start::kScript, Start::kInteractiveShell,
                                           Start::kScriptOfAnInteractiveShell),
                         [](const ::testing::TestParamInfo<Start>& start) {
                           switch (start.param) {
                             case Start::kScript:
                               return "FromAScript";
                             case Start::kInteractiveShell:
                               return "FromAnInteractiveShell";
                             case Start::kScriptOfAnInteractiveShell:
                               return "FromAScriptOfAnInteractiveShell";
                           }
                           return "";
                         });

}  // namespace
}  // namespace tavik::e2e
