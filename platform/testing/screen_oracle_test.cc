// The oracle's own rules: what erases and scrolls leave, with and without
// back-colour erase, the two screens, resizing, and the PC colours as each
// profile means them.
#include "platform/testing/screen_oracle.h"

#include <gtest/gtest.h>

namespace tavik {
namespace {

ShownCell Blank(int background) { return {U' ', kTerminalForeground, background}; }

TEST(ScreenOracle, ErasedCellsTakeTheBackgroundAloneNeverReverseVideo) {
  struct Case {
    const char* bytes;
    ShownCell written;  // column 1
    ShownCell erased;   // column 5, erased to the end of the row
  } cases[] = {
      // Dark on light as reverse video: the letters grey, the erased rest black.
      {"\x1b[37;40;7mAB\x1b[K", {U'A', 0, 7}, Blank(0)},
      {"\x1b[30;47mAB\x1b[K", {U'A', 0, 7}, Blank(7)},
      // Bold and blink stay with the letters.
      {"\x1b[1;5;33;44mAB\x1b[K", {U'A', 3, 4, true, true}, Blank(4)},
      {"\x1b[mAB\x1b[K",
       {U'A', kTerminalForeground, kTerminalBackground},
       Blank(kTerminalBackground)},
      // Reverse video of the terminal's own colours.
      {"\x1b[7mAB\x1b[K",
       {U'A', kTerminalBackground, kTerminalForeground},
       Blank(kTerminalBackground)},
      {"\x1b[38;5;9;48;5;12mAB\x1b[K", {U'A', 9, 12}, Blank(12)},
      {"\x1b[97;104mAB\x1b[K", {U'A', 15, 12}, Blank(12)},
  };
  for (const Case& c : cases) {
    ScreenOracle oracle(20, 3);
    oracle.Feed(c.bytes);
    EXPECT_EQ(oracle.At(1, 1), c.written) << c.bytes + 1;
    EXPECT_EQ(oracle.At(1, 5), c.erased) << c.bytes + 1;
    EXPECT_EQ(oracle.At(2, 5), Blank(kTerminalBackground)) << "only the row is erased";
  }
}

TEST(ScreenOracle, ScrollsBlankWhatComesInInTheCurrentBackground) {
  ScreenOracle oracle(10, 5);
  oracle.Feed("1\r\n2\r\n3\r\n4\r\n5");
  // A region of rows 2-4 scrolled up once with a blue pen, then down once in reverse video.
  oracle.Feed("\x1b[2;4r\x1b[4;1H\x1b[44m\n");
  EXPECT_EQ(oracle.At(1, 1).glyph, U'1');
  EXPECT_EQ(oracle.At(2, 1).glyph, U'3');
  EXPECT_EQ(oracle.At(3, 1).glyph, U'4');
  EXPECT_EQ(oracle.At(4, 1), Blank(4));
  EXPECT_EQ(oracle.At(5, 1).glyph, U'5');
  oracle.Feed("\x1b[37;40;7m\x1b[2;1H\x1bM");
  EXPECT_EQ(oracle.At(2, 1), Blank(0));
  EXPECT_EQ(oracle.At(3, 1).glyph, U'3');
}

// As in xterm: a move up or down from inside the scroll region stops at its
// edge; from outside it, at the screen's.
TEST(ScreenOracle, MovesUpAndDownStopAtTheScrollRegionFromInsideIt) {
  struct Case {
    const char* moves;
    int row, column;
  } cases[] = {
      {"\x1b[5;3H\x1b[B", 5, 3},        {"\x1b[4;3H\x1b[9B", 5, 3}, {"\x1b[3;3H\x1b[A", 3, 3},
      {"\x1b[6;3H\x1b[9B", 8, 3},       {"\x1b[7;3H\x1b[9A", 3, 3}, {"\x1b[2;3H\x1b[9A", 1, 3},
      {"\x1b[2;3H\x1b[9B", 5, 3},       {"\x1b[4;3H\x1b[5E", 5, 1}, {"\x1b[4;3H\x1b[5F", 3, 1},
      {"\x1b[r\x1b[4;3H\x1b[9B", 8, 3},
  };
  for (const Case& c : cases) {
    ScreenOracle oracle(10, 8);
    oracle.Feed("\x1b[3;5r");
    std::string moves = c.moves;
    // Split in two, as bytes may arrive.
    oracle.Feed(moves.substr(0, moves.size() - 2));
    oracle.Feed(moves.substr(moves.size() - 2));
    ShownScreen screen = oracle.Screen();
    EXPECT_EQ(screen.cursorRow, c.row) << c.moves + 1;
    EXPECT_EQ(screen.cursorColumn, c.column) << c.moves + 1;
  }
}

TEST(ScreenOracle, WithoutBackColourEraseAColouredEraseIsUnknown) {
  TerminalProfile profile;
  profile.backColourErase = false;
  ScreenOracle oracle(20, 3, profile);
  oracle.Feed("\x1b[30;47mAB\x1b[K\r\n\x1b[mCD\x1b[K");
  EXPECT_EQ(oracle.At(1, 1), (ShownCell{U'A', 0, 7}));
  EXPECT_EQ(oracle.At(1, 5).background, kUnknownColour);
  EXPECT_EQ(oracle.At(2, 5), Blank(kTerminalBackground));
  oracle.Feed("\x1b[44m\x1b[2J");
  EXPECT_EQ(oracle.At(3, 3).background, kUnknownColour);
}

TEST(ScreenOracle, TheAlternateScreenIsClearedAndTheNormalOneComesBack) {
  ScreenOracle oracle(10, 3);
  oracle.Feed("shell");
  oracle.Feed("\x1b[?1049h");
  EXPECT_TRUE(oracle.OnAlternateScreen());
  EXPECT_EQ(oracle.At(1, 1), Blank(kTerminalBackground));
  oracle.Feed("\x1b[Hmenu");
  oracle.Feed("\x1b[?1049l");
  EXPECT_FALSE(oracle.OnAlternateScreen());
  EXPECT_EQ(oracle.At(1, 1).glyph, U's');
  ShownScreen screen = oracle.Screen();
  EXPECT_EQ(screen.cursorColumn, 6) << "the cursor is put back";
  // As in xterm and tmux, a saved cursor does not bring back its visibility.
  oracle.Feed("\x1b[?25l\x1b[?1049h\x1b[?25h\x1b[?1049l");
  EXPECT_TRUE(oracle.Screen().cursorVisible);
  oracle.Feed(
      "\x1b"
      "7\x1b[?2004;25l\x1b"
      "8");
  EXPECT_FALSE(oracle.Screen().cursorVisible);
}

TEST(ScreenOracle, AResizeKeepsWhatFitsAndForgetMakesEveryCellUnknown) {
  ScreenOracle oracle(10, 3);
  oracle.Feed("\x1b[44mabcdefghij\x1b[m");
  oracle.Resize(4, 2);
  oracle.Resize(12, 4);
  EXPECT_EQ(oracle.At(1, 4).glyph, U'd');
  EXPECT_EQ(oracle.At(1, 4).background, 4);
  EXPECT_EQ(oracle.At(1, 5), Blank(kTerminalBackground)) << "cut off by the smaller size";
  EXPECT_EQ(oracle.At(4, 12), Blank(kTerminalBackground));
  oracle.Forget();
  EXPECT_EQ(oracle.At(1, 1).glyph, kUnknownGlyph);
  EXPECT_NE(oracle.At(2, 2), Blank(kTerminalBackground));
}

TEST(ScreenOracle, PcColoursAsEachProfileMeansThem) {
  const TerminalProfile sixteen{ColourDepth::kSixteen, false};
  const TerminalProfile blinking{ColourDepth::kSixteen, true};
  const TerminalProfile eight{ColourDepth::kEight, false};
  const TerminalProfile mono{ColourDepth::kMonochrome, false};
  struct Case {
    const TerminalProfile& profile;
    Cell cell;
    ShownCell shown;
  } cases[] = {
      {sixteen, {'A', 0x1E}, {U'A', 11, 4}},  // yellow on blue
      {sixteen, {'A', 0x70}, {U'A', 0, 7}},
      {sixteen, {'A', 0x8F}, {U'A', 15, 8}},  // the top bit brightens the background
      {blinking, {'A', 0x8F}, {U'A', 15, 0, false, true}},
      {eight, {'A', 0x1E}, {U'A', 3, 4, true}},  // bright as bold
      {eight, {'A', 0xCF}, {U'A', 7, 1, true}},  // no bright backgrounds
      {mono, {'A', 0x70}, {U'A', kTerminalBackground, kTerminalForeground}},
      {mono, {'A', 0x0F}, {U'A', kTerminalForeground, kTerminalBackground, true}},
      {mono, {'A', 0x1E}, {U'A', kTerminalForeground, kTerminalBackground, true}},
      {mono, {'A', 0x00}, Blank(kTerminalBackground)},  // black on black shows nothing
      {sixteen, {' ', 0x1E}, Blank(4)},                 // a blank shows its background only
      {sixteen, {0xC9, 0x07}, {U'\u2554', 7, 0}},
      {sixteen, {0xFF, 0x07}, Blank(0)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IntendedCell(c.cell, c.profile), c.shown)
        << int(c.cell.character) << " " << int(c.cell.attribute) << " " << int(c.profile.colours);
  }
}

TEST(ScreenOracle, TheIntendedScreenAndADiffThatPointsAtTheCells) {
  CellGrid grid;
  for (int column = 1; column <= 80; ++column) grid.At(1, column) = {' ', 0x70};
  grid.At(1, 1) = {'S', 0x70};
  grid.cursorVisible = false;
  TerminalProfile profile;
  ShownScreen meant = IntendedScreen(grid, profile, 100, 30);
  EXPECT_EQ(meant.At(1, 80), Blank(7));
  EXPECT_EQ(meant.At(1, 81), Blank(kTerminalBackground)) << "beside the screen";
  EXPECT_EQ(meant.At(30, 1), Blank(kTerminalBackground)) << "below it";

  meant = IntendedScreen(grid, profile, 80, 25);
  ScreenOracle oracle(80, 25);
  oracle.Feed("\x1b[2J\x1b[?25l\x1b[40m");
  for (int row = 2; row <= 25; ++row)
    oracle.Feed("\x1b[" + std::to_string(row) + "H" + std::string(80, ' '));
  oracle.Feed("\x1b[H\x1b[37;40;7mS\x1b[K");
  std::string diff = DiffScreens(oracle.Screen(), meant);
  EXPECT_NE(diff.find("row 1: 79 cells differ, columns 2-80; column 2 shows ' ' bg 0, meant ' ' "
                      "bg 7"),
            std::string::npos)
      << diff;
  EXPECT_EQ(diff.find("row 2"), std::string::npos) << diff;
  // Cells left out of the comparison.
  std::vector<uint8_t> skip(80 * 25, 0);
  std::fill_n(skip.begin(), 80, 1);
  EXPECT_EQ(DiffScreens(oracle.Screen(), meant, skip), "");

  // A terminal smaller than the grid: what fits, and the hint on its last row.
  ShownScreen small = IntendedScreen(grid, profile, 70, 20);
  EXPECT_EQ(small.At(19, 1), IntendedCell(grid.At(19, 1), profile));
  EXPECT_EQ(small.At(20, 1), (ShownCell{U'M', kTerminalBackground, kTerminalForeground}));
}

// Characters beyond the code page: a wide one over two columns, marks kept
// on their character; a PC cell's own character is what it means to show,
// and half a wide character alone is its stand-in or a blank.
TEST(ScreenOracle, WideCharactersAndMarks) {
  ScreenOracle oracle(10, 2);
  oracle.Feed("a\u4e2d\u0301e\u0301");
  EXPECT_EQ(oracle.At(1, 2).glyph, U'\u4e2d');
  EXPECT_EQ(oracle.At(1, 2).marks[0], U'\u0301');
  EXPECT_EQ(oracle.At(1, 3).glyph, kRightHalf);
  EXPECT_EQ(oracle.At(1, 4).glyph, U'e');
  EXPECT_EQ(oracle.At(1, 4).marks[0], U'\u0301');

  CellGrid grid;
  grid.At(1, 1) = {'?', 0x07, WideChar::Of(WideChar::Kind::kWide, "\u65e5")};
  grid.At(1, 2) = {'?', 0x1E, WideChar::SecondHalf()};
  grid.At(1, 3) = {'?', 0x07, WideChar::Of(WideChar::Kind::kWide, "\u65e5")};  // alone
  grid.At(1, 4) = {'x', 0x07, {}};
  grid.At(1, 5) = {'?', 0x07, WideChar::SecondHalf()};                          // alone
  grid.At(1, 80) = {'?', 0x07, WideChar::Of(WideChar::Kind::kWide, "\u65e5")};  // at the edge
  grid.At(2, 1) = {'?', 0x07, WideChar::Of(WideChar::Kind::kNarrow, "\u0142")};
  ShownScreen meant = IntendedScreen(grid, {}, 80, 25);
  EXPECT_EQ(meant.At(1, 1).glyph, U'\u65e5');
  EXPECT_EQ(meant.At(1, 2).glyph, kRightHalf);
  EXPECT_EQ(meant.At(1, 2).background, meant.At(1, 1).background);  // in the first's colours
  EXPECT_EQ(meant.At(1, 3).glyph, U'?');
  EXPECT_EQ(meant.At(1, 5).glyph, U' ');
  EXPECT_EQ(meant.At(1, 80).glyph, U'?');
  EXPECT_EQ(meant.At(2, 1).glyph, U'\u0142');
}

}  // namespace
}  // namespace tavik
