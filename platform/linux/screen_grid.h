// The cells of one screen of a hosted program (the normal or the alternate
// one), as the screen model writes, erases and moves them. Rows are kept
// through a table of row numbers, so that scrolling the whole width of the
// screen, what a program writing line after line does all the time, moves
// row numbers rather than every cell; a row erased whole is filled in only
// as far as it is written again; plain text is kept as its bytes until its
// cells are looked at, since most of it scrolls away unseen. Knows nothing
// of how the cells came or go to a terminal.
#pragma once

#include <vterm.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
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
    MakeCells(physical);
    if (filled_[physical] <= column) FillUpTo(physical, column + 1);
    return cells_[physical * static_cast<std::size_t>(columns_) + static_cast<std::size_t>(column)];
  }
  // `count` cells from `column` on, every one of which the caller writes:
  // the row is filled in only before them.
  ScreenCell* Overwrite(int row, int column, int count) {
    std::size_t physical = static_cast<std::size_t>(order_[static_cast<std::size_t>(row)]);
    MakeCells(physical);
    if (filled_[physical] < column) FillUpTo(physical, column);
    if (filled_[physical] < column + count) filled_[physical] = column + count;
    return &cells_[physical * static_cast<std::size_t>(columns_) +
                   static_cast<std::size_t>(column)];
  }
  // A wide character has been written: from now on, writes and erases
  // look for the halves they cut (plain text never has any to cut).
  void NoteWide() { holdsWide_ = true; }
  // Plain text (printable ASCII) written from `column` on in `pen`, which
  // holds no character.
  void WriteText(int row, int column, std::string_view text, const ScreenCell& pen);
  const ScreenCell& Cell(int row, int column) const {
    std::size_t physical = static_cast<std::size_t>(order_[static_cast<std::size_t>(row)]);
    MakeCells(physical);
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
  // Before the cells of a row from `from` up to `to` change: a wide
  // character only half among them is blanked whole (in the colours of
  // `blank`), as a terminal blanks the other half of one written or erased
  // in part.
  void BreakWide(int row, int from, int to, const ScreenCell& blank) {
    if (!holdsWide_) return;
    BreakWideAt(row, from, blank);
    BreakWideAt(row, to, blank);
  }
  void Erase(VTermRect rect, const VTermColor& fg, const VTermColor& bg);
  // A move of part of rows blanks (in the colours of `fg` and `bg`) the
  // wide characters its edges cut, and the halves it would leave alone.
  void Move(VTermRect dest, VTermRect src, const VTermColor& fg, const VTermColor& bg);

 private:
  void FillUpTo(std::size_t physical, int columns) const;
  // The plain text a row holds as bytes, made cells.
  void MakeCells(std::size_t physical) const {
    if (held_[physical].to > held_[physical].from) MakeHeldCells(physical);
  }
  void MakeHeldCells(std::size_t physical) const;
  // The wide character whose halves stand either side of `edge`, blanked.
  void BreakWideAt(int row, int edge, const ScreenCell& blank);

  int rows_ = 0, columns_ = 0;
  // (Mutable: the text held as bytes is made cells as they are looked at.)
  mutable std::vector<ScreenCell> cells_;
  std::vector<int> order_;  // the row of cells_ shown as each screen row
  // By row of cells_: the leading cells written since it was erased whole;
  // the rest are erasedAs_.
  mutable std::vector<int> filled_;
  // By row of cells_: plain text written into columns `from` to `to` in
  // `pen`, over the cells, its bytes at their columns in heldBytes_.
  struct HeldText {
    int from = 0, to = 0;
    ScreenCell pen;
  };
  mutable std::vector<HeldText> held_;
  std::vector<std::string> heldBytes_;
  std::vector<ScreenCell> erasedAs_;
  std::vector<int> moved_, freed_;  // kept between moves, so a scroll allocates nothing
  bool holdsWide_ = false;
};

}  // namespace tavik
