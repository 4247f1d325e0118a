// The cells of a hosted program's screen.
#include "platform/linux/screen_grid.h"

#include <algorithm>
#include <cstring>

namespace tavik {

// Keeps the top-left part that both sizes share; cells beyond it become `blank`.
void ScreenGrid::Resize(int rows, int columns, const ScreenCell& blank) {
  std::vector<ScreenCell> cells(static_cast<std::size_t>(rows * columns), blank);
  for (int row = 0; row < std::min(rows, rows_); ++row) {
    for (int column = 0; column < std::min(columns, columns_); ++column) {
      // Cell reads through the old order_, filled_ and columns_, so these are replaced only after
      // the copy is done.
      cells[static_cast<std::size_t>(row * columns + column)] = Cell(row, column);
    }
  }
  cells_ = std::move(cells);
  rows_ = rows;
  columns_ = columns;
  order_.resize(static_cast<std::size_t>(rows));
  // The copy laid the rows down in screen order, so the table starts again as the identity, with
  // each row counted as filled.
  for (int row = 0; row < rows; ++row) order_[static_cast<std::size_t>(row)] = row;
  filled_.assign(static_cast<std::size_t>(rows), columns);
  erasedAs_.assign(static_cast<std::size_t>(rows), blank);
}

// With 2 cells filled, a call for 6 columns writes the erased blank into columns 2 to 5. Cells
// already filled are left alone.
void ScreenGrid::FillUpTo(std::size_t physical, int columns) {
  int& filled = filled_[physical];
  if (filled >= columns) return;
  ScreenCell* row = &cells_[physical * static_cast<std::size_t>(columns_)];
  std::fill(row + filled, row + columns, erasedAs_[physical]);
  filled = columns;
}

void ScreenGrid::Erase(VTermRect rect, const VTermColor& fg, const VTermColor& bg) {
  ScreenCell blank = Blank(fg, bg);
  int from = std::max(rect.start_col, 0), to = std::min(rect.end_col, columns_);
  if (from >= to) return;
  for (int row = std::max(rect.start_row, 0); row < std::min(rect.end_row, rows_); ++row) {
    if (from == 0 && to == columns_) {
      // Rows erased whole, as each scroll leaves one, are filled as they are written.
      std::size_t physical = static_cast<std::size_t>(order_[static_cast<std::size_t>(row)]);
      // The old cells stay in memory, but Cell gives the blank for them until At fills the row
      // again.
      filled_[physical] = 0;
      erasedAs_[physical] = blank;
      continue;
    }
    // Asking At for the last cell fills the row through the whole range first, then the pointer
    // steps back: for columns 3 to 7, At(row, 7) less 4. Asking for the first cell would leave
    // filled_ short of the cells written next.
    ScreenCell* first = &At(row, to - 1) - (to - 1 - from);
    std::fill(first, first + (to - from), blank);
  }
}

// Moves of a rectangle that reaches past the screen (libvterm makes some in
// insert mode at the edge) are cut to what lies on it, in both places alike.
static void Clip(int& srcStart, int& srcEnd, int& destStart, int& destEnd, int size) {
  // Both starts advance by the same amount, so cells keep their offset: source 2 and destination
  // -1 become 3 and 0.
  int before = std::max({0, -srcStart, -destStart});
  srcStart += before;
  destStart += before;
  int after = std::max({0, srcEnd - size, destEnd - size});
  srcEnd -= after;
  destEnd -= after;
  int length = std::min(srcEnd - srcStart, destEnd - destStart);
  srcEnd = srcStart + length;
  destEnd = destStart + length;
}

void ScreenGrid::Move(VTermRect dest, VTermRect src) {
  Clip(src.start_row, src.end_row, dest.start_row, dest.end_row, rows_);
  Clip(src.start_col, src.end_col, dest.start_col, dest.end_col, columns_);
  int height = src.end_row - src.start_row, width = src.end_col - src.start_col;
  // A move lying wholly off the screen comes out of Clip with no height or width.
  if (height <= 0 || width <= 0) return;
  bool fullWidth = src.start_col == 0 && dest.start_col == 0 && width == columns_;
  if (fullWidth) {
    // Whole rows: their numbers move, and the rows the source leaves take
    // the cells the destination covered.
    moved_.assign(order_.begin() + src.start_row, order_.begin() + src.end_row);
    freed_.clear();
    for (int row = dest.start_row; row < dest.start_row + height; ++row) {
      bool inSrc = row >= src.start_row && row < src.end_row;
      if (!inSrc) freed_.push_back(order_[static_cast<std::size_t>(row)]);
    }
    std::copy(moved_.begin(), moved_.end(), order_.begin() + dest.start_row);
    std::size_t next = 0;
    for (int row = src.start_row; row < src.end_row; ++row) {
      bool inDest = row >= dest.start_row && row < dest.start_row + height;
      // Each number must stay in order_ exactly once, or two screen rows would share the same
      // cells.
      if (!inDest && next < freed_.size()) order_[static_cast<std::size_t>(row)] = freed_[next++];
    }
    return;
  }
  // Moving down starts at the bottom row, so that no source row is overwritten before it has been
  // copied.
  bool down = dest.start_row > src.start_row;
  for (int i = 0; i < height; ++i) {
    int k = down ? height - 1 - i : i;
    // At is called on the last column of each range so that lazily erased cells are filled in
    // before the raw copy reads or overwrites them. memmove allows for overlap when the move is
    // sideways within one row.
    ScreenCell* from = &At(src.start_row + k, src.end_col - 1) - (width - 1);
    ScreenCell* to = &At(dest.start_row + k, dest.start_col + width - 1) - (width - 1);
    std::memmove(static_cast<void*>(to), from,
                 static_cast<std::size_t>(width) * sizeof(ScreenCell));
  }
}

}  // namespace tavik
