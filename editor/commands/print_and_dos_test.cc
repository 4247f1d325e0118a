// Printing from the cursor line with ".LM" margins, as the printer receives
// it; and the DOS command with its line input and pause.
#include "editor/commands/print_and_dos.h"

#include <gtest/gtest.h>

#include "editor/commands/command_test_fixture.h"

namespace tavik::editor {
namespace {

class PrintTest : public CommandTest {
 protected:
  // F10 on `line`, answered with `answer`; what the printer received.
  std::vector<std::string> Print(int line, std::string_view answer = "y") {
    PutCursor(line);
    Keys().Type(answer);
    PrintText(state, platform);
    return test.printer.Documents();
  }
};

TEST_F(PrintTest, MarginCommandsSetTheLeftMargin) {
  struct Case {
    std::string command;
    std::string printed;  // the document for the command line followed by "text"
  };
  std::vector<Case> cases = {
      {".lm 5", "     text\r\n"},
      {".LM5", "     text\r\n"},
      {".LM 10", "          text\r\n"},
      {".Lm", ".Lm\r\ntext\r\n"},          // ".LM" alone is text
      {".LM 100", ".LM 100\r\ntext\r\n"},  // so is a longer line
      {".LMxy", "text\r\n"},               // no digits: no margin
      {".LM 0", "text\r\n"},
  };
  for (const Case& c : cases) {
    SetText({c.command, "text"});
    std::size_t before = test.printer.Documents().size();
    std::vector<std::string> documents = Print(1);
    ASSERT_EQ(documents.size(), before + 1) << c.command;
    EXPECT_EQ(documents.back(), c.printed) << c.command;
  }
}

// The print command reads text in the system's characters (UTF-8 here), not
// the code page's bytes: a spooler's text filter would print other glyphs.
TEST_F(PrintTest, ThePrinterReceivesTheTextInTheLocalesCharacters) {
  SetText({"\xC9\xCD\xCD\xBB Caf\x82", "\tx\x0C"});
  EXPECT_EQ(Print(1).back(), "\u2554\u2550\u2550\u2557 Caf\u00e9\r\n\tx\x0C\r\n");
}

TEST_F(PrintTest, PrintsFromTheCursorLineToTheLastTextLine) {
  SetText({"first", ".LM 2", "a", "", "b"});
  state.lines[9] = "";
  EXPECT_EQ(Print(2), (std::vector<std::string>{"  a\r\n  \r\n  b\r\n"}));
  EXPECT_EQ(Row(25), "Printing line 5   Press ESC to stop");
  // The margin lasts for one run only.
  EXPECT_EQ(Print(3).back(), "a\r\n\r\nb\r\n");
  // From the last text line one line is printed.
  EXPECT_EQ(Print(5).back(), "b\r\n");
  // Nothing from an empty tail; no document at all.
  EXPECT_EQ(Print(6).size(), 3u);
  // The cursor comes back; the editing loop adds the one back to the column.
  EXPECT_EQ(CursorRow(), 6);
  EXPECT_EQ(CursorColumn(), 1);
  EXPECT_EQ(state.column, 0);
  EXPECT_EQ(state.lastKey, 0);
}

TEST_F(PrintTest, TheQuestionComesFirstAndOnlyYesPrints) {
  SetText({"text"});
  PutCursor(1);
  Keys().Type("n");
  PrintText(state, platform);
  EXPECT_TRUE(test.printer.Documents().empty());
  EXPECT_EQ(Row(25).substr(0, 53), "You want to print MENU.MNU, beginning with current li");

  // Without a file nothing is asked.
  state.fileName.Clear();
  state.lastKey = 0x44;
  PrintText(state, platform);
  EXPECT_EQ(state.lastKey, 0);
  EXPECT_TRUE(test.printer.Documents().empty());
}

TEST_F(PrintTest, EscStopsAfterTheCurrentLine) {
  SetText({"one", "two", "three"});
  std::vector<std::string> documents = Print(1, "y\x1B");
  EXPECT_EQ(documents.back(), "one\r\n");
  // Any other waiting key is dropped and printing goes on.
  documents = Print(1, "yx");
  EXPECT_EQ(documents.back(), "one\r\ntwo\r\nthree\r\n");
  EXPECT_TRUE(Keys().Empty());
}

TEST_F(PrintTest, TypingNotYetInTheBufferIsPrinted) {
  SetText({"old"});
  PutCursor(1);
  state.editLine = "new";
  Keys().Type("y");
  PrintText(state, platform);
  EXPECT_EQ(test.printer.Documents().back(), "new\r\n");
}

class DosCommandTest : public CommandTest {};

TEST_F(DosCommandTest, RunsTheLineThroughTheCommandInterpreter) {
  SetText({"text"});
  PutCursor(1, 3);
  std::string before = ScreenDump(test.memory);
  std::string shownAtRun;
  test.interpreter->SetAction([&](const ExecRequest&) { shownAtRun = ScreenText(test.memory); });
  // Backspace takes a character back; in the pause a letter does nothing.
  Keys().Type("dir *.mnx").Key(8).Type("u\r").Type("x\r");
  RunDosCommand(state, platform);

  ASSERT_EQ(test.interpreter->Runs().size(), 1u);
  EXPECT_EQ(test.interpreter->Runs()[0].request.program, "C:\\COMMAND.COM");
  EXPECT_EQ(test.interpreter->Runs()[0].request.tail, "/C dir *.mnu");
  EXPECT_EQ(shownAtRun, "");  // the screen was cleared for the command
  EXPECT_TRUE(Keys().Empty());
  EXPECT_EQ(ScreenDump(test.memory), before);
  EXPECT_EQ(CursorColumn(), 3);
  EXPECT_EQ(CursorRow(), 1);
  EXPECT_EQ(state.column, 2);
}

TEST_F(DosCommandTest, ThePauseEndsOnlyOnItsKeys) {
  for (int key : {13, 27, 22, 28}) {
    Keys().Type("ver\r").Type("a").Key(static_cast<uint8_t>(key));
    RunDosCommand(state, platform);
    EXPECT_TRUE(Keys().Empty()) << key;
  }
  test.interpreter->SetAction([&](const ExecRequest&) { platform.screen.Write("output"); });
  Keys().Type("ver\r");
  EXPECT_THROW(RunDosCommand(state, platform), ScriptedKeyboard::OutOfKeys);
  EXPECT_EQ(Row(1), "output");
  EXPECT_EQ(Row(25), "To continue, press <\xC4\xD9");
}

TEST_F(DosCommandTest, ALongCommandStaysOnTheStatusRow) {
  SetText({"text"});
  PutCursor(1);
  // 90 characters typed: the line keeps 80, and the row shows the end of it
  // without the screen ever scrolling.
  std::string typed;
  for (int i = 0; i < 9; ++i) typed += std::string(9, static_cast<char>('a' + i)) + " ";
  Keys().Type(typed).Key(8);
  EXPECT_THROW(RunDosCommand(state, platform), ScriptedKeyboard::OutOfKeys);
  EXPECT_EQ(Row(1), "text");
  std::string line = typed.substr(0, 79);
  EXPECT_EQ(Row(25), "DOS command: " + line.substr(line.size() - 66));
  EXPECT_EQ(CursorRow(), 25);
  EXPECT_EQ(CursorColumn(), 80);

  Keys().Type(typed).Key(8).Type("\r\r");
  RunDosCommand(state, platform);
  ASSERT_EQ(test.interpreter->Runs().size(), 1u);
  EXPECT_EQ(test.interpreter->Runs()[0].request.tail, "/C " + line);
}

TEST_F(DosCommandTest, AnEmptyLineRestoresTheScreenAtOnce) {
  SetText({"text"});
  PutCursor(1);
  std::string before = ScreenDump(test.memory);
  Keys().Type("\rz");
  RunDosCommand(state, platform);
  EXPECT_TRUE(test.interpreter->Runs().empty());
  EXPECT_EQ(Keys().Remaining(), 1u);
  EXPECT_EQ(ScreenDump(test.memory), before);
}

}  // namespace
}  // namespace tavik::editor
