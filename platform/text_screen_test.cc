#include "platform/text_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>

#include "platform/testing/screen_dump.h"

namespace tavik {
namespace {

class TextScreenTest : public ::testing::Test {
 protected:
  TextScreenTest() {
    InitPcMemory(memory, false);
    // Must follow InitPcMemory, because Start reads the mode, the columns and the attribute at the
    // cursor out of that memory.
    screen.Start();
  }
  PcMemory memory;
  TextScreen screen{memory};
};

TEST_F(TextScreenTest, StartsFromTheMachine) {
  EXPECT_EQ(screen.VideoMode(), 3);
  EXPECT_EQ(screen.Segment(), kColourSegment);
  EXPECT_EQ(screen.NormalAttribute(), 0x07);
  PcMemory mono;
  InitPcMemory(mono, true);
  TextScreen monoScreen(mono);
  monoScreen.Start();
  EXPECT_EQ(monoScreen.VideoMode(), 7);
  EXPECT_EQ(monoScreen.Segment(), kMonochromeSegment);
}

TEST_F(TextScreenTest, WindowWrapsAndScrolls) {
  screen.SetWindow(11, 3, 15, 4);
  screen.ClearWindow();
  screen.Write("ABCDEFGHIJKL");
  // ABCDE wrapped to FGHIJ, which scrolled up when KL began the third row.
  EXPECT_EQ(ScreenRow(memory, 3), "          FGHIJ");
  EXPECT_EQ(ScreenRow(memory, 4), "          KL");
  // L went into screen column 12, so the cursor is on 13, which is column 3 of a window starting
  // at 11.
  EXPECT_EQ(screen.WhereX(), 3);
  EXPECT_EQ(screen.WhereY(), 2);
}

TEST_F(TextScreenTest, ControlCharacters) {
  // The backspace puts the cursor on B, which C replaces; after the return D replaces A. The line
  // feed keeps column 2, so E stands below C.
  screen.Write("AB\bC\rD\n\aE");
  EXPECT_EQ(ScreenRow(memory, 1), "DC");
  EXPECT_EQ(ScreenRow(memory, 2), " E");
  EXPECT_EQ(memory.bellCount, 1u);
  screen.GotoXY(1, 1);
  screen.Write("\b");
  EXPECT_EQ(screen.WhereX(), 1);
}

TEST_F(TextScreenTest, BadWindowsAndPositionsAreIgnored) {
  screen.SetWindow(5, 5, 10, 10);
  // Left beyond right here, then a column and a row too many: each call must leave the first
  // window in force.
  screen.SetWindow(10, 5, 5, 10);
  screen.SetWindow(1, 1, 81, 25);
  screen.SetWindow(1, 1, 80, 26);
  EXPECT_EQ(screen.WindowLeft(), 5);
  EXPECT_EQ(screen.WindowBottom(), 10);
  screen.GotoXY(2, 3);
  // The window is six columns wide, so 7 is just past its edge and 0 just before it.
  screen.GotoXY(7, 1);
  screen.GotoXY(0, 1);
  EXPECT_EQ(screen.WhereX(), 2);
  EXPECT_EQ(screen.WhereY(), 3);
}

TEST_F(TextScreenTest, WritingTheLastCellScrolls) {
  screen.GotoXY(1, 25);
  // 79 characters leave the cursor on column 80 without a wrap; the one that follows fills the row
  // and scrolls.
  screen.Write(std::string(79, 'x'));
  EXPECT_EQ(ScreenRow(memory, 25), std::string(79, 'x'));
  screen.Write("y");
  EXPECT_EQ(ScreenRow(memory, 24), std::string(79, 'x') + "y");
  EXPECT_EQ(ScreenRow(memory, 25), "");
}

TEST_F(TextScreenTest, InsertAndDeleteRowWithinTheWindow) {
  // Row 4 lies below the window set next and must survive the inserting and deleting.
  for (int row = 1; row <= 4; ++row)
    screen.WriteDirect(row, 1, std::string(1, static_cast<char>('0' + row)), 0x07);
  screen.SetWindow(1, 1, 80, 3);
  screen.GotoXY(1, 2);
  // Row 2 moves to row 3 and the 3 is lost. The first DeleteRow brings the 2 back up, the second
  // removes it.
  screen.InsertRow();
  EXPECT_EQ(ScreenText(memory), "1\n\n2\n4\n");
  screen.DeleteRow();
  screen.DeleteRow();
  EXPECT_EQ(ScreenText(memory), "1\n\n\n4\n");
}

TEST_F(TextScreenTest, WriteDirectAndAttributes) {
  // A and B take the last two cells of the screen; C has nowhere to go and is dropped without
  // scrolling.
  screen.WriteDirect(25, 79, "ABC", 0x70);
  EXPECT_EQ(ScreenRow(memory, 25), std::string(78, ' ') + "AB");
  EXPECT_EQ(memory.AttributeAt(25, 80), 0x70);
  screen.WriteDirect(1, 80, "XY", 0x1F);
  EXPECT_EQ(ScreenRow(memory, 2), "Y");
  screen.ChangeAttributes(2, 1, 3, 0x83);
  // Two hex digits per cell: three changed cells, then the fourth with its old 07.
  EXPECT_EQ(AttributeRow(memory, 2).substr(0, 8), "83838307");
  EXPECT_EQ(memory.CharacterAt(2, 1), 'Y');
}

TEST_F(TextScreenTest, SaveAndRestoreRectangle) {
  screen.Write("HELLO");
  std::array<uint8_t, 4000> area{};
  screen.SaveRectangle(1, 1, 80, 25, area);
  screen.ClearWindow();
  screen.RestoreRectangle(1, 1, 80, 25, area);
  EXPECT_EQ(ScreenRow(memory, 1), "HELLO");
}

// A window narrower than the screen: scrolling, inserting and deleting rows
// move only the cells inside it, and a rectangle put back elsewhere keeps its
// rows apart. Every cell of the pattern is a different character.
TEST_F(TextScreenTest, NarrowWindowAndPartRectanglesLeaveTheRestAlone) {
  for (int row = 1; row <= 6; ++row) {
    std::string text;
    for (int column = 1; column <= 8; ++column)
      text += static_cast<char>('0' + (row - 1) * 8 + column - 1);
    // Row 5 gets its own attribute so that the restored rectangle can show that attributes move
    // with characters.
    screen.WriteDirect(row, 1, text, row == 5 ? 0x1E : 0x07);
  }
  auto rows = [&] {
    std::string text;
    for (int row = 1; row <= 6; ++row) text += ScreenRow(memory, row) + "|";
    return text;
  };
  ASSERT_EQ(rows(), "01234567|89:;<=>?|@ABCDEFG|HIJKLMNO|PQRSTUVW|XYZ[\\]^_|");

  screen.SetWindow(3, 2, 6, 4);
  screen.GotoXY(1, 3);
  screen.Write("\nXY");  // a line feed on the window's last row scrolls the window
  EXPECT_EQ(rows(), "01234567|89BCDE>?|@AJKLMFG|HIXY  NO|PQRSTUVW|XYZ[\\]^_|");
  screen.GotoXY(1, 2);
  // The cursor is on screen row 3: JKLM moves down to row 4 and pushes XY out. DeleteRow then
  // brings JKLM back and blanks row 4.
  screen.InsertRow();
  EXPECT_EQ(rows(), "01234567|89BCDE>?|@A    FG|HIJKLMNO|PQRSTUVW|XYZ[\\]^_|");
  screen.DeleteRow();
  EXPECT_EQ(rows(), "01234567|89BCDE>?|@AJKLMFG|HI    NO|PQRSTUVW|XYZ[\\]^_|");

  // Three columns by two rows at two bytes a cell.
  std::array<uint8_t, 12> area{};
  screen.SaveRectangle(2, 5, 4, 6, area);
  screen.SetWindow(1, 1, 80, 25);
  screen.ClearWindow();
  screen.RestoreRectangle(6, 1, 8, 2, area);
  EXPECT_EQ(rows(), "     QRS|     YZ[|||||");
  // Column 6 starts at digit 10, as five cells of two digits come before it.
  EXPECT_EQ(AttributeRow(memory, 1).substr(10, 8), "1E1E1E07");
  EXPECT_EQ(AttributeRow(memory, 2).substr(10, 6), "070707");
}

TEST_F(TextScreenTest, ColoursAndCursor) {
  screen.TextColor(3);
  // 8 keeps only its low three bits, so the background turns black and the blink bit stays clear.
  screen.TextBackground(8);
  EXPECT_EQ(screen.Attribute(), 0x03);
  screen.TextColor(14 + 16);
  screen.TextBackground(1);
  // 14 with the blink bit is 0x8E, and background 1 adds 0x10.
  EXPECT_EQ(screen.Attribute(), 0x9E);
  screen.NormalVideo();
  screen.HighVideo();
  EXPECT_EQ(screen.Attribute(), 0x0F);
  screen.HideCursor();
  EXPECT_TRUE(memory.CursorHidden());
  // Saved while hidden, so restoring it must undo the NormalCursor in between.
  CursorState saved = screen.SaveCursor();
  screen.NormalCursor();
  EXPECT_FALSE(memory.CursorHidden());
  screen.RestoreCursor(saved);
  EXPECT_TRUE(memory.CursorHidden());
}

// The front end paints a written cell again where a child program's output
// may still show, so every way of writing a cell must mark it, even when the
// cell keeps what it held.
TEST_F(TextScreenTest, EveryWriteMarksItsCells) {
  // Enough for the two by two cells of the rectangle case.
  std::array<uint8_t, 8> area{};
  struct Case {
    const char* name;
    bool smallWindow;  // columns 11-15 of rows 3-4, else the whole screen
    std::function<void()> write;
    // Deleting or inserting a row in the two-row window marks 10: five cells copied and five
    // blanked. The CR LF of the first case marks none, since nothing scrolls.
    int marked;       // cells marked
    int row, column;  // one of them
  };
  const Case cases[] = {
      {"write", false, [&] { screen.Write("AB\r\n"); }, 2, 1, 2},
      {"write direct", false, [&] { screen.WriteDirect(3, 79, "XYZ", 0x07); }, 3, 4, 1},
      {"change attributes", false, [&] { screen.ChangeAttributes(2, 1, 5, 0x07); }, 5, 2, 5},
      {"restore rectangle", false, [&] { screen.RestoreRectangle(1, 1, 2, 2, area); }, 4, 2, 2},
      {"clear window", true, [&] { screen.ClearWindow(); }, 10, 4, 15},
      {"clear to end of line", true,
       [&] {
         screen.GotoXY(3, 1);
         screen.ClearToEndOfLine();
       },
       3, 3, 13},
      {"delete row", true, [&] { screen.DeleteRow(); }, 10, 4, 11},
      {"insert row", true, [&] { screen.InsertRow(); }, 10, 3, 11},
  };
  for (const Case& c : cases) {
    if (c.smallWindow) {
      // The cases share one screen. SetWindow also takes the cursor to the window's corner, so
      // each case starts from a known place.
      screen.SetWindow(11, 3, 15, 4);
    } else {
      screen.SetWindow(1, 1, 80, 25);
    }
    // Cleared just before the write, so that only the marks of this case are counted.
    memory.cellWritten.fill(0);
    c.write();
    EXPECT_EQ(std::count(memory.cellWritten.begin(), memory.cellWritten.end(), 1), c.marked)
        << c.name;
    // The count alone would not notice marks set on the wrong cells.
    EXPECT_EQ(memory.cellWritten[static_cast<std::size_t>((c.row - 1) * 80 + c.column - 1)], 1)
        << c.name;
  }
}

// Text in columns keeps its characters in the cells; a wide one is never
// split by the window's edge, and what scrolls, moves or is saved keeps them.
TEST_F(TextScreenTest, CellsKeepTheCharactersBesideTheirBytes) {
  auto columns = [](std::string_view utf8) { return ColumnsOfUtf8(utf8, 79); };
  ColumnText polish = columns("\u0141\u00f3d\u017a");
  screen.GotoXY(1, 1);
  screen.Write(polish.bytes, polish.Wide());
  EXPECT_EQ(ScreenRow(memory, 1),
            "?\xA2"
            "d?");  // the bytes every rule sees
  EXPECT_EQ(ShownRow(memory, 1), "\u0141\u00f3d\u017a");
  // A plain write over a cell clears what it held beside its byte.
  screen.GotoXY(1, 1);
  screen.Write("L");
  EXPECT_EQ(ShownRow(memory, 1), "L\u00f3d\u017a");

  // In a window five columns wide, the wide character that would start in
  // the last column goes to the next row whole.
  screen.SetWindow(11, 3, 15, 5);
  ColumnText japanese = columns("ab\u65e5\u672c\u304b\u3099");
  screen.Write(japanese.bytes, japanese.Wide());
  EXPECT_EQ(ShownRow(memory, 3), std::string(10, ' ') + "ab\u65e5");
  EXPECT_EQ(ShownRow(memory, 4), std::string(10, ' ') + "\u672c\u304b\u3099");
  screen.GotoXY(1, 1);
  screen.InsertRow();
  EXPECT_EQ(ShownRow(memory, 4), std::string(10, ' ') + "ab\u65e5");

  std::array<uint8_t, 4000> area{};
  std::array<WideChar, 2000> wide{};
  screen.SaveRectangle(1, 1, 80, 25, area, wide);
  screen.SetWindow(1, 1, 80, 25);
  screen.ClearWindow();
  screen.RestoreRectangle(1, 1, 80, 25, area, wide);
  EXPECT_EQ(ShownRow(memory, 5), std::string(10, ' ') + "\u672c\u304b\u3099");

  // Straight into the screen at the right edge: the split halves are blanks.
  screen.WriteDirect(10, 78, japanese.bytes, japanese.Wide(), 0x07);
  EXPECT_EQ(ShownRow(memory, 10), std::string(77, ' ') + "ab");
  EXPECT_EQ(ShownRow(memory, 11), " \u672c\u304b\u3099");
}

}  // namespace
}  // namespace tavik
