// The model of a hosted program's screen: libvterm's parser and terminal
// state for the cursor, the pen and what each sequence does; the cells kept
// here; a small parser of its own for the modes libvterm does not tell and
// for where the stream stands.
#include "platform/linux/child_screen.h"

#include <vterm.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <set>
#include <vector>

#include "platform/cp437.h"

namespace tavik {

namespace {

constexpr char kEsc = '\x1b';

// The modes, set with CSI ? N h and cleared with CSI ? N l, that a pop-up
// switches off and puts back: mouse reporting and its encodings, focus
// reports.
constexpr std::array<int, 9> kMouseModes = {9, 1000, 1001, 1002, 1003, 1004, 1005, 1006, 1015};

// Each slot holds the final letter of the sequence that last designated it: ESC ) 0 puts '0' in
// slot 1. 'B' is US ASCII, the state after a reset, and Restore compares slots 1 to 3 with it to
// see which need sending.
struct CharacterSets {
  std::array<char, 4> designated = {'B', 'B', 'B', 'B'};  // G0-G3
  bool shiftedOut = false;                                // SO: G1 in use
};

// What the parser knows of the terminal's state that libvterm keeps to itself.
struct Modes {
  // The initial values are those of a freshly reset terminal, so Track records a full reset (ESC
  // c) by assigning Modes{}. A field added here needs an initial value that fits this.
  bool cursorKeys = false;  // DECCKM
  bool keypad = false;      // DECKPAM
  bool origin = false;      // DECOM
  bool autoWrap = true;     // DECAWM
  bool insert = false;      // IRM
  bool cursorVisible = true;
  bool paste = false;         // 2004
  bool synchronized = false;  // 2026
  // The margins count rows from 1, as CSI r sends them. Both are 0 when the region covers the
  // whole screen, so scrollTop alone tells whether there is a region.
  int scrollTop = 0;          // 0: the whole screen
  int scrollBottom = 0;
  int cursorShape = -1;  // DECSCUSR; -1 when never set
  // The members of kMouseModes that are on now. PopupModes switches off just these and Restore
  // switches the same ones on again.
  std::set<int> mouse;
  CharacterSets sets;
};

// Where the last byte left the stream. kEscape has seen ESC alone; kCharset and kEscapeHash each
// wait for one more byte; kString runs through an OSC, DCS or similar string; kStringEscape has
// seen an ESC inside one, which may begin its terminator.
enum class Parse { kGround, kEscape, kCsi, kCharset, kEscapeHash, kString, kStringEscape };

// A parameter that is missing, left empty (-1) or 0 gives `otherwise`, as zero stands for the
// default in control sequences: with "5" alone, index 0 gives 5 and index 1 the default.
int ParameterAt(const std::vector<int>& parameters, std::size_t i, int otherwise) {
  return i < parameters.size() && parameters[i] > 0 ? parameters[i] : otherwise;
}

// ANSI numbers colours with red as bit 0 and blue as bit 2, the PC the other way round: ANSI 1
// (red) becomes 4, ANSI 3 (yellow) becomes 6, while 0, 2, 5 and 7 stay.
const std::array<uint8_t, 8> kAnsiToPc = {0, 4, 2, 6, 1, 5, 3, 7};

struct Rgb {
  int r, g, b;
};
// The PC's sixteen colours in attribute order.
const std::array<Rgb, 16> kPcPalette = {{{0, 0, 0},
                                         {0, 0, 170},
                                         {0, 170, 0},
                                         {0, 170, 170},
                                         {170, 0, 0},
                                         {170, 0, 170},
                                         {170, 85, 0},
                                         {170, 170, 170},
                                         {85, 85, 85},
                                         {85, 85, 255},
                                         {85, 255, 85},
                                         {85, 255, 255},
                                         {255, 85, 85},
                                         {255, 85, 255},
                                         {255, 255, 85},
                                         {255, 255, 255}}};

// Searches the first `count` palette entries: 16 for a foreground, 8 for a background, whose
// attribute field has only three bits.
uint8_t NearestPcColour(Rgb colour, int count) {
  int best = 0;
  long bestDistance = -1;
  for (int i = 0; i < count; ++i) {
    const Rgb& p = kPcPalette[static_cast<std::size_t>(i)];
    long distance = (colour.r - p.r) * (colour.r - p.r) + (colour.g - p.g) * (colour.g - p.g) +
                    (colour.b - p.b) * (colour.b - p.b);
    // The strict comparison gives a tie to the lower number. Orange 255,128,0 lies at squared
    // distance 9074 from both entry 6 (170,85,0) and entry 12 (255,85,85), so it becomes 6.
    if (bestDistance < 0 || distance < bestDistance) {
      best = i;
      bestDistance = distance;
    }
  }
  return static_cast<uint8_t>(best);
}

// The SGR parameters that select a colour; `base` 30 for the foreground, 40 for the background.
std::string ColourParameters(const VTermColor& colour, int base) {
  // The default flag is tested before the kind of colour, since a default colour also carries an
  // index or RGB value that must not be sent in its place.
  if ((base == 30 && VTERM_COLOR_IS_DEFAULT_FG(&colour)) ||
      (base == 40 && VTERM_COLOR_IS_DEFAULT_BG(&colour))) {
    return std::to_string(base + 9);
  }
  // Indexed colours take the shortest form: with base 30, index 1 gives "31", index 9 gives 30 +
  // 60 + 1 = "91" and index 200 gives "38;5;200". RGB colours use the 38;2 form.
  if (VTERM_COLOR_IS_INDEXED(&colour)) {
    int index = colour.indexed.idx;
    if (index < 8) return std::to_string(base + index);
    if (index < 16) return std::to_string(base + 60 + index - 8);
    return std::to_string(base + 8) + ";5;" + std::to_string(index);
  }
  return std::to_string(base + 8) + ";2;" + std::to_string(colour.rgb.red) + ";" +
         std::to_string(colour.rgb.green) + ";" + std::to_string(colour.rgb.blue);
}

struct PenText {
  VTermScreenCellAttrs attrs{};
  VTermColor fg{}, bg{};
};

// Either default flag counts as default here, so a foreground may only be compared with a
// foreground and a background with a background, as the callers do.
bool SameColour(const VTermColor& a, const VTermColor& b) {
  bool aDefault = VTERM_COLOR_IS_DEFAULT_FG(&a) || VTERM_COLOR_IS_DEFAULT_BG(&a);
  bool bDefault = VTERM_COLOR_IS_DEFAULT_FG(&b) || VTERM_COLOR_IS_DEFAULT_BG(&b);
  // Two defaults are equal whatever index or RGB value lies behind the flag. This must come before
  // the type test, because DefaultPen marks its defaults as indexed while others may hold RGB.
  if (aDefault || bDefault) return aDefault == bDefault;
  if (a.type != b.type) return false;
  if (VTERM_COLOR_IS_INDEXED(&a)) return a.indexed.idx == b.indexed.idx;
  return a.rgb.red == b.rgb.red && a.rgb.green == b.rgb.green && a.rgb.blue == b.rgb.blue;
}

// Restore sends a new SGR only where this returns false, so it has to cover each attribute SgrOf
// writes. One added there but not here would be lost wherever nothing else in the pen changes.
bool SamePen(const PenText& a, const PenText& b) {
  return a.attrs.bold == b.attrs.bold && a.attrs.underline == b.attrs.underline &&
         a.attrs.italic == b.attrs.italic && a.attrs.blink == b.attrs.blink &&
         a.attrs.reverse == b.attrs.reverse && a.attrs.strike == b.attrs.strike &&
         a.attrs.font == b.attrs.font && SameColour(a.fg, b.fg) && SameColour(a.bg, b.bg);
}

// Only the type of each colour matters: the default flag is what ColourParameters and SameColour
// look at first, and the index stays 0 unread.
PenText DefaultPen() {
  PenText pen;
  pen.fg.type = VTERM_COLOR_INDEXED | VTERM_COLOR_DEFAULT_FG;
  pen.bg.type = VTERM_COLOR_INDEXED | VTERM_COLOR_DEFAULT_BG;
  return pen;
}

// One SGR sequence that sets the whole pen from the terminal's defaults.
std::string SgrOf(const PenText& pen) {
  // The leading 0 clears whatever was set before, so the result does not depend on the terminal's
  // current pen. Bold in red, for example, gives ESC [0;1;31m.
  std::string sgr = "\x1b[0";
  if (pen.attrs.bold) sgr += ";1";
  if (pen.attrs.italic) sgr += ";3";
  if (pen.attrs.underline == VTERM_UNDERLINE_SINGLE) sgr += ";4";
  if (pen.attrs.underline == VTERM_UNDERLINE_DOUBLE) sgr += ";21";
  if (pen.attrs.underline == VTERM_UNDERLINE_CURLY) sgr += ";4:3";
  if (pen.attrs.blink) sgr += ";5";
  if (pen.attrs.reverse) sgr += ";7";
  if (pen.attrs.strike) sgr += ";9";
  if (pen.attrs.font != 0) sgr += ";" + std::to_string(10 + pen.attrs.font);
  std::string fg = ColourParameters(pen.fg, 30);
  std::string bg = ColourParameters(pen.bg, 40);
  // 39 and 49 are the default colours, which the leading 0 has already selected.
  if (fg != "39") sgr += ";" + fg;
  if (bg != "49") sgr += ";" + bg;
  return sgr + "m";
}

// Splits the code point into groups of six bits from the low end, the lead byte taking what
// remains: U+2554 becomes E2 95 94. Values are not checked, so the marker 0xFFFFFFFF must be kept
// out by the caller.
void AppendUtf8(std::string& out, uint32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::string Private(int mode, bool on) {
  return "\x1b[?" + std::to_string(mode) + (on ? "h" : "l");
}

}  // namespace

// The cells of one screen (the normal or the alternate one). Rows are kept
// through a table of row numbers, so that scrolling the whole width of the
// screen, what a program writing line after line does all the time, moves
// row numbers rather than every cell.
class Grid {
 public:
  // Keeps the top left part that both sizes share and fills the rest with `blank`. A grid not yet
  // sized has 0 rows, so the first call copies nothing.
  void Resize(int rows, int columns, const VTermScreenCell& blank) {
    std::vector<VTermScreenCell> cells(static_cast<std::size_t>(rows * columns), blank);
    for (int row = 0; row < std::min(rows, rows_); ++row) {
      for (int column = 0; column < std::min(columns, columns_); ++column) {
        // Cell reads through the old order_, filled_ and columns_, so the copying has to finish
        // before those members are replaced below.
        cells[static_cast<std::size_t>(row * columns + column)] = Cell(row, column);
      }
    }
    cells_ = std::move(cells);
    rows_ = rows;
    columns_ = columns;
    order_.resize(static_cast<std::size_t>(rows));
    // The copy was laid out in screen order, so the row table starts again as the identity, with
    // each row marked as filled to its full width.
    for (int row = 0; row < rows; ++row) order_[static_cast<std::size_t>(row)] = row;
    filled_.assign(static_cast<std::size_t>(rows), columns);
    erasedAs_.assign(static_cast<std::size_t>(rows), blank);
  }
  // A cell to change. The cells of a row beyond those written since it was
  // last erased whole are blanks not yet filled in; they are filled up to it.
  VTermScreenCell& At(int row, int column) {
    // The position must lie inside the grid; nothing here checks it. The reference stays valid
    // across further At calls, since only Resize replaces cells_, and PutGlyph and Move hold one
    // while asking for another.
    std::size_t physical = static_cast<std::size_t>(order_[static_cast<std::size_t>(row)]);
    FillUpTo(physical, column + 1);
    return cells_[physical * static_cast<std::size_t>(columns_) + static_cast<std::size_t>(column)];
  }
  // Reads without filling: a column at or past the filled part is answered from the row's blank.
  // Reading cells_ directly there would give what stood in the row before it was erased.
  const VTermScreenCell& Cell(int row, int column) const {
    std::size_t physical = static_cast<std::size_t>(order_[static_cast<std::size_t>(row)]);
    if (column >= filled_[physical]) return erasedAs_[physical];
    return cells_[physical * static_cast<std::size_t>(columns_) + static_cast<std::size_t>(column)];
  }
  bool Inside(VTermPos pos) const {
    return pos.row >= 0 && pos.row < rows_ && pos.col >= 0 && pos.col < columns_;
  }
  // An erased cell keeps only the colours of the pen that erased it.
  static VTermScreenCell Blank(const VTermColor& fg, const VTermColor& bg) {
    // chars stays all zero, and that is how an erased cell is told from a written space, whose
    // chars[0] is 0x20. Restore depends on the difference.
    VTermScreenCell cell{};
    cell.width = 1;
    cell.fg = fg;
    cell.bg = bg;
    return cell;
  }
  // The rectangle's end row and column are exclusive, and it is clipped to the grid, so an empty
  // or outlying one changes nothing.
  void Erase(VTermRect rect, const VTermColor& fg, const VTermColor& bg) {
    VTermScreenCell blank = Blank(fg, bg);
    int from = std::max(rect.start_col, 0), to = std::min(rect.end_col, columns_);
    if (from >= to) return;
    for (int row = std::max(rect.start_row, 0); row < std::min(rect.end_row, rows_); ++row) {
      if (from == 0 && to == columns_) {
        // Rows erased whole, as each scroll leaves one, are filled as they are written.
        std::size_t physical = static_cast<std::size_t>(order_[static_cast<std::size_t>(row)]);
        // Marking the row as having no filled cells erases it in constant time. The old cells stay
        // in cells_ but can no longer be read through Cell or At.
        filled_[physical] = 0;
        erasedAs_[physical] = blank;
        continue;
      }
      // Asking for the last column makes At fill the row that far, so the cells left of the range
      // hold their proper blanks too. Stepping back gives the first column: for columns 10 to 20
      // (exclusive), nine cells back from 19.
      VTermScreenCell* first = &At(row, to - 1) - (to - 1 - from);
      std::fill(first, first + (to - from), blank);
    }
  }
  // Copies src onto dest, which is taken to have the same size, and the two may overlap. Whole
  // rows are moved by renumbering, narrower rectangles cell by cell.
  void Move(VTermRect dest, VTermRect src) {
    int height = src.end_row - src.start_row, width = src.end_col - src.start_col;
    bool fullWidth = src.start_col == 0 && dest.start_col == 0 && width == columns_;
    if (fullWidth) {
      // Whole rows: their numbers move, the rows they leave are reused.
      std::vector<int> moved(static_cast<std::size_t>(height));
      // The numbers are taken out first, because source and destination usually overlap and
      // writing order_ in place would lose some of them.
      for (int i = 0; i < height; ++i) {
        moved[static_cast<std::size_t>(i)] = order_[static_cast<std::size_t>(src.start_row + i)];
      }
      std::vector<int> freed;
      for (int row = src.start_row; row < src.end_row; ++row) {
        bool inDest = row >= dest.start_row && row < dest.start_row + height;
        if (!inDest) freed.push_back(order_[static_cast<std::size_t>(row)]);
      }
      std::vector<int> overwritten;
      // Collects the storage of rows that are covered but not moved. Scrolling 24 rows up by one
      // moves rows 1-23 to 0-22, and only row 0's number lands here.
      for (int row = dest.start_row; row < dest.start_row + height; ++row) {
        bool inSrc = row >= src.start_row && row < src.end_row;
        if (!inSrc) overwritten.push_back(order_[static_cast<std::size_t>(row)]);
      }
      for (int i = 0; i < height; ++i) {
        order_[static_cast<std::size_t>(dest.start_row + i)] = moved[static_cast<std::size_t>(i)];
      }
      // The rows the source leaves take the cells the destination covered.
      std::size_t next = 0;
      // In that example row 23 receives row 0's old number. This keeps order_ a permutation: if
      // two screen rows shared a number, writing one would change the other. The reused row shows
      // its old text until it is erased.
      for (int row = src.start_row; row < src.end_row; ++row) {
        bool inDest = row >= dest.start_row && row < dest.start_row + height;
        if (!inDest && next < overwritten.size()) {
          order_[static_cast<std::size_t>(row)] = overwritten[next++];
        }
      }
      return;
    }
    // Moving down goes from the last row up and moving up from the first row down, so that no
    // source row is overwritten before it has been copied.
    bool down = dest.start_row > src.start_row;
    for (int i = 0; i < height; ++i) {
      int k = down ? height - 1 - i : i;
      // At is asked for the last column on both sides so that both rows are filled far enough
      // before raw cells are copied. For a move within one row, filling the destination only adds
      // cells past those already filled, so the source is intact.
      VTermScreenCell* from = &At(src.start_row + k, src.end_col - 1) - (width - 1);
      VTermScreenCell* to = &At(dest.start_row + k, dest.start_col + width - 1) - (width - 1);
      // Within one row the two ranges can overlap, as when characters are inserted or deleted, so
      // memcpy would not do.
      std::memmove(to, from, static_cast<std::size_t>(width) * sizeof(VTermScreenCell));
    }
  }

 private:
  int rows_ = 0, columns_ = 0;
  std::vector<VTermScreenCell> cells_;
  std::vector<int> order_;  // the row of cells_ shown as each screen row
  // Only extends the filled part, never shrinks it, and writes only cells not yet filled, so cells
  // already written are kept.
  void FillUpTo(std::size_t physical, int columns) {
    int& filled = filled_[physical];
    if (filled >= columns) return;
    VTermScreenCell* row = &cells_[physical * static_cast<std::size_t>(columns_)];
    std::fill(row + filled, row + columns, erasedAs_[physical]);
    filled = columns;
  }

  // By row of cells_: the leading cells written since it was erased whole;
  // the rest are erasedAs_.
  std::vector<int> filled_;
  // Indexed by storage row like filled_, not by screen row, so both stay with their cells when
  // Move renumbers rows.
  std::vector<VTermScreenCell> erasedAs_;
};

struct ChildScreen::State {
  // Created in ChildScreen's constructor and freed in its destructor. vtermState belongs to it and
  // is not freed on its own.
  VTerm* vterm = nullptr;
  VTermState* vtermState = nullptr;
  std::array<Grid, 2> grids;  // the normal screen and the alternate one
  bool alternate = false;
  VTermScreenCell pen{};  // the attributes and colours characters are written in
  Grid& Shown() { return grids[alternate ? 1 : 0]; }
  // A cell erased in the terminal's own colours.
  VTermScreenCell DefaultBlank() const {
    VTermColor fg{}, bg{};
    vterm_state_get_default_colors(vtermState, &fg, &bg);
    return Grid::Blank(fg, bg);
  }
  const Grid& Shown() const { return grids[alternate ? 1 : 0]; }

  Modes modes;
  bool wrapPending = false;  // the cursor waits at the end of its row to wrap
  CharacterSets savedSets;   // with the cursor (DECSC)
  bool savedOrigin = false;
  Parse parse = Parse::kGround;
  // Continuation bytes still due for the UTF-8 character being read; MidSequence reports the
  // stream as unfinished while it is above 0.
  int utf8Left = 0;
  std::string csi;  // parameters and intermediates of the CSI being read
  // The byte that chose the slot, '(' to '+'; it has meaning only while parse is kCharset.
  char charsetSlot = 0;

  void Track(uint8_t byte);
  void EndCsi(char final);
  void PrivateMode(int mode, bool on);
  void SoftReset();
  VTermScreenCell CellAt(int row, int column) const { return Shown().Cell(row, column); }
  static const VTermStateCallbacks kCallbacks;
};

namespace {

// `user` is the State pointer the constructor registered with the callbacks.
ChildScreen::State& StateOf(void* user) { return *static_cast<ChildScreen::State*>(user); }

// Called by libvterm for each character it places. The pen gives the colours and attributes, then
// the character's code points, base first and combining marks after, replace the pen's empty
// chars.
int PutGlyph(VTermGlyphInfo* info, VTermPos pos, void* user) {
  ChildScreen::State& s = StateOf(user);
  Grid& grid = s.Shown();
  if (!grid.Inside(pos)) return 1;
  VTermScreenCell& cell = grid.At(pos.row, pos.col);
  cell = s.pen;
  int i = 0;
  for (; i < VTERM_MAX_CHARS_PER_CELL && info->chars[i] != 0; ++i) cell.chars[i] = info->chars[i];
  // The list ends with a zero only when there is room for one, so readers of chars must also stop
  // at VTERM_MAX_CHARS_PER_CELL.
  if (i < VTERM_MAX_CHARS_PER_CELL) cell.chars[i] = 0;
  cell.width = static_cast<char>(info->width);
  for (int extra = 1; extra < info->width; ++extra) {
    VTermPos right{pos.row, pos.col + extra};
    if (!grid.Inside(right)) break;
    VTermScreenCell& covered = grid.At(right.row, right.col);
    covered = s.pen;
    // FillVideoMemory shows this marker as a blank and Restore passes over it, because the
    // terminal draws both halves from the left cell.
    covered.chars[0] = 0xFFFFFFFF;  // the right half of a wide character
    covered.chars[1] = 0;
    covered.width = 1;
  }
  return 1;
}

int MoveRect(VTermRect dest, VTermRect src, void* user) {
  StateOf(user).Shown().Move(dest, src);
  return 1;
}

// The pen's colours go into the erased cells, so erasing under a blue background leaves blue
// cells. The selective flag is ignored.
int Erase(VTermRect rect, int /*selective*/, void* user) {
  ChildScreen::State& s = StateOf(user);
  s.Shown().Erase(rect, s.pen.fg, s.pen.bg);
  return 1;
}

// Zeroing the whole cell also leaves the pen's chars at zero, which PutGlyph and Erase build on;
// the colours are then set to the terminal's defaults.
int InitPen(void* user) {
  ChildScreen::State& s = StateOf(user);
  s.pen = VTermScreenCell{};
  vterm_state_get_default_colors(s.vtermState, &s.pen.fg, &s.pen.bg);
  return 1;
}

// Keeps the pen in step with the SGR sequences libvterm has read. Attributes without a case here
// are left out of the cells and so out of what Restore draws.
int SetPenAttr(VTermAttr attr, VTermValue* value, void* user) {
  VTermScreenCell& pen = StateOf(user).pen;
  switch (attr) {
    case VTERM_ATTR_BOLD:
      pen.attrs.bold = value->boolean ? 1 : 0;
      break;
    case VTERM_ATTR_UNDERLINE:
      // The masks here and for the font keep the number within the cell's bit field, two bits for
      // the underline style and four for the font.
      pen.attrs.underline = static_cast<unsigned>(value->number) & 3;
      break;
    case VTERM_ATTR_ITALIC:
      pen.attrs.italic = value->boolean ? 1 : 0;
      break;
    case VTERM_ATTR_BLINK:
      pen.attrs.blink = value->boolean ? 1 : 0;
      break;
    case VTERM_ATTR_REVERSE:
      pen.attrs.reverse = value->boolean ? 1 : 0;
      break;
    case VTERM_ATTR_STRIKE:
      pen.attrs.strike = value->boolean ? 1 : 0;
      break;
    case VTERM_ATTR_FONT:
      pen.attrs.font = static_cast<unsigned>(value->number) & 15;
      break;
    case VTERM_ATTR_FOREGROUND:
      pen.fg = value->color;
      break;
    case VTERM_ATTR_BACKGROUND:
      pen.bg = value->color;
      break;
    default:
      break;
  }
  return 1;
}

int SetTermProp(VTermProp prop, VTermValue* value, void* user) {
  ChildScreen::State& s = StateOf(user);
  if (prop == VTERM_PROP_ALTSCREEN) {
    bool alternate = value->boolean != 0;
    // Only the change from the normal to the alternate screen erases; asking for the alternate
    // screen while it is shown keeps its contents. The normal grid is left alone, so it reappears
    // as it was.
    if (alternate && !s.alternate) {
      int rows = 0, columns = 0;
      vterm_get_size(s.vterm, &rows, &columns);
      s.grids[1].Erase({0, rows, 0, columns}, s.pen.fg, s.pen.bg);
    }
    s.alternate = alternate;
  }
  return 1;
}

// Both grids are resized, not just the one shown, so that a later switch finds the other in the
// same size.
int ResizeGrids(int rows, int columns, VTermPos* /*delta*/, void* user) {
  ChildScreen::State& s = StateOf(user);
  for (Grid& grid : s.grids) grid.Resize(rows, columns, s.DefaultBlank());
  return 1;
}

int Ignore(void*) { return 1; }

}  // namespace

// The entries go by position. With no scroll callback, libvterm carries out a scroll as MoveRect
// followed by Erase, which is where Grid's renumbering pays off. Cursor moves are not followed
// either: the position is asked for when needed.
const VTermStateCallbacks ChildScreen::State::kCallbacks = {
    PutGlyph,   nullptr,     nullptr, MoveRect,    Erase,  InitPen,
    SetPenAttr, SetTermProp, Ignore,  ResizeGrids, nullptr};

// Leaves the mouse, paste and synchronized modes, the cursor shape and the saved character sets as
// they are, unlike ESC c in Track, which clears them all.
void ChildScreen::State::SoftReset() {
  modes.cursorKeys = modes.keypad = modes.origin = modes.insert = false;
  modes.autoWrap = modes.cursorVisible = true;
  modes.scrollTop = modes.scrollBottom = 0;
  modes.sets = {};
}

void ChildScreen::State::PrivateMode(int mode, bool on) {
  switch (mode) {
    case 1:
      modes.cursorKeys = on;
      break;
    case 6:
      modes.origin = on;
      break;
    case 7:
      modes.autoWrap = on;
      break;
    case 25:
      modes.cursorVisible = on;
      break;
    case 66:
      modes.keypad = on;
      break;
    case 2004:
      modes.paste = on;
      break;
    case 2026:
      modes.synchronized = on;
      break;
    case 1048:
    case 1049:
      if (on) {
        savedSets = modes.sets;
        savedOrigin = modes.origin;
      }
      break;
    default:
      // Modes outside the list are passed over. The set makes switching a mode on twice the same
      // as once, and switching off one that is not set does nothing.
      if (std::find(kMouseModes.begin(), kMouseModes.end(), mode) != kMouseModes.end()) {
        if (on) {
          modes.mouse.insert(mode);
        } else {
          modes.mouse.erase(mode);
        }
      }
      break;
  }
}

// Acts on a complete CSI sequence held in `csi`, with `final` its last byte. Only sequences that
// change the modes tracked here matter; the others fall through, since libvterm reads the same
// bytes itself.
void ChildScreen::State::EndCsi(char final) {
  bool isPrivate = !csi.empty() && csi[0] == '?';
  std::string intermediates;
  std::vector<int> parameters;
  int value = -1;
  for (char c : csi) {
    if (c >= '0' && c <= '9') {
      value = (value < 0 ? 0 : value * 10) + (c - '0');
      // The cap, applied after each digit, keeps the next multiplication by ten far from
      // overflowing an int, however many digits arrive.
      if (value > 100000) value = 100000;
    } else if (c == ';' || c == ':') {
      parameters.push_back(value);
      value = -1;
    } else if (c >= 0x20 && c <= 0x2F) {
      intermediates += c;
    }
  }
  // The last parameter has no separator after it and is added here. The list therefore has at
  // least one entry, -1 when nothing was given, and parameters[0] below is valid.
  parameters.push_back(value);
  if (intermediates.empty() && (final == 'h' || final == 'l')) {
    // One sequence can switch several modes: ESC [?1000;1006h sets both.
    for (int mode : parameters) {
      if (isPrivate) {
        PrivateMode(mode, final == 'h');
      } else if (mode == 4) {
        modes.insert = final == 'h';
      }
    }
  } else if (!isPrivate && intermediates.empty() && final == 'r') {
    int top = ParameterAt(parameters, 0, 1);
    int bottom = ParameterAt(parameters, 1, 0);
    int rows = 0, columns = 0;
    vterm_get_size(vterm, &rows, &columns);
    // A missing or too large bottom means the last row. On 24 rows, ESC [5r gives the region 5 to
    // 24.
    if (bottom == 0 || bottom > rows) bottom = rows;
    // A region of fewer than two rows is ignored and the earlier one stays. One that covers the
    // screen is stored as 0 and 0.
    if (top < bottom) {
      bool whole = top == 1 && bottom == rows;
      modes.scrollTop = whole ? 0 : top;
      modes.scrollBottom = whole ? 0 : bottom;
    }
  } else if (intermediates == " " && final == 'q') {
    // An omitted parameter arrives as -1 and is stored as 0, since -1 in cursorShape means that no
    // shape was ever asked for.
    modes.cursorShape = std::max(parameters[0], 0);
  } else if (intermediates == "!" && final == 'p') {
    SoftReset();
  } else if (!isPrivate && intermediates.empty() && final == 's') {
    savedSets = modes.sets;
    savedOrigin = modes.origin;
  } else if (!isPrivate && intermediates.empty() && final == 'u') {
    modes.sets = savedSets;
    modes.origin = savedOrigin;
  }
}

// Advances the parser by one byte. It runs beside libvterm's own parser on the same bytes and
// keeps only the modes, the character sets and the position in the stream; it draws nothing.
void ChildScreen::State::Track(uint8_t byte) {
  switch (parse) {
    case Parse::kGround:
      if (utf8Left > 0) {
        if ((byte & 0xC0) == 0x80) {
          --utf8Left;
          return;
        }
        utf8Left = 0;  // a broken character ends where the next begins
      }
      if (byte == static_cast<uint8_t>(kEsc)) {
        parse = Parse::kEscape;
      } else if (byte == 0x0E) {
        modes.sets.shiftedOut = true;
      } else if (byte == 0x0F) {
        modes.sets.shiftedOut = false;
      } else if (byte >= 0xC2 && byte <= 0xDF) {
        // The lead byte tells how many continuation bytes follow. C0, C1 and F5 upwards do not
        // occur in valid UTF-8 and set nothing.
        utf8Left = 1;
      } else if (byte >= 0xE0 && byte <= 0xEF) {
        utf8Left = 2;
      } else if (byte >= 0xF0 && byte <= 0xF4) {
        utf8Left = 3;
      }
      return;
    case Parse::kEscape:
      // Set first, so that an escape sequence complete after this byte, such as ESC 7 or an
      // unknown one, ends here; the cases that need more bytes choose another state.
      parse = Parse::kGround;
      switch (byte) {
        case '[':
          csi.clear();
          parse = Parse::kCsi;
          break;
        case ']':
        case 'P':
        case 'X':
        case '^':
        case '_':
          // OSC, DCS, SOS, PM and APC carry text up to a terminator. It must be passed over, or
          // its bytes would be taken for printed characters in Feed.
          parse = Parse::kString;
          break;
        case '(':
        case ')':
        case '*':
        case '+':
          charsetSlot = static_cast<char>(byte);
          parse = Parse::kCharset;
          break;
        case '#':
        case '%':
        case ' ':
          // These sequences have one more byte, as in ESC # 8. Without this state that byte would
          // count as a character on the screen.
          parse = Parse::kEscapeHash;
          break;
        case '7':
          savedSets = modes.sets;
          savedOrigin = modes.origin;
          break;
        case '8':
          modes.sets = savedSets;
          modes.origin = savedOrigin;
          break;
        case '=':
          modes.keypad = true;
          break;
        case '>':
          modes.keypad = false;
          break;
        case 'c':
          modes = Modes{};
          savedSets = {};
          savedOrigin = false;
          break;
        case static_cast<uint8_t>(kEsc):
          // A second ESC starts afresh, so ESC ESC [ is read as the start of a CSI sequence.
          parse = Parse::kEscape;
          break;
        default:
          break;
      }
      return;
    case Parse::kCsi:
      if (byte >= 0x40 && byte <= 0x7E) {
        parse = Parse::kGround;
        EndCsi(static_cast<char>(byte));
      } else if (byte == static_cast<uint8_t>(kEsc)) {
        parse = Parse::kEscape;
      } else if (byte >= 0x20 && byte <= 0x3F && csi.size() < 64) {
        csi += static_cast<char>(byte);
      } else if (byte == 0x18 || byte == 0x1A) {
        parse = Parse::kGround;  // CAN and SUB cancel the sequence
      }
      return;
    case Parse::kCharset:
      parse = Parse::kGround;
      if (byte >= 0x30 && byte <= 0x7E) {
        // The slot bytes are consecutive, so '(' gives index 0 and '+' gives 3.
        modes.sets.designated[static_cast<std::size_t>(charsetSlot - '(')] =
            static_cast<char>(byte);
      }
      return;
    case Parse::kEscapeHash:
      parse = Parse::kGround;
      return;
    case Parse::kString:
      if (byte == 0x07) parse = Parse::kGround;
      if (byte == static_cast<uint8_t>(kEsc)) parse = Parse::kStringEscape;
      if (byte == 0x18 || byte == 0x1A) parse = Parse::kGround;
      return;
    case Parse::kStringEscape:
      parse = byte == '\\' ? Parse::kGround : Parse::kString;
      if (byte == '[') {  // another sequence began: the string was cut short
        csi.clear();
        parse = Parse::kCsi;
      }
      return;
  }
}

// State lives on the heap because libvterm keeps its address as the callbacks' user pointer, so it
// must not move.
ChildScreen::ChildScreen(int rows, int columns) : state_(std::make_unique<State>()) {
  State& s = *state_;
  s.vterm = vterm_new(rows, columns);
  vterm_set_utf8(s.vterm, 1);
  s.vtermState = vterm_obtain_state(s.vterm);
  // The grids get their size before the callbacks are registered, because the reset below already
  // calls them to set the pen and erase. DefaultBlank in turn needs vtermState, which is why this
  // follows vterm_obtain_state.
  for (Grid& grid : s.grids) grid.Resize(rows, columns, s.DefaultBlank());
  vterm_state_set_callbacks(s.vtermState, &State::kCallbacks, &s);
  vterm_state_reset(s.vtermState, 1);
  // What the model would answer the program is dropped: the real terminal answers.
  vterm_output_set_callback(
      s.vterm, [](const char*, size_t, void*) {}, nullptr);
}

ChildScreen::~ChildScreen() { vterm_free(state_->vterm); }

// A character written in the last column leaves the cursor there with the
// next character due on the next row (the pending wrap), which no cursor
// move can set again. It is told by feeding a chunk in three parts around
// its last character: a cursor that stays in its place at the end of the
// row as that character is written, and is not moved after it, waits to wrap.
void ChildScreen::Feed(std::string_view bytes) {
  State& s = *state_;
  if (bytes.empty()) return;
  // Where the last character of the chunk lies, and whether it could wrap.
  std::size_t charStart = 0, charEnd = 0, pendingStart = 0;
  bool wrapOn = false;
  // The whole chunk goes through Track before libvterm sees any of it, so the loop can find its
  // last complete character and then cut the chunk there.
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    uint8_t byte = static_cast<uint8_t>(bytes[i]);
    bool ground = s.parse == Parse::kGround;
    int utf8Before = s.utf8Left;
    s.Track(byte);
    // Only a byte that was read in the ground state and left it there can be text; this passes
    // over ESC itself and the bytes of sequences, final bytes included.
    if (!ground || s.parse != Parse::kGround) continue;
    if (utf8Before == 0 && byte >= 0x20 && byte < 0x7F) {
      charStart = i;
      charEnd = i + 1;
      // Auto-wrap is noted as it stood when this character was read, since a later sequence in the
      // same chunk may change the mode.
      wrapOn = s.modes.autoWrap;
    } else if (utf8Before == 0 && s.utf8Left > 0) {
      pendingStart = i;
    } else if (utf8Before == 1 && s.utf8Left == 0 && (byte & 0xC0) == 0x80) {
      // For a character begun in an earlier chunk pendingStart is still 0, which is right: its
      // remaining bytes open this one.
      charStart = pendingStart;
      charEnd = i + 1;
      wrapOn = s.modes.autoWrap;
    }
  }
  auto same = [](VTermPos a, VTermPos b) { return a.row == b.row && a.col == b.col; };
  VTermPos start{}, before{}, written{}, end{};
  vterm_state_get_cursorpos(s.vtermState, &start);
  // charEnd is at least 1 once a character has been found, so 0 means none. Such a chunk cannot
  // start a pending wrap; it keeps one only if the cursor ends where it began, as after a colour
  // change.
  if (charEnd == 0) {
    vterm_input_write(s.vterm, bytes.data(), bytes.size());
    vterm_state_get_cursorpos(s.vtermState, &end);
    s.wrapPending = s.wrapPending && same(start, end);
    return;
  }
  vterm_input_write(s.vterm, bytes.data(), charStart);
  vterm_state_get_cursorpos(s.vtermState, &before);
  vterm_input_write(s.vterm, bytes.data() + charStart, charEnd - charStart);
  vterm_state_get_cursorpos(s.vtermState, &written);
  vterm_input_write(s.vterm, bytes.data() + charEnd, bytes.size() - charEnd);
  vterm_state_get_cursorpos(s.vtermState, &end);
  // On 80 columns an 'x' written in column 79 (from 0) leaves the cursor at 79. A wide character
  // ending there starts in column 78 and leaves the cursor at 78, hence the - 2. In mid-row the
  // cursor would have advanced.
  s.wrapPending =
      wrapOn && same(before, written) && written.col >= Columns() - 2 && same(written, end);
}

void ChildScreen::Resize(int rows, int columns) {
  // This reaches ResizeGrids through the callback table, so both grids have the new size when it
  // returns.
  vterm_set_size(state_->vterm, rows, columns);
  state_->modes.scrollTop = state_->modes.scrollBottom = 0;
}

int ChildScreen::Rows() const {
  int rows = 0, columns = 0;
  vterm_get_size(state_->vterm, &rows, &columns);
  return rows;
}

int ChildScreen::Columns() const {
  int rows = 0, columns = 0;
  vterm_get_size(state_->vterm, &rows, &columns);
  return columns;
}

bool ChildScreen::MidSequence() const {
  const State& s = *state_;
  // A synchronized update counts as unfinished too: until the program ends it, the screen may be
  // half drawn even where no sequence is open.
  return s.parse != Parse::kGround || s.utf8Left > 0 || s.modes.synchronized;
}

bool ChildScreen::PasteMarked() const { return state_->modes.paste; }

// Translates the shown grid into the PC's text memory, two bytes a cell, and sets the BIOS cursor.
// The whole PC screen is written: cells beyond a smaller model become blanks in grey on black, and
// what a larger model has beyond it is left out.
void ChildScreen::FillVideoMemory(PcMemory& memory) const {
  const State& s = *state_;
  int rows = Rows(), columns = Columns();
  for (int row = 0; row < kScreenRows; ++row) {
    for (int column = 0; column < kScreenColumns; ++column) {
      uint8_t character = ' ';
      uint8_t attribute = 0x07;
      if (row < rows && column < columns) {
        VTermScreenCell cell = s.CellAt(row, column);
        uint32_t c = cell.chars[0];
        character = (c == 0 || c == 0xFFFFFFFF) ? ' ' : NearestCp437(static_cast<char32_t>(c));
        // Copies, because the conversion to RGB below changes a colour in place.
        VTermColor fg = cell.fg, bg = cell.bg;
        uint8_t foreground = 7, background = 0;
        if (!VTERM_COLOR_IS_DEFAULT_FG(&fg)) {
          if (VTERM_COLOR_IS_INDEXED(&fg) && fg.indexed.idx < 16) {
            int index = fg.indexed.idx;
            // The low three bits are renumbered and bit 3, the bright one, is the same in both
            // schemes: index 9, bright red, becomes 4 | 8 = 12.
            foreground =
                static_cast<uint8_t>(kAnsiToPc[static_cast<std::size_t>(index & 7)] | (index & 8));
          } else {
            vterm_state_convert_color_to_rgb(s.vtermState, &fg);
            foreground = NearestPcColour({fg.rgb.red, fg.rgb.green, fg.rgb.blue}, 16);
          }
        }
        if (!VTERM_COLOR_IS_DEFAULT_BG(&bg)) {
          if (VTERM_COLOR_IS_INDEXED(&bg) && bg.indexed.idx < 16) {
            // Bit 3 is dropped, as the attribute byte has no place for a bright background: its
            // top bit is blink.
            background = kAnsiToPc[static_cast<std::size_t>(bg.indexed.idx & 7)];
          } else {
            vterm_state_convert_color_to_rgb(s.vtermState, &bg);
            background = NearestPcColour({bg.rgb.red, bg.rgb.green, bg.rgb.blue}, 8);
          }
        }
        // Bold has no bit of its own on the PC and is shown as the bright colour, grey 7 becoming
        // white 15.
        if (cell.attrs.bold && foreground < 8) foreground = static_cast<uint8_t>(foreground | 8);
        // Comes after bold, so a brightened foreground loses its bright bit on becoming the
        // background: bright red 12 on black turns into black on 4, attribute 0x40. The default
        // 0x07 becomes 0x70.
        if (cell.attrs.reverse) std::swap(foreground, background), foreground &= 7;
        attribute = static_cast<uint8_t>((background & 7) << 4 | (foreground & 15) |
                                         (cell.attrs.blink ? 0x80 : 0));
      }
      // CellOffset counts rows and columns from 1.
      std::size_t offset = static_cast<std::size_t>(PcMemory::CellOffset(row + 1, column + 1));
      memory.video[offset] = character;
      memory.video[offset + 1] = attribute;
    }
  }
  VTermPos cursor{};
  vterm_state_get_cursorpos(s.vtermState, &cursor);
  // The model may be larger than the PC screen, so the cursor is held to its edges.
  memory.SetBios(kBiosCursorRow, static_cast<uint8_t>(std::clamp(cursor.row, 0, kScreenRows - 1)));
  memory.SetBios(kBiosCursorColumn,
                 static_cast<uint8_t>(std::clamp(cursor.col, 0, kScreenColumns - 1)));
  uint8_t start = memory.Bios(kBiosCursorStart);
  // Bit 0x20 of the cursor start line hides the PC's cursor; the other bits are kept so that its
  // shape survives.
  memory.SetBios(kBiosCursorStart,
                 static_cast<uint8_t>(s.modes.cursorVisible ? (start & ~0x20) : (start | 0x20)));
}

// Gives the bytes that bring the terminal into a plain state for drawing a pop-up, touching mostly
// what the program has changed. Restore puts the modes back; a mode added to one of the two needs
// its counterpart in the other.
std::string ChildScreen::PopupModes() const {
  const Modes& m = state_->modes;
  std::string bytes;
  if (m.origin) bytes += Private(6, false);
  if (m.scrollTop != 0) bytes += "\x1b[r";
  if (!m.autoWrap) bytes += Private(7, true);
  if (m.insert) bytes += "\x1b[4l";
  // Sent in any case: ASCII into G0, then SI to use G0. Otherwise a program's line-drawing set
  // would turn the pop-up's letters into lines.
  bytes += "\x1b(B\x0F";
  if (m.keypad) bytes += "\x1b>";
  if (m.cursorKeys) bytes += Private(1, false);
  for (int mode : m.mouse) bytes += Private(mode, false);
  // Bracketed paste is on for the pop-up even if the program has not asked for it; Restore
  // switches it off again in that case.
  if (!m.paste) bytes += Private(2004, true);
  return bytes;
}

// Redraws up to `rows` rows from the shown grid, then brings back modes, cursor and pen. Rows are
// addressed from the top of the screen and text is sent as Unicode, which relies on origin mode,
// insert mode and other character sets being off, as PopupModes leaves them.
std::string ChildScreen::Restore(int rows) const {
  const State& s = *state_;
  const Modes& m = s.modes;
  int modelRows = Rows(), columns = Columns();
  std::string out = "\x1b[m";
  PenText pen = DefaultPen();  // what SGR 0 leaves
  for (int row = 0; row < std::min(rows, modelRows); ++row) {
    // The row is erased whole first, in the colours its erased cells were
    // erased in, so that the terminal (and a terminal multiplexer's record of
    // it) holds what the program left: erased cells stay erased, not blanks.
    VTermScreenCell end = s.CellAt(row, columns - 1);
    // The last cell stands for the row: if it is erased, its colours are used for the whole line,
    // which suits the common case of text followed by an erased tail. If it holds text, the line
    // is erased in the default colours.
    PenText erasePen = end.chars[0] == 0 ? PenText{end.attrs, end.fg, end.bg} : DefaultPen();
    // The explicit position also ends any wrap left pending by a character in the last column of
    // the row above.
    out += "\x1b[" + std::to_string(row + 1) + "H";
    if (!SamePen(pen, erasePen)) {
      out += SgrOf(erasePen);
      pen = erasePen;
    }
    out += "\x1b[2K";
    // Only the background counts, since the foreground of an erased cell cannot be seen. Such
    // cells already look right after the line erase and need no bytes.
    auto erasedAlike = [&](const VTermScreenCell& cell) {
      return cell.chars[0] == 0 && SameColour(cell.bg, erasePen.bg);
    };
    int last = columns - 1;
    while (last >= 0 && erasedAlike(s.CellAt(row, last))) --last;
    int skipped = 0;  // erased cells passed over since the last one written
    for (int column = 0; column <= last; ++column) {
      VTermScreenCell cell = s.CellAt(row, column);
      if (cell.chars[0] == 0xFFFFFFFF) continue;  // the right half of a wide character
      if (erasedAlike(cell)) {
        ++skipped;
        continue;
      }
      // Passed cells are stepped over with a cursor move rather than written as spaces, so they
      // stay erased on the terminal.
      if (skipped > 0) out += "\x1b[" + std::to_string(skipped) + "C";
      skipped = 0;
      if (cell.chars[0] == 0) {
        // Cells erased in other colours than the row's are erased again so,
        // as many as lie together, without moving the cursor.
        int run = 1;
        while (column + run <= last) {
          VTermScreenCell next = s.CellAt(row, column + run);
          if (next.chars[0] != 0 || !SameColour(next.bg, cell.bg)) break;
          ++run;
        }
        PenText erasing = DefaultPen();
        erasing.fg = cell.fg;
        erasing.bg = cell.bg;
        if (!SamePen(erasing, pen)) {
          out += SgrOf(erasing);
          pen = erasing;
        }
        // ECH erases without moving the cursor, so the run is also counted as skipped. A run of 5
        // at column 10 sends ESC [5X, the loop goes on at 15, and text there is preceded by ESC
        // [5C.
        out += "\x1b[" + std::to_string(run) + "X";
        skipped = run;
        column += run - 1;
        continue;
      }
      PenText cellPen{cell.attrs, cell.fg, cell.bg};
      if (!SamePen(cellPen, pen)) {
        out += SgrOf(cellPen);
        pen = cellPen;
      }
      if (cell.chars[0] == 0) {
        out += ' ';
      } else {
        // Sends the base character and its combining marks together, so the terminal joins them in
        // one cell.
        for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i) {
          AppendUtf8(out, cell.chars[i]);
        }
      }
      // The terminal's cursor has moved two columns, so the loop does too.
      if (cell.width == 2) ++column;
    }
  }
  // The modes, in an order where each takes effect: the scroll region moves
  // the cursor home, so the cursor comes after it and after origin mode.
  if (m.scrollTop != 0) {
    out += "\x1b[" + std::to_string(m.scrollTop) + ";" + std::to_string(m.scrollBottom) + "r";
  } else {
    out += "\x1b[r";
  }
  if (m.origin) out += Private(6, true);
  VTermPos cursor{};
  vterm_state_get_cursorpos(s.vtermState, &cursor);
  int row = cursor.row + 1;
  // With origin mode on, the terminal counts rows from the top margin: with the region starting at
  // row 5, screen row 10 is addressed as 10 - 4 = 6.
  if (m.origin && m.scrollTop != 0) row -= m.scrollTop - 1;
  if (s.wrapPending) {
    // The last character of the row is written again, as it was, so the
    // cursor waits to wrap as it did; before insert mode and the character
    // sets come back, which would change what writing it does.
    out += "\x1b[" + std::to_string(row) + ";" + std::to_string(cursor.col + 1) + "H";
    VTermScreenCell cell = s.CellAt(cursor.row, cursor.col);
    out += SgrOf(PenText{cell.attrs, cell.fg, cell.bg});
    if (cell.chars[0] == 0) {
      out += ' ';
    } else {
      for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i) {
        AppendUtf8(out, cell.chars[i]);
      }
    }
  }
  if (!m.autoWrap) out += Private(7, false);
  if (m.insert) out += "\x1b[4h";
  const std::array<char, 4> slots = {'(', ')', '*', '+'};
  for (std::size_t i = 0; i < slots.size(); ++i) {
    // G0 is sent in any case because PopupModes put ASCII there. It leaves the other three alone,
    // so they are repeated only where the program chose something else.
    if (i == 0 || m.sets.designated[i] != 'B') {
      out += kEsc;
      out += slots[i];
      out += m.sets.designated[i];
    }
  }
  // The sets come back only after the cells are drawn: the grid holds Unicode characters, and a
  // line-drawing set in use would change the letters among them.
  if (m.sets.shiftedOut) out += '\x0E';
  if (m.keypad) out += "\x1b=";
  if (m.cursorKeys) out += Private(1, true);
  for (int mode : m.mouse) out += Private(mode, true);
  if (!m.paste) out += Private(2004, false);
  // Sent only if the program once chose a shape; otherwise the terminal keeps the user's own.
  if (m.cursorShape >= 0) out += "\x1b[" + std::to_string(m.cursorShape) + " q";
  // With a wrap pending the cursor already stands where it should, and positioning it again would
  // cancel the wrap.
  if (!s.wrapPending) {
    out += "\x1b[" + std::to_string(row) + ";" + std::to_string(cursor.col + 1) + "H";
  }
  out += Private(25, m.cursorVisible);
  // The pen comes last, since the cells drawn above went out in pens of their own. It is read from
  // libvterm attribute by attribute, so that the program's next text appears as it would have
  // without the interruption.
  PenText current;
  VTermValue value{};
  vterm_state_get_penattr(s.vtermState, VTERM_ATTR_BOLD, &value);
  current.attrs.bold = value.boolean ? 1 : 0;
  vterm_state_get_penattr(s.vtermState, VTERM_ATTR_UNDERLINE, &value);
  current.attrs.underline = static_cast<unsigned>(value.number) & 3;
  vterm_state_get_penattr(s.vtermState, VTERM_ATTR_ITALIC, &value);
  current.attrs.italic = value.boolean ? 1 : 0;
  vterm_state_get_penattr(s.vtermState, VTERM_ATTR_BLINK, &value);
  current.attrs.blink = value.boolean ? 1 : 0;
  vterm_state_get_penattr(s.vtermState, VTERM_ATTR_REVERSE, &value);
  current.attrs.reverse = value.boolean ? 1 : 0;
  vterm_state_get_penattr(s.vtermState, VTERM_ATTR_STRIKE, &value);
  current.attrs.strike = value.boolean ? 1 : 0;
  vterm_state_get_penattr(s.vtermState, VTERM_ATTR_FONT, &value);
  current.attrs.font = static_cast<unsigned>(value.number) & 15;
  vterm_state_get_penattr(s.vtermState, VTERM_ATTR_FOREGROUND, &value);
  current.fg = value.color;
  vterm_state_get_penattr(s.vtermState, VTERM_ATTR_BACKGROUND, &value);
  current.bg = value.color;
  out += SgrOf(current);
  return out;
}

// Tries the code page's own characters first, so that é keeps its accent, and only then the
// look-alikes. Control codes and 0x7F match nothing and end as '?', so the result is a visible
// character even for odd input.
uint8_t NearestCp437(char32_t codePoint) {
  if (codePoint >= 0x20 && codePoint < 0x7F) return static_cast<uint8_t>(codePoint);
  if (codePoint >= 0x80) {
    if (auto byte = Cp437FromCodePoint(codePoint)) return *byte;
  }
  // Latin letters with accents the code page lacks: the letter alone.
  static constexpr std::string_view kLatin1 =
      "AAAAAAACEEEEIIIIDNOOOOOxOUUUUYTsaaaaaaaceeeeiiiidnooooo/ouuuuyty";
  if (codePoint >= 0xC0 && codePoint <= 0xFF) {
    // The table has one letter for each code point from U+00C0 to U+00FF, 64 in all: U+00C3 (Ã) is
    // entry 3, 'A'. Its length and order must stay as they are.
    return static_cast<uint8_t>(kLatin1[static_cast<std::size_t>(codePoint - 0xC0)]);
  }
  // Heavy, double-dashed and rounded box drawing: the light lines of the same shape.
  switch (codePoint) {
    case U'━':
    case U'┅':
    case U'┉':
    case U'╌':
    case U'╍':
    case U'┄':
    case U'┈':
      // 0xC4 is the code page's light horizontal line and 0xB3 below its vertical one; 0xDA, 0xBF,
      // 0xC0 and 0xD9 are the corners from top left to bottom right.
      return 0xC4;
    case U'┃':
    case U'┇':
    case U'┋':
    case U'╎':
    case U'╏':
    case U'┆':
    case U'┊':
      return 0xB3;
    case U'╭':
    case U'┏':
      return 0xDA;
    case U'╮':
    case U'┓':
      return 0xBF;
    case U'╰':
    case U'┗':
      return 0xC0;
    case U'╯':
    case U'┛':
      return 0xD9;
    case U'‘':
    case U'’':
      return '\'';
    case U'“':
    case U'”':
      return '"';
    case U'–':
    case U'—':
      return '-';
    case U'…':
      return '.';
    default:
      // One byte for one cell in each case, so a character without a likeness cannot shift the
      // rest of its row.
      return '?';
  }
}

}  // namespace tavik
