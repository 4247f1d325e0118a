// The hosted screen as the PC shows it.
#include "platform/linux/screen_projection.h"

#include <algorithm>
#include <array>

#include "platform/cp437.h"

namespace tavik {

namespace {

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
    const Rgb& pc = kPcPalette[kAnsiToPc[static_cast<std::size_t>(index & 7)] | (index & 8)];
    return pc;
  }
  if (index >= 232) {
    int grey = 8 + 10 * (index - 232);
    return {grey, grey, grey};
  }
  constexpr std::array<int, 6> kLevels = {0, 95, 135, 175, 215, 255};
  index -= 16;
  return {kLevels[static_cast<std::size_t>(index / 36)],
          kLevels[static_cast<std::size_t>(index / 6 % 6)],
          kLevels[static_cast<std::size_t>(index % 6)]};
}

}  // namespace

void ProjectIntoVideoMemory(const ScreenGrid& grid, VTermPos cursor, bool cursorVisible,
                            PcMemory& memory) {
  int rows = grid.Rows(), columns = grid.Columns();
  for (int row = 0; row < kScreenRows; ++row) {
    for (int column = 0; column < kScreenColumns; ++column) {
      uint8_t character = ' ';
      uint8_t attribute = 0x07;
      if (row < rows && column < columns) {
        const ScreenCell& cell = grid.Cell(row, column);
        uint32_t c = cell.chars[0];
        character = (c == 0 || c == kWideRight) ? ' ' : NearestCp437(static_cast<char32_t>(c));
        const VTermColor &fg = cell.fg, &bg = cell.bg;
        uint8_t foreground = 7, background = 0;
        if (!VTERM_COLOR_IS_DEFAULT_FG(&fg)) {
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
            background = kAnsiToPc[static_cast<std::size_t>(bg.indexed.idx & 7)];
          } else {
            background = NearestPcColour(RgbOf(bg), 8);
          }
        }
        if (cell.attrs.bold && foreground < 8) foreground = static_cast<uint8_t>(foreground | 8);
        if (cell.attrs.reverse) std::swap(foreground, background), foreground &= 7;
        attribute = static_cast<uint8_t>((background & 7) << 4 | (foreground & 15) |
                                         (cell.attrs.blink ? 0x80 : 0));
      }
      std::size_t offset = static_cast<std::size_t>(PcMemory::CellOffset(row + 1, column + 1));
      memory.video[offset] = character;
      memory.video[offset + 1] = attribute;
    }
  }
  memory.SetBios(kBiosCursorRow, static_cast<uint8_t>(std::clamp(cursor.row, 0, kScreenRows - 1)));
  memory.SetBios(kBiosCursorColumn,
                 static_cast<uint8_t>(std::clamp(cursor.col, 0, kScreenColumns - 1)));
  uint8_t start = memory.Bios(kBiosCursorStart);
  memory.SetBios(kBiosCursorStart,
                 static_cast<uint8_t>(cursorVisible ? (start & ~0x20) : (start | 0x20)));
}

uint8_t NearestCp437(char32_t codePoint) {
  if (codePoint >= 0x20 && codePoint < 0x7F) return static_cast<uint8_t>(codePoint);
  if (codePoint >= 0x80) {
    if (auto byte = Cp437FromCodePoint(codePoint)) return *byte;
  }
  // Latin letters with accents the code page lacks: the letter alone.
  static constexpr std::string_view kLatin1 =
      "AAAAAAACEEEEIIIIDNOOOOOxOUUUUYTsaaaaaaaceeeeiiiidnooooo/ouuuuyty";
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
      return '?';
  }
}

}  // namespace tavik
