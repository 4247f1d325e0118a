// The model of a hosted program's screen: the stream read once, libvterm's
// state fed what the stream gives it, and the cells kept here.
#include "platform/linux/child_screen.h"

#include <vterm.h>

#include <algorithm>
#include <array>
#include <charconv>

#include "platform/linux/screen_grid.h"
#include "platform/linux/screen_projection.h"
#include "platform/linux/screen_repaint.h"
#include "platform/linux/screen_stream.h"

namespace tavik {

namespace {}  // namespace

struct ChildScreen::State {
  State(int rows, int columns) : stream(rows, columns) {}

  VTerm* vterm = nullptr;
  VTermState* vtermState = nullptr;
  ScreenStream stream;
  ModelInput input;                 // what the stream gave for the chunk being fed
  std::array<ScreenGrid, 2> grids;  // the normal screen and the alternate one
  bool alternate = false;
  ScreenCell pen;              // the attributes and colours characters are written in
  bool wrapPending = false;    // the cursor waits at the end of its row to wrap
  VTermPos lastGlyph{-1, -1};  // where the last glyph was put
  // The last glyph libvterm put is a mark alone in a row's first column: a
  // mark after a carriage return there joins it, in libvterm.
  bool markGlyphAtRowStart = false;
  int lastGlyphEnd = 0;  // and the column after it

  ScreenGrid& Shown() { return grids[alternate ? 1 : 0]; }
  const ScreenGrid& Shown() const { return grids[alternate ? 1 : 0]; }
  // A cell erased in the terminal's own colours.
  ScreenCell DefaultBlank() const {
    VTermColor fg{}, bg{};
    vterm_state_get_default_colors(vtermState, &fg, &bg);
    return ScreenGrid::Blank(fg, bg);
  }
  const ScreenCell& CellAt(int row, int column) const { return Shown().Cell(row, column); }
  void WriteInput();
  // `markFollows`: a mark stands right after the run.
  std::size_t WriteText(const TextRun& run, bool markFollows);
  bool WrapWaits() const;
  void KeepCursorOnScreen(const StreamMark& mark);
  void StopMoveAtTheRegion(const StreamMark& mark);

  VTermPos moveStart{};  // where the cursor stood as a move up or down began
  static const VTermStateCallbacks kCallbacks;
};

namespace {

// `user` is the State pointer the constructor registered with the callbacks.
ChildScreen::State& StateOf(void* user) { return *static_cast<ChildScreen::State*>(user); }

int PutGlyph(VTermGlyphInfo* info, VTermPos pos, void* user) {
  ChildScreen::State& s = StateOf(user);
  ScreenGrid& grid = s.Shown();
  s.lastGlyph = pos;
  s.lastGlyphEnd = pos.col + std::max(info->width, 1);
  s.markGlyphAtRowStart = pos.col == 0 && info->width == 0;
  if (!grid.Inside(pos)) return 1;
  grid.BreakWide(pos.row, pos.col, pos.col + std::max(info->width, 1),
                 ScreenGrid::Blank(s.pen.fg, s.pen.bg));
  uint32_t c = info->chars[0];
  if (info->width == 1 && info->chars[1] == 0 && c >= 0x20 && c < 0x7F) {
    char plain = static_cast<char>(c);
    grid.WriteText(pos.row, pos.col, std::string_view(&plain, 1), s.pen);
    return 1;
  }
  ScreenCell& cell = *grid.Overwrite(pos.row, pos.col, 1);
  cell = s.pen;  // the pen holds no characters
  for (std::size_t i = 0; i < cell.chars.size() && info->chars[i] != 0; ++i) {
    cell.chars[i] = info->chars[i];
  }
  cell.width = static_cast<int8_t>(info->width);
  if (info->width > 1) grid.NoteWide();
  for (int extra = 1; extra < info->width; ++extra) {
    VTermPos right{pos.row, pos.col + extra};
    if (!grid.Inside(right)) break;
    ScreenCell& covered = grid.At(right.row, right.col);
    covered = s.pen;
    covered.chars[0] = kWideRight;
    covered.chars[1] = 0;
    covered.width = 1;
  }
  return 1;
}

int MoveRect(VTermRect dest, VTermRect src, void* user) {
  ChildScreen::State& s = StateOf(user);
  s.Shown().Move(dest, src, s.pen.fg, s.pen.bg);
  return 1;
}

// The pen's colours go into the erased cells, so erasing under a blue background leaves blue
// cells. The selective flag is ignored.
int Erase(VTermRect rect, int /*selective*/, void* user) {
  ChildScreen::State& s = StateOf(user);
  s.Shown().Erase(rect, s.pen.fg, s.pen.bg);
  return 1;
}

int InitPen(void* user) {
  ChildScreen::State& s = StateOf(user);
  PenExtras extras = s.pen.extras;
  s.pen = ScreenCell{};
  s.pen.extras = extras;
  vterm_state_get_default_colors(s.vtermState, &s.pen.fg, &s.pen.bg);
  return 1;
}

int SetPenAttr(VTermAttr attr, VTermValue* value, void* user) {
  ScreenCell& pen = StateOf(user).pen;
  switch (attr) {
    case VTERM_ATTR_BOLD:
      pen.attrs.bold = value->boolean ? 1 : 0;
      break;
    case VTERM_ATTR_UNDERLINE:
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
    if (alternate && !s.alternate) {
      const ScreenGrid& grid = s.grids[1];
      s.grids[1].Erase({0, grid.Rows(), 0, grid.Columns()}, s.pen.fg, s.pen.bg);
    }
    s.alternate = alternate;
  }
  return 1;
}

int ResizeGrids(int rows, int columns, VTermPos* /*delta*/, void* user) {
  ChildScreen::State& s = StateOf(user);
  for (ScreenGrid& grid : s.grids) grid.Resize(rows, columns, s.DefaultBlank());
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

// libvterm writes a wide character past the end of a row only one column
// wide: the model has two at least.
constexpr int kLeastColumns = 2;

ChildScreen::ChildScreen(int rows, int wantedColumns)
    : state_(std::make_unique<State>(rows, std::max(wantedColumns, kLeastColumns))) {
  int columns = std::max(wantedColumns, kLeastColumns);
  State& s = *state_;
  s.vterm = vterm_new(rows, columns);
  vterm_set_utf8(s.vterm, 1);
  s.vtermState = vterm_obtain_state(s.vterm);
  for (ScreenGrid& grid : s.grids) grid.Resize(rows, columns, s.DefaultBlank());
  vterm_state_set_callbacks(s.vtermState, &State::kCallbacks, &s);
  vterm_state_reset(s.vtermState, 1);
  // What the model would answer the program is dropped: the real terminal answers.
  vterm_output_set_callback(
      s.vterm, [](const char*, size_t, void*) {}, nullptr);
}

ChildScreen::~ChildScreen() { vterm_free(state_->vterm); }

// Feeds libvterm the stream's bytes, the marks among them taking effect in
// their places and plain text written here.
void ChildScreen::State::WriteInput() {
  const std::vector<StreamMark>& marks = input.marks;
  const std::vector<TextRun>& runs = input.runs;
  std::size_t from = 0, to = input.bytes.size(), mark = 0, run = 0;
  while (from < to || (mark < marks.size() && marks[mark].at == from)) {
    if (mark < marks.size() && marks[mark].at <= from) {
      const StreamMark& here = marks[mark++];
      if (here.kind == StreamMark::kPen) {
        pen.extras = here.pen;
      } else if (here.kind == StreamMark::kCursorRestored) {
        KeepCursorOnScreen(here);
      } else if (here.kind == StreamMark::kMoveBegins) {
        vterm_state_get_cursorpos(vtermState, &moveStart);
      } else if (here.kind == StreamMark::kMoveEnds) {
        StopMoveAtTheRegion(here);
      } else if (WrapWaits()) {
        ++from;  // the tab, where the cursor waits to wrap
      }
      continue;
    }
    if (run < runs.size() && runs[run].at <= from) {
      const TextRun& text = runs[run++];
      from = WriteText(text, mark < marks.size() && marks[mark].at == text.at + text.length);
      continue;
    }
    std::size_t stop = to;
    if (mark < marks.size()) stop = std::min(stop, marks[mark].at);
    if (run < runs.size()) stop = std::min(stop, runs[run].at);
    vterm_input_write(vterm, input.bytes.data() + from, stop - from);
    from = stop;
  }
  wrapPending = stream.WrapMayPend() && WrapWaits();
}

// A cursor restored past the screen is moved to its last row or column.
void ChildScreen::State::KeepCursorOnScreen(const StreamMark& mark) {
  VTermPos cursor{};
  vterm_state_get_cursorpos(vtermState, &cursor);
  int rows = Shown().Rows(), columns = Shown().Columns();
  if (cursor.row >= 0 && cursor.row < rows && cursor.col >= 0 && cursor.col < columns) return;
  int row = std::clamp(cursor.row, 0, rows - 1) + 1;
  int column = std::clamp(cursor.col, 0, columns - 1) + 1;
  if (mark.origin) {
    // Origin mode counts rows from the top of the scroll region.
    int top = mark.scrollTop > 0 ? mark.scrollTop : 1;
    int bottom = mark.scrollBottom > 0 ? std::min(mark.scrollBottom, rows) : rows;
    row = std::clamp(row, top, bottom) - top + 1;
  }
  std::string move = "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
  vterm_input_write(vterm, move.data(), move.size());
}

// A move up or down that began inside the scroll region stops at its edge;
// one that began outside it, at the screen's.
void ChildScreen::State::StopMoveAtTheRegion(const StreamMark& mark) {
  int last = Shown().Rows() - 1;
  int top = mark.scrollTop - 1, bottom = std::min(mark.scrollBottom - 1, last);
  int from = moveStart.row, row = from + mark.count;
  if (mark.count < 0) {
    row = std::max(row, from >= top ? top : 0);
  } else {
    row = std::min(row, from <= bottom ? bottom : last);
  }
  VTermPos cursor{};
  vterm_state_get_cursorpos(vtermState, &cursor);
  if (cursor.row == row) return;
  // Origin mode counts rows from the region's top.
  int shown = mark.origin ? row - top + 1 : row + 1;
  std::string move = "\x1b[" + std::to_string(shown) + ";" + std::to_string(cursor.col + 1) + "H";
  vterm_input_write(vterm, move.data(), move.size());
}

// The cursor stands on the last glyph put, which reached the end of its row.
bool ChildScreen::State::WrapWaits() const {
  VTermPos cursor{};
  vterm_state_get_cursorpos(vtermState, &cursor);
  return lastGlyph.row == cursor.row && lastGlyph.col == cursor.col &&
         lastGlyphEnd >= Shown().Columns();
}

// Plain text is written into the cells here, each row's part before its
// last column, and libvterm's cursor moved past it; libvterm writes the
// character in the last column and the one that wraps after it (scrolling
// as it must), and the run's last character with what follows it, so that
// a combining mark that may follow (even after a sequence) is joined to it
// as libvterm joins marks. Only a carriage return right after the run rules
// that out: then the last character is written here too, with no cursor
// move (unless libvterm's last glyph is one a mark after the return would
// join, which writing the character there would have ruled out).
std::size_t ChildScreen::State::WriteText(const TextRun& run, bool markFollows) {
  ScreenGrid& grid = Shown();
  std::size_t after = run.at + run.length;
  bool returnFollows = after < input.bytes.size() && input.bytes[after] == '\r' && !markFollows &&
                       !markGlyphAtRowStart;
  std::size_t kept = returnFollows ? 0 : 1;  // left for libvterm at the end
  std::size_t done = 0;
  while (run.length - done > kept) {
    VTermPos cursor{};
    vterm_state_get_cursorpos(vtermState, &cursor);
    // Not where the cursor may wait to wrap (on the last glyph, which
    // reached the end of its row): the next character goes to the next row there.
    if (!grid.Inside(cursor) || WrapWaits()) break;
    int room = grid.Columns() - 1 - cursor.col;
    std::size_t left = run.length - kept - done;
    std::size_t here = std::min(left, static_cast<std::size_t>(std::max(room, 0)));
    if (here > 0) {
      int count = static_cast<int>(here);
      grid.BreakWide(cursor.row, cursor.col, cursor.col + count, ScreenGrid::Blank(pen.fg, pen.bg));
      grid.WriteText(cursor.row, cursor.col,
                     std::string_view(input.bytes).substr(run.at + done, here), pen);
      lastGlyph = {cursor.row, cursor.col + count - 1};
      lastGlyphEnd = cursor.col + count;
      done += here;
      // The return that comes next puts the cursor where it goes itself.
      if (done == run.length && returnFollows) break;
      // ESC [ count C, written without an allocation.
      char move[16] = "\x1b[";
      char* end = std::to_chars(move + 2, move + sizeof move - 1, count).ptr;
      *end++ = 'C';
      vterm_input_write(vterm, move, static_cast<std::size_t>(end - move));
    }
    // The last column's character and the one that wraps after it, when
    // more of the run follows them.
    if (!run.wraps || run.length - done < kept + 2 || here != static_cast<std::size_t>(room)) break;
    vterm_input_write(vterm, input.bytes.data() + run.at + done, 2);
    done += 2;
  }
  // The rest goes on with what follows it, in one write.
  return run.at + done;
}

// A character written in the last column leaves the cursor there with the
// next character due on the next row (the pending wrap), which no cursor
// move can set again. libvterm keeps it to itself: it is told by the last
// glyph put reaching the end of its row, with the cursor still on it and
// nothing since that could have moved it.
void ChildScreen::Feed(std::string_view bytes) {
  State& s = *state_;
  if (bytes.empty()) return;
  s.input.Clear();
  s.stream.Read(bytes, s.input);
  s.WriteInput();
}

void ChildScreen::TerminalWrittenOver() { state_->stream.TerminalWrittenOver(); }

// The text the stream held back is fed before anything is told of the screen.
void ChildScreen::CatchUp() const {
  State& s = *state_;
  s.input.Clear();
  s.stream.Flush(s.input);
  if (!s.input.bytes.empty()) s.WriteInput();
}

void ChildScreen::Resize(int rows, int wantedColumns) {
  int columns = std::max(wantedColumns, kLeastColumns);
  CatchUp();
  State& s = *state_;
  vterm_set_size(s.vterm, rows, columns);
  s.stream.Resize(rows, columns);
  // The scroll region goes back to the whole screen, as a terminal resized
  // does (libvterm would keep rows the screen no longer has); the cursor
  // stays where it stood.
  VTermPos cursor{};
  vterm_state_get_cursorpos(s.vtermState, &cursor);
  int row = std::clamp(cursor.row, 0, rows - 1) + 1;
  int column = std::clamp(cursor.col, 0, columns - 1) + 1;
  std::string reset = "\x1b[r\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
  vterm_input_write(s.vterm, reset.data(), reset.size());
  s.wrapPending = false;
}

int ChildScreen::Rows() const { return state_->Shown().Rows(); }

int ChildScreen::Columns() const { return state_->Shown().Columns(); }

bool ChildScreen::MidSequence() const { return state_->stream.MidSequence(); }

bool ChildScreen::PasteMarked() const { return state_->stream.Modes().Is(kPasteMarks); }

bool ChildScreen::OnAlternateScreen() const { return state_->alternate; }

void ChildScreen::FillVideoMemory(PcMemory& memory) const {
  CatchUp();
  const State& s = *state_;
  VTermPos cursor{};
  vterm_state_get_cursorpos(s.vtermState, &cursor);
  ProjectIntoVideoMemory(s.Shown(), cursor, s.stream.Modes().Is(kCursorVisible), memory);
}

std::string ChildScreen::PopupModes() const { return ModesForPopup(state_->stream.Modes()); }

std::string ChildScreen::PaintAll() const {
  CatchUp();
  Repainter painter(state_->Shown());
  for (int row = 0; row < Rows(); ++row) painter.Row(row);
  return std::move(painter.Bytes());
}

std::string ChildScreen::Paint(std::span<const uint8_t> touched, int columns) const {
  CatchUp();
  Repainter painter(state_->Shown());
  painter.Touched(touched, columns);
  return std::move(painter.Bytes());
}

std::string ChildScreen::Restore() const { return PaintAll() + ModesBack(); }

// The modes in an order where each takes effect: the scroll region and
// origin mode move the cursor home, so the cursor comes after them; a wrap
// the cursor waited for is made again by writing the last character of its
// row again, before insert mode and the character sets come back, which
// would change what writing it does.
std::string ChildScreen::ModesBack() const {
  CatchUp();
  const State& s = *state_;
  const TerminalModes& m = s.stream.Modes();
  Repainter painter(s.Shown());
  std::string& out = painter.Bytes();
  if (m.scrollTop != 0) {
    out += "\x1b[" + std::to_string(m.scrollTop) + ";" + std::to_string(m.scrollBottom) + "r";
  } else {
    out += "\x1b[r";
  }
  out += ModesAfterPopup(m, kOriginMode, kOriginMode + 1);
  VTermPos cursor{};
  vterm_state_get_cursorpos(s.vtermState, &cursor);
  // libvterm can leave its cursor past a screen made smaller: it stands on it.
  cursor.row = std::clamp(cursor.row, 0, s.Shown().Rows() - 1);
  cursor.col = std::clamp(cursor.col, 0, s.Shown().Columns() - 1);
  int row = cursor.row + 1;
  if (m.Is(kOriginMode) && m.scrollTop != 0) row -= m.scrollTop - 1;
  std::string place = "\x1b[" + std::to_string(row) + ";" + std::to_string(cursor.col + 1) + "H";
  if (s.wrapPending) {
    out += place;
    painter.WriteCell(s.CellAt(cursor.row, cursor.col));
  }
  out += ModesAfterPopup(m, kOriginMode + 1);
  out += CharacterSetsAfterPopup(m.sets);
  if (m.cursorShape >= 0) out += "\x1b[" + std::to_string(m.cursorShape) + " q";
  if (!s.wrapPending) out += place;
  // The pen the program writes in next.
  painter.SetPen(PenOfCell(s.pen));
  return std::move(out);
}

}  // namespace tavik
