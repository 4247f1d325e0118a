// Paints a hosted program's cells on the terminal again from the screen
// model's record: whole rows, or only the cells a pop-up drew over, each in
// its own pen (with dim and the underline's colour), erased cells erased
// again in the colours they were erased in. No sequence carries more than
// 16 parameters. Knows nothing of modes, of libvterm's state or of where the
// bytes go.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/linux/screen_grid.h"

namespace tavik {

// The pen a cell is written in.
struct CellPen {
  VTermScreenCellAttrs attrs{};
  VTermColor fg{}, bg{};
  PenExtras extras;
};

CellPen DefaultCellPen();
CellPen PenOfCell(const ScreenCell& cell);
bool SamePen(const CellPen& a, const CellPen& b);
// The SGR sequences that set the whole pen from the terminal's defaults.
std::string SgrOf(const CellPen& pen);

class Repainter {
 public:
  explicit Repainter(const ScreenGrid& grid) : grid_(grid) {}

  // Row `row` (0-based) whole: erased first, then its cells written.
  void Row(int row);
  // Columns `from` to `to` (0-based, inclusive) of `row`, widened to whole
  // wide characters.
  void Span(int row, int from, int to);
  // The cells flagged 1 in `touched`, `columns` to a row from the top-left corner.
  void Touched(std::span<const uint8_t> touched, int columns);
  // Writes one cell at the cursor in its pen.
  void WriteCell(const ScreenCell& cell);
  void SetPen(const CellPen& pen);

  std::string& Bytes() { return out_; }

 private:
  const ScreenGrid& grid_;
  std::string out_ = "\x1b[m";
  CellPen pen_ = DefaultCellPen();  // what the terminal has now
};

}  // namespace tavik
