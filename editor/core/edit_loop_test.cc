// The editing loop: answers on the status row, typing in both modes, the
// codes of the keys, and leaving a file.
#include "editor/core/edit_loop.h"

#include <gtest/gtest.h>

#include <string>

#include "editor/core/editor_test_fixture.h"

namespace tavik::editor {
namespace {

using EditLoopAnswerTest = EditorTest;

TEST_F(EditLoopAnswerTest, EveryEndingKeyHandsBackTheAnswer) {
  struct Case {
    std::vector<uint8_t> keys;
    uint8_t code;
  };
  std::vector<Case> cases = {
      {{13}, 13}, {{27}, 27},          {{0, scan::kF6}, 28},   {{22}, 28},
      {{28}, 28}, {{0, scan::kUp}, 5}, {{0, scan::kDown}, 24}, {{14}, 14},
  };
  for (const Case& c : cases) {
    Keys().Type("abc  ");
    for (uint8_t key : c.keys) Keys().Key(key);
    EXPECT_EQ(Answer(11, 20), "abc");
    EXPECT_EQ(state.lastKey, c.code);
  }
  // The confirmed answer shows in normal video.
  EXPECT_EQ(Row(25).substr(0, 13), "Question: abc");
  EXPECT_EQ(test.memory.AttributeAt(25, 11), kNormalAttribute);
}

TEST_F(EditLoopAnswerTest, TypingInOverwriteAndInsertMode) {
  // Home (an unlisted key) moves nothing; Left moves back one.
  Keys().Type("ABC").Extended(scan::kLeft).Extended(scan::kLeft).Extended(scan::kLeft).Type("X\r");
  EXPECT_EQ(Answer(11, 20), "XBC");

  state.insertMode = true;
  Keys().Type("ABC").Extended(scan::kLeft).Extended(scan::kLeft).Extended(scan::kLeft).Type("X\r");
  EXPECT_EQ(Answer(11, 20), "XABC");

  // Backspace only moves left; Del removes the character at the cursor.
  state.insertMode = false;
  Keys().Type("ABCD").Key(8).Key(8).Extended(scan::kDelete).Type("\r");
  EXPECT_EQ(Answer(11, 20), "ABD");
}

TEST_F(EditLoopAnswerTest, AFullAnswerRingsTheBellInInsertMode) {
  state.insertMode = true;
  Keys().Type("ABCDEFGHIJKLMNO\r");
  EXPECT_EQ(Answer(11, 14), "ABCDEFGHIJKLMN");
  EXPECT_EQ(Bells(), 1u);

  // In overwrite mode the 15th key replaces the character under the cursor
  // while the cursor is within the field.
  state.insertMode = false;
  Keys().Type("ABCDEFGHIJKLMN").Extended(scan::kLeft).Type("xy\r");
  EXPECT_EQ(Answer(11, 14), "ABCDEFGHIJKLMx");
  EXPECT_EQ(Bells(), 2u);
}

TEST_F(EditLoopAnswerTest, LiteralNextTypesControlCharacters) {
  Keys().Type(
      "\x10"
      "a\x10"
      "[\x10\x1B\r");  // Ctrl-P a, Ctrl-P [, Ctrl-P Esc
  EXPECT_EQ(Answer(11, 20), "\x01\x1B\x1B");
  EXPECT_EQ(state.lastKey, 13);
  // A literal Enter or Ctrl-N is typed and does not end the answer.
  Keys().Type(
      "\x10\r\x10\x0E"
      "a\r");
  EXPECT_EQ(Answer(11, 20),
            "\r\x0E"
            "a");
}

TEST_F(EditLoopAnswerTest, WordDeleteAndErase) {
  Keys()
      .Type("one two")
      .Extended(scan::kLeft)
      .Extended(scan::kLeft)
      .Extended(scan::kLeft)
      .Extended(scan::kLeft);
  Keys().Key(20).Type("\r");  // Ctrl-T on the blank removes the blanks
  EXPECT_EQ(Answer(11, 20), "onetwo");
  Keys().Type("one two").Key(25).Type("x\r");  // Ctrl-Y empties the answer
  EXPECT_EQ(Answer(11, 20), "x");
}

TEST_F(EditLoopAnswerTest, NumberCheckForEightCharacterFields) {
  Keys().Type("40000\r");
  EXPECT_EQ(Answer(11, 8), "-");
  EXPECT_EQ(Bells(), 1u);
  EXPECT_EQ(test.clock.Delays().back(), 1000);
  Keys().Type("32765\r");
  EXPECT_EQ(Answer(11, 8), "32765");
  Keys().Type("40000\r");
  EXPECT_EQ(Answer(11, 9), "40000");
}

TEST_F(EditLoopAnswerTest, AnAnswerNeverScrollsTheScreen) {
  platform.screen.GotoXY(1, 1);
  platform.screen.Write("top row");
  Keys().Type(std::string(60, 'n') + "\r");
  EXPECT_EQ(Answer(26, 60).size(), 60u);
  EXPECT_EQ(Row(1), "top row");
}

class EditLoopTextTest : public EditorTest {};

TEST_F(EditLoopTextTest, TypingInBothModes) {
  SetText({"ABC"});
  Keys().Type("X");
  Edit();
  EXPECT_EQ(state.editLine, "XBC");
  EXPECT_EQ(CursorColumn(), 2);  // on the B

  state.insertMode = true;
  SetText({"ABC"});
  Keys().Type("X");
  Edit();
  EXPECT_EQ(state.editLine, "XABC");
  EXPECT_EQ(Row(1), "XABC");
  EXPECT_EQ(CursorColumn(), 2);
}

// Ctrl-P then a page or leaving key types that code into the line: nothing
// turns the page and the line keeps it.
TEST_F(EditLoopTextTest, LiteralCodesAreTypedNotObeyed) {
  for (char key : {'C', 'R', '['}) {
    state.currentLine = 1;
    for (int i = 1; i <= 60; ++i)
      state.lines[static_cast<std::size_t>(i)] = Line::Cut("L" + std::to_string(i));
    Keys().Key(16).Key(static_cast<uint8_t>(key)).Extended(scan::kDown);
    Edit();
    EXPECT_EQ(LineAt(1), std::string(1, static_cast<char>(key - 64)) + "1") << key;
    EXPECT_EQ(state.currentLine, 2) << key;
    EXPECT_EQ(Row(1).substr(1), "1") << key;
  }
}

TEST_F(EditLoopTextTest, FullStatusLine) {
  SetText({"ABC"});
  state.insertMode = true;
  Edit();
  std::string expected = "MENU.MNU  Line 1  Col 1  F1=help  F9=eraseLine  ^WrapOff InsOn ^GrphOff";
  EXPECT_EQ(Row(25), expected);
  std::string reverse;
  for (int i = 0; i < 79; ++i) reverse += "70";
  EXPECT_EQ(AttributeRow(test.memory, 25).substr(0, 158), reverse);
  EXPECT_EQ(CursorColumn(), 1);
  EXPECT_EQ(CursorRow(), 1);
}

TEST_F(EditLoopTextTest, LeavingAsksAndConfirms) {
  SetText({"ABC"});
  // Esc answered N goes on editing with the text untouched; Esc Y leaves.
  Keys().Type("X").Key(27).Type("n").Key(27).Type("y");
  EXPECT_TRUE(Edit());
  EXPECT_EQ(state.lastKey, 27);
  EXPECT_EQ(LineAt(1), "XBC");

  // At the abandon question a key that is neither Y nor N (Ins, F8, Home)
  // goes on editing: nothing typed is thrown away by a stray key.
  for (uint8_t scanCode : {scan::kInsert, scan::kF8, scan::kHome}) {
    Keys().Key(27).Extended(scanCode);
    EXPECT_FALSE(Edit()) << int{scanCode};
    EXPECT_EQ(LineAt(1), "XBC");
  }

  Keys().Extended(scan::kF6);
  EXPECT_FALSE(Edit());
  EXPECT_EQ(Row(25), "You want to save this file now?");
  Keys().Extended(scan::kF6).Type("Y");
  EXPECT_TRUE(Edit());
  EXPECT_EQ(state.lastKey, 28);

  // Ctrl-P Esc types the character and does not leave.
  Keys().Key(16).Key(27);
  EXPECT_FALSE(Edit());
  EXPECT_EQ(state.editLine.At(0), 27);
}

TEST_F(EditLoopTextTest, SampleReportMayNotBeSaved) {
  SetText({"ABC"});
  Keys().Extended(scan::kF6).Type("Y").Key(13);
  EXPECT_TRUE(Edit("SAMPLE.RPT"));
  EXPECT_EQ(state.lastKey, 27);
  EXPECT_EQ(Bells(), 1u);
  // The refusal waits for its key.
  Keys().Extended(scan::kF6).Type("Y");
  EXPECT_FALSE(Edit("SAMPLE.RPT"));
  EXPECT_EQ(Row(25), "You may not alter this file -- press <\xC4\xD9");
}

TEST_F(EditLoopTextTest, TabInBothModes) {
  state.insertMode = true;
  SetText({"AB"});
  Keys().Key(9);
  Edit();
  EXPECT_EQ(state.editLine, "     AB");
  EXPECT_EQ(CursorColumn(), 6);

  SetText({std::string(74, 'x')});
  Keys().Key(9);
  Edit();
  EXPECT_EQ(Bells(), 1u);
  EXPECT_EQ(state.editLine.Length(), 74u);

  state.insertMode = false;
  SetText({"AB"});
  Keys().Key(9).Type("C");
  Edit();
  EXPECT_EQ(state.editLine, "AB   C");
}

TEST_F(EditLoopTextTest, BlanksRightOfTheCursorGoOneAKey) {
  SetText({"AB   "});
  Keys().Extended(scan::kHome).Extended(scan::kHome);
  Edit();
  EXPECT_EQ(state.editLine, "AB ");
}

TEST_F(EditLoopTextTest, SingleBlankLinesAtTheTopAreEmptiedOnLeaving) {
  SetText({"A", " ", "B"});
  state.lines[11] = " ";
  Keys().Key(27).Type("Y");
  EXPECT_TRUE(Edit());
  EXPECT_EQ(LineAt(2), "");
  EXPECT_EQ(LineAt(11), " ");
}

TEST_F(EditLoopTextTest, NumberTooBigWhenTheMarginIsEight) {
  state.rightMargin = 8;
  SetText({"40000"});
  Keys().Key(27).Type("Y");
  EXPECT_TRUE(Edit());
  EXPECT_EQ(Bells(), 1u);
  EXPECT_EQ(Row(25), "That number is too big");
}

TEST_F(EditLoopTextTest, DeleteAndWordDeleteInTheText) {
  SetText({"one two three"});
  Keys().Extended(scan::kDelete).Key(20).Key(20);
  Edit();
  EXPECT_EQ(state.editLine, "two three");
  EXPECT_EQ(Row(1), "two three");
}

TEST_F(EditLoopTextTest, DisplayFileShowsAllButItsFirstLine) {
  test.WriteFile("X-TGJOIN.DAT", "header\r\nfirst\r\nsecond\r\n");
  SetText({"text"});
  Keys().Extended(scan::kF5);
  Edit();
  EXPECT_EQ(Row(1), "first");
  EXPECT_EQ(Row(2), "second");
  EXPECT_EQ(Row(25), "To continue, press <\xC4\xD9");
  Keys().Extended(scan::kF5).Key(13);
  Edit();
  EXPECT_EQ(Row(1), "text");
  EXPECT_EQ(Row(2), "");
}

}  // namespace
}  // namespace tavik::editor

namespace tavik::editor {
namespace {

TEST_F(EditLoopTextTest, CommandKeysReachTheirCommands) {
  SetText({"alpha beta", "gamma beta"});
  // Ctrl-K B marks the block's first line.
  Keys().Key(11).Type("B");
  Edit();
  EXPECT_EQ(state.blockBegin, 1);
  EXPECT_TRUE(state.blockShown);

  // F2 asks for the text and finds it; Ctrl-L finds the next one.
  Keys().Extended(scan::kF2).Type("beta\r");
  Edit();
  EXPECT_EQ(state.currentLine, 1);
  EXPECT_EQ(CursorColumn(), 7);
  Keys().Extended(scan::kF2).Type("beta\r").Key(12);
  Edit();
  EXPECT_EQ(state.currentLine, 2);
  EXPECT_EQ(CursorColumn(), 7);
  EXPECT_EQ(CursorRow(), 2);

  // Ctrl-End erases from the cursor to the end of the line.
  Keys().Extended(scan::kRight).Extended(scan::kRight).Extended(scan::kCtrlEnd);
  Edit();
  EXPECT_EQ(state.editLine, "al");
  EXPECT_EQ(Row(1), "al");
  SetText({"alpha beta", "gamma beta"});

  // Ctrl-^ shows the help screen until F1, Enter or Esc, then the page again.
  Keys().Key(30);
  Edit();
  EXPECT_EQ(Row(25), "To continue, press F1");
  EXPECT_TRUE(state.choosingFile);
  Keys().Key(30).Key(13);
  Edit();
  EXPECT_FALSE(state.choosingFile);
  EXPECT_EQ(Row(1), "alpha beta");

  // Ctrl-B refills the paragraph while word wrap is on.
  state.wrapMode = true;
  SetText({"one", "two", "", "after"});
  Keys().Key(2);
  Edit();
  EXPECT_EQ(LineAt(1), "one two");
  EXPECT_EQ(LineAt(2), "");
  EXPECT_EQ(LineAt(4), "after");
}

TEST_F(EditLoopAnswerTest, TextCommandsDoNothingInAnAnswer) {
  SetText({"line"});
  state.fileName = "MENU.MNU";
  for (uint8_t code :
       {uint8_t{11}, uint8_t{12}, uint8_t{17}, uint8_t{30}, uint8_t{29}, uint8_t{2}, uint8_t{1},
        uint8_t{6}, uint8_t{18}, uint8_t{3}, uint8_t{15}, uint8_t{255}}) {
    Keys().Type("ab").Key(code).Type("c\r");
    EXPECT_EQ(Answer(11, 20), "abc") << int(code);
  }
  EXPECT_EQ(LineAt(1), "line");
  EXPECT_EQ(state.blockBegin, 0);
}

}  // namespace
}  // namespace tavik::editor

namespace tavik::editor {
namespace {

// Thousands of keys of every kind, in a seeded random order, on a text of
// full and empty lines near the buffer's ends: the loop keeps its limits.
TEST_F(EditLoopTextTest, RandomKeysKeepTheLimits) {
  std::vector<uint8_t> singles = {'a', 'Z', ' ', '-', '7', 0xB3, 1,  2,  3,   4,   5,   6,
                                  8,   9,   11,  12,  13,  14,   16, 17, 18,  19,  20,  22,
                                  23,  24,  25,  27,  28,  29,   30, 7,  'y', 'n', 'B', 'K'};
  std::vector<uint8_t> extended = {
      scan::kUp,       scan::kDown,     scan::kLeft,      scan::kRight,      scan::kPageUp,
      scan::kPageDown, scan::kCtrlLeft, scan::kCtrlRight, scan::kCtrlPageUp, scan::kCtrlPageDown,
      scan::kCtrlEnd,  scan::kDelete,   scan::kInsert,    scan::kF2,         scan::kF3,
      scan::kF6,       scan::kF7,       scan::kF9,        scan::kHome,       scan::kEnd};
  for (int i = 1; i <= kMaxLines; ++i)
    state.lines[static_cast<std::size_t>(i)] =
        Line::Cut(i % 3 == 0 ? "" : std::string(static_cast<std::size_t>(i % 80), 'w'));
  uint32_t seed = 2024;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) & 0x7FFF;
  };
  for (int round = 0; round < 6; ++round) {
    // Every other round works near the end of the buffer.
    if (round % 2 == 1)
      for (int i = 0; i < 27; ++i) Keys().Wait(1).Extended(scan::kPageDown);
    for (int i = 0; i < 1500; ++i) {
      uint32_t r = next();
      if (r % 4 == 0) {
        Keys().Wait(1).Extended(extended[next() % extended.size()]);
      } else {
        Keys().Wait(1).Key(singles[next() % singles.size()]);
      }
    }
    state.wrapMode = round % 2 == 1;
    state.rightMargin = static_cast<int16_t>(round == 4 ? 20 : round == 5 ? 1 : 79);
    while (!Keys().Empty() && Edit()) {  // leaving starts the text again from line 1
    }
    EXPECT_GE(state.currentLine, 1);
    EXPECT_LE(state.currentLine, kLastEditLine);
    for (int i = 1; i <= kMaxLines; ++i)
      ASSERT_LE(state.lines[static_cast<std::size_t>(i)].Length(), 79u);
    EXPECT_GE(CursorRow(), 1);
    EXPECT_LE(CursorRow(), kStatusRow);
  }
}

}  // namespace
}  // namespace tavik::editor

namespace tavik::editor {
namespace {

// Random keys in answers of every width the editor asks: each answer ends
// with what fits its field, and the screen never scrolls.
TEST_F(EditLoopAnswerTest, RandomKeysInAnswers) {
  std::vector<uint8_t> singles = {'a', 'Z', ' ', '.', 0xB3, 1,  2,  4,  8, 9,
                                  16,  19,  20,  25,  7,    23, 22, 13, 27};
  std::vector<uint8_t> extended = {scan::kLeft,   scan::kRight, scan::kDelete,
                                   scan::kInsert, scan::kHome,  scan::kF9,
                                   scan::kF7,     scan::kUp,    scan::kF6};
  platform.screen.WriteDirect(1, 1, "top", 7);
  uint32_t seed = 77;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) & 0x7FFF;
  };
  struct Field {
    int column;
    int width;
  };
  for (int round = 0; round < 60; ++round) {
    Field field = std::vector<Field>{
        {26, 60}, {44, 14}, {13, 2}, {29, 20}}[static_cast<std::size_t>(round % 4)];
    for (int i = 0; i < 40; ++i) {
      if (next() % 4 == 0) {
        Keys().Extended(extended[next() % extended.size()]);
      } else {
        Keys().Key(singles[next() % singles.size()]);
      }
    }
    Keys().Key(13).Key(13);  // an end, even after a Ctrl-P
    std::string answer = Answer(field.column, field.width);
    EXPECT_LE(answer.size(), static_cast<std::size_t>(field.width));
    while (!Keys().Empty()) Keys().ReadKey();
  }
  EXPECT_EQ(Row(1), "top");
}

}  // namespace
}  // namespace tavik::editor
