#include "platform/renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace tavik {
namespace {

CellGrid BlankGrid() {
  CellGrid grid;
  grid.cursorVisible = false;
  return grid;
}

// A model that has seen `grid` painted, the cell at `row`, `column` last, so
// that the terminal's cursor stands just after it.
TerminalModel PaintedWith(const CellGrid& grid, int row, int column) {
  TerminalModel terminal;
  CellGrid before = grid;
  before.At(row, column).character ^= 1;
  RenderFrame(before, terminal, {});
  RenderFrame(grid, terminal, {});
  return terminal;
}

TEST(Renderer, FirstFrameClearsThenOnlyChangesAreSent) {
  CellGrid grid = BlankGrid();
  TerminalModel terminal;
  std::string first = RenderFrame(grid, terminal, {});
  EXPECT_TRUE(first.starts_with("\x1b[m\x1b[H\x1b[2J")) << first;
  EXPECT_EQ(RenderFrame(grid, terminal, {}), "");

  // One changed cell, cursor hidden: a move and the glyph.
  grid.At(12, 40) = {'X', 0x07};
  EXPECT_EQ(RenderFrame(grid, terminal, {}), "\x1b[12;40HX");
  // The next cell along needs no move; a new colour only its own code.
  grid.At(12, 41) = {'Y', 0x0F};
  EXPECT_EQ(RenderFrame(grid, terminal, {}), "\x1b[97mY");
  // A code page 437 character goes out as its UTF-8 glyph.
  grid.At(12, 42) = {0xC9, 0x0F};
  EXPECT_EQ(RenderFrame(grid, terminal, {}), "\xe2\x95\x94");
}

TEST(Renderer, CursorMovesTakeTheShortestForm) {
  CellGrid grid = BlankGrid();
  grid.At(3, 10) = {'a', 0x07};
  TerminalModel terminal = PaintedWith(grid, 3, 10);  // terminal cursor now at 3,11
  struct Case {
    int row, column;
    const char* bytes;
  };
  const Case cases[] = {
      {3, 11, "b"},          // where the cursor stands
      {3, 1, "\rb"},         // start of the row
      {3, 9, "\b\bb"},       // a little to the left
      {3, 30, "\x1b[30Gb"},  // along the row
      {5, 11, "\x1b[2Bb"},   // straight down
      {1, 1, "\x1b[Hb"},     // home
      {20, 1, "\x1b[20Hb"},  // first column of another row
      {20, 70, "\x1b[20;70Hb"},
  };
  for (const auto& c : cases) {
    CellGrid changed = grid;
    TerminalModel model = terminal;
    changed.At(c.row, c.column).character = 'b';
    EXPECT_EQ(RenderFrame(changed, model, {}), c.bytes) << c.row << "," << c.column;
  }
  // Two changes with one unchanged blank between them: the blank is written again.
  CellGrid two = grid;
  two.At(3, 11) = {'x', 0x07};
  two.At(3, 13) = {'z', 0x07};
  TerminalModel model = terminal;
  EXPECT_EQ(RenderFrame(two, model, {}), "x z");
}

TEST(Renderer, CursorFollowsTheScreen) {
  CellGrid grid = BlankGrid();
  TerminalModel terminal = PaintedWith(grid, 10, 10);
  grid.cursorVisible = true;
  grid.cursorRow = 25;
  grid.cursorColumn = 1;
  EXPECT_EQ(RenderFrame(grid, terminal, {}), "\x1b[25H\x1b[?25h");
  // Typing at the cursor: the glyph alone moves the terminal's cursor along.
  grid.At(25, 1) = {'q', 0x07};
  grid.cursorColumn = 2;
  EXPECT_EQ(RenderFrame(grid, terminal, {}), "q");
  grid.cursorVisible = false;
  EXPECT_EQ(RenderFrame(grid, terminal, {}), "\x1b[?25l");
  // A cursor the BIOS has moved off the screen is not shown.
  grid.cursorVisible = true;
  grid.cursorRow = 26;
  EXPECT_EQ(RenderFrame(grid, terminal, {}), "");
}

TEST(Renderer, PcColoursAsTheTerminalShowsThem) {
  struct Case {
    uint8_t attribute;
    ColourDepth depth;
    bool blinking;
    Pen pen;
  };
  auto P = [](int fg, int bg, bool bold = false, bool blink = false, bool reverse = false) {
    return Pen{fg, bg, bold, blink, reverse};
  };
  const Case cases[] = {
      {0x07, ColourDepth::kSixteen, false, P(37, 40)},
      {0x1E, ColourDepth::kSixteen, false, P(93, 44)},              // yellow on blue
      {0x4F, ColourDepth::kSixteen, false, P(97, 41)},              // white on red
      {0x31, ColourDepth::kSixteen, false, P(34, 46)},              // blue on cyan
      {0x25, ColourDepth::kSixteen, false, P(35, 42)},              // magenta on green
      {0x68, ColourDepth::kSixteen, false, P(90, 43)},              // dark grey on brown
      {0x83, ColourDepth::kSixteen, false, P(36, 100)},             // top bit: bright background
      {0x83, ColourDepth::kSixteen, true, P(36, 40, false, true)},  // or blinking
      {0x1E, ColourDepth::kEight, false, P(33, 44, true)},          // bright becomes bold
      {0xC7, ColourDepth::kEight, false, P(37, 41)},                // bright background dropped
      {0xC7, ColourDepth::kEight, true, P(37, 41, false, true)},
      {0x07, ColourDepth::kMonochrome, false, P(39, 49)},
      {0x0F, ColourDepth::kMonochrome, false, P(39, 49, true)},
      {0x70, ColourDepth::kMonochrome, false, P(39, 49, false, false, true)},
      {0x1E, ColourDepth::kMonochrome, false, P(39, 49, true)},
      {0x87, ColourDepth::kMonochrome, true, P(39, 49)},
      {0x00, ColourDepth::kMonochrome, false, P(39, 49)},
  };
  for (const auto& c : cases) {
    Pen pen = PenOfAttribute(c.attribute, {c.depth, c.blinking});
    EXPECT_EQ(pen, c.pen) << std::hex << int(c.attribute) << " depth " << int(c.depth) << " fg "
                          << std::dec << pen.foreground << " bg " << pen.background;
  }
}

TEST(Renderer, PenChangesSendOnlyWhatDiffers) {
  CellGrid grid = BlankGrid();
  grid.At(1, 1) = {'a', 0x1E};
  TerminalModel terminal = PaintedWith(grid, 1, 1);
  grid.At(1, 2) = {'b', 0x1F};  // only the foreground differs
  grid.At(1, 3) = {'c', 0x9F};  // only the background
  grid.At(1, 4) = {'d', 0x07};
  EXPECT_EQ(RenderFrame(grid, terminal, {}), "\x1b[97mb\x1b[104mc\x1b[37;40md");

  RenderOptions eight{ColourDepth::kEight, false};
  CellGrid bold = BlankGrid();
  bold.At(1, 1) = {'a', 0x0F};
  bold.At(1, 2) = {'b', 0x07};
  TerminalModel model;
  std::string frame = RenderFrame(bold, model, eight);
  EXPECT_NE(frame.find("\x1b[1;37;40ma"), std::string::npos) << frame;
  EXPECT_NE(frame.find("\x1b[22mb"), std::string::npos) << frame;
}

// Typing in the editor: the character goes in at the cursor and the status
// row's column number changes in reverse video. Swapping the colours with
// reverse video and coming back with the saved cursor keeps it short.
TEST(Renderer, ReverseVideoAndTheSavedCursorKeepTypingShort) {
  CellGrid grid = BlankGrid();
  grid.cursorVisible = true;
  for (int column = 1; column <= 79; ++column) grid.At(25, column) = {' ', 0x70};
  grid.At(25, 30) = {'1', 0x70};
  grid.At(5, 10) = {'a', 0x07};
  grid.cursorRow = 5;
  grid.cursorColumn = 11;
  TerminalModel terminal = PaintedWith(grid, 5, 10);
  ASSERT_EQ(RenderFrame(grid, terminal, {}), "");

  grid.At(5, 11) = {'b', 0x07};
  grid.cursorColumn = 12;
  grid.At(25, 30) = {'2', 0x70};
  std::string frame = RenderFrame(grid, terminal, {});
  EXPECT_EQ(frame,
            "b\x1b"
            "7\x1b[25;30H\x1b[7m2\x1b"
            "8")
      << frame;
  // The model knows the pen the saved cursor brought back.
  grid.At(5, 12) = {'c', 0x07};
  grid.cursorColumn = 13;
  EXPECT_EQ(RenderFrame(grid, terminal, {}), "c");
}

TEST(Renderer, SmallTerminalShowsWhatFitsAndAHint) {
  CellGrid grid = BlankGrid();
  for (int column = 1; column <= 80; ++column) grid.At(10, column) = {'#', 0x1F};
  TerminalModel terminal;
  terminal.columns = 40;
  terminal.rows = 10;
  std::string small = RenderFrame(grid, terminal, {});
  // Rows 1-9 fit, row 10 holds the hint; the row of # is not drawn at all.
  EXPECT_EQ(small.find('#'), std::string::npos);
  // The hint is cut to the width: the next sequence follows at once.
  std::string hint = "\x1b[7m" + std::string(kTooSmallHint).substr(0, 40) + "\x1b[";
  EXPECT_NE(small.find(hint), std::string::npos) << small;
  // Nothing changes while it stays small, even when cells change out of sight.
  grid.At(20, 20) = {'x', 0x07};
  EXPECT_EQ(RenderFrame(grid, terminal, {}), "");
  // Grown back: everything again, the row of # included.
  terminal.columns = 100;
  terminal.rows = 30;
  std::string grown = RenderFrame(grid, terminal, {});
  EXPECT_TRUE(grown.starts_with("\x1b[m\x1b[H\x1b[2J"));
  EXPECT_NE(grown.find("\r\n\x1b[97;44m####"), std::string::npos) << grown;
  EXPECT_EQ(grown.find(kTooSmallHint), std::string::npos);
}

TEST(Renderer, AssumedScreenIsNotPaintedAgain) {
  CellGrid grid = BlankGrid();
  grid.At(5, 5) = {'A', 0x1E};
  TerminalModel terminal;
  terminal.columns = 80;
  terminal.rows = 25;
  AssumeShown(grid, terminal);
  grid.cursorVisible = true;
  grid.cursorRow = 7;
  grid.cursorColumn = 3;
  // Only the cursor: the pen and its place are unknown after a child ran.
  EXPECT_EQ(RenderFrame(grid, terminal, {}), "\x1b[7;3H\x1b[?25h");
  grid.At(7, 3) = {'B', 0x07};
  grid.cursorColumn = 4;
  EXPECT_EQ(RenderFrame(grid, terminal, {}), "\x1b[0;37;40mB");
  ForgetTerminal(terminal);
  EXPECT_TRUE(RenderFrame(grid, terminal, {}).starts_with("\x1b[m\x1b[H\x1b[2J"));
}

// A screen with characters of its own, wide ones whole and halves alone (a
// hosted program's, whose erase took half of one), is taken as shown in UTF-8
// and in a locale of one byte a character: no frame sends it again.
TEST(Renderer, AssumedCharactersOfTheirOwnAreNotPaintedAgain) {
  CellGrid grid = BlankGrid();
  grid.At(2, 1) = {'?', 0x07, WideChar::Of(WideChar::Kind::kNarrow, "\u0436")};
  grid.At(2, 2) = {'?', 0x1E, WideChar::Of(WideChar::Kind::kWide, "\u4e2d")};
  grid.At(2, 3) = {'?', 0x1E, WideChar::SecondHalf()};
  grid.At(2, 5) = {'?', 0x1E, WideChar::Of(WideChar::Kind::kWide, "\u4e2d")};   // alone
  grid.At(2, 9) = {'?', 0x1E, WideChar::SecondHalf()};                          // alone
  grid.At(2, 80) = {'?', 0x1E, WideChar::Of(WideChar::Kind::kWide, "\u4e2d")};  // at the edge
  std::array<std::string, 256> latin1;
  for (int c = 0; c < 256; ++c)
    latin1[static_cast<std::size_t>(c)] = std::string(1, static_cast<char>(c));
  RenderOptions utf8, oneByte;
  oneByte.glyphs = &latin1;
  oneByte.wideInLocale = [](std::string_view) { return std::string(); };
  for (const RenderOptions* options : {&utf8, &oneByte}) {
    TerminalModel terminal;
    AssumeShown(grid, terminal, *options);
    EXPECT_EQ(RenderFrame(grid, terminal, *options), "\x1b[?25l") << (options == &utf8);
  }
}

TEST(Renderer, ACellWrittenOverAChildsOutputIsPaintedAgain) {
  CellGrid grid = BlankGrid();
  grid.At(5, 5) = {'A', 0x1E};
  TerminalModel terminal;
  AssumeShown(grid, terminal);
  // Both cells are written with what they held; the terminal may show the
  // child's output there, so both go out. Cells not written stay as they are.
  std::vector<uint8_t> written(grid.cells.size(), 0);
  written[4 * 80 + 4] = 1;
  written[5 * 80] = 1;
  ForgetOverwritten(terminal, written);
  EXPECT_EQ(RenderFrame(grid, terminal, {}), "\x1b[5;5H\x1b[0;93;44mA\r\n\x1b[37;40m \x1b[?25l");
  // Once painted over, the child's output is gone from those cells.
  ForgetOverwritten(terminal, written);
  EXPECT_EQ(RenderFrame(grid, terminal, {}), "");
  // A cleared terminal shows nothing of a child.
  ForgetTerminal(terminal);
  RenderFrame(grid, terminal, {});
  std::fill(written.begin(), written.end(), 1);
  ForgetOverwritten(terminal, written);
  EXPECT_EQ(RenderFrame(grid, terminal, {}), "");
}

// The number of times `part` occurs in `text`.
int Occurrences(const std::string& text, std::string_view part) {
  int count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++count;
  return count;
}

TEST(Renderer, BesideAndBelowTheScreenIsBlankedOnceNoChildOutputShows) {
  struct Case {
    const char* name;
    int columns, rows;
    int linesCutShort;       // rows erased right of the screen
    std::string eraseBelow;  // the move to the first row below and the erase
    bool hint;
  };
  const Case cases[] = {
      {"larger terminal", 100, 30, 25, "\r\n\x1b[J", false},
      {"smaller terminal", 60, 20, 0, "\x1b[20H\x1b[J", true},
  };
  // Row ends are written out here, so that every erase is one of the blanking.
  RenderOptions options;
  options.eraseInBackground = false;
  for (const Case& c : cases) {
    CellGrid grid = BlankGrid();
    TerminalModel terminal;
    terminal.columns = c.columns;
    terminal.rows = c.rows;
    RenderFrame(grid, terminal, options);
    AssumeShown(grid, terminal);
    // All but one cell written: the child's output may still show there.
    std::vector<uint8_t> written(grid.cells.size(), 1);
    written[0] = 0;
    ForgetOverwritten(terminal, written);
    std::string frame = RenderFrame(grid, terminal, options);
    EXPECT_EQ(Occurrences(frame, "\x1b[K") + Occurrences(frame, "\x1b[J"), 0) << c.name;
    EXPECT_EQ(Occurrences(frame, kTooSmallHint), 0) << c.name;
    // The last one too: now the rest of the terminal is blanked, once.
    ForgetOverwritten(terminal, std::vector<uint8_t>(grid.cells.size(), 1));
    frame = RenderFrame(grid, terminal, options);
    EXPECT_EQ(Occurrences(frame, "\x1b[K"), c.linesCutShort) << c.name;
    EXPECT_EQ(Occurrences(frame, c.eraseBelow), 1) << c.name << ": " << frame;
    EXPECT_EQ(Occurrences(frame, kTooSmallHint), c.hint ? 1 : 0) << c.name;
    ForgetOverwritten(terminal, std::vector<uint8_t>(grid.cells.size(), 1));
    EXPECT_EQ(RenderFrame(grid, terminal, options), "") << c.name;
  }
}

}  // namespace
}  // namespace tavik
