// The screen oracle: libvterm's parser and terminal state (cursor, pen,
// scroll region, modes) with a cell grid of its own, so that the oracle, not
// libvterm's screen layer, decides what an erase leaves.
#include "platform/testing/screen_oracle.h"

#include <vterm.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "platform/cp437.h"
#include "platform/text_encoding.h"

namespace tavik {
namespace {

// A cell as the terminal holds it, before reverse video is applied.
struct HeldCell {
  char32_t glyph = U' ';
  int foreground = kTerminalForeground;
  int background = kTerminalBackground;
  bool bold = false;
  bool blink = false;
  bool reverse = false;
  // Combining characters drawn over the glyph, filled from the front; the first zero ends them.
  std::array<char32_t, 3> marks{};
};

// The default colours are asked for first, because libvterm sets their flags beside an ordinary
// index or RGB value, which would otherwise be taken as the colour.
int ColourOf(const VTermColor& colour) {
  if (VTERM_COLOR_IS_DEFAULT_FG(&colour)) return kTerminalForeground;
  if (VTERM_COLOR_IS_DEFAULT_BG(&colour)) return kTerminalBackground;
  if (VTERM_COLOR_IS_INDEXED(&colour)) return colour.indexed.idx;
  // A colour given as red, green and blue stands apart from every palette index.
  return 0x1000000 | colour.rgb.red << 16 | colour.rgb.green << 8 | colour.rgb.blue;
}

bool IsBlank(char32_t glyph, const std::array<char32_t, 3>& marks = {}) {
  // Marks fill from the front, so the first one tells whether there are any. A space that carries
  // a mark is not blank, since the mark shows in the foreground colour.
  return glyph == U' ' && marks[0] == 0;
}

// What shows: reverse video swaps the colours; a blank shows its background only.
ShownCell Shown(const HeldCell& held) {
  ShownCell cell{held.glyph, held.foreground, held.background, held.bold, held.blink, held.marks};
  // The swap comes before the blank test, so that a space in reverse video keeps the pen's
  // foreground as its visible background.
  if (held.reverse) std::swap(cell.foreground, cell.background);
  if (IsBlank(cell.glyph, cell.marks)) {
    // A foreground, bold or blink that cannot be seen on a blank is set to fixed values, so that
    // two blanks that look alike also compare equal, whatever pens wrote them.
    cell.foreground = kTerminalForeground;
    cell.bold = cell.blink = false;
  }
  return cell;
}

// The first character of a glyph's bytes, read as the terminal reads them.
char32_t FirstCharacter(std::string_view bytes, bool utf8) {
  if (bytes.empty()) return U' ';
  auto byte = [&](std::size_t i) { return static_cast<uint8_t>(bytes[i]); };
  // Without UTF-8 each byte is a character by itself with the same number, as in Latin-1.
  if (!utf8 || byte(0) < 0x80) return byte(0);
  int length = byte(0) >= 0xF0 ? 4 : byte(0) >= 0xE0 ? 3 : 2;
  // The shift leaves the value bits of the lead byte: 0x0F for a length of three. The bytes E2 94
  // 80 give 2, then 0x94, then 0x2500. A sequence cut short gives the value of the bytes there
  // are.
  char32_t c = byte(0) & (0x7F >> length);
  for (int i = 1; i < length && static_cast<std::size_t>(i) < bytes.size(); ++i)
    c = c << 6 | (byte(static_cast<std::size_t>(i)) & 0x3F);
  return c;
}

// PC colour bits are blue 1, green 2, red 4; the terminal's palette has red 1, green 2, blue 4.
int PaletteOf(int pc) { return ((pc & 1) << 2) | (pc & 2) | ((pc & 4) >> 2); }

std::string ColourName(int colour) {
  if (colour == kTerminalForeground) return "own-fg";
  if (colour == kTerminalBackground) return "own-bg";
  if (colour == kUnknownColour) return "unknown";
  if (colour > 255) {
    std::ostringstream out;
    // The mask takes off the 0x1000000 that ColourOf adds to set RGB colours apart from palette
    // indexes.
    out << "#" << std::hex << (colour & 0xFFFFFF);
    return out.str();
  }
  return std::to_string(colour);
}

// A glyph as a readable character: an unknown one as '?', the right half
// of a wide one and a control as '.'.
void AppendGlyph(std::string& out, char32_t c) {
  if (c == kUnknownGlyph) c = U'?';
  if (c == kRightHalf || c < 0x20) c = U'.';
  AppendUtf8(out, c);
}

std::string Describe(const ShownCell& cell) {
  std::string text = "'";
  AppendGlyph(text, cell.glyph);
  text += "'";
  if (cell.glyph == kUnknownGlyph) return "unknown";
  if (!IsBlank(cell.glyph)) text += " fg " + ColourName(cell.foreground);
  text += " bg " + ColourName(cell.background);
  if (cell.bold) text += " bold";
  if (cell.blink) text += " blink";
  return text;
}

}  // namespace

// Bytes go from Read through Pass into libvterm, which calls the static functions below to change
// the cells. Those get this object as their user pointer, so it must keep its address while the
// VTerm lives; the oracle holds it by unique_ptr for that.
struct ScreenOracle::State {
  VTerm* vt = nullptr;
  VTermState* state = nullptr;
  TerminalProfile profile;
  int columns = 0;
  int rows = 0;
  std::array<std::vector<HeldCell>, 2> buffers;  // the normal screen, the alternate one
  int active = 0;
  bool cursorVisible = true;
  // Where libvterm parts from xterm and tmux, the oracle follows them: the
  // cursor's visibility is what the last ESC [ ? 25 h or l made it (libvterm
  // brings it back with a saved cursor: ESC 8, leaving the alternate screen),
  // and a move up or down (ESC [ A, B, E, F) stops at the scroll region's
  // edge from inside it (libvterm goes on to the screen's edge). So the
  // control sequences are read here as well, the scroll region kept.
  enum class Scan { kText, kEscape, kControl } scan = Scan::kText;
  // What has come since ESC [ of the sequence being read, without its final byte. Like `scan`, it
  // lasts from one Read to the next, so a sequence may be split between two feeds.
  std::string parameters;
  VTermPos before{};                     // the cursor where the sequence being read began
  int regionTop = 0, regionBottom = -1;  // 0-based; -1: the screen's last row

  // Knows only the bytes already passed to libvterm, so pending text must be passed before this is
  // asked.
  VTermPos Cursor() const {
    VTermPos pos;
    vterm_state_get_cursorpos(state, &pos);
    return pos;
  }
  void Pass(std::string_view bytes) {
    if (!bytes.empty()) vterm_input_write(vt, bytes.data(), bytes.size());
  }
  // The added semicolon ends the last number as well: "5;10" gives 5 and 10. A parameter left out
  // reads as 0, and an empty list gives a single 0, so numbers[0] exists for every caller.
  std::vector<int> Numbers() const {
    std::vector<int> numbers;
    std::string list = parameters + ";";
    for (std::size_t at = 0, end; (end = list.find(';', at)) != std::string::npos; at = end + 1)
      numbers.push_back(std::atoi(list.substr(at, end - at).c_str()));
    return numbers;
  }
  // A finished control sequence, after libvterm has read it.
  void Finished(char final) {
    if (parameters.starts_with('?')) {
      if (final != 'h' && final != 'l') return;
      // The question mark must go before the numbers are read, or atoi would make the first of
      // them 0. One sequence may set several modes, hence the loop.
      parameters.erase(0, 1);
      for (int mode : Numbers())
        if (mode == 25) cursorVisible = final == 'h';
      return;
    }
    std::vector<int> numbers = Numbers();
    if (final == 'r') {
      // Numbers missing or 0 mean the whole screen's edges. With 25 rows, "5;20" keeps rows 4 to
      // 19 counted from 0; a region of fewer than two rows, or one that ends below the screen,
      // leaves the old one in force.
      int top = numbers[0] > 0 ? numbers[0] : 1;
      int bottom = numbers.size() > 1 && numbers[1] > 0 ? numbers[1] : rows;
      if (top < bottom && bottom <= rows) {
        regionTop = top - 1;
        regionBottom = bottom - 1;
      }
      return;
    }
    if (final != 'A' && final != 'B' && final != 'E' && final != 'F') return;
    // The target is worked out afresh from where the cursor stood before the sequence, as libvterm
    // may already have taken it past the region's edge. With a region of rows 4 to 19 and the
    // cursor on 18, a move down by 5 stops at 19, not 23; from row 21, below the region, it may go
    // on to the screen's last row.
    int count = std::max(numbers[0], 1);
    int bottom = regionBottom < 0 ? rows - 1 : regionBottom;
    VTermPos want = before;
    if (final == 'A' || final == 'F') {
      want.row = std::max(before.row - count, before.row >= regionTop ? regionTop : 0);
    } else {
      want.row = std::min(before.row + count, before.row <= bottom ? bottom : rows - 1);
    }
    if (final == 'E' || final == 'F') want.col = 0;
    // Only a cursor that ended elsewhere is moved, by a position sequence counted from 1. It goes
    // straight to libvterm, which has finished the sequence before it, and does not pass through
    // the scanner again.
    VTermPos now = Cursor();
    if (now.row != want.row || now.col != want.col)
      Pass("\x1b[" + std::to_string(want.row + 1) + ";" + std::to_string(want.col + 1) + "H");
  }
  // Follows the control sequences while handing every byte on to libvterm in its order. `from` is
  // the first byte not yet passed; the input is cut only where the cursor must be read or a
  // sequence has just ended.
  void Read(std::string_view bytes) {
    std::size_t from = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      char c = bytes[i];
      switch (scan) {
        case Scan::kText:
          if (c == '\x1b') {
            // The text before the escape goes in first, so that `before` is the cursor after that
            // text.
            Pass(bytes.substr(from, i - from));
            from = i;
            before = Cursor();
            scan = Scan::kEscape;
          }
          break;
        case Scan::kEscape:
          if (c == 'c') regionTop = 0, regionBottom = -1;  // a reset
          // Only ESC [ opens a control sequence. A second ESC starts over, and any other byte
          // returns to text; the bytes held back go to libvterm with the next piece.
          scan = c == '[' ? Scan::kControl : c == '\x1b' ? Scan::kEscape : Scan::kText;
          parameters.clear();
          break;
        case Scan::kControl:
          // Bytes from 0x40 to 0x7E end a control sequence; digits, the semicolon and the question
          // mark lie below them. Finished comes after Pass because it compares the target with the
          // cursor libvterm arrived at.
          if (c >= 0x40 && c <= 0x7E) {
            Pass(bytes.substr(from, i + 1 - from));
            from = i + 1;
            scan = Scan::kText;
            Finished(c);
          } else if (c == '\x1b') {
            // An escape inside a control sequence abandons it: Finished is not called, and the new
            // sequence starts from the present cursor.
            Pass(bytes.substr(from, i - from));
            from = i;
            before = Cursor();
            scan = Scan::kEscape;
          } else {
            parameters += c;
          }
          break;
      }
    }
    // Hands over the rest, even half a sequence: libvterm's parser keeps its own place between
    // calls, as `scan` does here.
    Pass(bytes.substr(from));
  }

  HeldCell& Cell(int row, int column) {  // 0-based
    return buffers[static_cast<std::size_t>(active)]
                  [static_cast<std::size_t>(row * columns + column)];
  }
  // Reads libvterm's current pen as an empty cell. Reverse video stays a flag here; the colours
  // are swapped only in Shown.
  HeldCell Pen() const {
    HeldCell pen;
    VTermValue value;
    vterm_state_get_penattr(state, VTERM_ATTR_BOLD, &value);
    pen.bold = value.boolean;
    vterm_state_get_penattr(state, VTERM_ATTR_BLINK, &value);
    pen.blink = value.boolean;
    vterm_state_get_penattr(state, VTERM_ATTR_REVERSE, &value);
    pen.reverse = value.boolean;
    vterm_state_get_penattr(state, VTERM_ATTR_FOREGROUND, &value);
    pen.foreground = ColourOf(value.color);
    vterm_state_get_penattr(state, VTERM_ATTR_BACKGROUND, &value);
    pen.background = ColourOf(value.color);
    return pen;
  }
  // What an erase or a scroll leaves: a blank in the pen's background alone.
  HeldCell Blank() const {
    HeldCell pen = Pen();
    HeldCell blank;
    // With a pen background of 4, a terminal that erases in the background colour leaves 4. For
    // one that does not, the colour is marked unknown instead of assumed; the terminal's own
    // background is certain in both cases.
    if (profile.backColourErase || pen.background == kTerminalBackground) {
      blank.background = pen.background;
    } else {
      blank.background = kUnknownColour;
    }
    return blank;
  }

  static int PutGlyph(VTermGlyphInfo* info, VTermPos pos, void* user) {
    State& s = *static_cast<State*>(user);
    if (pos.row < 0 || pos.row >= s.rows || pos.col < 0 || pos.col >= s.columns) return 1;
    HeldCell cell = s.Pen();
    cell.glyph = info->chars[0] == 0 ? U' ' : static_cast<char32_t>(info->chars[0]);
    // The test looks at the character before the one copied, so the copy stops at the zero that
    // ends the list: a letter with one accent gives one mark, then zeros.
    for (std::size_t k = 0; k < cell.marks.size() && info->chars[k] != 0; ++k)
      cell.marks[k] = static_cast<char32_t>(info->chars[k + 1]);
    s.Cell(pos.row, pos.col) = cell;
    // The columns after the first take the same colours but no marks, which belong to the first
    // cell. A wide character at the right edge is cut off there.
    cell.marks = {};
    for (int i = 1; i < info->width && pos.col + i < s.columns; ++i) {
      cell.glyph = kRightHalf;
      s.Cell(pos.row, pos.col + i) = cell;
    }
    return 1;
  }
  static int MoveRect(VTermRect dest, VTermRect src, void* user) {
    State& s = *static_cast<State*>(user);
    int height = dest.end_row - dest.start_row, width = dest.end_col - dest.start_col;
    // The source is copied out whole before anything is written, because the two rectangles
    // overlap when a region scrolls by less than its height.
    std::vector<HeldCell> copy;
    for (int r = 0; r < height; ++r)
      for (int c = 0; c < width; ++c) copy.push_back(s.Cell(src.start_row + r, src.start_col + c));
    for (int r = 0; r < height; ++r)
      for (int c = 0; c < width; ++c)
        s.Cell(dest.start_row + r, dest.start_col + c) =
            copy[static_cast<std::size_t>(r * width + c)];
    return 1;
  }
  static int Erase(VTermRect rect, int, void* user) {
    State& s = *static_cast<State*>(user);
    HeldCell blank = s.Blank();
    // The rectangle's end row and column lie just outside it, and its edges are held to the grid,
    // so no cell beyond the buffer is touched.
    for (int r = std::max(rect.start_row, 0); r < std::min(rect.end_row, s.rows); ++r)
      for (int c = std::max(rect.start_col, 0); c < std::min(rect.end_col, s.columns); ++c)
        s.Cell(r, c) = blank;
    return 1;
  }
  static int SetTermProp(VTermProp prop, VTermValue* value, void* user) {
    State& s = *static_cast<State*>(user);
    // Chooses which buffer Cell uses from now on; the other keeps its cells. The cursor's
    // visibility is left alone here, because Finished keeps it.
    if (prop == VTERM_PROP_ALTSCREEN) s.active = value->boolean ? 1 : 0;
    return 1;
  }
  static int ResizeCallback(int newRows, int newColumns, VTermPos*, void* user) {
    State& s = *static_cast<State*>(user);
    // Both buffers are laid out anew with their top left part kept. The old row count and width
    // are still needed to find the old cells, so they are replaced only after the loop: going from
    // 80 to 100 columns, the second row moves from index 80 to 100.
    for (auto& buffer : s.buffers) {
      std::vector<HeldCell> resized(static_cast<std::size_t>(newRows * newColumns));
      for (int r = 0; r < std::min(newRows, s.rows); ++r)
        for (int c = 0; c < std::min(newColumns, s.columns); ++c)
          resized[static_cast<std::size_t>(r * newColumns + c)] =
              buffer[static_cast<std::size_t>(r * s.columns + c)];
      buffer = std::move(resized);
    }
    s.rows = newRows;
    s.columns = newColumns;
    return 1;
  }
};

ScreenOracle::ScreenOracle(int columns, int rows, const TerminalProfile& profile)
    : state_(std::make_unique<State>()) {
  State& s = *state_;
  s.profile = profile;
  s.columns = columns;
  s.rows = rows;
  // The grids must have their size and the callbacks must be set before the reset below, which
  // already erases the screen through them.
  for (auto& buffer : s.buffers) buffer.assign(static_cast<std::size_t>(rows * columns), {});
  s.vt = vterm_new(rows, columns);
  vterm_set_utf8(s.vt, profile.utf8 ? 1 : 0);
  s.state = vterm_obtain_state(s.vt);
  // Static because libvterm keeps the pointer to this table instead of a copy. A callback that
  // returns 1 tells libvterm that the event was dealt with.
  static const VTermStateCallbacks callbacks = {
      .putglyph = &State::PutGlyph,
      .movecursor = nullptr,
      .scrollrect = nullptr,  // scrolls go as a move and an erase
      .moverect = &State::MoveRect,
      .erase = &State::Erase,
      .initpen = nullptr,
      .setpenattr = nullptr,
      .settermprop = &State::SetTermProp,
      .bell = nullptr,
      .resize = &State::ResizeCallback,
      .setlineinfo = nullptr,
  };
  vterm_state_set_callbacks(s.state, &callbacks, &s);
  vterm_state_reset(s.state, 1);
}

// Also frees the terminal state obtained from it, so `state` needs no call of its own. The State
// object goes afterwards, with its unique_ptr.
ScreenOracle::~ScreenOracle() { vterm_free(state_->vt); }

void ScreenOracle::Feed(std::string_view bytes) { state_->Read(bytes); }

void ScreenOracle::Resize(int columns, int rows) {
  // An unchanged size returns early, so the scroll region stays as it was set.
  if (columns == state_->columns && rows == state_->rows) return;
  vterm_set_size(state_->vt, rows, columns);
  // A resized terminal scrolls the whole screen again.
  state_->regionTop = 0;
  state_->regionBottom = -1;
}

// Marks every cell of the buffer in use as unknown, so that a later comparison shows which cells
// have not been painted since. The cursor, the pen and the other buffer are left as they are.
void ScreenOracle::Forget() {
  State& s = *state_;
  HeldCell unknown{kUnknownGlyph, kUnknownColour, kUnknownColour, false, false, false};
  std::fill(s.buffers[static_cast<std::size_t>(s.active)].begin(),
            s.buffers[static_cast<std::size_t>(s.active)].end(), unknown);
}

int ScreenOracle::Columns() const { return state_->columns; }
int ScreenOracle::Rows() const { return state_->rows; }
bool ScreenOracle::OnAlternateScreen() const { return state_->active == 1; }

ShownCell ScreenOracle::At(int row, int column) const {
  // Callers count rows and columns from 1, the grid from 0. Nothing checks the range, so the
  // position must lie on the screen.
  return Shown(state_->Cell(row - 1, column - 1));
}

ShownScreen ScreenOracle::Screen() const {
  ShownScreen screen;
  screen.columns = Columns();
  screen.rows = Rows();
  for (int row = 1; row <= screen.rows; ++row)
    for (int column = 1; column <= screen.columns; ++column)
      screen.cells.push_back(At(row, column));
  VTermPos cursor;
  vterm_state_get_cursorpos(state_->state, &cursor);
  screen.cursorRow = cursor.row + 1;
  screen.cursorColumn = cursor.col + 1;
  screen.cursorVisible = state_->cursorVisible;
  return screen;
}

std::string EscapedBytes(std::string_view bytes) {
  static const char* digits = "0123456789abcdef";
  std::string text;
  for (char c : bytes) {
    // Made unsigned first, as a plain char may be negative and would then give a wrong index into
    // the digits.
    auto b = static_cast<uint8_t>(c);
    if (b == 0x1B) {
      text += "\\e";
    } else if (b >= 0x20 && b < 0x7F && b != '\\') {
      text += c;
    } else {
      text += "\\x";
      text += digits[b >> 4];
      text += digits[b & 15];
    }
  }
  return text;
}

// Builds the cell a terminal of this profile should hold after a correct repaint, then sends it
// through Shown, as At does with the real one, so that both sides are simplified alike before they
// are compared.
ShownCell IntendedCell(const Cell& cell, const TerminalProfile& profile) {
  HeldCell held;
  std::string_view glyph = profile.glyphs ? std::string_view((*profile.glyphs)[cell.character])
                                          : Cp437Glyph(cell.character);
  held.glyph = FirstCharacter(glyph, profile.utf8);
  // A character of its own: itself and its marks on a UTF-8 terminal; on
  // another, itself where the terminal's set has it (Latin-1 here).
  using Kind = WideChar::Kind;
  Kind kind = cell.wide.kind;
  if (kind == Kind::kNarrow || kind == Kind::kMarks) {
    std::u32string own;
    std::string_view utf8 = cell.wide.Utf8();
    for (std::size_t i = 0; i < utf8.size();) {
      char32_t c = FirstCharacter(utf8.substr(i), true);
      own.push_back(c);
      // Steps over as many bytes as the character takes in UTF-8: 0x2500 is below 0x10000 and
      // takes three.
      i += c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
    }
    // Marks without a base character are drawn over a space, which then takes the glyph's place.
    if (kind == Kind::kMarks) own.insert(own.begin(), U' ');
    // A profile with its own glyph table does not get the character itself, even in UTF-8; it
    // falls to the Latin-1 test below or keeps the glyph of its byte.
    if (profile.utf8 && profile.glyphs == nullptr) {
      held.glyph = own[0];
      for (std::size_t k = 1; k < own.size() && k <= held.marks.size(); ++k)
        held.marks[k - 1] = own[k];
    } else if (own.size() == 1 && own[0] >= 0x80 && own[0] <= 0xFF) {
      held.glyph = own[0];
    }
  } else if (kind == Kind::kSecondHalf) {
    // A second half looked at alone is blank; IntendedScreen puts the right half here when the
    // whole pair shows.
    held.glyph = U' ';
  }
  // Attribute 9E gives foreground 14, background 1 and the top bit. In sixteen colours the
  // foreground is palette 3 plus 8, so 11; the background is 4, made 12 by the top bit unless that
  // bit means blinking.
  int foreground = cell.attribute & 0x0F;
  int background = (cell.attribute >> 4) & 0x07;
  bool topBit = (cell.attribute & 0x80) != 0;
  switch (profile.colours) {
    case ColourDepth::kSixteen:
      held.foreground = PaletteOf(foreground & 7) + (foreground & 8);
      held.background = PaletteOf(background) + (topBit && !profile.blinkingTopBit ? 8 : 0);
      held.blink = topBit && profile.blinkingTopBit;
      break;
    case ColourDepth::kEight:
      held.foreground = PaletteOf(foreground & 7);
      // Eight colours have no bright half, so the bright bit shows as bold, and a top bit that
      // does not mean blinking has no effect.
      held.bold = (foreground & 8) != 0;
      held.background = PaletteOf(background);
      held.blink = topBit && profile.blinkingTopBit;
      break;
    case ColourDepth::kMonochrome: {
      // Normal, bright and reverse video; black on black shows nothing.
      bool hidden = (cell.attribute & 0x77) == 0;
      // The mask leaves out the bright and top bits, so 08 is hidden like 00. Glyph and marks both
      // go, which makes the cell a true blank for Shown.
      if (hidden) {
        held.glyph = U' ';
        held.marks = {};
      }
      // Only black on a colour is reversed: 70 is, while 17 shows as normal video. The colours
      // themselves stay the terminal's own.
      held.reverse = background != 0 && (foreground & 7) == 0;
      held.bold = (foreground & 8) != 0 && !hidden;
      break;
    }
  }
  return Shown(held);
}

ShownScreen IntendedScreen(const CellGrid& grid, const TerminalProfile& profile, int columns,
                           int rows) {
  ShownScreen screen;
  screen.columns = columns;
  screen.rows = rows;
  screen.cells.assign(static_cast<std::size_t>(columns * rows), ShownCell{});
  bool tooSmall = columns < grid.columns || rows < grid.rows;
  // On a terminal that is too small one row is kept free for the hint: 20 rows for a grid of 25
  // show 19, with the hint on row 20. When only the width falls short, all grid rows may show and
  // the hint comes below them.
  int visibleRows = tooSmall ? std::min(grid.rows, std::max(rows - 1, 0)) : grid.rows;
  int visibleColumns = std::min(grid.columns, columns);
  for (int row = 1; row <= visibleRows; ++row) {
    for (int column = 1; column <= visibleColumns; ++column) {
      const Cell& cell = grid.At(row, column);
      screen.At(row, column) = IntendedCell(cell, profile);
      // A wide character shows whole over its two columns, in its first's
      // colours, on a UTF-8 terminal where both are shown (and it is seen).
      bool whole = cell.wide.kind == WideChar::Kind::kWide && column < visibleColumns &&
                   grid.At(row, column + 1).wide.kind == WideChar::Kind::kSecondHalf &&
                   profile.utf8 && profile.glyphs == nullptr &&
                   !(profile.colours == ColourDepth::kMonochrome && (cell.attribute & 0x77) == 0);
      if (!whole) continue;
      // IntendedCell uses the cell's own character only for the narrow kind and for marks, so a
      // copy is passed off as narrow to get the wide glyph with this cell's colours.
      Cell own = cell;
      own.wide.kind = WideChar::Kind::kNarrow;
      ShownCell first = IntendedCell(own, profile);
      screen.At(row, column) = first;
      ShownCell second = first;
      second.glyph = kRightHalf;
      second.marks = {};
      // Moving the column on skips the second half in the loop, which would otherwise overwrite it
      // with a blank.
      screen.At(row, ++column) = second;
    }
  }
  if (tooSmall && rows >= 1) {
    // The hint is in reverse video and cut at the terminal's width.
    std::string_view hint = kTooSmallHint;
    for (int column = 1; column <= std::min<int>(columns, static_cast<int>(hint.size())); ++column)
      screen.At(visibleRows + 1, column) =
          Shown({static_cast<char32_t>(hint[column - 1]), kTerminalForeground, kTerminalBackground,
                 false, false, true});
  }
  // A cursor outside the part that shows counts as hidden. Its position is still copied, but
  // DiffScreens does not compare it then.
  screen.cursorVisible = grid.cursorVisible && grid.cursorRow >= 1 &&
                         grid.cursorRow <= visibleRows && grid.cursorColumn >= 1 &&
                         grid.cursorColumn <= visibleColumns;
  screen.cursorRow = grid.cursorRow;
  screen.cursorColumn = grid.cursorColumn;
  return screen;
}

// An empty result means that the screens match. Cells with a nonzero entry in `skip` are left out
// of the comparison, but are still printed in the rows shown.
std::string DiffScreens(const ShownScreen& shown, const ShownScreen& meant,
                        std::span<const uint8_t> skip) {
  std::ostringstream out;
  // Screens of different sizes are not compared further, since their cells do not correspond.
  if (shown.columns != meant.columns || shown.rows != meant.rows) {
    out << "the terminal is " << shown.columns << "x" << shown.rows << ", meant " << meant.columns
        << "x" << meant.rows << "\n";
    return out.str();
  }
  auto skipped = [&](int row, int column) {
    // `skip` runs row by row in the meant screen's width; cells past its end are compared, so an
    // empty one skips nothing.
    auto i = static_cast<std::size_t>((row - 1) * meant.columns + (column - 1));
    return i < skip.size() && skip[i] != 0;
  };
  constexpr int kMostRowsTold = 6;
  int rowsDiffering = 0;
  for (int row = 1; row <= meant.rows; ++row) {
    // Columns count from 1, so a `first` of 0 means that no difference has been found in this row
    // yet.
    int first = 0, last = 0, count = 0;
    for (int column = 1; column <= meant.columns; ++column) {
      if (skipped(row, column) || shown.At(row, column) == meant.At(row, column)) continue;
      if (first == 0) first = column;
      last = column;
      ++count;
    }
    if (count == 0) continue;
    // Rows beyond the limit are still counted for the closing line: with nine differing rows, six
    // are told and "(3 more rows differ)" follows.
    if (++rowsDiffering > kMostRowsTold) continue;
    std::string shownText, meantText, marks;
    for (int column = 1; column <= meant.columns; ++column) {
      AppendGlyph(shownText, shown.At(row, column).glyph);
      AppendGlyph(meantText, meant.At(row, column).glyph);
      bool differs = !skipped(row, column) && !(shown.At(row, column) == meant.At(row, column));
      marks += differs ? '^' : ' ';
    }
    out << "row " << row << ": " << count << " cells differ, columns " << first << "-" << last
        << "; column " << first << " shows " << Describe(shown.At(row, first)) << ", meant "
        << Describe(meant.At(row, first)) << "\n  shown |" << shownText << "|\n  meant |"
        << meantText << "|\n        " << marks << "\n";
  }
  if (rowsDiffering > kMostRowsTold)
    out << "(" << rowsDiffering - kMostRowsTold << " more rows differ)\n";
  // Positions are compared only when both cursors are visible, as a hidden cursor may stand
  // anywhere.
  if (shown.cursorVisible != meant.cursorVisible) {
    out << "the cursor is " << (shown.cursorVisible ? "shown" : "hidden") << ", meant "
        << (meant.cursorVisible ? "shown" : "hidden") << "\n";
  } else if (meant.cursorVisible &&
             (shown.cursorRow != meant.cursorRow || shown.cursorColumn != meant.cursorColumn)) {
    out << "the cursor is at row " << shown.cursorRow << " column " << shown.cursorColumn
        << ", meant row " << meant.cursorRow << " column " << meant.cursorColumn << "\n";
  }
  return out.str();
}

}  // namespace tavik
