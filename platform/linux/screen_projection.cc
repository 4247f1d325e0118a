// The hosted screen as the PC shows it.
#include "platform/linux/screen_projection.h"

#include <algorithm>
#include <array>
#include <string>

#include "platform/cp437.h"
#include "platform/text_encoding.h"
#include "platform/wide_char.h"

namespace tavik {

namespace {

// ANSI numbers have red in bit 0 and blue in bit 2, the PC the reverse: ANSI 1, red, becomes 4,
// while 2, green, stays.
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

// Compares squared distances over the first `count` palette entries; a tie keeps the lower number.
// For {0, 0, 95} black is 9025 away and blue 5625, so the result is 1.
uint8_t NearestPcColour(Rgb colour, int count) {
  int best = 0;
  long bestDistance = -1;
  for (int i = 0; i < count; ++i) {
    const Rgb& p = kPcPalette[static_cast<std::size_t>(i)];
    long distance = (colour.r - p.r) * (colour.r - p.r) + (colour.g - p.g) * (colour.g - p.g) +
                    (colour.b - p.b) * (colour.b - p.b);
    if (bestDistance < 0 || distance < bestDistance) {
      best = i;
      bestDistance = distance;
    }
  }
  return static_cast<uint8_t>(best);
}

// The colour of xterm's 256-colour palette (or a direct one) as red, green, blue.
Rgb RgbOf(const VTermColor& colour) {
  if (!VTERM_COLOR_IS_INDEXED(&colour)) return {colour.rgb.red, colour.rgb.green, colour.rgb.blue};
  int index = colour.indexed.idx;
  if (index < 16) {
    // Bit 3, the bright half, is carried over unchanged: index 9 gives entry 12, light red.
    const Rgb& pc = kPcPalette[kAnsiToPc[static_cast<std::size_t>(index & 7)] | (index & 8)];
    return pc;
  }
  if (index >= 232) {
    // The grey ramp runs from 8 at index 232 to 238 at index 255.
    int grey = 8 + 10 * (index - 232);
    return {grey, grey, grey};
  }
  constexpr std::array<int, 6> kLevels = {0, 95, 135, 175, 215, 255};
  // The rest is a 6 x 6 x 6 cube with red as the highest digit: 208 less 16 is 192, whose digits
  // 5, 2, 0 give {255, 135, 0}.
  index -= 16;
  return {kLevels[static_cast<std::size_t>(index / 36)],
          kLevels[static_cast<std::size_t>(index / 6 % 6)],
          kLevels[static_cast<std::size_t>(index % 6)]};
}

// The PC attribute nearest to a cell's colours, bold, reverse and blink.
uint8_t AttributeOf(const ScreenCell& cell) {
  const VTermColor &fg = cell.fg, &bg = cell.bg;
  // Light grey on black stands for the terminal's default colours.
  uint8_t foreground = 7, background = 0;
  if (!VTERM_COLOR_IS_DEFAULT_FG(&fg)) {
    // The sixteen basic colours go through the table rather than by distance, so that each keeps
    // its exact number.
    if (VTERM_COLOR_IS_INDEXED(&fg) && fg.indexed.idx < 16) {
      int index = fg.indexed.idx;
      foreground =
          static_cast<uint8_t>(kAnsiToPc[static_cast<std::size_t>(index & 7)] | (index & 8));
    } else {
      foreground = NearestPcColour(RgbOf(fg), 16);
    }
  }
  if (!VTERM_COLOR_IS_DEFAULT_BG(&bg)) {
    if (VTERM_COLOR_IS_INDEXED(&bg) && bg.indexed.idx < 16) {
      // A background has three bits, as the fourth is the blink bit, so a bright one takes its
      // dark shade: index 12 becomes 1, blue.
      background = kAnsiToPc[static_cast<std::size_t>(bg.indexed.idx & 7)];
    } else {
      background = NearestPcColour(RgbOf(bg), 8);
    }
  }
  // Bold shows as the bright half of the palette: 4 becomes 12.
  if (cell.attrs.bold && foreground < 8) foreground = static_cast<uint8_t>(foreground | 8);
  // The swap comes after bold, so the brightness moves to the background and is masked off there.
  // Bold light grey on blue, 15 on 1, reversed becomes 1 on 7, or 0x71.
  if (cell.attrs.reverse) std::swap(foreground, background), foreground &= 7;
  // Yellow, 14, on blue, 1, packs to 0x1E, and to 0x9E when blinking.
  return static_cast<uint8_t>((background & 7) << 4 | (foreground & 15) |
                              (cell.attrs.blink ? 0x80 : 0));
}

// What a cell shows beside its byte: nothing when the byte is exactly its
// character; else the character with its marks (as many as a WideChar
// holds whole), over two columns when the cell is the first of a wide one.
WideChar OwnCharacter(const ScreenCell& cell, uint8_t byte) {
  char32_t base = static_cast<char32_t>(cell.chars[0]);
  // Any combining mark rules out the short way, since a single byte cannot show it.
  if (cell.chars[1] == 0 && Cp437GivesBack(byte, base)) return {};
  std::string utf8;
  AppendUtf8(utf8, base);
  for (std::size_t i = 1; i < cell.chars.size() && cell.chars[i] != 0; ++i) {
    std::string mark;
    AppendUtf8(mark, static_cast<char32_t>(cell.chars[i]));
    // Stops at the first mark that does not fit, so no UTF-8 sequence is cut and no later mark is
    // added out of turn.
    if (utf8.size() + mark.size() > WideChar::kMostBytes) break;
    utf8 += mark;
  }
  using Kind = WideChar::Kind;
  // The cell's recorded width decides first; a base that takes no column of its own is kept as
  // marks.
  Kind kind = cell.width == 2 ? Kind::kWide : ColumnsOf(base) == 0 ? Kind::kMarks : Kind::kNarrow;
  return WideChar::Of(kind, utf8);
}

}  // namespace

void ProjectIntoVideoMemory(const ScreenGrid& grid, VTermPos cursor, bool cursorVisible,
                            PcMemory& memory) {
  int rows = grid.Rows(), columns = grid.Columns();
  // Every PC cell is written, even where the grid is smaller: on a 60-column screen, columns 60 to
  // 79 become grey-on-black spaces.
  for (int row = 0; row < kScreenRows; ++row) {
    for (int column = 0; column < kScreenColumns; ++column) {
      std::size_t index = static_cast<std::size_t>(row * kScreenColumns + column);
      std::size_t offset = static_cast<std::size_t>(PcMemory::CellOffset(row + 1, column + 1));
      uint8_t character = ' ';
      uint8_t attribute = 0x07;
      WideChar wide;
      if (row < rows && column < columns) {
        const ScreenCell& cell = grid.Cell(row, column);
        uint32_t c = cell.chars[0];
        attribute = AttributeOf(cell);
        // This test must come before the one for a nonzero character, or the marker would be
        // looked up as a code point.
        if (c == kWideRight) {
          // The second column of a wide character shows in the first one's colours.
          character = kStandIn;
          wide = WideChar::SecondHalf();
          // Columns are filled from left to right and each cell is a character byte followed by
          // its attribute, so offset - 1 is the left half's attribute, already written.
          if (column > 0 && grid.Cell(row, column - 1).width == 2)
            attribute = memory.video[offset - 1];
        } else if (c != 0) {
          character = NearestCp437(static_cast<char32_t>(c));
          wide = OwnCharacter(cell, character);
        }
      }
      memory.video[offset] = character;
      memory.video[offset + 1] = attribute;
      // Written for plain cells too, so that an empty value replaces what an earlier projection
      // left.
      memory.wide[index] = wide;
    }
  }
  // The hosted screen may be larger than the PC's: a cursor on row 40 is held at row 24.
  memory.SetBios(kBiosCursorRow, static_cast<uint8_t>(std::clamp(cursor.row, 0, kScreenRows - 1)));
  memory.SetBios(kBiosCursorColumn,
                 static_cast<uint8_t>(std::clamp(cursor.col, 0, kScreenColumns - 1)));
  // Bit 5 of the cursor's start line hides it on a PC; the other bits, which hold its shape, are
  // kept.
  uint8_t start = memory.Bios(kBiosCursorStart);
  memory.SetBios(kBiosCursorStart,
                 static_cast<uint8_t>(cursorVisible ? (start & ~0x20) : (start | 0x20)));
}

// Tries an exact match first and then ever rougher likenesses. Control characters, 0x7F among
// them, match nothing and end as '?'.
uint8_t NearestCp437(char32_t codePoint) {
  if (codePoint >= 0x20 && codePoint < 0x7F) return static_cast<uint8_t>(codePoint);
  if (codePoint >= 0x80) {
    if (auto byte = Cp437FromCodePoint(codePoint)) return *byte;
  }
  // Latin letters with accents the code page lacks: the letter alone.
  static constexpr std::string_view kLatin1 =
      "AAAAAAACEEEEIIIIDNOOOOOxOUUUUYTsaaaaaaaceeeeiiiidnooooo/ouuuuyty";
  // The string has one letter for each code point from 0xC0 to 0xFF, 64 in all: 0xC3 is at index
  // 3, an A. The lookup above comes first, so an accented letter the code page has keeps its
  // accent.
  if (codePoint >= 0xC0 && codePoint <= 0xFF) {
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
      // In code page 437, 0xC4 is the light horizontal line, 0xB3 the vertical one, and 0xDA,
      // 0xBF, 0xC0 and 0xD9 the four corners.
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
    // One cell holds one byte, so an ellipsis becomes a single full stop and the columns after it
    // stay in place.
    case U'…':
      return '.';
    default:
      return '?';
  }
}

}  // namespace tavik
