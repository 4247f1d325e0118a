// Find: case, only forward from after the cursor, the last searched line,
// the page redraw; the find menu and erase to end of line.
#include "editor/commands/find.h"

#include <gtest/gtest.h>

#include "editor/commands/command_test_fixture.h"

namespace tavik::editor {
namespace {

class FindTest : public CommandTest {
 protected:
  // Looks for `text` from (line, position); the match's (line, position), or
  // the unchanged cursor.
  std::pair<int, int> Next(std::string_view text, int line, int position) {
    state.findText = Text<20>::Cut(text);
    PutCursor(line, position);
    FindNext(state, platform);
    return {state.currentLine, state.column};
  }
};

TEST_F(FindTest, FindsForwardIgnoringTheCaseOfLetters) {
  SetText({"xyz ABC", "Abc", "aBc abc", "\xCD\xCD a", "short ab", "c"});
  struct Case {
    std::string_view text;
    int line, position;
    std::pair<int, int> found;
  };
  std::vector<Case> cases = {
      {"ABC", 1, 1, {1, 5}},  // stored upper case; the buffer's case does not matter
      {"ABC", 1, 5, {2, 1}},  // on a match, the next one is found, not the same one
      {"ABC", 2, 1, {3, 1}},
      {"ABC", 3, 1, {3, 5}},   // further along the cursor line
      {"ABC", 3, 5, {3, 5}},   // after the last match the cursor stays
      {"\xCD", 1, 1, {4, 1}},  // a graphics character matches only itself
      {"\xED", 1, 1, {1, 1}},
      {"ABC", 4, 1, {4, 1}},  // "short ab" and "c" on the next line do not match
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Next(c.text, c.line, c.position), c.found)
        << c.text << " from " << c.line << "," << c.position;
    EXPECT_EQ(Row(25), "looking for \"" + std::string(c.text) + "\"");
  }
  // The buffer keeps its case.
  EXPECT_EQ(LineAt(2), "Abc");
}

TEST_F(FindTest, AnEarlierOccurrenceOnTheCursorLineIsNotFound) {
  SetText({"abc abc", "", "abc"});
  EXPECT_EQ(Next("ABC", 1, 6), std::make_pair(3, 1));
}

TEST_F(FindTest, TheLastThreeLinesAreNeverSearched) {
  state.lines[635] = "ok";
  for (int i = 636; i <= kMaxLines; ++i) state.lines[static_cast<std::size_t>(i)] = "here";
  EXPECT_EQ(Next("HERE", 600, 1), std::make_pair(600, 1));
  EXPECT_EQ(Next("OK", 600, 1), std::make_pair(635, 1));
}

TEST_F(FindTest, AMatchOnAnotherPageDrawsThatPage) {
  NumberedText(60);
  state.lines[30] = "L30 target";
  state.lines[5] = "L5 target";
  PutCursor(2, 1);
  platform.screen.WriteDirect(10, 40, "marker", kNormalAttribute);
  state.findText = "TARGET";
  FindNext(state, platform);
  // On the same page: the cursor moves, the page is not drawn again.
  EXPECT_EQ(state.currentLine, 5);
  EXPECT_EQ(state.column, 4);
  EXPECT_EQ(CursorRow(), 5);
  EXPECT_EQ(CursorColumn(), 4);
  EXPECT_EQ(Row(10).substr(39), "marker");

  FindNext(state, platform);
  EXPECT_EQ(state.currentLine, 30);
  EXPECT_EQ(Row(1), "L25");
  EXPECT_EQ(Row(6), "L30 target");
  EXPECT_EQ(Row(10), "L34");
  EXPECT_EQ(CursorRow(), 6);
  EXPECT_EQ(CursorColumn(), 5);
}

TEST_F(FindTest, OnTheLastPageTheCursorLandsOnTheMatchsLine) {
  // The last page shows lines 612-635; a match on lines 612-624 lies on the
  // page of 24 before it, which is drawn.
  NumberedText(kMaxLines);
  state.lines[615] = "L615 target";
  state.lines[630] = "L630 target";
  // Through FindNext, the menu's N, and Ctrl-L (N chosen at once).
  for (int way : {0, 1, 2}) {
    PutCursor(612);
    DrawLines(state, platform, 612);
    platform.screen.GotoXY(1, 1);
    state.findText = "TARGET";
    if (way == 1) {
      Keys().Type("n");
      FindCommand(state, platform, FindChoice::kNone);
    } else if (way == 2) {
      FindCommand(state, platform, FindChoice::kNext);
    } else {
      FindNext(state, platform);
    }
    EXPECT_EQ(state.currentLine, 615) << way;
    EXPECT_EQ(Row(CursorRow()), "L615 target") << way;
    EXPECT_EQ(Row(1), "L601") << way;
  }
  // A match further down the last page: its page of 24 is drawn too, so
  // that the line keeps the row it has everywhere else.
  PutCursor(620);
  DrawLines(state, platform, 612);
  platform.screen.GotoXY(1, 9);
  FindNext(state, platform);
  EXPECT_EQ(state.currentLine, 630);
  EXPECT_EQ(Row(CursorRow()), "L630 target");
  EXPECT_EQ(Row(1), "L625");
}

TEST_F(FindTest, TheFindMenuAsksForTheSequence) {
  SetText({"one", "two Three", "three"});
  // The menu's question, then the sequence's.
  PutCursor(1, 1);
  EXPECT_THROW(FindCommand(state, platform, FindChoice::kNone), ScriptedKeyboard::OutOfKeys);
  EXPECT_EQ(Row(25), "press (F)ind, (N)ext, (Y)erase to end of line");
  PutCursor(1, 1);
  Keys().Type("f");
  EXPECT_THROW(FindCommand(state, platform, FindChoice::kNone), ScriptedKeyboard::OutOfKeys);
  EXPECT_EQ(Row(25), "Character Sequence to find:");
  EXPECT_EQ(CursorColumn(), 29);
  state.fullScreen = true;
  state.graphicsMode = false;

  PutCursor(1, 1);
  state.lastKey = 17;
  Keys().Type("fthree\r");
  FindCommand(state, platform, FindChoice::kNone);
  EXPECT_EQ(state.findText, "THREE");
  EXPECT_EQ(state.currentLine, 2);
  // The editing loop adds the one back and puts the cursor on the match.
  EXPECT_EQ(state.column, 4);
  EXPECT_EQ(CursorRow(), 2);
  EXPECT_EQ(CursorColumn(), 5);
  EXPECT_EQ(state.editLine, "two Three");
  EXPECT_EQ(state.lastKey, 0);
  EXPECT_TRUE(state.fullScreen);
  EXPECT_EQ(Row(25).substr(0, 19), "MENU.MNU    F1=HELP");

  // N (or Ctrl-N) finds the next one.
  state.column = 5;
  Keys().Key(14);
  FindCommand(state, platform, FindChoice::kNone);
  EXPECT_EQ(state.currentLine, 3);

  // F2 comes with Find chosen; an empty answer empties the sequence.
  PutCursor(1, 1);
  Keys().Type("\r");
  FindCommand(state, platform, FindChoice::kFind);
  EXPECT_TRUE(state.findText.Empty());
  EXPECT_EQ(state.currentLine, 1);
  Keys().Type("n");
  FindCommand(state, platform, FindChoice::kNone);
  EXPECT_EQ(state.currentLine, 1);
  EXPECT_EQ(state.column, 0);
}

TEST_F(FindTest, FindDoesNothingWhileAFileIsChosen) {
  SetText({"abc", "abc"});
  state.findText = "ABC";
  state.choosingFile = true;
  PutCursor(1, 1);
  Keys().Type("f");
  FindCommand(state, platform, FindChoice::kNone);
  EXPECT_TRUE(Keys().Empty());
  EXPECT_EQ(state.currentLine, 1);
  EXPECT_EQ(state.findText, "ABC");
}

TEST_F(FindTest, GraphicsModeIsOffWhileTheSequenceIsTyped) {
  SetText({"x", "qa"});
  state.graphicsMode = true;
  PutCursor(1, 1);
  Keys().Type("QA\r");
  FindCommand(state, platform, FindChoice::kFind);
  EXPECT_EQ(state.findText, "QA");
  EXPECT_EQ(state.currentLine, 2);
  EXPECT_TRUE(state.graphicsMode);
}

TEST_F(FindTest, EraseToEndOfLineKeepsWhatIsLeftOfTheCursor) {
  struct Case {
    int position;
    std::string line;
  };
  std::vector<Case> cases = {{1, ""}, {4, "abc"}, {9, "abc defg"}, {20, "abc defg"}};
  for (const Case& c : cases) {
    SetText({"abc defg", "next"});
    PutCursor(1, c.position);
    FindCommand(state, platform, FindChoice::kEraseToEnd);
    EXPECT_EQ(LineAt(1), c.line) << c.position;
    EXPECT_EQ(state.editLine, c.line);
    EXPECT_EQ(Row(1), c.line) << c.position;
    EXPECT_EQ(CursorColumn(), c.position);
    EXPECT_EQ(state.column, c.position - 1);
  }
  // Chosen from the menu, with Ctrl-Y counting as Y.
  SetText({"abc defg"});
  PutCursor(1, 2);
  Keys().Key(25);
  FindCommand(state, platform, FindChoice::kNone);
  EXPECT_EQ(LineAt(1), "a");
}

}  // namespace
}  // namespace tavik::editor
