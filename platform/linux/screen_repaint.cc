// Painting a hosted program's cells again from the record.
#include "platform/linux/screen_repaint.h"

#include <algorithm>

#include "platform/text_encoding.h"

namespace tavik {

namespace {

bool IsDefault(const VTermColor& colour) {
  return VTERM_COLOR_IS_DEFAULT_FG(&colour) || VTERM_COLOR_IS_DEFAULT_BG(&colour);
}

bool SameColour(const VTermColor& a, const VTermColor& b) {
  if (IsDefault(a) || IsDefault(b)) return IsDefault(a) == IsDefault(b);
  if (VTERM_COLOR_IS_INDEXED(&a) != VTERM_COLOR_IS_INDEXED(&b)) return false;
  if (VTERM_COLOR_IS_INDEXED(&a)) return a.indexed.idx == b.indexed.idx;
  return a.rgb.red == b.rgb.red && a.rgb.green == b.rgb.green && a.rgb.blue == b.rgb.blue;
}

// The SGR parameters that select a colour; `base` 30 for the foreground, 40 for the background.
std::string ColourParameters(const VTermColor& colour, int base) {
  if (IsDefault(colour)) return std::to_string(base + 9);
  if (VTERM_COLOR_IS_INDEXED(&colour)) {
    int index = colour.indexed.idx;
    if (index < 8) return std::to_string(base + index);
    if (index < 16) return std::to_string(base + 60 + index - 8);
    return std::to_string(base + 8) + ";5;" + std::to_string(index);
  }
  return std::to_string(base + 8) + ";2;" + std::to_string(colour.rgb.red) + ";" +
         std::to_string(colour.rgb.green) + ";" + std::to_string(colour.rgb.blue);
}

// An erased cell is erased in its background alone, as a terminal erases:
// the foreground it was erased under shows nowhere, and a terminal that keeps
// a record of its cells (a multiplexer) has it as its own default.
CellPen ErasingPen(const ScreenCell& cell) {
  CellPen pen = DefaultCellPen();
  pen.bg = cell.bg;
  return pen;
}

bool ErasedAlike(const ScreenCell& cell, const VTermColor& background) {
  return cell.Erased() && SameColour(cell.bg, background);
}

}  // namespace

CellPen DefaultCellPen() {
  CellPen pen;
  pen.fg.type = VTERM_COLOR_INDEXED | VTERM_COLOR_DEFAULT_FG;
  pen.bg.type = VTERM_COLOR_INDEXED | VTERM_COLOR_DEFAULT_BG;
  return pen;
}

CellPen PenOfCell(const ScreenCell& cell) { return {cell.attrs, cell.fg, cell.bg, cell.extras}; }

bool SamePen(const CellPen& a, const CellPen& b) {
  return a.attrs.bold == b.attrs.bold && a.attrs.underline == b.attrs.underline &&
         a.attrs.italic == b.attrs.italic && a.attrs.blink == b.attrs.blink &&
         a.attrs.reverse == b.attrs.reverse && a.attrs.strike == b.attrs.strike &&
         a.attrs.font == b.attrs.font && SameColour(a.fg, b.fg) && SameColour(a.bg, b.bg) &&
         a.extras == b.extras;
}

std::string SgrOf(const CellPen& pen) {
  // The attributes and the foreground (at most 14 parameters), then the
  // background and the underline's colour (at most 11).
  std::string sgr = "\x1b[0";
  if (pen.attrs.bold) sgr += ";1";
  if (pen.extras.dim) sgr += ";2";
  if (pen.attrs.italic) sgr += ";3";
  if (pen.attrs.underline == VTERM_UNDERLINE_SINGLE) sgr += ";4";
  if (pen.attrs.underline == VTERM_UNDERLINE_DOUBLE) sgr += ";21";
  if (pen.attrs.underline == VTERM_UNDERLINE_CURLY) sgr += ";4:3";
  if (pen.attrs.blink) sgr += ";5";
  if (pen.attrs.reverse) sgr += ";7";
  if (pen.attrs.strike) sgr += ";9";
  if (pen.attrs.font != 0) sgr += ";" + std::to_string(10 + pen.attrs.font);
  std::string fg = ColourParameters(pen.fg, 30);
  if (fg != "39") sgr += ";" + fg;
  sgr += "m";
  std::string more;
  std::string bg = ColourParameters(pen.bg, 40);
  if (bg != "49") more += bg;
  const UnderlineColour& underline = pen.extras.underline;
  if (underline.kind != UnderlineColour::kDefault) {
    if (!more.empty()) more += ";";
    if (underline.kind == UnderlineColour::kIndexed) {
      more += "58:5:" + std::to_string(underline.index);
    } else {
      more += "58:2::" + std::to_string(underline.red) + ":" + std::to_string(underline.green) +
              ":" + std::to_string(underline.blue);
    }
  }
  if (!more.empty()) sgr += "\x1b[" + more + "m";
  return sgr;
}

void Repainter::SetPen(const CellPen& pen) {
  if (SamePen(pen, pen_)) return;
  out_ += SgrOf(pen);
  pen_ = pen;
}

void Repainter::WriteCell(const ScreenCell& cell) {
  SetPen(PenOfCell(cell));
  if (cell.Erased()) {
    out_ += ' ';
    return;
  }
  for (std::size_t i = 0; i < cell.chars.size() && cell.chars[i] != 0; ++i) {
    AppendUtf8(out_, static_cast<char32_t>(cell.chars[i]));
  }
}

// The row is erased whole first, in the colours its last cell was erased in,
// so that the terminal (and a terminal multiplexer's record of it) holds
// what the program left: erased cells stay erased, not blanks.
void Repainter::Row(int row) {
  int columns = grid_.Columns();
  const ScreenCell& end = grid_.Cell(row, columns - 1);
  CellPen erasePen = end.Erased() ? ErasingPen(end) : DefaultCellPen();
  out_ += "\x1b[" + std::to_string(row + 1) + "H";
  SetPen(erasePen);
  out_ += "\x1b[2K";
  int last = columns - 1;
  while (last >= 0 && ErasedAlike(grid_.Cell(row, last), erasePen.bg)) --last;
  int skipped = 0;  // erased cells passed over since the last one written
  for (int column = 0; column <= last; ++column) {
    const ScreenCell& cell = grid_.Cell(row, column);
    if (cell.chars[0] == kWideRight) continue;
    if (ErasedAlike(cell, erasePen.bg)) {
      ++skipped;
      continue;
    }
    if (skipped > 0) out_ += "\x1b[" + std::to_string(skipped) + "C";
    skipped = 0;
    if (cell.Erased()) {
      // Cells erased in other colours than the row's are erased again so,
      // as many as lie together, without moving the cursor.
      int run = 1;
      while (column + run <= last) {
        const ScreenCell& next = grid_.Cell(row, column + run);
        if (!next.Erased() || !SameColour(next.bg, cell.bg)) break;
        ++run;
      }
      SetPen(ErasingPen(cell));
      out_ += "\x1b[" + std::to_string(run) + "X";
      skipped = run;
      column += run - 1;
      continue;
    }
    WriteCell(cell);
    if (cell.width == 2) ++column;
  }
}

void Repainter::Span(int row, int from, int to) {
  int columns = grid_.Columns();
  if (row < 0 || row >= grid_.Rows()) return;
  from = std::max(from, 0);
  to = std::min(to, columns - 1);
  if (from > to) return;
  if (from == 0 && to == columns - 1) return Row(row);
  if (from > 0 && grid_.Cell(row, from).chars[0] == kWideRight) --from;
  if (to + 1 < columns && grid_.Cell(row, to).width == 2) ++to;
  out_ += "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(from + 1) + "H";
  int column = from;
  while (column <= to) {
    const ScreenCell& cell = grid_.Cell(row, column);
    if (cell.chars[0] == kWideRight) {
      // The right half of a character whose left half lies outside: a blank.
      out_ += ' ';
      ++column;
      continue;
    }
    if (!cell.Erased()) {
      WriteCell(cell);
      column += cell.width == 2 ? 2 : 1;
      continue;
    }
    int run = 1;
    while (column + run <= to && ErasedAlike(grid_.Cell(row, column + run), cell.bg)) ++run;
    SetPen(ErasingPen(cell));
    if (column + run == columns) {
      out_ += "\x1b[K";
    } else {
      out_ += "\x1b[" + std::to_string(run) + "X";
      if (column + run <= to) out_ += "\x1b[" + std::to_string(run) + "C";
    }
    column += run;
  }
}

void Repainter::Touched(std::span<const uint8_t> touched, int columns) {
  if (columns <= 0) return;
  int rows = static_cast<int>(touched.size()) / columns;
  for (int row = 0; row < rows; ++row) {
    int column = 0;
    while (column < columns) {
      if (!touched[static_cast<std::size_t>(row * columns + column)]) {
        ++column;
        continue;
      }
      int end = column;
      // Gaps of a few cells are painted over rather than jumped.
      int gap = 0;
      for (int next = column + 1; next < columns && gap < 4; ++next) {
        if (touched[static_cast<std::size_t>(row * columns + next)]) {
          end = next;
          gap = 0;
        } else {
          ++gap;
        }
      }
      Span(row, column, end);
      column = end + 1;
    }
  }
}

}  // namespace tavik
