// Every signal that can end a program, sent from outside: the terminal is
// left as it was and the editor's text is kept in its ".SAV" copy; the two
// that only make a write fail end nothing. And saves that could surprise: one
// over the file size limit, one over a file another program has written.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/e2e/menu_files.h"
#include "tests/e2e/tmux_session.h"

namespace tavik::e2e {
namespace {

bool HasWord(const std::string& sttyOutput, const std::string& word) {
  std::string padded = " " + sttyOutput + " ";
  for (char& c : padded)
    if (c == '\n' || c == ';') c = ' ';
  return padded.find(" " + word + " ") != std::string::npos;
}

struct SignalCase {
  const char* name;
  int number;
  bool ends;
};

const std::vector<SignalCase>& Signals() {
  static const std::vector<SignalCase> signals = {
      {"TERM", SIGTERM, true},     {"HUP", SIGHUP, true},     {"INT", SIGINT, true},
      {"QUIT", SIGQUIT, true},     {"USR1", SIGUSR1, true},   {"USR2", SIGUSR2, true},
      {"ALRM", SIGALRM, true},     {"XCPU", SIGXCPU, true},   {"PWR", SIGPWR, true},
      {"VTALRM", SIGVTALRM, true}, {"PROF", SIGPROF, true},   {"IO", SIGIO, true},
      {"SYS", SIGSYS, true},       {"TRAP", SIGTRAP, true},   {"STKFLT", SIGSTKFLT, true},
      {"RTMIN", SIGRTMIN, true},   {"RTMAX", SIGRTMAX, true}, {"SEGV", SIGSEGV, true},
      {"BUS", SIGBUS, true},       {"FPE", SIGFPE, true},     {"ILL", SIGILL, true},
      {"ABRT", SIGABRT, true},     {"PIPE", SIGPIPE, false},  {"XFSZ", SIGXFSZ, false},
  };
  return signals;
}

class SignalsE2e : public ::testing::Test {
 protected:
  std::unique_ptr<TmuxSession> Start(std::vector<std::string> command) {
    return std::make_unique<TmuxSession>(
        std::move(command), SessionOptions{.workingDirectory = dir.Path(),
                                           .environment = {{"TAVIK_DRIVE_C", dir.Path()},
                                                           {"TAVIK_HELP_DIR", dir.Path()}}});
  }

  // The terminal as it was: its normal mode, the normal screen, the cursor shown.
  void ExpectTerminalBack(TmuxSession& session, const std::string& what, const char* gone) {
    std::string mode = session.TerminalModeAfterExit();
    for (const char* flag : {"icanon", "echo", "isig"})
      EXPECT_TRUE(HasWord(mode, flag)) << what << ": " << flag << "\n" << mode;
    EXPECT_EQ(session.Screen().find(gone), std::string::npos) << what << "\n" << session.Screen();
    EXPECT_TRUE(session.CursorState().visible) << what;
  }

  TempDirectory dir;
};

// All at once, each in a terminal of its own.
TEST_F(SignalsE2e, TheEditorKeepsItsTextAndGivesTheTerminalBack) {
  std::vector<std::unique_ptr<TmuxSession>> editors;
  for (const SignalCase& s : Signals()) {
    dir.Write(std::string(s.name) + ".TXT", "hello\r\n");
    editors.push_back(Start({TavikedProgram(), std::string(s.name) + ".TXT"}));
  }
  for (std::size_t i = 0; i < editors.size(); ++i) {
    ASSERT_TRUE(editors[i]->WaitForRow(1, "hello")) << Signals()[i].name;
    editors[i]->SendText("Z");
  }
  for (std::size_t i = 0; i < editors.size(); ++i) {
    ASSERT_TRUE(editors[i]->WaitForRow(1, "Zello")) << Signals()[i].name;
    editors[i]->Signal(Signals()[i].number);
  }
  for (std::size_t i = 0; i < editors.size(); ++i) {
    const SignalCase& s = Signals()[i];
    TmuxSession& editor = *editors[i];
    std::string name = std::string(s.name) + ".TXT";
    if (!s.ends) {
      // The write that raised it fails; nothing else happens.
      EXPECT_FALSE(editor.WaitForExit(std::chrono::milliseconds(300))) << s.name;
      editor.SendText("Y");
      EXPECT_TRUE(editor.WaitForRow(1, "ZYllo")) << s.name;
      EXPECT_FALSE(dir.Read(name + ".SAV")) << s.name;
      continue;
    }
    EXPECT_EQ(editor.WaitForExit(), 128 + s.number) << s.name;
    EXPECT_EQ(dir.Read(name + ".SAV"), "Zello\r\n") << s.name;
    EXPECT_EQ(dir.Read(name), "hello\r\n") << s.name;
    ExpectTerminalBack(editor, s.name, "Zello");
  }
  // Nothing is left beside the files but the copies.
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
    EXPECT_EQ(entry.path().filename().string().find(".tavik-"), std::string::npos) << entry.path();
}

TEST_F(SignalsE2e, TheMenusGiveTheTerminalBack) {
  dir.Write("MENU.MNU", MenuFile("Signal menu", "A=ABOUT.HLP\r\n"));
  std::vector<std::unique_ptr<TmuxSession>> menus;
  for (std::size_t i = 0; i < Signals().size(); ++i) menus.push_back(Start({TavikProgram(), "M"}));
  for (std::size_t i = 0; i < menus.size(); ++i) {
    ASSERT_TRUE(menus[i]->WaitForRow(1, "Signal menu")) << Signals()[i].name;
    menus[i]->Signal(Signals()[i].number);
  }
  for (std::size_t i = 0; i < menus.size(); ++i) {
    const SignalCase& s = Signals()[i];
    TmuxSession& tavik = *menus[i];
    if (!s.ends) {
      EXPECT_FALSE(tavik.WaitForExit(std::chrono::milliseconds(300))) << s.name;
      continue;
    }
    EXPECT_EQ(tavik.WaitForExit(), 128 + s.number) << s.name;
    ExpectTerminalBack(tavik, s.name, "Signal menu");
  }
}

// A file of 5.8 KB and a limit of 4 KB for the files the editor writes: the
// save is refused in words, the refusal stands until a key, the file stays
// as it was with nothing beside it, and editing goes on.
TEST_F(SignalsE2e, ASaveOverTheFileSizeLimitIsRefusedAndEditingGoesOn) {
  std::string text;
  for (int i = 0; i < 200; ++i)
    text += "line " + std::to_string(1000 + i) + " of a file to save\r\n";
  dir.Write("X.TXT", text);
  auto editor =
      Start({"bash", "-c", std::string("ulimit -f 4; exec ") + TavikedProgram() + " X.TXT"});
  ASSERT_TRUE(editor->WaitForRow(1, "line 1000 of a file to save"));
  editor->SendText("Z");
  editor->SendKeys({"F6"});
  ASSERT_TRUE(editor->WaitForText("You want to save this file now?"));
  editor->SendKeys({"y"});
  ASSERT_TRUE(editor->WaitForText("Save as X.TXT?"));
  editor->SendKeys({"y"});
  ASSERT_TRUE(editor->WaitForRow(25, "X.TXT cannot be written -- the disk is full"));
  // Its three seconds are 30 ms here: it stands on until a key.
  EXPECT_FALSE(editor->WaitForTextGone("cannot be written", std::chrono::milliseconds(1500)));
  editor->SendKeys({"Escape"});
  ASSERT_TRUE(editor->WaitForText("X.TXT  Line 1  Col 1"));
  EXPECT_EQ(editor->Row(1), "Zine 1000 of a file to save");
  EXPECT_EQ(dir.Read("X.TXT"), text);
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.Path()))
    ++entries;
  EXPECT_EQ(entries, 1u);
  // The key took the refusal away and nothing more: the editor goes on.
  editor->SendText("Q");
  ASSERT_TRUE(editor->WaitForRow(1, "Qine 1000 of a file to save"));
  editor->SendKeys({"Escape"});
  ASSERT_TRUE(editor->WaitForText("You want to abandon this file"));
  editor->SendKeys({"y"});
  ASSERT_TRUE(editor->WaitForText("File to edit (ESC=exit):"));
  editor->SendKeys({"Escape"});
  EXPECT_EQ(editor->WaitForExit(), 0);
}

// Another program writes the file while it is edited: the save asks, no goes
// back to editing with the other program's text left alone, yes saves.
TEST_F(SignalsE2e, SavingOverAFileWrittenMeanwhileAsksFirst) {
  dir.Write("Q.TXT", "hello\r\n");
  auto editor = Start({TavikedProgram(), "Q.TXT"});
  ASSERT_TRUE(editor->WaitForRow(1, "hello"));
  editor->SendText("Z");
  dir.Write("Q.TXT", "theirs\r\n");
  for (const char* answer : {"n", "y"}) {
    editor->SendKeys({"F6"});
    ASSERT_TRUE(editor->WaitForText("You want to save this file now?"));
    editor->SendKeys({"y"});
    ASSERT_TRUE(editor->WaitForText("Save as Q.TXT?"));
    editor->SendKeys({"y"});
    ASSERT_TRUE(editor->WaitForRow(25, "Q.TXT changed on disk since it was read -- save over it?"));
    editor->SendKeys({answer});
    if (*answer == 'n') {
      ASSERT_TRUE(editor->WaitForText("Q.TXT  Line 1"));
      EXPECT_EQ(dir.Read("Q.TXT"), "theirs\r\n");
      EXPECT_EQ(editor->Row(1), "Zello");
    }
  }
  ASSERT_TRUE(editor->WaitForText("File to edit (ESC=exit):"));
  EXPECT_EQ(dir.Read("Q.TXT"), "Zello\r\n");
  editor->SendKeys({"Escape"});
  EXPECT_EQ(editor->WaitForExit(), 0);
}

}  // namespace
}  // namespace tavik::e2e
