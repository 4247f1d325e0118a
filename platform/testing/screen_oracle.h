// A terminal for tests, to see what a program's bytes really show. Fed the
// bytes a program sends (parsed by libvterm's state machine, as a terminal
// parses them) and resized like a terminal, it holds every cell as the user
// sees it: the glyph, the colours after reverse video, bold and blink. Cells
// that an erase or a scroll blanks take the current background colour and
// nothing else (back-colour erase: no reverse, no bold), as xterm, tmux and
// the Linux console do; on a terminal without back-colour erase a blank
// erased in any background but the terminal's own has a colour nobody can
// know, and matches no intended cell.
//
// The intended screen is read from PC cells by the oracle's own rules (the
// PC colours as the 16, 8 or no colours of each output profile), so that a
// frame maker is checked against a reference, not against itself. Knows
// nothing of the renderer's sequences or of its model of the terminal.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/renderer.h"

namespace tavik {

// Colour values of a shown cell besides the palette's 0-255.
inline constexpr int kTerminalForeground = -1;  // the terminal's own colours
inline constexpr int kTerminalBackground = -2;
inline constexpr int kUnknownColour = -3;  // what an erase left that no terminal promises
inline constexpr char32_t kUnknownGlyph = 0xFFFF;

// One cell as it shows: its character and the combining marks on it (the
// second column of a wide character shows as kRightHalf, in its colours). A
// blank shows only its background: its foreground, bold and blink are not kept.
inline constexpr char32_t kRightHalf = 0xFFFE;
struct ShownCell {
  char32_t glyph = U' ';
  int foreground = kTerminalForeground;
  int background = kTerminalBackground;
  bool bold = false;
  bool blink = false;
  std::array<char32_t, 3> marks{};
  bool operator==(const ShownCell&) const = default;
};

struct ShownScreen {
  int columns = 0;
  int rows = 0;
  std::vector<ShownCell> cells;  // row by row
  int cursorRow = 1;             // 1-based
  int cursorColumn = 1;
  bool cursorVisible = true;

  ShownCell& At(int row, int column) {
    return cells[static_cast<std::size_t>((row - 1) * columns + (column - 1))];
  }
  const ShownCell& At(int row, int column) const {
    return cells[static_cast<std::size_t>((row - 1) * columns + (column - 1))];
  }
};

// How a terminal takes what it is sent, and how the program meant its PC
// cells to show on it: one of the programs' output profiles.
struct TerminalProfile {
  ColourDepth colours = ColourDepth::kSixteen;
  bool blinkingTopBit = false;  // the attribute's top bit blinks (else: bright background)
  bool backColourErase = true;  // terminfo's bce
  // The bytes each code page 437 character is sent as; null: its UTF-8 glyph.
  const std::array<std::string, 256>* glyphs = nullptr;
  bool utf8 = true;  // false: the terminal takes each byte as a Latin-1 character
};

class ScreenOracle {
 public:
  explicit ScreenOracle(int columns = kScreenColumns, int rows = kScreenRows,
                        const TerminalProfile& profile = {});
  ~ScreenOracle();
  ScreenOracle(const ScreenOracle&) = delete;
  ScreenOracle& operator=(const ScreenOracle&) = delete;

  void Feed(std::string_view bytes);
  // A new size, as a terminal window is resized: what fits stays, the rest
  // is blank in the terminal's own colours.
  void Resize(int columns, int rows);
  // Another program has written on the screen shown now: no cell of it is known.
  void Forget();

  int Columns() const;
  int Rows() const;
  bool OnAlternateScreen() const;
  ShownCell At(int row, int column) const;  // 1-based
  ShownScreen Screen() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// A PC cell as the profile means it to show, taken alone: a half of a wide
// character shows as its stand-in byte (the first) or a blank (the second).
ShownCell IntendedCell(const Cell& cell, const TerminalProfile& profile);
// What a terminal of `columns` x `rows` is meant to show for the grid: the
// grid at its top-left corner and blanks in the terminal's own colours beside
// and below it; a terminal smaller than the grid shows what fits above the
// hint (kTooSmallHint, in reverse video) on its last row. The cursor shows
// where the grid has it, when that cell is on the terminal.
ShownScreen IntendedScreen(const CellGrid& grid, const TerminalProfile& profile, int columns,
                           int rows);

// Empty when `shown` is `meant` in every cell and in the cursor; otherwise a
// readable account of the rows that differ. Cells whose flag in `skip` (row by
// row over `meant`; may be empty) is set are not compared.
std::string DiffScreens(const ShownScreen& shown, const ShownScreen& meant,
                        std::span<const uint8_t> skip = {});

// Bytes as C escapes ("\e[7mAB\e[K"), so that a failure shows the sequences sent.
std::string EscapedBytes(std::string_view bytes);

}  // namespace tavik
