// The part of the PC's 80 x 25 screen that a smaller terminal shows: row 25
// (the prompt line, the status row) always on the terminal's last row, and
// above it a window of rows 1-24 that holds the cursor's row, or, while the
// cursor is hidden, what was written last; on a narrow terminal a window of
// columns chosen the same way. Works on cell
// grids before the renderer compares them with the terminal; knows nothing
// of terminals or of what the rows mean.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/renderer.h"

namespace tavik {

// Below this size even the window cannot show a usable screen: the whole grid
// goes on, and the renderer shows what fits with its hint.
inline constexpr int kLeastViewportRows = 3;
inline constexpr int kLeastViewportColumns = 10;

struct Viewport {
  bool whole = true;       // the grid goes on as it is (big enough, or too small for a window)
  int rows = kScreenRows;  // the size of the grid handed on
  int columns = kScreenColumns;
  int firstRow = 1;     // the screen row on the terminal's first row
  int firstColumn = 1;  // the screen column on the terminal's first column
};

// Fits the viewport to a terminal of `columns` x `rows` and moves its window
// so that the screen's cursor is inside. While the cursor is hidden or on the
// last row (the menus, the viewer, a question on the prompt line), the window
// moves as little as it can to hold the cells `written` since the last frame
// (a flag a screen cell, row by row; may be empty) that show a character: the
// rows of rows 1-24 written so, or their top rows when they do not fit (a new
// menu or page shows from its first row); the columns of those cells
// likewise, but only when the first of them is out of view. Nothing written there
// (the clock on the prompt line, blanks) leaves the window where it was.
void FollowCursor(Viewport& viewport, const CellGrid& screen, int columns, int rows,
                  std::span<const uint8_t> written = {});

// The cells the viewport shows, with the cursor where it shows (hidden when
// the window does not hold it).
CellGrid ViewOf(const CellGrid& screen, const Viewport& viewport);

// A flag for each screen cell (row by row), as a flag for each cell of the view.
std::vector<uint8_t> ViewOfFlags(std::span<const uint8_t> flags, const Viewport& viewport);

}  // namespace tavik
