// The renderer: cell grid and terminal model in, the bytes of one frame out.
#include "platform/renderer.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "platform/cp437.h"

namespace tavik {
namespace {

// PC colour bits are blue 1, green 2, red 4; the terminal's are red 1, green 2, blue 4.
int AnsiColour(int pc) { return ((pc & 1) << 2) | (pc & 2) | ((pc & 4) >> 2); }

// The monochrome adapter shows black on black as nothing at all.
bool HiddenInMonochrome(uint8_t attribute) { return (attribute & 0x77) == 0; }

void AppendNumber(std::string& out, int n) { out += std::to_string(n); }

// A pen's colour code as the terminal takes it: the terminal's own parameters
// for that colour where its description gives them.
void AppendParameter(std::string& out, int code, const RenderOptions& options) {
  const std::string* own = nullptr;
  if (code >= 30 && code <= 37) own = &options.foregroundCodes[static_cast<std::size_t>(code - 30)];
  if (code >= 90 && code <= 97) own = &options.foregroundCodes[static_cast<std::size_t>(code - 82)];
  if (code >= 40 && code <= 47) own = &options.backgroundCodes[static_cast<std::size_t>(code - 40)];
  if (code >= 100 && code <= 107)
    own = &options.backgroundCodes[static_cast<std::size_t>(code - 92)];
  if (own != nullptr && !own->empty()) {
    out += *own;
  } else {
    AppendNumber(out, code);
  }
}

std::string Sgr(const std::vector<int>& parameters, const RenderOptions& options) {
  std::string out = "\x1b[";
  for (std::size_t i = 0; i < parameters.size(); ++i) {
    if (i > 0) out += ';';
    AppendParameter(out, parameters[i], options);
  }
  out += 'm';
  return out;
}

// A colour code seen from the other side: foreground 30-37/90-97 as the
// background 40-47/100-107 it becomes in reverse video, and back.
int OtherSide(int code) {
  if ((code >= 30 && code <= 37) || (code >= 90 && code <= 97)) return code + 10;
  if ((code >= 40 && code <= 47) || (code >= 100 && code <= 107)) return code - 10;
  return -1;
}

// What a pen looks like: reverse video of two explicit colours is the same
// as those colours swapped, so either form may stand for the other.
Pen Seen(const Pen& pen) {
  if (!pen.reverse || pen.bold || OtherSide(pen.foreground) < 0 || OtherSide(pen.background) < 0)
    return pen;
  Pen seen = pen;
  seen.reverse = false;
  seen.foreground = OtherSide(pen.background);
  seen.background = OtherSide(pen.foreground);
  return seen;
}

bool LooksAlike(const Pen& a, const Pen& b) { return Seen(a) == Seen(b); }

// The shortest SGR sequence that makes the pen look like `to`; `shown` is
// the pen the terminal has afterwards (`to`, or its reverse-video form when
// switching reverse video on or off is shorter, as between the editor's
// normal text and its status row). With `exact` the pen becomes `to` itself.
std::string PenChange(const std::optional<Pen>& from, const Pen& to, Pen& shown,
                      const RenderOptions& options, bool exact = false) {
  shown = to;
  if (from && (exact ? *from == to : LooksAlike(*from, to))) {
    shown = *from;
    return {};
  }
  std::vector<int> full = {0};
  if (to.bold) full.push_back(1);
  if (to.blink) full.push_back(5);
  if (to.reverse) full.push_back(7);
  if (to.foreground != 39) full.push_back(to.foreground);
  if (to.background != 49) full.push_back(to.background);
  std::string reset = full.size() == 1 ? std::string("\x1b[m") : Sgr(full, options);
  if (!from) return reset;
  std::vector<int> changes;
  if (from->bold != to.bold) changes.push_back(to.bold ? 1 : 22);
  if (from->blink != to.blink) changes.push_back(to.blink ? 5 : 25);
  if (from->reverse != to.reverse) changes.push_back(to.reverse ? 7 : 27);
  if (from->foreground != to.foreground) changes.push_back(to.foreground);
  if (from->background != to.background) changes.push_back(to.background);
  std::string best = Sgr(changes, options);
  if (reset.size() < best.size()) best = reset;
  if (exact) return best;
  // Only reverse video switched: the colours stay and swap sides.
  Pen flipped = *from;
  flipped.reverse = !from->reverse;
  if (LooksAlike(flipped, to)) {
    std::string flip = from->reverse ? "\x1b[27m" : "\x1b[7m";
    if (flip.size() < best.size()) {
      shown = flipped;
      return flip;
    }
  }
  return best;
}

// What a cell is sent as. A cell with its own character sends it (a second
// half nothing: its first sent it); bytes that were not UTF-8 send their
// stand-in.
std::string_view GlyphOf(const Cell& cell, const RenderOptions& options) {
  if (options.colours == ColourDepth::kMonochrome && HiddenInMonochrome(cell.attribute)) {
    return " ";
  }
  switch (cell.wide.kind) {
    case WideChar::Kind::kNone:
    case WideChar::Kind::kNotUtf8:
      break;
    case WideChar::Kind::kSecondHalf:
      return {};
    default:
      // Under a locale that is not UTF-8 the pairing has put the character
      // in the locale's set, or taken it away.
      return cell.wide.Utf8();
  }
  if (options.glyphs != nullptr) return (*options.glyphs)[cell.character];
  return Cp437Glyph(cell.character);
}

// The glyph as it is sent; marks without a base go on a blank.
void AppendGlyph(const Cell& cell, const RenderOptions& options, std::string& out) {
  std::string_view glyph = GlyphOf(cell, options);
  if (cell.wide.kind == WideChar::Kind::kMarks && glyph.data() == cell.wide.bytes.data())
    out += ' ';
  out += glyph;
}

bool IsWide(const Cell& cell) { return cell.wide.kind == WideChar::Kind::kWide; }
bool IsSecondHalf(const Cell& cell) { return cell.wide.kind == WideChar::Kind::kSecondHalf; }

// The cells as a terminal can show them: a wide character as its first half
// with the second beside it, both in the first's colours, within the first
// `visible` columns. A half alone shows as a one-column cell: a first half
// as its stand-in byte, a second half as a blank. Under a locale that is not
// UTF-8 a wide character is its two stand-ins, and a one-column character
// its own glyph where the locale's set has it, else its byte.
CellGrid Paired(const CellGrid& screen, int visible, const RenderOptions& options) {
  CellGrid paired = screen;
  const bool utf8 = options.glyphs == nullptr;
  for (int row = 1; row <= paired.rows; ++row) {
    for (int column = 1; column <= paired.columns; ++column) {
      Cell& cell = paired.At(row, column);
      if (cell.wide.Empty()) continue;
      if (IsWide(cell)) {
        bool hidden =
            options.colours == ColourDepth::kMonochrome && HiddenInMonochrome(cell.attribute);
        bool whole =
            utf8 && !hidden && column < visible && IsSecondHalf(screen.At(row, column + 1));
        if (!whole) {
          cell.wide = {};
          continue;
        }
        Cell& second = paired.At(row, column + 1);
        second.attribute = cell.attribute;
        ++column;
      } else if (IsSecondHalf(cell)) {
        // Alone: a wide character's first half took it along above.
        cell = Cell{utf8 ? uint8_t{' '} : cell.character, cell.attribute, {}};
      } else if (!utf8 && cell.wide.kind != WideChar::Kind::kNotUtf8) {
        std::string own = options.wideInLocale ? options.wideInLocale(cell.wide.Utf8()) : "";
        if (own.size() == 1 && static_cast<uint8_t>(own[0]) >= 0x80)
          cell.wide = WideChar::Of(WideChar::Kind::kNarrow, own);
        else
          cell.wide = {};
      }
    }
  }
  return paired;
}

bool HasWide(const CellGrid& screen) {
  return std::any_of(screen.cells.begin(), screen.cells.end(),
                     [](const Cell& cell) { return !cell.wide.Empty(); });
}

// Rows that moved up (by > 0) or down (by < 0) as a whole: the terminal
// can move them itself within a scroll region, rows top..bottom.
struct Scroll {
  int top = 1;
  int bottom = 1;
  int by = 0;
};

// The shift that brings the most changed rows back into place; none when no
// row the terminal shows whole is to be shown again higher or lower.
std::optional<Scroll> FindScroll(const CellGrid& screen, const TerminalModel& terminal) {
  bool resized =
      terminal.paintedColumns != terminal.columns || terminal.paintedRows != terminal.rows;
  if (!terminal.painted || resized || terminal.cells.size() != screen.cells.size() ||
      terminal.cellKnown.size() != screen.cells.size() || terminal.columns < screen.columns ||
      terminal.rows < screen.rows || terminal.childOutputAround ||
      std::find(terminal.childOutput.begin(), terminal.childOutput.end(), 1) !=
          terminal.childOutput.end()) {
    return std::nullopt;
  }
  const int rows = screen.rows;
  const auto width = static_cast<std::ptrdiff_t>(screen.columns);
  auto screenRow = [&](int row) { return screen.cells.begin() + (row - 1) * width; };
  auto terminalRow = [&](int row) { return terminal.cells.begin() + (row - 1) * width; };
  // Rows are compared by a hash first; only equal hashes are compared cell by cell.
  auto hashOf = [&](std::vector<Cell>::const_iterator cell) {
    uint64_t hash = 1469598103934665603u;
    for (std::ptrdiff_t i = 0; i < width; ++i, ++cell)
      hash = (hash ^ (uint64_t{cell->character} << 8 | cell->attribute)) * 1099511628211u;
    return hash;
  };
  const auto count = static_cast<std::size_t>(rows) + 1;
  std::vector<uint64_t> screenHash(count), terminalHash(count);
  std::vector<uint8_t> whole(count, 0), unchanged(count, 0);
  for (int row = 1; row <= rows; ++row) {
    auto r = static_cast<std::size_t>(row);
    auto known = terminal.cellKnown.begin() + (row - 1) * width;
    whole[r] = std::find(known, known + width, 0) == known + width;
    screenHash[r] = hashOf(screenRow(row));
    terminalHash[r] = hashOf(terminalRow(row));
    unchanged[r] = whole[r] && screenHash[r] == terminalHash[r] &&
                   std::equal(screenRow(row), screenRow(row) + width, terminalRow(row));
  }
  auto shownAgain = [&](int row, int from) {
    auto r = static_cast<std::size_t>(row), f = static_cast<std::size_t>(from);
    return whole[f] && screenHash[r] == terminalHash[f] &&
           std::equal(screenRow(row), screenRow(row) + width, terminalRow(from));
  };
  std::optional<Scroll> best;
  int bestGain = 0;
  for (int by = -(rows - 1); by <= rows - 1; ++by) {
    if (by == 0) continue;
    int start = 0, gain = 0;
    for (int row = 1; row <= rows + 1; ++row) {
      int from = row + by;
      bool moved = row <= rows && from >= 1 && from <= rows && shownAgain(row, from);
      if (moved) {
        if (start == 0) start = row;
        if (!unchanged[static_cast<std::size_t>(row)]) ++gain;
        continue;
      }
      if (start != 0 && gain > bestGain) {
        bestGain = gain;
        int end = row - 1;
        best = by > 0 ? Scroll{start, end + by, by} : Scroll{start + by, end, by};
      }
      start = 0;
      gain = 0;
    }
  }
  return best;
}

// A floor under what a frame without a scroll sends: a byte for each changed
// cell, but the changed blanks that end a row may go in one erase of three
// bytes (when there are more than three of them).
std::size_t FewestBytesOfCells(const CellGrid& screen, const TerminalModel& terminal) {
  std::size_t bytes = 0;
  for (int row = 1; row <= screen.rows; ++row) {
    int tail = screen.columns;
    const Cell& last = screen.At(row, screen.columns);
    if (last.character == ' ')
      while (tail > 1 && screen.At(row, tail - 1) == last) --tail;
    std::size_t tailChanged = 0;
    for (int column = 1; column <= screen.columns; ++column) {
      auto i = static_cast<std::size_t>((row - 1) * screen.columns + (column - 1));
      if (terminal.cellKnown[i] && terminal.cells[i] == screen.cells[i]) continue;
      if (last.character == ' ' && column >= tail)
        ++tailChanged;
      else
        ++bytes;
    }
    bytes += std::min<std::size_t>(tailChanged, 3);
  }
  return bytes;
}

class Frame {
 public:
  Frame(const CellGrid& screen, TerminalModel& terminal, const RenderOptions& options)
      : screen_(screen), terminal_(terminal), options_(options) {}

  std::string Render(const std::optional<Scroll>& scroll = std::nullopt);

 private:
  void ScrollRows(const Scroll& scroll);
  int ErasableTail(int row, int columns) const;
  void EraseTail(int row, int from);
  void ClearAll();
  void PaintHint(int row);
  void ClearAround(int visibleRows, bool tooSmall);
  void MoveTo(int row, int column);
  bool LeavesScrollingArea(int from, int to) const {
    bool inside = from >= scrollTop_ && from <= scrollBottom_;
    return inside && (to < scrollTop_ || to > scrollBottom_);
  }
  void UseErasePen(const Pen& pen);
  std::string RewriteGap(int row, int from, int to) const;
  void Put(int row, int column, const Cell& cell);
  void ForgetDamagedPairs(int row, int columns);
  void KeepReturnPoint(int row, int column);
  bool Known(int row, int column) const { return terminal_.cellKnown[Index(row, column)] != 0; }
  void Sent(int row, int column) {
    std::size_t i = Index(row, column);
    if (i < terminal_.sent.size()) terminal_.sent[i] = 1;
  }
  std::size_t Index(int row, int column) const {
    return static_cast<std::size_t>((row - 1) * screen_.columns + (column - 1));
  }

  const CellGrid& screen_;
  TerminalModel& terminal_;
  const RenderOptions& options_;
  std::string out_;
  // Where the cursor is to end up, when it is shown; and the pen kept with
  // the terminal's saved cursor when the frame left that place (ESC 7).
  std::optional<std::pair<int, int>> target_;
  std::optional<std::optional<Pen>> savedPen_;
  // The scrolling area: the whole screen, or the region a scroll has set.
  // A line feed on its last row scrolls it, and the relative moves up and
  // down (ESC [ A, ESC [ B) stop at its edges from inside it.
  int scrollTop_ = 1;
  int scrollBottom_ = 0;
};

// A frame that leaves the place where the cursor is to end (typing: the
// character is written, then the status row changes) saves the cursor there
// first; coming back is then ESC 8, two bytes, instead of a cursor move.
void Frame::KeepReturnPoint(int row, int column) {
  if (!options_.useSavedCursor) return;
  if (savedPen_ || !target_ || !terminal_.cursorRow || !terminal_.cursorColumn) return;
  if (*terminal_.cursorRow != target_->first || *terminal_.cursorColumn != target_->second) return;
  if (row == target_->first && column == target_->second) return;
  out_ +=
      "\x1b"
      "7";
  savedPen_ = terminal_.pen;
}

void Frame::ClearAll() {
  out_ += "\x1b[m\x1b[H\x1b[2J";
  terminal_.pen = Pen{};
  terminal_.cursorColumn = 1;
  terminal_.cursorRow = 1;
  terminal_.painted = true;
  terminal_.paintedColumns = terminal_.columns;
  terminal_.paintedRows = terminal_.rows;
  terminal_.cells.assign(screen_.cells.size(), Cell{});
  terminal_.cellKnown.assign(screen_.cells.size(), 0);
  terminal_.childOutput.assign(screen_.cells.size(), 0);
  terminal_.childOutputAround = false;
  // A cleared terminal already shows blanks in its own colours.
  for (std::size_t i = 0; i < screen_.cells.size(); ++i) {
    const Cell& cell = screen_.cells[i];
    if (GlyphOf(cell, options_) == " " && PenOfAttribute(cell.attribute, options_) == Pen{}) {
      terminal_.cells[i] = cell;
      terminal_.cellKnown[i] = 1;
    }
  }
}

void Frame::PaintHint(int row) {
  std::string_view hint = kTooSmallHint;
  hint = hint.substr(0, static_cast<std::size_t>(std::max(terminal_.columns, 0)));
  if (hint.empty()) return;
  MoveTo(row, 1);
  Pen reverse;
  reverse.reverse = true;
  Pen shown;
  out_ += PenChange(terminal_.pen, reverse, shown, options_);
  terminal_.pen = shown;
  out_ += hint;
  terminal_.cursorColumn.reset();  // may stand in the pending-wrap column
}

// Blanks what lies beside and below the screen, in the terminal's own
// colours, and paints the hint again when the terminal is too small.
void Frame::ClearAround(int visibleRows, bool tooSmall) {
  UseErasePen(Pen{});
  if (terminal_.columns > screen_.columns) {
    for (int row = 1; row <= visibleRows; ++row) {
      MoveTo(row, screen_.columns + 1);
      out_ += "\x1b[K";
    }
  }
  if (terminal_.rows > visibleRows) {
    MoveTo(visibleRows + 1, 1);
    out_ += "\x1b[J";
    if (tooSmall) PaintHint(visibleRows + 1);
  }
}

// Terminals blank erased cells in the pen's background alone, without its
// reverse video (and the Linux console shows blink there as a bright
// background): an erase goes out only under a pen that is neither reversed
// nor blinking and has the background the blanks are to show. `pen` is such
// a pen; on a terminal without bce it is the terminal's own colours.
void Frame::UseErasePen(const Pen& pen) {
  const std::optional<Pen>& now = terminal_.pen;
  if (now && !now->reverse && !now->blink && now->background == pen.background) return;
  Pen shown;
  out_ += PenChange(now, pen, shown, options_, true);
  terminal_.pen = shown;
}

// Cells between the cursor and the target that are already right and in the
// current pen: writing them again is shorter than a cursor move.
std::string Frame::RewriteGap(int row, int from, int to) const {
  std::string bytes;
  if (!terminal_.pen || to - from > 4) return {};
  for (int column = from; column < to; ++column) {
    if (!Known(row, column)) return {};
    const Cell& cell = screen_.At(row, column);
    std::string_view glyph = GlyphOf(cell, options_);
    if (glyph.size() != 1 ||
        !LooksAlike(PenOfAttribute(cell.attribute, options_), *terminal_.pen)) {
      return {};
    }
    bytes += glyph;
  }
  return bytes;
}

void Frame::MoveTo(int row, int column) {
  bool known = terminal_.cursorColumn && terminal_.cursorRow;
  if (known && *terminal_.cursorRow == row && *terminal_.cursorColumn == column) return;
  // Absolute: ESC [ row ; column H, with the defaults left out.
  std::string best = "\x1b[";
  if (row != 1 || column != 1) AppendNumber(best, row);
  if (column != 1) {
    best += ';';
    AppendNumber(best, column);
  }
  best += 'H';
  auto consider = [&best](std::string candidate) {
    if (candidate.size() >= best.size()) return false;
    best = std::move(candidate);
    return true;
  };
  int rewrittenFrom = 0;  // the cells written again instead of a move, when they are
  if (known && *terminal_.cursorRow == row) {
    int current = *terminal_.cursorColumn;
    if (column == 1) consider("\r");
    consider("\x1b[" + std::to_string(column) + "G");
    if (column > current) {
      int n = column - current;
      consider(n == 1 ? std::string("\x1b[C") : "\x1b[" + std::to_string(n) + "C");
      std::string rewrite = RewriteGap(row, current, column);
      if (!rewrite.empty() && consider(rewrite)) rewrittenFrom = current;
    } else {
      int n = current - column;
      consider(std::string(static_cast<std::size_t>(n), '\b'));
    }
  } else if (known && row == *terminal_.cursorRow + 1 && column == 1 &&
             *terminal_.cursorRow != scrollBottom_) {
    consider("\r\n");  // not on the last row of the scrolling area, where it would scroll
  } else if (known && *terminal_.cursorColumn == column &&
             !LeavesScrollingArea(*terminal_.cursorRow, row)) {
    int n = row - *terminal_.cursorRow;
    char direction = n > 0 ? 'B' : 'A';
    n = n > 0 ? n : -n;
    consider(n == 1 ? std::string("\x1b[") + direction : "\x1b[" + std::to_string(n) + direction);
  }
  out_ += best;
  if (rewrittenFrom > 0)
    for (int c = rewrittenFrom; c < column; ++c) Sent(row, c);
  terminal_.cursorRow = row;
  terminal_.cursorColumn = column;
}

// Where the blanks that end a row start, when erasing them to the end of the
// line is shorter than writing those that changed; past the row otherwise.
// Only blanks of a plain pen qualify (erased cells take the background and
// nothing else), and only when the row ends at the terminal's right edge.
int Frame::ErasableTail(int row, int columns) const {
  if (!options_.eraseInBackground || columns != terminal_.columns) return columns + 1;
  const Cell& last = screen_.At(row, columns);
  if (GlyphOf(last, options_) != " ") return columns + 1;
  Pen pen = PenOfAttribute(last.attribute, options_);
  if (pen.bold || pen.blink || pen.reverse) return columns + 1;
  int from = columns;
  while (from > 1 && screen_.At(row, from - 1) == last) --from;
  int changed = 0;
  for (int column = from; column <= columns; ++column) {
    std::size_t i = Index(row, column);
    if (!terminal_.cellKnown[i] || !(terminal_.cells[i] == last)) ++changed;
  }
  return changed > 3 ? from : columns + 1;
}

void Frame::EraseTail(int row, int from) {
  const Cell& blank = screen_.At(row, terminal_.columns);
  KeepReturnPoint(row, from);
  MoveTo(row, from);
  UseErasePen(PenOfAttribute(blank.attribute, options_));
  out_ += "\x1b[K";
  for (int column = from; column <= terminal_.columns; ++column) {
    std::size_t i = Index(row, column);
    terminal_.cells[i] = blank;
    terminal_.cellKnown[i] = 1;
    Sent(row, column);
  }
}

void Frame::Put(int row, int column, const Cell& cell) {
  KeepReturnPoint(row, column);
  MoveTo(row, column);
  Pen shown;
  out_ += PenChange(terminal_.pen, PenOfAttribute(cell.attribute, options_), shown, options_);
  terminal_.pen = shown;
  AppendGlyph(cell, options_, out_);
  int width = IsWide(cell) ? 2 : 1;
  for (int k = 0; k < width && column + k <= terminal_.columns; ++k) Sent(row, column + k);
  if (column + width - 1 >= terminal_.columns) {
    terminal_.cursorColumn.reset();  // the terminal waits to wrap: where it stands is unsure
  } else {
    terminal_.cursorColumn = column + width;
  }
}

// A cell about to change that the terminal shows as half of a wide
// character: writing it blanks the other half too, which must then be
// painted again.
void Frame::ForgetDamagedPairs(int row, int columns) {
  for (int column = 1; column <= columns; ++column) {
    std::size_t i = Index(row, column);
    if (!terminal_.cellKnown[i] || terminal_.cells[i] == screen_.cells[i]) continue;
    if (IsWide(terminal_.cells[i]) && column < columns) terminal_.cellKnown[i + 1] = 0;
    if (IsSecondHalf(terminal_.cells[i]) && column > 1) terminal_.cellKnown[i - 1] = 0;
  }
}

// Sets the scroll region and moves its rows; the region stays set while the
// frame paints (nothing written there scrolls: a write into the last column
// leaves the cursor unknown, so the next one moves it first) and is reset at
// the end. The rows that come in are blank in whatever colours the terminal
// gives them, so they count as unknown and are painted by the cell diff.
void Frame::ScrollRows(const Scroll& scroll) {
  if (terminal_.columns > screen_.columns) {
    // Terminals blank what scrolls in with the current background, also
    // beside the screen, where nothing paints it again.
    UseErasePen(Pen{});
  }
  out_ += "\x1b[";
  if (scroll.top != 1) AppendNumber(out_, scroll.top);
  out_ += ';';
  AppendNumber(out_, scroll.bottom);
  out_ += 'r';
  scrollTop_ = scroll.top;
  scrollBottom_ = scroll.bottom;
  terminal_.cursorRow = 1;  // setting the region homes the cursor
  terminal_.cursorColumn = 1;
  int count = scroll.by > 0 ? scroll.by : -scroll.by;
  if (scroll.by > 0) {
    // A line feed on the region's last row moves its rows up.
    if (count <= 4) {
      MoveTo(scroll.bottom, 1);
      out_.append(static_cast<std::size_t>(count), '\n');
    } else {
      out_ += "\x1b[" + std::to_string(count) + "S";
    }
  } else {
    // A reverse index on its first row moves them down.
    if (count <= 2) {
      MoveTo(scroll.top, 1);
      for (int i = 0; i < count; ++i) out_ += "\x1bM";
    } else {
      out_ += "\x1b[" + std::to_string(count) + "T";
    }
  }
  const auto width = static_cast<std::size_t>(screen_.columns);
  auto moveRow = [&](int to, int from) {
    std::size_t t = static_cast<std::size_t>(to - 1) * width;
    std::size_t f = static_cast<std::size_t>(from - 1) * width;
    std::copy_n(terminal_.cells.begin() + static_cast<std::ptrdiff_t>(f), width,
                terminal_.cells.begin() + static_cast<std::ptrdiff_t>(t));
    std::copy_n(terminal_.cellKnown.begin() + static_cast<std::ptrdiff_t>(f), width,
                terminal_.cellKnown.begin() + static_cast<std::ptrdiff_t>(t));
  };
  auto forgetRow = [&](int row) {
    auto first = static_cast<std::ptrdiff_t>((row - 1) * screen_.columns);
    std::fill_n(terminal_.cellKnown.begin() + first, width, 0);
  };
  if (scroll.by > 0) {
    for (int row = scroll.top; row <= scroll.bottom - count; ++row) moveRow(row, row + count);
    for (int row = scroll.bottom - count + 1; row <= scroll.bottom; ++row) forgetRow(row);
  } else {
    for (int row = scroll.bottom; row >= scroll.top + count; --row) moveRow(row, row - count);
    for (int row = scroll.top; row < scroll.top + count; ++row) forgetRow(row);
  }
}

std::string Frame::Render(const std::optional<Scroll>& scroll) {
  scrollTop_ = 1;
  scrollBottom_ = terminal_.rows;
  bool tooSmall = terminal_.columns < screen_.columns || terminal_.rows < screen_.rows;
  int visibleColumns = std::min(screen_.columns, terminal_.columns);
  int visibleRows =
      tooSmall ? std::min(screen_.rows, std::max(terminal_.rows - 1, 0)) : screen_.rows;
  bool resized =
      terminal_.paintedColumns != terminal_.columns || terminal_.paintedRows != terminal_.rows;
  if (!terminal_.painted || resized || terminal_.cells.size() != screen_.cells.size()) {
    ClearAll();
    if (tooSmall && terminal_.rows >= 1) PaintHint(visibleRows + 1);
  }

  bool cursorShown = screen_.cursorVisible && screen_.cursorRow >= 1 &&
                     screen_.cursorRow <= visibleRows && screen_.cursorColumn >= 1 &&
                     screen_.cursorColumn <= visibleColumns;
  if (cursorShown) target_ = std::pair{screen_.cursorRow, screen_.cursorColumn};
  if (scroll) ScrollRows(*scroll);

  for (int row = 1; row <= visibleRows; ++row) {
    ForgetDamagedPairs(row, visibleColumns);
    int erasedFrom = ErasableTail(row, visibleColumns);
    for (int column = 1; column < erasedFrom; ++column) {
      std::size_t i = Index(row, column);
      const Cell& cell = screen_.cells[i];
      // A wide character goes with its second half, which is sent as nothing.
      bool wide = IsWide(cell);
      if (IsSecondHalf(cell)) continue;
      bool same = terminal_.cellKnown[i] && terminal_.cells[i] == cell;
      if (wide)
        same = same && terminal_.cellKnown[i + 1] && terminal_.cells[i + 1] == screen_.cells[i + 1];
      if (same) continue;
      Put(row, column, cell);
      terminal_.cells[i] = cell;
      terminal_.cellKnown[i] = 1;
      if (wide) {
        terminal_.cells[i + 1] = screen_.cells[i + 1];
        terminal_.cellKnown[i + 1] = 1;
      }
    }
    if (erasedFrom <= visibleColumns) EraseTail(row, erasedFrom);
  }
  if (scroll) {
    out_ += "\x1b[r";
    scrollTop_ = 1;
    scrollBottom_ = terminal_.rows;
    terminal_.cursorRow = 1;
    terminal_.cursorColumn = 1;
  }
  if (terminal_.childOutputAround && !terminal_.keepAround &&
      std::find(terminal_.childOutput.begin(), terminal_.childOutput.end(), 1) ==
          terminal_.childOutput.end()) {
    terminal_.childOutputAround = false;
    ClearAround(visibleRows, tooSmall);
  }

  if (cursorShown) {
    bool there =
        terminal_.cursorRow == screen_.cursorRow && terminal_.cursorColumn == screen_.cursorColumn;
    if (savedPen_ && !there) {
      out_ +=
          "\x1b"
          "8";
      terminal_.pen = *savedPen_;
      terminal_.cursorRow = screen_.cursorRow;
      terminal_.cursorColumn = screen_.cursorColumn;
    }
    MoveTo(screen_.cursorRow, screen_.cursorColumn);
    if (terminal_.cursorVisible != true) out_ += "\x1b[?25h";
  } else if (terminal_.cursorVisible != false) {
    out_ += "\x1b[?25l";
  }
  terminal_.cursorVisible = cursorShown;
  return std::move(out_);
}

}  // namespace

CellGrid GridOfScreen(const PcMemory& memory) {
  CellGrid grid;
  for (std::size_t i = 0; i < grid.cells.size(); ++i) {
    Cell& cell = grid.cells[i];
    cell.character = memory.video[i * 2];
    cell.attribute = memory.video[i * 2 + 1];
    if (!memory.wide[i].Empty()) cell.wide = memory.wide[i];
  }
  grid.cursorColumn = memory.Bios(kBiosCursorColumn) + 1;
  grid.cursorRow = memory.Bios(kBiosCursorRow) + 1;
  grid.cursorVisible = !memory.CursorHidden();
  return grid;
}

std::string RowAsText(const PcMemory& memory, int row, int columns, const RenderOptions& options) {
  CellGrid grid = GridOfScreen(memory);
  if (HasWide(grid)) grid = Paired(grid, columns, options);
  int last = 0;
  for (int column = 1; column <= std::min(columns, grid.columns); ++column) {
    const Cell& cell = grid.At(row, column);
    uint8_t c = cell.character;
    if ((c != ' ' && c != 0x00 && c != 0xFF) || !cell.wide.Empty()) last = column;
  }
  std::string text;
  RenderOptions plain = options;
  plain.colours = ColourDepth::kSixteen;  // nothing is hidden in a line of text
  for (int column = 1; column <= last; ++column) {
    AppendGlyph(grid.At(row, column), plain, text);
  }
  return text;
}

Pen PenOfAttribute(uint8_t attribute, const RenderOptions& options) {
  if (options.ordinaryTextInOwnColours && attribute == 0x07) return Pen{};
  int foreground = attribute & 0x0F;
  int background = (attribute >> 4) & 0x07;
  bool topBit = (attribute & 0x80) != 0;
  Pen pen;
  switch (options.colours) {
    case ColourDepth::kSixteen:
      pen.foreground = (foreground < 8 ? 30 : 90) + AnsiColour(foreground & 7);
      pen.background = (topBit && !options.blinkingTopBit ? 100 : 40) + AnsiColour(background);
      pen.blink = topBit && options.blinkingTopBit;
      break;
    case ColourDepth::kEight:
      pen.foreground = 30 + AnsiColour(foreground & 7);
      pen.bold = foreground >= 8;
      pen.background = 40 + AnsiColour(background);
      pen.blink = topBit && options.blinkingTopBit;
      break;
    case ColourDepth::kMonochrome:
      // Dark text on a lit background is reverse video; anything with the
      // intensity bit is bright.
      pen.reverse = background != 0 && (foreground & 7) == 0;
      pen.bold = (foreground & 8) != 0 && !HiddenInMonochrome(attribute);
      break;
  }
  return pen;
}

std::string RenderFrame(const CellGrid& given, TerminalModel& terminal,
                        const RenderOptions& options) {
  CellGrid paired;
  const bool wide = HasWide(given);
  if (wide) paired = Paired(given, std::min(given.columns, terminal.columns), options);
  const CellGrid& screen = wide ? paired : given;
  std::optional<Scroll> scroll;
  if (options.scrollRegions) scroll = FindScroll(screen, terminal);
  if (!scroll) return Frame(screen, terminal, options).Render();
  // The frame is made both ways, and the shorter is sent; when the scroll is
  // no longer than the fewest bytes the cells could take, only one way.
  TerminalModel scrolled = terminal;
  std::string withScroll = Frame(screen, scrolled, options).Render(scroll);
  if (withScroll.size() <= FewestBytesOfCells(screen, terminal)) {
    terminal = std::move(scrolled);
    return withScroll;
  }
  std::string cellByCell = Frame(screen, terminal, options).Render();
  if (withScroll.size() < cellByCell.size()) {
    terminal = std::move(scrolled);
    return withScroll;
  }
  return cellByCell;
}

void ForgetTerminal(TerminalModel& terminal) { terminal.painted = false; }

void AssumeShown(const CellGrid& screen, TerminalModel& terminal, const RenderOptions& options) {
  terminal.painted = true;
  terminal.paintedColumns = terminal.columns;
  terminal.paintedRows = terminal.rows;
  // Compared with the frames' cells, which are paired so: a half of a wide
  // character alone is what a frame would make of it, and no frame sends it again.
  if (HasWide(screen)) {
    terminal.cells = Paired(screen, std::min(screen.columns, terminal.columns), options).cells;
  } else {
    terminal.cells = screen.cells;
  }
  terminal.cellKnown.assign(screen.cells.size(), 1);
  terminal.childOutput.assign(screen.cells.size(), 1);
  terminal.childOutputAround = true;
  terminal.pen.reset();
  terminal.cursorColumn.reset();
  terminal.cursorRow.reset();
  terminal.cursorVisible.reset();
}

void ForgetOverwritten(TerminalModel& terminal, std::span<const uint8_t> written) {
  std::size_t cells =
      std::min({written.size(), terminal.childOutput.size(), terminal.cellKnown.size()});
  for (std::size_t i = 0; i < cells; ++i) {
    if (written[i] && terminal.childOutput[i]) {
      terminal.cellKnown[i] = 0;
      terminal.childOutput[i] = 0;
    }
  }
}

}  // namespace tavik
