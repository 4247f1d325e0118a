// The editor's commands in a real terminal: line blocks with Ctrl-K, find
// with F2 and Ctrl-L, the line width and the refill, the help files, the
// DOS command and printing to the printer file.
#include <gtest/gtest.h>

#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/e2e/tmux_session.h"

namespace tavik::e2e {
namespace {

// The editor on TEXT.TXT (CR LF lines) in a directory of its own, which is
// drive C: and current; the printer writes to PRINTED.TXT there.
class EditorSession {
 public:
  explicit EditorSession(std::string_view text) {
    dir.Write("TEXT.TXT", text);
    session = std::make_unique<TmuxSession>(
        std::vector<std::string>{TavikedProgram(), "TEXT.TXT"},
        SessionOptions{.workingDirectory = dir.Path(),
                       .environment = {{"TAVIK_DRIVE_C", dir.Path()},
                                       {"TAVIK_PRINTER", ""},
                                       {"TAVIK_PRINTER_FILE", dir.Path() + "/PRINTED.TXT"},
                                       {"TAVIK_HELP_DIR", dir.Path() + "/NOHELP"}}});
  }
  TmuxSession& operator*() { return *session; }
  TmuxSession* operator->() { return session.get(); }

  // Waits until the full status line shows the cursor at line, column.
  ::testing::AssertionResult At(int line, int column) {
    return session->WaitForText("TEXT.TXT  Line " + std::to_string(line) + "  Col " +
                                std::to_string(column) + "  F1=help");
  }
  // Waits until rows 1.. read `rows`.
  ::testing::AssertionResult Rows(std::initializer_list<std::string_view> rows) {
    int row = 1;
    for (std::string_view text : rows) {
      ::testing::AssertionResult shown = session->WaitForRow(row++, text);
      if (!shown) return shown;
    }
    return ::testing::AssertionSuccess();
  }
  // A file's bytes once it exists (and, given `expected`, once it holds
  // that: a file is replaced in one step, but only when the editor gets to it).
  std::optional<std::string> WaitForFile(std::string_view name,
                                         std::optional<std::string> expected = {}) {
    std::optional<std::string> bytes;
    for (int i = 0; i < 1500; ++i) {
      bytes = dir.Read(name);
      if (bytes && (!expected || bytes == expected)) return bytes;
      struct timespec pause {
        0, 10'000'000
      };
      nanosleep(&pause, nullptr);
    }
    return bytes;
  }

  TempDirectory dir;
  std::unique_ptr<TmuxSession> session;
};

TEST(EditorCommandsE2e, LineBlocksAreMarkedMovedCopiedWrittenErasedAndRead) {
  EditorSession editor("L1\r\nL2\r\nL3\r\nL4\r\nL5\r\nL6\r\n");
  ASSERT_TRUE(editor.At(1, 1));
  // Mark lines 2-3.
  editor->SendKeys({"Down", "C-k", "b", "Down", "C-k", "k"});
  ASSERT_TRUE(editor.At(3, 1));
  // Move them above line 5.
  editor->SendKeys({"Down", "Down", "C-k", "v"});
  ASSERT_TRUE(editor.Rows({"L1", "L4", "L2", "L3", "L5", "L6"}));
  ASSERT_TRUE(editor.At(5, 1));
  // Copy them (now lines 3-4) above the cursor line again.
  editor->SendKeys({"C-k", "c"});
  ASSERT_TRUE(editor.Rows({"L1", "L4", "L2", "L3", "L2", "L3", "L5", "L6"}));
  // Write the block to a file.
  editor->SendKeys({"C-k", "w"});
  ASSERT_TRUE(editor->WaitForText("Name of file to write to:"));
  editor->SendText("part.txt");
  editor->SendKeys({"Enter"});
  EXPECT_EQ(editor.WaitForFile("part.txt", "L2\r\nL3\r\n"), "L2\r\nL3\r\n");
  ASSERT_TRUE(editor.At(5, 1));
  // Writing again asks before overwriting; N leaves the file.
  editor->SendKeys({"C-k", "w"});
  ASSERT_TRUE(editor->WaitForText("Name of file to write to:"));
  editor->SendText("part.txt");
  editor->SendKeys({"Enter"});
  ASSERT_TRUE(editor->WaitForText("part.txt already exists -- overwrite it?"));
  editor->SendKeys({"n"});
  ASSERT_TRUE(editor.At(5, 1));
  // Erase the block.
  editor->SendKeys({"C-k", "y"});
  ASSERT_TRUE(editor.Rows({"L1", "L4", "L2", "L3", "L5", "L6", ""}));
  // Read the file back in above the cursor line (line 5).
  editor->SendKeys({"C-k", "r"});
  ASSERT_TRUE(editor->WaitForText("Name of file to read:"));
  editor->SendText("part.txt");
  editor->SendKeys({"Enter"});
  ASSERT_TRUE(editor.Rows({"L1", "L4", "L2", "L3", "L2", "L3", "L5", "L6"}));
  ASSERT_TRUE(editor.At(5, 1));
  EXPECT_FALSE(editor.dir.Read("BLOCK.$$$").has_value());

  // Save and leave with Ctrl-K D.
  editor->SendKeys({"C-k", "d"});
  ASSERT_TRUE(editor->WaitForText("You want to save this file now?"));
  editor->SendKeys({"y"});
  ASSERT_TRUE(editor->WaitForText("Save as TEXT.TXT?"));
  editor->SendKeys({"y"});
  std::string saved = "L1\r\nL4\r\nL2\r\nL3\r\nL2\r\nL3\r\nL5\r\nL6\r\n";
  EXPECT_EQ(editor.WaitForFile("TEXT.TXT", saved), saved);
}

TEST(EditorCommandsE2e, FindWithF2AndAgainWithCtrlL) {
  std::string text = "alpha\r\nbeta Gamma\r\n";
  for (int i = 3; i <= 30; ++i) text += "line " + std::to_string(i) + "\r\n";
  text += "the last GAMMA\r\n";
  EditorSession editor(text);
  ASSERT_TRUE(editor.At(1, 1));
  editor->SendKeys({"F2"});
  ASSERT_TRUE(editor->WaitForText("Character Sequence to find:"));
  editor->SendText("gamma");
  editor->SendKeys({"Enter"});
  ASSERT_TRUE(editor.At(2, 6));
  EXPECT_EQ(editor->CursorState().row, 2);
  EXPECT_EQ(editor->CursorState().column, 6);
  // The next match is on the second page, which is drawn.
  editor->SendKeys({"C-l"});
  ASSERT_TRUE(editor.At(31, 10));
  ASSERT_TRUE(editor->WaitForRow(7, "the last GAMMA"));
  EXPECT_EQ(editor->Row(1), "line 25");
  // No further match: the cursor stays, and what is typed next lands there.
  editor->SendKeys({"C-l", "x"});
  ASSERT_TRUE(editor->WaitForRow(7, "the last xAMMA"));
  ASSERT_TRUE(editor.At(31, 11));
}

TEST(EditorCommandsE2e, LineWidthAndParagraphRefill) {
  EditorSession editor("aa\r\nbb\r\ncc\r\ndd\r\n\r\nbelow\r\n");
  ASSERT_TRUE(editor.At(1, 1));
  editor->SendKeys({"F4"});
  ASSERT_TRUE(editor->WaitForText("Line width: 79"));
  editor->SendText("5");
  editor->SendKeys({"Enter"});
  ASSERT_TRUE(editor.At(1, 1));
  // Without word wrap Ctrl-B does nothing.
  editor->SendBytes("\x02");
  ASSERT_TRUE(editor.At(1, 1));
  EXPECT_TRUE(editor.Rows({"aa", "bb", "cc", "dd"}));
  editor->SendKeys({"C-w"});
  ASSERT_TRUE(editor->WaitForText("^WrapOn"));
  editor->SendBytes("\x02");
  ASSERT_TRUE(editor.Rows({"aa bb", "cc dd", "", "", "", "below"}));
  // The cursor is on the paragraph's last line.
  ASSERT_TRUE(editor->WaitForText("TEXT.TXT  Line 4"));
}

TEST(EditorCommandsE2e, F1ShowsTheHelpFileOfTheMode) {
  EditorSession editor("text\r\n");
  editor.dir.Write("E1.HLP", "Editing keys help\r\n");
  editor.dir.Write("E2.HLP", "Graphics characters help\r\n");
  ASSERT_TRUE(editor.At(1, 1));
  editor->SendKeys({"F1"});
  ASSERT_TRUE(editor->WaitForRow(1, "Editing keys help"));
  ASSERT_TRUE(editor->WaitForText("To continue, press <\u2500\u2518"));
  // Ctrl-G switches to graphics mode and its file.
  editor->SendKeys({"C-g"});
  ASSERT_TRUE(editor->WaitForRow(1, "Graphics characters help"));
  editor->SendKeys({"Enter"});
  ASSERT_TRUE(editor->WaitForRow(1, "text"));
  ASSERT_TRUE(editor->WaitForText("^GrphOn"));
  // In graphics mode F1 shows E2 at once; Ctrl-G there goes back to E1.
  editor->SendKeys({"F1"});
  ASSERT_TRUE(editor->WaitForRow(1, "Graphics characters help"));
  editor->SendKeys({"C-g"});
  ASSERT_TRUE(editor->WaitForRow(1, "Editing keys help"));
  editor->SendKeys({"Enter"});
  ASSERT_TRUE(editor->WaitForRow(1, "text"));
  ASSERT_TRUE(editor->WaitForText("^GrphOff"));
}

TEST(EditorCommandsE2e, AltDRunsACommandAndBringsTheScreenBack) {
  EditorSession editor("first\r\nsecond\r\n");
  ASSERT_TRUE(editor.At(1, 1));
  editor->SendKeys({"M-d"});
  ASSERT_TRUE(editor->WaitForText("DOS command:"));
  editor->SendText("echo shell-output; echo made > made.txt");
  editor->SendKeys({"Enter"});
  ASSERT_TRUE(editor->WaitForText("shell-output"));
  ASSERT_TRUE(editor->WaitForText("To continue, press <\u2500\u2518"));
  EXPECT_EQ(editor.dir.Read("made.txt"), "made\n");
  // A letter does not end the pause; Enter does.
  editor->SendKeys({"x"});
  EXPECT_TRUE(editor->WaitForText("shell-output"));
  editor->SendKeys({"Enter"});
  ASSERT_TRUE(editor.Rows({"first", "second", ""}));
  ASSERT_TRUE(editor.At(1, 1));
  EXPECT_EQ(editor->Screen().find("shell-output"), std::string::npos);
}

TEST(EditorCommandsE2e, ALongDosCommandStaysOnTheStatusRow) {
  EditorSession editor("first\r\nsecond\r\n");
  ASSERT_TRUE(editor.At(1, 1));
  editor->SendKeys({"M-d"});
  ASSERT_TRUE(editor->WaitForText("DOS command:"));
  std::string command = "echo " + std::string(60, 'x') + "-end-of-it";
  editor->SendText(command);
  ASSERT_TRUE(editor->WaitForRow(25, "DOS command: " + command.substr(command.size() - 66)));
  EXPECT_TRUE(editor->WaitForRow(1, "first"));
  editor->SendKeys({"Enter"});
  ASSERT_TRUE(editor->WaitForText(std::string(60, 'x') + "-end-of-it"));
  editor->SendKeys({"Enter"});
  ASSERT_TRUE(editor.Rows({"first", "second", ""}));
}

TEST(EditorCommandsE2e, F10PrintsFromTheCursorLineWithTheMargin) {
  EditorSession editor("title\r\n.LM 4\r\nbody\r\n\r\nend\r\n\r\n");
  ASSERT_TRUE(editor.At(1, 1));
  editor->SendKeys({"Down"});
  ASSERT_TRUE(editor.At(2, 1));
  editor->SendKeys({"F10"});
  ASSERT_TRUE(editor->WaitForText("You want to print TEXT.TXT, beginning with current line?"));
  editor->SendKeys({"y"});
  std::string printed = "    body\r\n    \r\n    end\r\n";
  EXPECT_EQ(editor.WaitForFile("PRINTED.TXT", printed), printed);
  ASSERT_TRUE(editor.At(2, 1));
}

}  // namespace
}  // namespace tavik::e2e
