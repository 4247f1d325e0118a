// The paragraph refill and the line-width command.
#include "editor/commands/wrap.h"

#include <gtest/gtest.h>

#include "editor/commands/command_test_fixture.h"

namespace tavik::editor {
namespace {

class ReflowTest : public CommandTest {
 protected:
  ReflowTest() { state.wrapMode = true; }

  // The text, refilled from line 1 with margin `width`.
  std::vector<std::string> Refill(const std::vector<std::string>& text, int width) {
    for (Line& line : state.lines) line.Clear();
    for (std::size_t i = 0; i < text.size(); ++i) state.lines[i + 1] = Line::Cut(text[i]);
    state.rightMargin = static_cast<int16_t>(width);
    state.fieldWidth = width;
    PutCursor(1, 3);
    ReflowParagraph(state, platform);
    return Buffer();
  }
};

TEST_F(ReflowTest, RefillsUpToTheParagraphEnd) {
  using Lines = std::vector<std::string>;
  struct Case {
    Lines text;
    int width;
    Lines refilled;
  };
  std::vector<Case> cases = {
      // Three short lines become one; the empty line and the text below stay.
      {{"one", "two", "three", "", "below"}, 79, {"one two three", "", "", "", "below"}},
      // A line beginning with five blanks is never joined.
      {{"one", "two", "     indented"}, 79, {"one two", "", "     indented"}},
      // A break after a hyphen.
      {{"aaa-bbbbbbbb", "cc"}, 10, {"aaa-", "bbbbbbbb cc"}},
      // Exactly the margin stays on one line; one more breaks after the blank.
      {{"abcd", "efghi"}, 10, {"abcd efghi"}},
      {{"abcde", "fghij"}, 10, {"abcde ", "fghij"}},
      // A line already ending in a blank is joined without another.
      {{"one ", "two"}, 79, {"one two"}},
      // Only one blank goes at a break; the others stay.
      {{"abcdefgh   xy", "z"}, 9, {"abcdefgh ", " xy z"}},
      // A paragraph of one line is never changed.
      {{"a long line that is wider than the margin", ""},
       10,
       {"a long line that is wider than the margin"}},
      // A word longer than the margin is broken at the margin.
      {{"abcdefghijklmno", "p"}, 5, {"abcde", "fghijklmno p"}},
      // A margin of 0 leaves no room for any text: nothing is refilled.
      {{"one", "two"}, 0, {"one", "two"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Refill(c.text, c.width), c.refilled) << c.text.front();
}

TEST_F(ReflowTest, TheCursorGoesToTheParagraphsLastLine) {
  Refill({"aaa bbb", "ccc ddd", "eee", "", "after"}, 8);
  EXPECT_EQ(Buffer(), (std::vector<std::string>{"aaa bbb ", "ccc ddd ", "eee", "", "after"}));
  EXPECT_EQ(state.currentLine, 3);
  EXPECT_EQ(state.editLine, "eee");
  EXPECT_EQ(state.column, 1);
  EXPECT_EQ(CursorRow(), 3);
  EXPECT_EQ(CursorColumn(), 1);
  EXPECT_EQ(Row(1), "aaa bbb");
  EXPECT_EQ(Row(2), "ccc ddd");
  EXPECT_EQ(Row(5), "after");
}

TEST_F(ReflowTest, APageEndStopsTheCursorOnRow24) {
  for (int i = 1; i <= 30; ++i) state.lines[static_cast<std::size_t>(i)] = "word word";
  state.rightMargin = 5;
  PutCursor(20, 1);
  ReflowParagraph(state, platform);
  EXPECT_EQ(state.currentLine, 24);
  EXPECT_EQ(CursorRow(), 24);
  EXPECT_EQ(Row(20), "word");
  EXPECT_EQ(Row(24), "word");
  EXPECT_EQ(Row(25), "");  // the status row is left alone
}

TEST_F(ReflowTest, DoesNothingWithoutWrapOnAnEmptyLineOrInAnAnswer) {
  struct Case {
    bool wrap, fullScreen;
    std::string_view first;
  };
  for (Case c : {Case{false, true, "one"}, Case{true, true, ""}, Case{true, false, "one"}}) {
    state.wrapMode = c.wrap;
    state.fullScreen = c.fullScreen;
    SetText({c.first, "two"});
    PutCursor(1, 3);
    ReflowParagraph(state, platform);
    EXPECT_EQ(LineAt(1), c.first);
    EXPECT_EQ(LineAt(2), "two");
    EXPECT_EQ(state.column, 2);
    EXPECT_EQ(state.currentLine, 1);
  }
}

TEST_F(ReflowTest, TextThatNoLongerFitsGetsLinesOfItsOwn) {
  // Two full lines refilled at a margin of 10 need more than the paragraph's
  // two lines and more than a line can hold: lines are opened for the rest.
  std::string words;
  for (int i = 0; i < 8; ++i) words += "abcdefghi ";
  words.resize(79);
  SetText({words, words, "", "below"});
  state.rightMargin = 10;
  PutCursor(1, 1);
  ReflowParagraph(state, platform);
  std::vector<std::string> refilled = Buffer();
  ASSERT_GT(refilled.size(), 4u);
  std::string joined;
  for (std::size_t i = 0; i + 2 < refilled.size(); ++i) joined += refilled[i];
  EXPECT_EQ(joined, words + " " + words);
  EXPECT_EQ(refilled[0], "abcdefghi ");
  EXPECT_EQ(refilled[refilled.size() - 2], "");
  EXPECT_EQ(refilled.back(), "below");

  // Near the end of the buffer the rows below its last line stay empty.
  for (Line& l : state.lines) l.Clear();
  state.lines[625] = Line::Cut(words);
  state.lines[626] = Line::Cut(words);
  PutCursor(625, 1);
  ReflowParagraph(state, platform);
  EXPECT_EQ(Row(1), "abcdefghi");
  EXPECT_EQ(Row(15), "");
  EXPECT_EQ(Row(24), "");
  EXPECT_EQ(LineAt(626), "abcdefghi ");

  // With no room left at the end of the buffer nothing is changed.
  NumberedText(kMaxLines);
  SetText({words, words, ""});
  PutCursor(1, 1);
  ReflowParagraph(state, platform);
  EXPECT_EQ(LineAt(1), words);
  EXPECT_EQ(LineAt(2), words);
  EXPECT_EQ(LineAt(kMaxLines), "L638");
  EXPECT_EQ(Bells(), 1u);

  // Nor when the paragraph would need more lines than the buffer has below
  // it, however empty its end.
  for (Line& l : state.lines) l.Clear();
  for (int i = 1; i <= 40; ++i) state.lines[static_cast<std::size_t>(i)] = Line::Cut(words);
  state.rightMargin = 1;
  PutCursor(1, 1);
  ReflowParagraph(state, platform);
  EXPECT_EQ(LineAt(1), words);
  EXPECT_EQ(LineAt(40), words);
  EXPECT_EQ(LineAt(41), "");
  EXPECT_EQ(Bells(), 2u);

  // A paragraph never reaches past line 637, the last a paragraph can hold.
  for (Line& l : state.lines) l.Clear();
  state.lines[636] = Line::Cut(words);
  state.lines[637] = Line::Cut(words);
  state.rightMargin = 70;
  PutCursor(635, 1);
  state.editLine = EditLine::Cut(words);
  ReflowParagraph(state, platform);
  EXPECT_EQ(LineAt(635), words);
  EXPECT_EQ(LineAt(kMaxLines), "");
  EXPECT_EQ(state.currentLine, 635);
  EXPECT_EQ(Bells(), 3u);
}

class LineWidthTest : public CommandTest {
 protected:
  void Answer(std::string_view keys) {
    Keys().Type(keys);
    SetLineWidth(state, platform);
  }
};

TEST_F(LineWidthTest, TheAnswerSetsTheMargin) {
  struct Case {
    std::string_view answer;
    int margin;
  };
  std::vector<Case> cases = {{"40\r", 40}, {"99\r", 79}, {"ab\r", 0}, {"7x\r", 7}, {"\r", 7}};
  SetText({"text"});
  for (Case c : cases) {
    PutCursor(1, 3);
    Answer(c.answer);
    EXPECT_EQ(state.rightMargin, c.margin) << c.answer;
    // Editing the text, the new width applies at once.
    EXPECT_EQ(state.fieldWidth, c.margin) << c.answer;
    EXPECT_EQ(state.column, 2);
    EXPECT_EQ(CursorColumn(), 3);
    EXPECT_EQ(CursorRow(), 1);
  }
  // The question shows the width in force; the answer is typed over it.
  state.rightMargin = 79;
  Keys().Type("1");
  EXPECT_THROW(SetLineWidth(state, platform), ScriptedKeyboard::OutOfKeys);
  EXPECT_EQ(Row(25), "Line width: 19");
}

TEST_F(LineWidthTest, DigitsStayDigitsInGraphicsMode) {
  SetText({"text"});
  PutCursor(1);
  state.graphicsMode = true;
  Answer("12\x1B");
  EXPECT_EQ(state.rightMargin, 12);
  EXPECT_TRUE(state.graphicsMode);
  EXPECT_EQ(state.lastKey, 27);
}

TEST_F(LineWidthTest, InsideAnAnswerTheTextIsLeftAlone) {
  // F4 while a name is typed: the answer is no text line, and the question
  // comes back on the status row.
  SetText({"first line"});
  state.fullScreen = false;
  state.currentLine = 1;
  state.fieldWidth = 50;
  state.editLine = "part";
  state.column = 5;
  platform.screen.WriteDirect(25, 1, "Name of file to read: part", kReverseAttribute);
  platform.screen.GotoXY(27, 25);
  Answer("30\r");
  EXPECT_EQ(LineAt(1), "first line");
  EXPECT_EQ(state.editLine, "part");
  EXPECT_EQ(state.rightMargin, 30);
  EXPECT_EQ(state.fieldWidth, 50);
  EXPECT_FALSE(state.fullScreen);
  EXPECT_EQ(Row(25), "Name of file to read: part");
  EXPECT_EQ(CursorColumn(), 27);
  EXPECT_EQ(CursorRow(), 25);
}

}  // namespace
}  // namespace tavik::editor
