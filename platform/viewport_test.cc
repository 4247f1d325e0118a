#include "platform/viewport.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/pc_memory.h"

namespace tavik {
namespace {

// A screen whose every cell names its row: 'A' on row 1 ... 'Y' on row 25,
// and whose columns count 0-9 in the attribute.
CellGrid NumberedScreen(int cursorColumn, int cursorRow, bool cursorVisible = true) {
  CellGrid screen;
  // The attribute holds the full column number, 1 to 80, so the top-left cell of a view tells both
  // its first row and its first column.
  for (int row = 1; row <= kScreenRows; ++row)
    for (int column = 1; column <= kScreenColumns; ++column)
      screen.At(row, column) = {static_cast<uint8_t>('A' + row - 1), static_cast<uint8_t>(column)};
  screen.cursorColumn = cursorColumn;
  screen.cursorRow = cursorRow;
  screen.cursorVisible = cursorVisible;
  return screen;
}

// The rows of the view by their letters, and the first column shown.
std::string RowsOf(const CellGrid& view) {
  std::string rows;
  for (int row = 1; row <= view.rows; ++row) rows += static_cast<char>(view.At(row, 1).character);
  return rows;
}

TEST(Viewport, HoldsTheCursorWithTheLastRowBelow) {
  struct Case {
    const char* name;
    int columns, rows;
    int cursorColumn, cursorRow;
    std::string shownRows;
    int firstColumn;
    int viewCursorColumn, viewCursorRow;
  };
  // In the 60x20 case with the cursor on row 22, column 70, 19 rows remain above the last, so the
  // window starts at row 22 - 19 + 1 = 4, letter D, and at column 70 - 60 + 1 = 11. The cursor
  // then shows at column 60, row 19. With three rows only two are left for the window: K and L,
  // then Y.
  const Case cases[] = {
      {"80x25: all", 80, 25, 5, 24, "ABCDEFGHIJKLMNOPQRSTUVWXY", 1, 5, 24},
      {"80x24: rows 1-23", 80, 24, 5, 23, "ABCDEFGHIJKLMNOPQRSTUVWY", 1, 5, 23},
      {"80x24: on row 24, shifted by one", 80, 24, 5, 24, "BCDEFGHIJKLMNOPQRSTUVWXY", 1, 5, 23},
      {"80x24: on the status row", 80, 24, 14, 25, "ABCDEFGHIJKLMNOPQRSTUVWY", 1, 14, 24},
      {"60x20: at the top", 60, 20, 1, 1, "ABCDEFGHIJKLMNOPQRSY", 1, 1, 1},
      {"60x20: row 22, column 70", 60, 20, 70, 22, "DEFGHIJKLMNOPQRSTUVY", 11, 60, 19},
      {"a few rows", 80, 3, 1, 12, "KLY", 1, 1, 2},
      {"narrow but tall", 40, 30, 80, 25, "ABCDEFGHIJKLMNOPQRSTUVWXY", 41, 40, 25},
  };
  for (const auto& c : cases) {
    // A fresh viewport for each case, because a cursor on row 25 keeps the rows of the call
    // before.
    Viewport viewport;
    CellGrid screen = NumberedScreen(c.cursorColumn, c.cursorRow);
    FollowCursor(viewport, screen, c.columns, c.rows);
    CellGrid view = ViewOf(screen, viewport);
    EXPECT_EQ(RowsOf(view), c.shownRows) << c.name;
    EXPECT_EQ(view.columns, std::min(c.columns, 80)) << c.name;
    EXPECT_EQ(view.At(1, 1).attribute, c.firstColumn) << c.name;
    EXPECT_TRUE(view.cursorVisible) << c.name;
    EXPECT_EQ(view.cursorColumn, c.viewCursorColumn) << c.name;
    EXPECT_EQ(view.cursorRow, c.viewCursorRow) << c.name;
  }
}

TEST(Viewport, AHiddenCursorOrOneOnTheLastRowLeavesTheWindowWhereItWas) {
  Viewport viewport;
  // Moves the window to rows 2-24 first; from the default position, staying put could not be told
  // from going back to the top.
  FollowCursor(viewport, NumberedScreen(1, 24), 80, 24);
  CellGrid hidden = NumberedScreen(1, 1, false);
  FollowCursor(viewport, hidden, 80, 24);
  EXPECT_EQ(RowsOf(ViewOf(hidden, viewport)), "BCDEFGHIJKLMNOPQRSTUVWXY");
  EXPECT_FALSE(ViewOf(hidden, viewport).cursorVisible);
  CellGrid onStatusRow = NumberedScreen(1, 25);
  FollowCursor(viewport, onStatusRow, 80, 24);
  EXPECT_EQ(RowsOf(ViewOf(onStatusRow, viewport)), "BCDEFGHIJKLMNOPQRSTUVWXY");
  // Back on row 1, the window is rows 1-23 again.
  CellGrid top = NumberedScreen(1, 1);
  FollowCursor(viewport, top, 80, 24);
  EXPECT_EQ(RowsOf(ViewOf(top, viewport)), "ABCDEFGHIJKLMNOPQRSTUVWY");
}

// With the cursor hidden (the menus, the viewer) the window holds what was
// written last: the least move that holds it, or its top when it does not
// fit; the prompt line's clock moves nothing.
TEST(Viewport, AHiddenCursorsWindowHoldsWhatWasWrittenLast) {
  struct Case {
    int columns, rows;
    int firstRow, lastRow;        // rows written (0: none)
    int firstColumn, lastColumn;  // in those rows
    int shownFirstRow, shownFirstColumn;
    uint8_t written = 1;  // PcMemory::kWrittenAside: the clock, written aside
  } cases[] = {
      {80, 24, 1, 24, 1, 80, 1, 1},   // a new menu or page: from its top
      {80, 24, 24, 24, 1, 80, 2, 1},  // only row 24
      {80, 24, 5, 12, 1, 80, 2, 1},   // already in view: no move
      {80, 24, 1, 1, 1, 80, 1, 1},    // back up to row 1
      // the clock of a window whose prompt line is row 24, each minute: no move
      {80, 24, 24, 24, 55, 79, 1, 1, PcMemory::kWrittenAside},
      {80, 24, 25, 25, 60, 79, 1, 1},   // the clock on row 25: no move
      {60, 20, 1, 24, 1, 80, 1, 1},     // the viewer's page on a narrow terminal
      {60, 20, 10, 10, 70, 75, 1, 16},  // a word far right
      {60, 20, 12, 12, 57, 79, 1, 16},  // the clock of a prompt line, its start in view
      {60, 20, 12, 12, 1, 40, 1, 1},    // text from the left: back to column 1
      {60, 20, 12, 12, 57, 79, 1, 1},   // the clock again: no move
      {60, 20, 20, 24, 1, 10, 6, 1},    // rows 20-24 at the left
  };
  Viewport viewport;
  CellGrid hidden = NumberedScreen(1, 1, false);
  FollowCursor(viewport, NumberedScreen(1, 24), 80, 24);  // the window at rows 2-24
  for (const Case& c : cases) {
    std::vector<uint8_t> written(kScreenColumns * kScreenRows, 0);
    for (int row = c.firstRow; row >= 1 && row <= c.lastRow; ++row)
      for (int column = c.firstColumn; column <= c.lastColumn; ++column)
        written[static_cast<std::size_t>((row - 1) * kScreenColumns + column - 1)] = c.written;
    FollowCursor(viewport, hidden, c.columns, c.rows, written);
    EXPECT_EQ(viewport.firstRow, c.shownFirstRow)
        << c.columns << "x" << c.rows << " rows " << c.firstRow << "-" << c.lastRow;
    EXPECT_EQ(viewport.firstColumn, c.shownFirstColumn)
        << c.columns << "x" << c.rows << " columns " << c.firstColumn << "-" << c.lastColumn;
  }
}

TEST(Viewport, TooSmallForAWindowTheWholeScreenGoesOn) {
  Viewport viewport;
  CellGrid screen = NumberedScreen(1, 24);
  // Both sizes are below the least; either one alone would be enough.
  FollowCursor(viewport, screen, 8, 2);
  EXPECT_TRUE(viewport.whole);
  EXPECT_EQ(ViewOf(screen, viewport).rows, kScreenRows);
}

TEST(Viewport, WrittenCellsFollowTheWindow) {
  Viewport viewport;
  CellGrid screen = NumberedScreen(70, 24);
  // The window now covers rows 6-24 and columns 11-70, with row 25 below.
  FollowCursor(viewport, screen, 60, 20);
  std::vector<uint8_t> written(kScreenColumns * kScreenRows, 0);
  written[(24 - 1) * kScreenColumns + (70 - 1)] = 1;  // the cursor's cell
  written[(25 - 1) * kScreenColumns + (70 - 1)] = 1;  // on the status row
  written[0] = 1;                                     // above the window
  written[(25 - 1) * kScreenColumns + (80 - 1)] = 1;  // right of it
  std::vector<uint8_t> view = ViewOfFlags(written, viewport);
  ASSERT_EQ(view.size(), 60u * 20u);
  std::vector<std::size_t> set;
  for (std::size_t i = 0; i < view.size(); ++i)
    if (view[i]) set.push_back(i);
  // View row 19 holds screen row 24 and view row 20 holds row 25, both at view column 60. The
  // other two flags fall outside and must vanish.
  EXPECT_EQ(set, (std::vector<std::size_t>{18 * 60 + 59, 19 * 60 + 59}));
}

}  // namespace
}  // namespace tavik
