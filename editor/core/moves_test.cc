// Moving between lines, paging with its latches, and wrapping while typing.
#include "editor/core/moves.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "editor/core/editor_test_fixture.h"

namespace tavik::editor {
namespace {

class MovesTest : public EditorTest {
 protected:
  // Lines "L1" to "L<count>".
  void Numbered(int count) {
    for (int i = 1; i <= count; ++i)
      state.lines[static_cast<std::size_t>(i)] = Line::Cut("L" + std::to_string(i));
  }
  // Keys that arrive one at a time, so that no page drawing is cut short.
  ScriptedKeyboard& Press(uint8_t scanCode, int times = 1) {
    for (int i = 0; i < times; ++i) Keys().Wait(1).Extended(scanCode);
    return Keys();
  }
  ScriptedKeyboard& Down(int times) { return Press(scan::kDown, times); }
};

TEST_F(MovesTest, CrossingPageEdgesTurnsThePage) {
  Numbered(100);
  Down(23).Extended(scan::kRight).Extended(scan::kDown);  // line 24, column 2, then down
  Edit();
  EXPECT_EQ(state.currentLine, 25);
  EXPECT_EQ(Row(1), "L25");
  EXPECT_EQ(Row(24), "L48");
  EXPECT_EQ(CursorRow(), 1);
  EXPECT_EQ(CursorColumn(), 2);

  Down(23).Extended(scan::kRight).Extended(scan::kDown).Extended(scan::kUp);
  Edit();
  EXPECT_EQ(state.currentLine, 24);
  EXPECT_EQ(Row(1), "L1");
  EXPECT_EQ(CursorRow(), 24);
  EXPECT_EQ(CursorColumn(), 2);
  // The page drawn going back holds the backward latch and frees the forward one.
  EXPECT_TRUE(state.backwardLatch);
  EXPECT_FALSE(state.forwardLatch);
  EXPECT_EQ(state.lastRepaintLine, 24);
}

TEST_F(MovesTest, TypingOnAPageTopDoesNotRedrawButTheNextPageDoes) {
  Numbered(100);
  Down(24).Type("ab");
  Edit();
  EXPECT_EQ(Row(1), "ab5");  // a redraw would have brought back L25
  EXPECT_EQ(state.lastRepaintLine, 25);
  EXPECT_TRUE(state.forwardLatch);
  Down(24).Type("ab");
  Down(24);
  Edit();
  EXPECT_EQ(state.currentLine, 49);
  EXPECT_EQ(Row(1), "L49");
  EXPECT_EQ(state.lastRepaintLine, 49);
}

TEST_F(MovesTest, PageKeys) {
  struct Case {
    int downs;
    uint8_t key;
    int line;
    int row;
    std::string top;
  };
  for (Case c : {Case{29, scan::kPageDown, 49, 1, "L49"}, Case{29, scan::kPageUp, 24, 24, "L1"},
                 Case{9, scan::kPageUp, 10, 10, "L1"}, Case{23, scan::kPageDown, 25, 1, "L25"}}) {
    Numbered(200);
    Down(c.downs);
    Press(scan::kRight).Wait(1).Extended(c.key);
    Edit();
    EXPECT_EQ(state.currentLine, c.line) << c.downs;
    EXPECT_EQ(CursorRow(), c.row);
    EXPECT_EQ(CursorColumn(), 1);
    EXPECT_EQ(Row(1), c.top);
  }
}

TEST_F(MovesTest, TheLastPageIs612To635) {
  Numbered(638);
  Press(scan::kPageDown, 25);
  Edit();
  EXPECT_EQ(state.currentLine, 601);
  Press(scan::kPageDown, 26);
  Edit();
  EXPECT_EQ(state.currentLine, 612);
  EXPECT_EQ(Row(1), "L612");
  EXPECT_EQ(Row(24), "L635");
  // Down to the last line; it does not leave it.
  Press(scan::kPageDown, 26);
  Down(30);
  Edit();
  EXPECT_EQ(state.currentLine, 635);
  EXPECT_EQ(CursorRow(), 24);
  EXPECT_EQ(Row(24), "L635");
}

TEST_F(MovesTest, HoldingPageDownSkipsPagesWithoutFinishingThem) {
  Numbered(200);
  // All keys are waiting at once: the first drawing is cut short.
  Keys().Extended(scan::kPageDown).Extended(scan::kPageDown).Extended(scan::kPageDown);
  Edit();
  EXPECT_EQ(state.currentLine, 73);
  EXPECT_EQ(Row(1), "L73");
  EXPECT_EQ(Row(24), "L96");
}

TEST_F(MovesTest, EnterSplitsInInsertModeAndMovesInOverwriteMode) {
  state.insertMode = true;
  SetText({"ABCD", "next"});
  Keys().Extended(scan::kRight).Extended(scan::kRight).Key(13);
  Edit();
  EXPECT_EQ(LineAt(1), "AB");
  EXPECT_EQ(LineAt(2), "CD");
  EXPECT_EQ(LineAt(3), "next");
  EXPECT_EQ(Row(2), "CD");
  EXPECT_EQ(Row(3), "next");
  EXPECT_EQ(state.currentLine, 2);
  EXPECT_EQ(CursorColumn(), 1);

  state.insertMode = false;
  SetText({"ABCD", "next", ""});
  Keys().Extended(scan::kRight).Key(13);
  Edit();
  EXPECT_EQ(LineAt(1), "ABCD");
  EXPECT_EQ(LineAt(2), "next");
  EXPECT_EQ(state.currentLine, 2);
  EXPECT_EQ(CursorColumn(), 1);
}

TEST_F(MovesTest, F9RemovesTheLineAndScrollsTheNextIntoView) {
  Numbered(40);
  Down(4).Extended(scan::kF9);
  Edit();
  EXPECT_EQ(LineAt(5), "L6");
  EXPECT_EQ(Row(5), "L6");
  EXPECT_EQ(Row(24), "L25");
  EXPECT_EQ(LineAt(638), "");
  EXPECT_EQ(CursorRow(), 5);
  EXPECT_EQ(CursorColumn(), 1);
}

TEST_F(MovesTest, UpPadsAShortLineAndKeepsTheColumn) {
  SetText({"0123456789", std::string(50, 'x')});
  Down(1);
  Press(scan::kRight, 39);
  Press(scan::kUp);
  Edit();
  EXPECT_EQ(state.currentLine, 1);
  EXPECT_EQ(CursorColumn(), 40);
  EXPECT_GE(state.editLine.Length(), 39u);

  Down(1);
  Press(scan::kRight, 39);
  Press(scan::kUp).Type("!");
  Down(1);
  Edit();
  EXPECT_EQ(LineAt(1), "0123456789" + std::string(29, ' ') + "!");
}

TEST_F(MovesTest, CtrlPageDownRepeatsTheLastCharacterBelow) {
  SetText({"", "", "", "", ""});
  Keys().Type("         \xB3");
  Press(scan::kCtrlPageDown, 3);
  Edit();
  std::string expected = std::string(9, ' ') + "\xB3";
  EXPECT_EQ(LineAt(1), expected);
  EXPECT_EQ(LineAt(2), expected);
  EXPECT_EQ(LineAt(3), expected);
  EXPECT_EQ(state.editLine, expected);
  EXPECT_EQ(state.currentLine, 4);
  EXPECT_EQ(CursorColumn(), 11);
  EXPECT_EQ(test.memory.CharacterAt(4, 10), 0xB3);

  // A control character typed with Ctrl-P is repeated as that character: an
  // Esc repeated below is typed, and does not ask to abandon the file.
  SetText({"", ""});
  Keys().Key(16).Type("[");
  Press(scan::kCtrlPageDown);
  Edit();
  EXPECT_EQ(state.currentLine, 2);
  EXPECT_EQ(state.editLine, "\x1B");
  EXPECT_EQ(Row(25).find("abandon"), std::string::npos);

  // From the left edge the character is typed at column 1 below.
  SetText({"", ""});
  Keys().Type("x");
  Press(scan::kLeft);
  Press(scan::kCtrlPageDown);
  Edit();
  EXPECT_EQ(state.currentLine, 2);
  EXPECT_EQ(state.editLine, "x");
  EXPECT_EQ(CursorColumn(), 2);
}

TEST_F(MovesTest, WordMoves) {
  SetText({"ab cd ef", "next"});
  struct Case {
    int rights;
    int line;
    int column;
  };
  // Ctrl-Right from the a: after ab, after cd, after ef, then the next line.
  for (Case c : {Case{1, 1, 3}, Case{2, 1, 6}, Case{3, 1, 9}, Case{4, 2, 1}}) {
    for (int i = 0; i < c.rights; ++i) Keys().Extended(scan::kCtrlRight);
    Edit();
    EXPECT_EQ(state.currentLine, c.line) << c.rights;
    EXPECT_EQ(CursorColumn(), c.column) << c.rights;
  }
  // Ctrl-Left from the d of "ab cd": the blank before cd, then column 1.
  SetText({"ab cd"});
  for (int lefts = 1; lefts <= 2; ++lefts) {
    for (int i = 0; i < 4; ++i) Keys().Extended(scan::kRight);
    for (int i = 0; i < lefts; ++i) Keys().Extended(scan::kCtrlLeft);
    Edit();
    EXPECT_EQ(CursorColumn(), lefts == 1 ? 3 : 1);
  }
}

TEST_F(MovesTest, LeftAndBackspaceAtTheStartOfALine) {
  Numbered(10);
  Down(4).Key(8);
  Edit();
  EXPECT_EQ(state.currentLine, 4);
  EXPECT_EQ(CursorColumn(), 2);  // on the 4 of L4

  Down(4).Extended(scan::kLeft);
  Edit();
  EXPECT_EQ(state.currentLine, 4);
  EXPECT_EQ(CursorColumn(), 3);  // just after it

  // Up and Left on line 1 at column 1 do nothing.
  Keys().Extended(scan::kUp).Extended(scan::kLeft);
  Edit();
  EXPECT_EQ(state.currentLine, 1);
  EXPECT_EQ(CursorColumn(), 1);
}

TEST_F(MovesTest, RightAtTheEndGoesToTheNextLine) {
  SetText({"ab", "cd"});
  Keys().Extended(scan::kRight).Extended(scan::kRight).Extended(scan::kRight);
  Edit();
  EXPECT_EQ(state.currentLine, 2);
  EXPECT_EQ(CursorColumn(), 1);
}

TEST_F(MovesTest, WrapWithinTheMargin) {
  // Case A: typing in the middle of a full line moves the text after the
  // next blank to a new line and drops that blank.
  state.wrapMode = true;
  state.insertMode = true;
  std::string full = std::string(40, 'a') + " " + std::string(38, 'b');
  SetText({full, "after"});
  Press(scan::kRight, 10).Type("X");
  Edit();
  EXPECT_EQ(state.editLine, std::string(10, 'a') + "X" + std::string(30, 'a'));
  EXPECT_EQ(LineAt(2), std::string(38, 'b'));
  EXPECT_EQ(LineAt(3), "after");
  EXPECT_EQ(Row(2), std::string(38, 'b'));
  EXPECT_EQ(Row(3), "after");
  EXPECT_EQ(state.currentLine, 1);
  EXPECT_EQ(CursorColumn(), 12);
}

TEST_F(MovesTest, WrapBeyondTheMargin) {
  // Case B: at the end of a full line the last word and the typed
  // character go to a new line; the line keeps its trailing blank.
  state.wrapMode = true;
  std::string full = std::string(67, 'x') + " lorem ipsum";
  ASSERT_EQ(full.size(), 79u);
  SetText({full.substr(0, 78), "after"});
  Press(scan::kRight, 78).Type("ms");
  Edit();
  EXPECT_EQ(LineAt(1), std::string(67, 'x') + " lorem ");
  EXPECT_EQ(state.currentLine, 2);
  EXPECT_EQ(state.editLine, "ipsums");
  EXPECT_EQ(LineAt(3), "after");
  EXPECT_EQ(Row(1), std::string(67, 'x') + " lorem");
  EXPECT_EQ(Row(2), "ipsums");
  EXPECT_EQ(Row(3), "after");
  EXPECT_EQ(CursorColumn(), 7);

  // A word as long as the line stays whole; the character starts a new line.
  SetText({std::string(78, 'w'), "after"});
  Press(scan::kRight, 78).Type("ws");
  Edit();
  EXPECT_EQ(LineAt(1), std::string(79, 'w'));
  EXPECT_EQ(state.editLine, "s");
}

// What a full line keeps, what goes to the new line below it, and where the
// cursor stays, for a character typed within the margin (in insert mode) and
// just beyond it (after the line's 79th character).
TEST_F(MovesTest, WrapCases) {
  std::string as(40, 'a'), bs(38, 'b'), xs(67, 'x');
  struct Case {
    const char* what;
    std::string text;
    bool insert;
    int rights;
    std::string typed;
    std::string kept, moved;
    int cursorLine, column;
  };
  const Case cases[] = {
      {"within: the text after a hyphen moves, the hyphen stays", as + "-" + bs, true, 10, "X",
       std::string(10, 'a') + "X" + std::string(30, 'a') + "-", bs, 1, 12},
      {"within: a hyphen with no room left starts the moved text", std::string(78, 'a') + "-", true,
       9, "X", std::string(9, 'a') + "X" + std::string(69, 'a'), "-", 1, 11},
      {"within: no blank after the cursor, the rest of the line moves", as + " " + bs, true, 44,
       "X", as + " bbbX", std::string(35, 'b'), 1, 46},
      {"beyond: a blank opens an empty line", xs + " lorem ipsu", false, 78, "m ",
       xs + " lorem ipsum", "", 2, 1},
      {"beyond: the last word after a hyphen moves", xs + " lorem-ipsu", false, 78, "ms",
       xs + " lorem-", "ipsums", 2, 7},
  };
  for (const Case& c : cases) {
    state.wrapMode = true;
    state.insertMode = c.insert;
    SetText({c.text, "after"});
    state.lines[3].Clear();
    Press(scan::kRight, c.rights).Type(c.typed);
    Edit();
    StoreLine(state);
    EXPECT_EQ(LineAt(1), c.kept) << c.what;
    EXPECT_EQ(LineAt(2), c.moved) << c.what;
    EXPECT_EQ(LineAt(3), "after") << c.what;
    EXPECT_EQ(Row(2), c.moved) << c.what;
    EXPECT_EQ(state.currentLine, c.cursorLine) << c.what;
    EXPECT_EQ(CursorColumn(), c.column) << c.what;
  }
}

TEST_F(MovesTest, NoWrapOnTheLastLineRingsTheBell) {
  state.wrapMode = true;
  state.insertMode = true;
  Numbered(634);
  state.lines[635] = Line::Cut(std::string(79, 'z'));
  Press(scan::kPageDown, 27);
  Down(30).Type("q");
  Edit();
  EXPECT_EQ(state.currentLine, 635);
  EXPECT_EQ(Bells(), 1u);
  EXPECT_EQ(state.editLine, std::string(79, 'z'));
}

}  // namespace
}  // namespace tavik::editor

namespace tavik::editor {
namespace {

TEST_F(MovesTest, LeavingTheLastPageUpwardsShowsTheLineItMovesTo) {
  Numbered(638);
  Press(scan::kPageDown, 26);
  Press(scan::kUp);
  Edit();
  EXPECT_EQ(state.currentLine, 611);
  EXPECT_EQ(Row(CursorRow()), "L611");
  EXPECT_EQ(CursorRow(), 11);
  Press(scan::kPageDown, 26);
  Press(scan::kUp, 11);
  Edit();
  EXPECT_EQ(state.currentLine, 601);
  EXPECT_EQ(Row(CursorRow()), "L601");
  Press(scan::kPageDown, 26);
  Press(scan::kUp, 12);
  Edit();
  EXPECT_EQ(state.currentLine, 600);
  EXPECT_EQ(CursorRow(), 24);
  EXPECT_EQ(Row(24), "L600");
}

}  // namespace
}  // namespace tavik::editor

namespace tavik::editor {
namespace {

// A page drawn afresh as the cursor crosses a page edge shows the cursor line
// as it was edited, and keeps what was typed in that same turn.
TEST_F(MovesTest, APageDrawnAtAnEdgeKeepsTheCursorLine) {
  std::string nearlyFull = std::string(67, 'x') + " lorem ipsu";
  struct Case {
    const char* what;
    std::function<void()> script;
    int line;
    std::string text;  // the cursor line, in the buffer and on its row
    int row;
  };
  const Case cases[] = {
      {"a word wrapped down from line 24",
       [this, &nearlyFull] {
         state.wrapMode = true;
         state.lines[24] = Line::Cut(nearlyFull);
         Down(23);
         Press(scan::kRight, 78).Type("ms");
       },
       25, "ipsums", 1},
      {"a character repeated onto line 25",
       [this] {
         Down(23);
         Keys().Type("|");
         Press(scan::kCtrlPageDown);
       },
       25, "|25", 1},
      {"a character repeated up onto line 24",
       [this] {
         Down(24);
         Keys().Type("|");
         Press(scan::kCtrlPageUp);
       },
       24, "|24", 24},
      {"typing on line 24, then Left",
       [this] {
         Down(23);
         Keys().Type("ab");
         Press(scan::kLeft);
       },
       24, "ab4", 24},
      {"Down from column 40 onto an empty line 25",
       [this] {
         state.lines[24] = Line::Cut(std::string(50, 'y'));
         state.lines[25].Clear();
         Down(23);
         Press(scan::kRight, 39);
         Down(1);
       },
       25, "", 1},
  };
  for (const Case& c : cases) {
    Numbered(30);
    state.wrapMode = false;
    state.forwardLatch = state.backwardLatch = false;
    state.lastRepaintLine = 0;
    c.script();
    Edit();
    StoreLine(state);
    EXPECT_EQ(state.currentLine, c.line) << c.what;
    EXPECT_EQ(LineAt(c.line), c.text) << c.what;
    EXPECT_EQ(Row(c.row), c.text) << c.what;
  }
}

}  // namespace
}  // namespace tavik::editor
