// The renderer's frames fed to a real terminal emulator (libvterm): after
// each frame, every cell the emulator holds must show the PC cell's glyph and
// colours, and its cursor must stand where the screen's does.
#include <gtest/gtest.h>
#include <vterm.h>

#include <random>
#include <string>

#include "platform/cp437.h"
#include "platform/renderer.h"

namespace tavik {
namespace {

class Emulator {
 public:
  Emulator(int rows, int columns) : vt_(vterm_new(rows, columns)) {
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    static const VTermScreenCallbacks callbacks = {
        nullptr, nullptr, nullptr, &Emulator::SetTermProp, nullptr, nullptr, nullptr, nullptr};
    vterm_screen_set_callbacks(screen_, &callbacks, this);
    vterm_screen_reset(screen_, 1);
  }
  ~Emulator() { vterm_free(vt_); }

  void Feed(const std::string& bytes) { vterm_input_write(vt_, bytes.data(), bytes.size()); }

  VTermScreenCell CellAt(int row, int column) const {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell);
    return cell;
  }
  VTermPos Cursor() const {
    VTermPos pos;
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return pos;
  }
  bool CursorVisible() const { return cursorVisible_; }

  // The colour an SGR code stands for, as the emulator resolves it.
  VTermColor Colour(int code, bool foreground) const {
    VTermColor colour;
    if (code == 39 || code == 49) {
      VTermColor fg, bg;
      vterm_state_get_default_colors(vterm_obtain_state(vt_), &fg, &bg);
      colour = foreground ? fg : bg;
    } else {
      int base = code % 10;
      bool bright = code >= 90;
      vterm_color_indexed(&colour, static_cast<uint8_t>(base + (bright ? 8 : 0)));
    }
    vterm_screen_convert_color_to_rgb(screen_, &colour);
    return colour;
  }
  VTermColor Resolved(VTermColor colour) const {
    vterm_screen_convert_color_to_rgb(screen_, &colour);
    return colour;
  }

 private:
  static int SetTermProp(VTermProp prop, VTermValue* value, void* user) {
    if (prop == VTERM_PROP_CURSORVISIBLE)
      static_cast<Emulator*>(user)->cursorVisible_ = value->boolean;
    return 1;
  }

  VTerm* vt_;
  VTermScreen* screen_;
  bool cursorVisible_ = true;
};

bool SameColour(const VTermColor& a, const VTermColor& b) {
  return a.rgb.red == b.rgb.red && a.rgb.green == b.rgb.green && a.rgb.blue == b.rgb.blue;
}

// Every visible cell and the cursor agree with the grid; the rows below the
// screen (on a larger terminal) are blank.
std::u32string CodePoints(std::string_view utf8) {
  std::u32string out;
  for (std::size_t i = 0; i < utf8.size();) {
    auto b = static_cast<uint8_t>(utf8[i]);
    int n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    char32_t c = n == 1 ? b : b & (0x7F >> n);
    for (int k = 1; k < n && i + static_cast<std::size_t>(k) < utf8.size(); ++k)
      c = (c << 6) | (static_cast<uint8_t>(utf8[i + static_cast<std::size_t>(k)]) & 0x3F);
    out.push_back(c);
    i += static_cast<std::size_t>(n);
  }
  return out;
}

// What a terminal must show for a PC cell: its own character where it has
// one (a wide one over two columns, its second column reading as none), its
// byte's glyph otherwise; a half of a wide character without the other shows
// as the stand-in byte (a first half) or a blank (a second half).
struct Expected {
  std::u32string chars;
  int width = 1;
  const Cell* colours = nullptr;  // the cell whose attribute it shows
};

Expected ExpectedAt(const CellGrid& grid, int row, int column, const RenderOptions& options) {
  const Cell& pc = grid.At(row, column);
  Expected e;
  e.colours = &pc;
  bool hidden = options.colours == ColourDepth::kMonochrome && (pc.attribute & 0x77) == 0;
  auto secondHalfAt = [&](int c) {
    return c <= grid.columns && grid.At(row, c).wide.kind == WideChar::Kind::kSecondHalf;
  };
  auto hiddenAt = [&](int c) {
    return options.colours == ColourDepth::kMonochrome && (grid.At(row, c).attribute & 0x77) == 0;
  };
  auto wideAt = [&](int c) {
    return c >= 1 && grid.At(row, c).wide.kind == WideChar::Kind::kWide && secondHalfAt(c + 1) &&
           !hiddenAt(c);
  };
  switch (pc.wide.kind) {
    case WideChar::Kind::kNarrow:
      e.chars = CodePoints(pc.wide.Utf8());
      break;
    case WideChar::Kind::kMarks:
      e.chars = U" " + CodePoints(pc.wide.Utf8());
      break;
    case WideChar::Kind::kWide:
      if (wideAt(column)) {
        e.chars = CodePoints(pc.wide.Utf8());
        e.width = 2;
      } else {
        e.chars = std::u32string(1, Cp437CodePoint(pc.character));
      }
      break;
    case WideChar::Kind::kSecondHalf:
      if (wideAt(column - 1)) {
        e.chars = std::u32string(1, char32_t(-1));
        e.colours = &grid.At(row, column - 1);
      } else {
        e.chars = U" ";
      }
      break;
    default:
      e.chars = std::u32string(1, Cp437CodePoint(pc.character));
  }
  if (hidden && e.chars[0] != char32_t(-1)) {
    e.chars = U" ";
    e.width = 1;
  }
  return e;
}

// Every visible cell and the cursor agree with the grid; the rows below the
// screen (on a larger terminal) are blank.
::testing::AssertionResult ShowsGrid(const Emulator& emulator, const CellGrid& grid,
                                     const RenderOptions& options, int terminalRows,
                                     int terminalColumns) {
  for (int row = 1; row <= terminalRows; ++row) {
    for (int column = 1; column <= terminalColumns; ++column) {
      VTermScreenCell cell = emulator.CellAt(row, column);
      std::u32string shown;
      for (int k = 0; k < VTERM_MAX_CHARS_PER_CELL && cell.chars[k] != 0; ++k) {
        shown.push_back(cell.chars[k]);
        if (cell.chars[k] == char32_t(-1)) break;
      }
      if (shown.empty()) shown = U" ";
      Expected expected{U" ", 1, nullptr};
      Pen pen;
      bool inside = row <= grid.rows && column <= grid.columns;
      if (inside) {
        expected = ExpectedAt(grid, row, column, options);
        pen = PenOfAttribute(expected.colours->attribute, options);
      }
      auto where = [&] {
        return ::testing::AssertionFailure() << "row " << row << " column " << column << ": ";
      };
      if (shown != expected.chars) {
        return where() << "shows U+" << std::hex << uint32_t(shown[0]) << " not U+"
                       << uint32_t(expected.chars[0]) << " (" << shown.size() << " and "
                       << expected.chars.size() << " code points)";
      }
      if (!inside) continue;
      // A wide character's second column has no colours of its own.
      if (shown[0] == char32_t(-1)) continue;
      if (cell.width != expected.width) return where() << "width " << int(cell.width);
      if (bool(cell.attrs.bold) != pen.bold || bool(cell.attrs.blink) != pen.blink) {
        return where() << "bold/blink " << cell.attrs.bold << cell.attrs.blink;
      }
      // Reverse video of two colours looks the same as the colours swapped,
      // so the colours are compared as they are seen.
      auto shownForeground = emulator.Resolved(cell.attrs.reverse ? cell.bg : cell.fg);
      auto shownBackground = emulator.Resolved(cell.attrs.reverse ? cell.fg : cell.bg);
      auto expectedForeground = pen.reverse ? emulator.Colour(pen.background, false)
                                            : emulator.Colour(pen.foreground, true);
      auto expectedBackground = pen.reverse ? emulator.Colour(pen.foreground, true)
                                            : emulator.Colour(pen.background, false);
      if (!SameColour(shownForeground, expectedForeground)) {
        return where() << "foreground not as SGR " << pen.foreground << "/" << pen.background
                       << (pen.reverse ? " reversed" : "");
      }
      if (!SameColour(shownBackground, expectedBackground)) {
        return where() << "background not as SGR " << pen.foreground << "/" << pen.background
                       << (pen.reverse ? " reversed" : "");
      }
    }
  }
  if (emulator.CursorVisible() != grid.cursorVisible) {
    return ::testing::AssertionFailure() << "cursor visible " << emulator.CursorVisible();
  }
  if (grid.cursorVisible) {
    VTermPos pos = emulator.Cursor();
    if (pos.row + 1 != grid.cursorRow || pos.col + 1 != grid.cursorColumn) {
      return ::testing::AssertionFailure() << "cursor at " << pos.row + 1 << "," << pos.col + 1
                                           << " not " << grid.cursorRow << "," << grid.cursorColumn;
    }
  }
  return ::testing::AssertionSuccess();
}

// All 256 characters and all 256 attributes, in a pattern.
CellGrid ShowcaseGrid() {
  CellGrid grid;
  for (int row = 1; row <= grid.rows; ++row) {
    for (int column = 1; column <= grid.columns; ++column) {
      int n = (row - 1) * grid.columns + (column - 1);
      grid.At(row, column) = {static_cast<uint8_t>(n % 256), static_cast<uint8_t>((n * 7) % 256)};
    }
  }
  grid.cursorRow = 13;
  grid.cursorColumn = 41;
  return grid;
}

class RendererVterm : public ::testing::TestWithParam<RenderOptions> {};

TEST_P(RendererVterm, FullFrameThenAFewChanges) {
  const RenderOptions options = GetParam();
  Emulator emulator(25, 80);
  TerminalModel terminal;
  CellGrid grid = ShowcaseGrid();
  emulator.Feed(RenderFrame(grid, terminal, options));
  ASSERT_TRUE(ShowsGrid(emulator, grid, options, 25, 80));

  // A few cells change, among them the last column and the bottom-right
  // corner (where a careless terminal scrolls), and the cursor moves.
  grid.At(1, 1) = {'T', 0x1E};
  grid.At(1, 2) = {0xCD, 0x1E};
  grid.At(7, 80) = {0xDB, 0x4F};
  grid.At(8, 1) = {0x01, 0x70};
  grid.At(25, 80) = {'Z', 0x87};
  grid.At(12, 33) = {'q', 0x02};
  grid.cursorRow = 25;
  grid.cursorColumn = 1;
  std::string second = RenderFrame(grid, terminal, options);
  EXPECT_LT(second.size(), 120u);
  emulator.Feed(second);
  EXPECT_TRUE(ShowsGrid(emulator, grid, options, 25, 80));
}

TEST_P(RendererVterm, ManyFramesOfRandomChangesStayTrue) {
  const RenderOptions options = GetParam();
  Emulator emulator(25, 80);
  TerminalModel terminal;
  CellGrid grid;
  std::mt19937 random(1988);
  auto pick = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  for (int frame = 0; frame < 60; ++frame) {
    int changes = pick(frame % 10 == 0 ? 400 : 12);
    for (int i = 0; i < changes; ++i) {
      int row = 1 + pick(25), column = 1 + pick(80);
      int length = 1 + pick(6);  // short runs, as text is written
      for (int c = column; c < column + length && c <= 80; ++c) {
        grid.At(row, c) = {static_cast<uint8_t>(pick(256)),
                           static_cast<uint8_t>(pick(4) == 0 ? pick(256) : 0x07)};
      }
    }
    grid.cursorVisible = pick(3) != 0;
    grid.cursorRow = 1 + pick(25);
    grid.cursorColumn = 1 + pick(80);
    emulator.Feed(RenderFrame(grid, terminal, options));
    ASSERT_TRUE(ShowsGrid(emulator, grid, options, 25, 80)) << "frame " << frame;
  }
}

// Frames of text in any script: characters the code page lacks, wide ones
// (whole, and halves left alone by a write over the other half), combining
// marks, marks alone; written over each other at random.
TEST_P(RendererVterm, FramesOfEveryScriptStayTrue) {
  const RenderOptions options = GetParam();
  Emulator emulator(25, 80);
  TerminalModel terminal;
  CellGrid grid;
  std::mt19937 random(19);
  auto pick = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  const char* narrow[] = {"\u0142", "\u0436", "\u03bb", "\u20ac", "e\u0301", "\u05d0", "\u03b2"};
  // No wide character with a combining mark: libvterm 0.1.4 spreads such a
  // one over the cells after it, as no terminal does.
  const char* wide[] = {"\u65e5", "\u304b", "\U0001F600", "\uAC00", "\uFF21"};
  for (int frame = 0; frame < 80; ++frame) {
    for (int i = pick(frame % 10 == 0 ? 200 : 10); i > 0; --i) {
      int row = 1 + pick(25), column = 1 + pick(80);
      auto attribute = static_cast<uint8_t>(pick(3) == 0 ? pick(256) : 0x07);
      for (int c = column, n = 1 + pick(6); n > 0 && c <= 80; --n, ++c) {
        Cell& cell = grid.At(row, c);
        switch (pick(6)) {
          case 0:
            cell = {static_cast<uint8_t>(pick(256)), attribute, {}};
            break;
          case 1:
            cell = {'?', attribute,
                    WideChar::Of(WideChar::Kind::kNarrow, narrow[pick(std::size(narrow))])};
            break;
          case 2:
            cell = {'?', attribute, WideChar::Of(WideChar::Kind::kMarks, "\u0308")};
            break;
          default:
            cell = {'?', attribute,
                    WideChar::Of(WideChar::Kind::kWide, wide[pick(std::size(wide))])};
            if (c < 80 && pick(8) != 0)
              grid.At(row, ++c) = {'?', attribute, WideChar::SecondHalf()};
        }
      }
      if (pick(4) == 0) grid.At(row, column) = {'?', 0x07, WideChar::SecondHalf()};
    }
    grid.cursorVisible = pick(3) != 0;
    grid.cursorRow = 1 + pick(25);
    grid.cursorColumn = 1 + pick(80);
    emulator.Feed(RenderFrame(grid, terminal, options));
    ASSERT_TRUE(ShowsGrid(emulator, grid, options, 25, 80)) << "frame " << frame;
  }
}

TEST_P(RendererVterm, LargerTerminalHasTheRestBlank) {
  const RenderOptions options = GetParam();
  Emulator emulator(30, 100);
  emulator.Feed("leftover text from the shell\r\n\x1b[31mred\x1b[m");
  TerminalModel terminal;
  terminal.columns = 100;
  terminal.rows = 30;
  CellGrid grid = ShowcaseGrid();
  emulator.Feed(RenderFrame(grid, terminal, options));
  EXPECT_TRUE(ShowsGrid(emulator, grid, options, 30, 100));
}

TEST_P(RendererVterm, ChildOutputStaysUntilWrittenOver) {
  const RenderOptions options = GetParam();
  Emulator emulator(25, 80);
  TerminalModel terminal;
  CellGrid grid = ShowcaseGrid();
  emulator.Feed(RenderFrame(grid, terminal, options));
  emulator.Feed("\x1b[m\x1b[5;1Hchild says hello");
  AssumeShown(grid, terminal);
  grid.At(6, 1) = {'!', 0x4E};
  emulator.Feed(RenderFrame(grid, terminal, options));
  VTermScreenCell h = emulator.CellAt(5, 7);
  EXPECT_EQ(h.chars[0], U's');  // "child says": still there
  EXPECT_EQ(emulator.CellAt(6, 1).chars[0], U'!');
  VTermPos cursor = emulator.Cursor();
  EXPECT_EQ(cursor.row + 1, grid.cursorRow);
  EXPECT_EQ(cursor.col + 1, grid.cursorColumn);
}

// Rows moving up and down as a whole, in regions of every size (as the
// viewer's and the editor's text scrolls under a fixed status row), with a
// few other changes in the same frames: the frames that scroll stay exact,
// also on a terminal wider and taller than the screen.
TEST_P(RendererVterm, ScrollingFramesStayTrue) {
  const RenderOptions options = GetParam();
  std::mt19937 random(2026);
  auto pick = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  auto randomRow = [&](CellGrid& grid, int row) {
    uint8_t attribute = static_cast<uint8_t>(pick(3) == 0 ? pick(256) : 0x1E);
    int length = pick(81);
    for (int column = 1; column <= 80; ++column) {
      grid.At(row, column) = {
          column <= length ? static_cast<uint8_t>(33 + pick(200)) : uint8_t{' '}, attribute};
    }
  };
  for (auto [rows, columns] : {std::pair{25, 80}, std::pair{30, 100}}) {
    Emulator emulator(rows, columns);
    TerminalModel terminal;
    terminal.rows = rows;
    terminal.columns = columns;
    CellGrid grid;
    for (int row = 1; row <= 25; ++row) randomRow(grid, row);
    emulator.Feed(RenderFrame(grid, terminal, options));
    int scrolled = 0;
    for (int frame = 0; frame < 80; ++frame) {
      int top = 1 + pick(24);
      int bottom = top + 1 + pick(25 - top);
      int by = 1 + pick(std::min(3, bottom - top));
      if (pick(2) == 0) by = -by;
      CellGrid next = grid;
      for (int row = top; row <= bottom; ++row) {
        int from = row + by;
        if (from >= top && from <= bottom) {
          for (int column = 1; column <= 80; ++column) next.At(row, column) = grid.At(from, column);
        } else {
          randomRow(next, row);
        }
      }
      for (int i = pick(4); i > 0; --i) next.At(1 + pick(25), 1 + pick(80)) = {'#', 0x4F};
      next.cursorVisible = pick(2) != 0;
      next.cursorRow = 1 + pick(25);
      next.cursorColumn = 1 + pick(80);
      grid = next;
      std::string bytes = RenderFrame(grid, terminal, options);
      if (bytes.find("\x1b[r") != std::string::npos) ++scrolled;
      emulator.Feed(bytes);
      ASSERT_TRUE(ShowsGrid(emulator, grid, options, rows, columns))
          << "frame " << frame << " rows " << top << "-" << bottom << " by " << by;
    }
    EXPECT_GT(scrolled, 20) << rows << "x" << columns;
  }
}

// One line scrolled into a text area of 24 rows above a status row costs the
// scroll and that line, not the whole area: the bytes one Down sends. A
// terminal without scroll regions, or that erases without the background
// colour, gets the cell changes instead, as exact.
TEST(RendererScroll, OneLineDownSendsTheScrollAndTheNewLine) {
  auto line = [](int n) {
    std::string text = "line " + std::to_string(n) + " ";
    while (text.size() < 60 + static_cast<std::size_t>(n % 19))
      text += static_cast<char>('a' + (text.size() * 7 + static_cast<std::size_t>(n)) % 26);
    return text;
  };
  struct Case {
    bool scrollRegions, eraseInBackground;
    std::size_t mostBytes;
  } cases[] = {{true, true, 100}, {false, true, 2000}, {true, false, 200}, {false, false, 2500}};
  for (const Case& c : cases) {
    RenderOptions options;
    options.scrollRegions = c.scrollRegions;
    options.eraseInBackground = c.eraseInBackground;
    Emulator emulator(25, 80);
    TerminalModel terminal;
    CellGrid grid;
    grid.cursorVisible = false;
    auto show = [&](int top) {
      for (int row = 1; row <= 24; ++row) {
        std::string text = line(top + row - 1);
        for (int column = 1; column <= 80; ++column)
          grid.At(row, column) = {
              column <= static_cast<int>(text.size())
                  ? static_cast<uint8_t>(text[static_cast<std::size_t>(column - 1)])
                  : uint8_t{' '},
              0x83};
      }
      for (int column = 1; column <= 80; ++column) grid.At(25, column) = {'-', 0x38};
    };
    show(1);
    emulator.Feed(RenderFrame(grid, terminal, options));
    // Down three times, then up again: the line comes in at the top.
    for (int top : {2, 3, 4, 3}) {
      show(top);
      std::string bytes = RenderFrame(grid, terminal, options);
      emulator.Feed(bytes);
      ASSERT_TRUE(ShowsGrid(emulator, grid, options, 25, 80)) << top;
      EXPECT_LE(bytes.size(), c.mostBytes) << top << " " << c.scrollRegions << c.eraseInBackground;
      // A scroll ends by setting the region back to the whole screen.
      EXPECT_EQ(bytes.find("\x1b[r") != std::string::npos, c.scrollRegions) << top;
    }
  }
}

std::string DepthName(const ::testing::TestParamInfo<RenderOptions>& param) {
  static const char* const kNames[] = {"Sixteen", "Eight", "Monochrome"};
  return std::string(kNames[static_cast<int>(param.param.colours)]) +
         (param.param.blinkingTopBit ? "Blinking" : "");
}

INSTANTIATE_TEST_SUITE_P(Depths, RendererVterm,
                         ::testing::Values(RenderOptions{ColourDepth::kSixteen, false},
                                           RenderOptions{ColourDepth::kSixteen, true},
                                           RenderOptions{ColourDepth::kEight, false},
                                           RenderOptions{ColourDepth::kMonochrome, false}),
                         DepthName);

}  // namespace
}  // namespace tavik
