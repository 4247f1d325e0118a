// The cells of one screen of a hosted program (the normal or the alternate
// one), as the screen model writes, erases and moves them. Rows are kept
// through a table of row numbers, so that scrolling the whole width of the
// screen, what a program writing line after line does all the time, moves
// row numbers rather than every cell; a row erased whole is filled in only
// as far as it is written again. Knows nothing of how the cells came or go
// to a terminal.
#pragma once

#include <vterm.h>

#include <array>
#include <cstdint>
#include <vector>

#include "platform/linux/screen_stream.h"

namespace tavik {

// The right half of a wide character.
inline constexpr uint32_t kWideRight = 0xFFFFFFFF;

struct ScreenCell {
  // The character with its combining marks; chars[0] 0 when the cell is
  // erased, kWideRight for the right half of a wide character.
  std::array<uint32_t, VTERM_MAX_CHARS_PER_CELL> chars{};
  VTermScreenCellAttrs attrs{};
  VTermColor fg{}, bg{};
  PenExtras extras;
  int8_t width = 1;

  bool Erased() const { return chars[0] == 0; }
};

class ScreenGrid {
 public:
  void Resize(int rows, int columns, const ScreenCell& blank);
  int Rows() const { return rows_; }
  int Columns() const { return columns_; }
  bool Inside(VTermPos pos) const {
    return pos.row >= 0 && pos.row < rows_ && pos.col >= 0 && pos.col < columns_;
  }
  // A cell to change; the row is filled in up to it.
  ScreenCell& At(int row, int column) {
    std::size_t physical = static_cast<std::size_t>(order_[static_cast<std::size_t>(row)]);
    if (filled_[physical] <= column) FillUpTo(physical, column + 1);
    return cells_[physical * static_cast<std::size_t>(columns_) + static_cast<std::size_t>(column)];
  }
  const ScreenCell& Cell(int row, int column) const {
    std::size_t physical = static_cast<std::size_t>(order_[static_cast<std::size_t>(row)]);
    if (column >= filled_[physical]) return erasedAs_[physical];
    return cells_[physical * static_cast<std::size_t>(columns_) + static_cast<std::size_t>(column)];
  }
  // An erased cell keeps only the colours of the pen that erased it.
  static ScreenCell Blank(const VTermColor& fg, const VTermColor& bg) {
    ScreenCell cell;
    cell.fg = fg;
    cell.bg = bg;
    return cell;
  }
  void Erase(VTermRect rect, const VTermColor& fg, const VTermColor& bg);
  void Move(VTermRect dest, VTermRect src);

 private:
  void FillUpTo(std::size_t physical, int columns);

  int rows_ = 0, columns_ = 0;
  std::vector<ScreenCell> cells_;
  std::vector<int> order_;  // the row of cells_ shown as each screen row
  // By row of cells_: the leading cells written since it was erased whole;
  // the rest are erasedAs_.
  std::vector<int> filled_;
  std::vector<ScreenCell> erasedAs_;
  std::vector<int> moved_, freed_;  // kept between moves, so a scroll allocates nothing
};

}  // namespace tavik
