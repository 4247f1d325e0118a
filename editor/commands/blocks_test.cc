// Line blocks: marking and showing, erase, copy and move with the cursor
// before, on and after the block, writing and reading files.
#include "editor/commands/blocks.h"

#include <gtest/gtest.h>

#include "editor/commands/command_test_fixture.h"
#include "platform/dos_error.h"

namespace tavik::editor {
namespace {

class BlockTest : public CommandTest {
 protected:
  BlockTest() { NumberedText(10); }

  // Ctrl-K on `line`, then the keys.
  void Block(int line, std::string_view keys) {
    PutCursor(line);
    state.lastKey = 11;  // the code that opened the menu
    Keys().Type(keys);
    try {
      BlockCommand(state, platform);
    } catch (const ScriptedKeyboard::OutOfKeys&) {
      ADD_FAILURE() << "the block command asked for more keys";
    }
  }
  void MarkBlock(int begin, int end) {
    Block(begin, "B");
    Block(end, "K");
  }
  bool Reverse(int row, int column = 1) const {
    return test.memory.AttributeAt(row, column) == kReverseAttribute;
  }
};

TEST_F(BlockTest, MarkingShowsTheBlockOnlyWhenBothMarksAreInOrder) {
  Block(5, "K");  // the end before any beginning: no block
  EXPECT_FALSE(state.blockDefined);
  for (std::string_view key : {"H", "Y", "C", "V", "Wout.txt\r"}) Block(2, key);
  EXPECT_EQ(Buffer(), Numbered({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  EXPECT_FALSE(test.FileExists("out.txt"));
  EXPECT_EQ(Keys().Remaining(), 8u) << "W without a block asks no name";
  while (!Keys().Empty()) Keys().ReadKey();

  Block(3, "\x02");  // Ctrl-B counts as B
  EXPECT_TRUE(state.blockDefined);
  EXPECT_TRUE(state.blockShown);
  for (int row = 3; row <= 5; ++row) EXPECT_TRUE(Reverse(row)) << row;
  EXPECT_FALSE(Reverse(2));
  EXPECT_FALSE(Reverse(6));
  // Only the line's characters are reversed, not the rest of its row.
  EXPECT_FALSE(Reverse(3, 3));

  Block(1, "h");  // hide
  EXPECT_FALSE(state.blockShown);
  EXPECT_FALSE(Reverse(4));
  Block(1, "H");
  EXPECT_TRUE(Reverse(4));

  Block(6, "B");  // beginning below the end: no block, no highlight
  EXPECT_FALSE(state.blockDefined);
  for (int row = 1; row <= 10; ++row) EXPECT_FALSE(Reverse(row)) << row;
  EXPECT_EQ(Row(6), "L6");
}

TEST_F(BlockTest, TheFrameKeepsTheCursorAndTakesOneOffTheColumn) {
  state.graphicsMode = true;
  PutCursor(4, 2);
  state.editLine = "L4 typed";  // typing not yet in the buffer is kept
  Keys().Type("x");
  BlockCommand(state, platform);
  EXPECT_EQ(LineAt(4), "L4 typed");
  EXPECT_EQ(state.editLine, "L4 typed");
  EXPECT_EQ(state.column, 1);
  EXPECT_EQ(CursorRow(), 4);
  EXPECT_EQ(CursorColumn(), 2);
  EXPECT_TRUE(state.graphicsMode);
  EXPECT_EQ(state.lastKey, 0);
  EXPECT_EQ(Row(25).substr(0, 19), "MENU.MNU    F1=HELP");

  // Q and D hand Esc and F6 to the editing loop.
  Block(4, "q");
  EXPECT_EQ(state.lastKey, 27);
  Block(4, "\x04");
  EXPECT_EQ(state.lastKey, 28);
  // The menu's question while it waits.
  PutCursor(4);
  EXPECT_THROW(BlockCommand(state, platform), ScriptedKeyboard::OutOfKeys);
  EXPECT_EQ(Row(25), "press (B)loc(K), (H)ide, mo(V)e, (C)opy, (Y)erase, (R)ead/(W)rite a block");
  state.graphicsMode = false;
  // A two-byte key is no answer and leaves nothing behind to be typed.
  PutCursor(4);
  state.lastKey = 11;
  Keys().Extended(scan::kUp);
  BlockCommand(state, platform);
  EXPECT_TRUE(Keys().Empty());
  EXPECT_EQ(state.lastKey, 0);
}

TEST_F(BlockTest, EraseRemovesTheBlockWhereverTheCursorIs) {
  for (int cursor : {2, 4, 8}) {
    NumberedText(10);
    for (int i = 11; i <= kMaxLines; ++i) state.lines[static_cast<std::size_t>(i)].Clear();
    state.lines[kMaxLines] = "last";
    MarkBlock(4, 6);
    Block(cursor, "Y");
    EXPECT_EQ(Buffer().size(), kMaxLines - 3u) << cursor;
    EXPECT_EQ(LineAt(4), "L7") << cursor;
    EXPECT_EQ(LineAt(kMaxLines - 3), "last");
    EXPECT_EQ(LineAt(kMaxLines), "");
    EXPECT_EQ(state.blockBegin, 0);
    EXPECT_EQ(state.blockEnd, 0);
    EXPECT_FALSE(state.blockDefined);
    EXPECT_EQ(Row(1), "L1");
    // A second erase has no block to erase.
    Block(cursor, "Y");
    EXPECT_EQ(LineAt(4), "L7");
  }
}

TEST_F(BlockTest, CopyGoesInBeforeTheCursorLine) {
  struct Case {
    int cursor;
    std::vector<std::string> text;
    int begin, end;
  };
  std::vector<Case> cases = {
      // Above the block: the marks move down with the copied lines.
      {2, Numbered({1, 4, 5, 2, 3, 4, 5, 6, 7, 8, 9, 10}), 6, 7},
      // On its first line: the marks now select the copy.
      {4, Numbered({1, 2, 3, 4, 5, 4, 5, 6, 7, 8, 9, 10}), 4, 5},
      // Below it: the marks stay on the copied lines.
      {8, Numbered({1, 2, 3, 4, 5, 6, 7, 4, 5, 8, 9, 10}), 4, 5},
  };
  for (const Case& c : cases) {
    NumberedText(10);
    for (int i = 11; i <= kMaxLines; ++i) state.lines[static_cast<std::size_t>(i)].Clear();
    MarkBlock(4, 5);
    Block(c.cursor, "C");
    EXPECT_EQ(Buffer(), c.text) << c.cursor;
    EXPECT_EQ(state.blockBegin, c.begin) << c.cursor;
    EXPECT_EQ(state.blockEnd, c.end) << c.cursor;
    EXPECT_TRUE(state.blockDefined);
    EXPECT_FALSE(state.blockShown);
    EXPECT_FALSE(test.FileExists("BLOCK.$$$"));
    EXPECT_EQ(state.currentLine, c.cursor);
    EXPECT_EQ(Row(c.cursor), c.text[static_cast<std::size_t>(c.cursor - 1)]);
  }
}

TEST_F(BlockTest, CopyKeepsLinesThatHoldControlCharacters) {
  // Ctrl-Z, a lone CR and a line feed typed with Ctrl-P are glyphs in the
  // text; staging the block through the scratch file must not cut it there.
  state.lines[4] =
      Line::Cut(std::string("a\x1A"
                            "b"));
  state.lines[5] = Line::Cut(std::string("c\rd\ne"));
  MarkBlock(4, 6);
  Block(8, "C");
  EXPECT_EQ(LineAt(8), std::string("a\x1A"
                                   "b"));
  EXPECT_EQ(LineAt(9), std::string("c\rd\ne"));
  EXPECT_EQ(LineAt(10), "L6");
  EXPECT_EQ(LineAt(11), "L8");
}

TEST_F(BlockTest, CopyIntoAFullBufferDropsItsLastLines) {
  NumberedText(kMaxLines);
  MarkBlock(1, 3);
  Block(635, "C");
  EXPECT_EQ(LineAt(635), "L1");
  EXPECT_EQ(LineAt(637), "L3");
  EXPECT_EQ(LineAt(638), "L635");
}

TEST_F(BlockTest, MarksNeverPassTheLastLineAfterACopy) {
  // The copy pushes the block's lines down; those past line 638 are dropped,
  // and the end mark stops at the last line with them.
  NumberedText(kMaxLines);
  MarkBlock(600, 630);
  Block(570, "C");
  EXPECT_EQ(state.blockBegin, 631);
  EXPECT_EQ(state.blockEnd, kMaxLines);
  EXPECT_TRUE(state.blockDefined);
  EXPECT_EQ(LineAt(631), "L600");
  Block(630, "Wtail.txt\r");
  std::string tail;
  for (int i = 600; i <= 607; ++i) tail += "L" + std::to_string(i) + "\r\n";
  EXPECT_EQ(test.ReadFile("tail.txt"), tail);

  // Copied again from above, the block is pushed out whole: no block is left.
  Block(1, "C");
  EXPECT_EQ(state.blockBegin, 0);
  EXPECT_EQ(state.blockEnd, 0);
  EXPECT_FALSE(state.blockDefined);
  EXPECT_EQ(LineAt(1), "L600");
}

TEST_F(BlockTest, WithoutAScratchFileCopyAndMoveAreRefused) {
  // Where BLOCK.$$$ cannot be made (here a directory holds its name), the
  // text stays as it is and the editor goes on.
  test.MakeDirectory("BLOCK.$$$");
  MarkBlock(4, 5);
  // Each refusal stands until a key.
  for (std::string_view key : {"C ", "V "}) {
    ASSERT_NO_THROW(Block(8, key)) << key;
    EXPECT_TRUE(Keys().Empty());
    EXPECT_EQ(Buffer(), Numbered({1, 2, 3, 4, 5, 6, 7, 8, 9, 10})) << key;
    EXPECT_EQ(state.blockBegin, 4);
    EXPECT_EQ(state.blockEnd, 5);
    EXPECT_TRUE(state.blockShown);
  }
  EXPECT_EQ(Bells(), 2u);
}

TEST_F(BlockTest, MoveTakesTheBlockToTheCursorLine) {
  struct Case {
    int cursor;
    std::vector<std::string> text;
    int begin, end;
  };
  std::vector<Case> cases = {
      {2, Numbered({1, 4, 5, 2, 3, 6, 7, 8, 9, 10}), 2, 3},
      // On the block's first line it goes back where it was; on a later line
      // of it, it lands that far below its old place, above the lines after it.
      {4, Numbered({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}), 4, 5},
      {5, Numbered({1, 2, 3, 6, 4, 5, 7, 8, 9, 10}), 5, 6},
      // On the line just below the block nothing changes.
      {6, Numbered({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}), 4, 5},
      // Further down it lands directly above the cursor's line.
      {8, Numbered({1, 2, 3, 6, 7, 4, 5, 8, 9, 10}), 6, 7},
  };
  for (const Case& c : cases) {
    NumberedText(10);
    MarkBlock(4, 5);
    Block(c.cursor, "V");
    EXPECT_EQ(Buffer(), c.text) << c.cursor;
    EXPECT_EQ(state.blockBegin, c.begin) << c.cursor;
    EXPECT_EQ(state.blockEnd, c.end) << c.cursor;
    EXPECT_FALSE(test.FileExists("BLOCK.$$$"));
    // The page shown is the cursor's, and it agrees with the buffer.
    EXPECT_EQ(Row(c.cursor), c.text[static_cast<std::size_t>(c.cursor - 1)]);
  }
}

TEST_F(BlockTest, MovingABlockOntoItselfNearTheEndLosesNoLine) {
  NumberedText(kMaxLines);
  MarkBlock(620, 635);
  Block(630, "V");
  std::vector<std::string> text = Buffer();
  std::sort(text.begin(), text.end());
  std::vector<std::string> all;
  for (int i = 1; i <= kMaxLines; ++i) all.push_back("L" + std::to_string(i));
  std::sort(all.begin(), all.end());
  EXPECT_EQ(text, all);
  EXPECT_LE(state.blockEnd, kMaxLines);
  EXPECT_EQ(LineAt(state.blockBegin), "L620");
  EXPECT_EQ(LineAt(state.blockEnd), "L635");
}

TEST_F(BlockTest, WriteAsksBeforeOverwritingAFile) {
  MarkBlock(4, 5);
  Block(1, "Wpart.txt\r");
  EXPECT_EQ(test.ReadFile("part.txt"), "L4\r\nL5\r\n");
  EXPECT_EQ(state.blockBegin, 4);
  EXPECT_TRUE(state.blockShown);

  MarkBlock(7, 8);
  Block(1, "Wpart.txt\rn");
  EXPECT_EQ(test.ReadFile("part.txt"), "L4\r\nL5\r\n");
  Block(1, "Wpart.txt\ry");
  EXPECT_EQ(test.ReadFile("part.txt"), "L7\r\nL8\r\n");
  // A name ended with Esc or F6 hands that key on only when the write is made.
  test.WriteFile("part.txt", "keep\r\n");
  Block(1, "Wpart.txt\x1Bn");
  EXPECT_EQ(test.ReadFile("part.txt"), "keep\r\n");
  EXPECT_EQ(state.lastKey, 0);

  // An empty name writes nothing; Esc after a name writes and then leaves.
  Block(1, "W\r");
  Block(1, "Wother.txt\x1B");
  EXPECT_EQ(test.ReadFile("other.txt"), "L7\r\nL8\r\n");
  EXPECT_EQ(state.lastKey, 27);
}

TEST_F(BlockTest, AFileThatCannotBeMadeIsAnsweredInWords) {
  // A mistyped directory must not end the editor and lose the text.
  MarkBlock(4, 5);
  PutCursor(1);
  // The refusal stands for three seconds, then until a key.
  Keys().Type("Wnodir/part.txt\r").Wait(5000).Type(" ");
  int64_t before = test.clock.ElapsedMilliseconds();
  ASSERT_NO_THROW(BlockCommand(state, platform));
  EXPECT_EQ(Bells(), 1u);
  EXPECT_EQ(test.clock.ElapsedMilliseconds() - before, 5000);
  EXPECT_TRUE(Keys().Empty());
  EXPECT_FALSE(test.FileExists("nodir/part.txt"));
  EXPECT_EQ(Buffer(), Numbered({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  EXPECT_EQ(state.lastKey, 0);
}

// A disk with no room left: every write is refused as the disk being full.
TEST_F(BlockTest, AWriteOnAFullDiskIsRefusedAndTheOldFileStays) {
  test.WriteFile("SMALL/PART.TXT", "old part\r\n");
  test.disk->Fail(MemoryDisk::Call::kWrite, dos::kDiskFull);
  for (int i = 1; i <= 600; ++i)
    state.lines[static_cast<std::size_t>(i)] = Line::Cut(std::string(70, 'b'));
  MarkBlock(1, 600);
  PutCursor(1);
  Keys().Type("WSMALL/PART.TXT\ry ");
  ASSERT_NO_THROW(BlockCommand(state, watched));
  EXPECT_EQ(Bells(), 1u);
  EXPECT_EQ(watchingClock.shown.back(), "SMALL/PART.TXT cannot be written -- the disk is full");
  EXPECT_EQ(test.ReadFile("SMALL/PART.TXT"), "old part\r\n");
  EXPECT_EQ(LineAt(600), std::string(70, 'b'));
  EXPECT_EQ(state.lastKey, 0);

  // A copy goes through a scratch file beside the text: refused the same way.
  ASSERT_EQ(test.disk->ChangeDirectory("SMALL"), 0);
  PutCursor(601);
  Keys().Type("C ");
  ASSERT_NO_THROW(BlockCommand(state, watched));
  EXPECT_EQ(watchingClock.shown.back(), "BLOCK.$$$ cannot be written -- the disk is full");
  EXPECT_EQ(LineAt(601), "");
  EXPECT_FALSE(test.FileExists("SMALL/BLOCK.$$$"));
}

TEST_F(BlockTest, TheFileNameQuestionsAndWhereTheirAnswersStart) {
  MarkBlock(4, 5);
  struct Case {
    std::string_view key;
    std::string question;
    int column;
  };
  for (const Case& c :
       {Case{"W", "Name of file to write to:", 27}, Case{"R", "Name of file to read:", 23}}) {
    PutCursor(1);
    Keys().Type(c.key);
    EXPECT_THROW(BlockCommand(state, platform), ScriptedKeyboard::OutOfKeys);
    EXPECT_EQ(Row(25), c.question);
    EXPECT_EQ(CursorColumn(), c.column);
    EXPECT_EQ(CursorRow(), 25);
    state.fullScreen = true;
  }
}

TEST_F(BlockTest, TheOverwriteQuestionNamesTheFile) {
  test.WriteFile("old.txt", "keep\r\n");
  MarkBlock(4, 5);
  PutCursor(1);
  Keys().Type("Wold.txt\r");
  try {
    BlockCommand(state, platform);
  } catch (const ScriptedKeyboard::OutOfKeys&) {
  }
  EXPECT_EQ(Row(25), "old.txt already exists -- overwrite it?");
  EXPECT_EQ(test.ReadFile("old.txt"), "keep\r\n");
}

TEST_F(BlockTest, ReadInsertsTheFileBeforeTheCursorLine) {
  test.WriteFile("three.txt", "one\r\ntwo\nthree");
  test.WriteFile("empty.txt", "");
  MarkBlock(4, 5);
  Block(3, "Rthree.txt\r");
  EXPECT_EQ(Buffer(), (std::vector<std::string>{"L1", "L2", "one", "two", "three", "L3", "L4", "L5",
                                                "L6", "L7", "L8", "L9", "L10"}));
  // The marks are not adjusted.
  EXPECT_EQ(state.blockBegin, 4);
  EXPECT_EQ(Row(3), "one");

  Block(3, "Rempty.txt\r");
  EXPECT_EQ(Buffer().size(), 13u);
}

TEST_F(BlockTest, ReadOfAMissingFileRingsAndSaysSo) {
  PutCursor(2);
  Keys().Type("Rnone.txt\r");
  int64_t before = test.clock.ElapsedMilliseconds();
  try {
    BlockCommand(state, watched);
  } catch (const ScriptedKeyboard::OutOfKeys&) {
  }
  EXPECT_EQ(Bells(), 1u);
  EXPECT_EQ(test.clock.ElapsedMilliseconds() - before, 3000);
  EXPECT_EQ(watchingClock.shown, std::vector<std::string>{"none.txt does not exist"});
  EXPECT_EQ(Buffer(), Numbered({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  EXPECT_EQ(Row(2), "L2");
}

TEST_F(BlockTest, ReadNeverFillsPastLine637) {
  std::string twenty;
  for (int i = 1; i <= 20; ++i) twenty += "f" + std::to_string(i) + "\r\n";
  test.WriteFile("twenty.txt", twenty);
  NumberedText(kMaxLines);
  Block(630, "Rtwenty.txt\r");
  EXPECT_EQ(LineAt(629), "L629");
  EXPECT_EQ(LineAt(630), "f1");
  EXPECT_EQ(LineAt(637), "f8");
  EXPECT_EQ(LineAt(638), "L630");
}

TEST_F(BlockTest, ShowBlockDrawsThePartOnTheCursorPage) {
  NumberedText(80);
  struct Case {
    int begin, end, cursorLine;
    int firstRow, lastRow;  // rows in reverse video
  };
  std::vector<Case> cases = {
      {20, 30, 5, 20, 24},  // the block starts on this page
      {20, 30, 26, 1, 6},   // it ends on this page
      {10, 60, 30, 1, 24},  // the page lies inside it
      {5, 8, 30, 0, 0},     // elsewhere
      {0, 5, 3, 0, 0},      // only an end mark: no block to show
  };
  for (const Case& c : cases) {
    state.blockBegin = static_cast<int16_t>(c.begin);
    state.blockEnd = static_cast<int16_t>(c.end);
    state.blockShown = true;
    PutCursor(c.cursorLine, 2);
    ShowBlock(state, platform);
    for (int row = 1; row <= 24; ++row)
      EXPECT_EQ(Reverse(row), row >= c.firstRow && row <= c.lastRow)
          << c.begin << "-" << c.end << " row " << row;
    EXPECT_EQ(CursorColumn(), 2);
    EXPECT_EQ(CursorRow(), (c.cursorLine - 1) % 24 + 1);
    platform.screen.ClearWindow();
  }
}

TEST_F(BlockTest, OnTheLastPageTheBlockAndTheCursorKeepToTheLinesShown) {
  // The last page shows lines 612-635, so a line's row there is not the row
  // it has on its page of 24.
  NumberedText(kMaxLines);
  auto onLastPage = [&](int line) {
    PutCursor(line);
    DrawLines(state, platform, 612);
    platform.screen.GotoXY(1, line - 611);
  };
  state.blockBegin = 620;
  state.blockEnd = 622;
  state.blockDefined = state.blockShown = true;
  onLastPage(615);
  ShowBlock(state, platform);
  for (int row = 1; row <= 24; ++row) {
    EXPECT_EQ(Row(row), "L" + std::to_string(611 + row)) << row;
    EXPECT_EQ(Reverse(row), row >= 9 && row <= 11) << row;
  }
  // Marking draws the page of 24 that holds the line: the cursor goes to the
  // line's row on it.
  onLastPage(630);
  state.lastKey = 11;
  Keys().Type("K");
  BlockCommand(state, platform);
  EXPECT_EQ(Row(CursorRow()), "L630");
  EXPECT_TRUE(Reverse(CursorRow()));
}

TEST_F(BlockTest, SaveFromTheMenuWritesTheFileAndGoesOn) {
  state.fileName = "SAVED.TXT";
  Block(2, "Sy");
  EXPECT_EQ(test.ReadFile("SAVED.TXT").substr(0, 8), "L1\r\nL2\r\n");
  EXPECT_TRUE(state.fullScreen);
  EXPECT_EQ(state.lastKey, 0);
}

// A block is written as the text's own file is, in its encoding and line
// ends; a block read from a UTF-8 file shows its glyphs, and a line of it that
// shows stand-ins goes into a UTF-8 text as the block file had it.
TEST_F(BlockTest, BlocksKeepTheEncodingOfTheirFiles) {
  state.fileEncoding = TextEncoding::kUtf8WithBom;
  state.lfLineEnds = true;
  state.lines[2] = "Caf\x82 \xCD";
  MarkBlock(2, 3);
  Block(1, "Wblock.txt\r");
  EXPECT_EQ(test.ReadFile("block.txt"),
            "\xEF\xBB\xBF"
            "Caf\u00e9 \u2550\nL3\n");

  test.WriteFile("EURO.TXT", "\u20ac5 Men\u00fc\r\n");
  state.fileEncoding = TextEncoding::kUtf8;
  Block(1, "REURO.TXT\r");
  EXPECT_EQ(LineAt(1), "?5 Men\x81");
  EXPECT_EQ(state.lines[1].WideAt(0).Utf8(), "\u20ac");  // the euro comes along
}

}  // namespace
}  // namespace tavik::editor
