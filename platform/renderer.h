// Turns a grid of PC cells (code page 437 characters with attribute bytes,
// and a cursor) into the bytes that make a terminal show it, given what the
// terminal is known to show already: only what changed is sent, in short
// sequences. Knows nothing of file descriptors, of the PC's memory layout
// beyond GridOfScreen, or of where the grid came from.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/pc_memory.h"
#include "platform/wide_char.h"

namespace tavik {

struct Cell {
  uint8_t character = ' ';
  uint8_t attribute = 0x07;
  // The character the cell stands for when that is more than its byte; a
  // wide one's second half is sent with its first, in the first's colours.
  WideChar wide{};
  // Byte for byte: a cell holds no padding, and what it does not use is zero
  // (a cell that differs only there is merely painted again).
  bool operator==(const Cell& other) const { return std::memcmp(this, &other, sizeof(Cell)) == 0; }
};
static_assert(sizeof(Cell) == 2 + sizeof(WideChar) && sizeof(WideChar) == 2 + WideChar::kMostBytes);

// What is to be shown: cells row by row, and the cursor (1-based).
struct CellGrid {
  int columns = kScreenColumns;
  int rows = kScreenRows;
  std::vector<Cell> cells = std::vector<Cell>(kScreenColumns * kScreenRows);
  int cursorColumn = 1;
  int cursorRow = 1;
  bool cursorVisible = true;

  Cell& At(int row, int column) {
    return cells[static_cast<std::size_t>((row - 1) * columns + (column - 1))];
  }
  const Cell& At(int row, int column) const {
    return cells[static_cast<std::size_t>((row - 1) * columns + (column - 1))];
  }
};

// The 80 x 25 screen of the PC's video memory with the BIOS cursor.
CellGrid GridOfScreen(const PcMemory& memory);

enum class ColourDepth {
  kSixteen,     // the 16 PC colours as the terminal's 8 colours and their bright forms
  kEight,       // bright foregrounds become bold; bright backgrounds are dropped
  kMonochrome,  // only normal, bright and reverse
};

struct RenderOptions {
  ColourDepth colours = ColourDepth::kSixteen;
  // The attribute's top bit blinks instead of brightening the background.
  bool blinkingTopBit = false;
  // The SGR parameters the terminal takes for each colour (0-7, then the
  // bright 8-15), as foreground and as background; where one is empty the
  // usual 30-37, 90-97, 40-47 or 100-107 is sent.
  std::array<std::string, 16> foregroundCodes{};
  std::array<std::string, 16> backgroundCodes{};
  // What each character is sent as, one column each; null: its UTF-8 glyph.
  const std::array<std::string, 256>* glyphs = nullptr;
  // Where `glyphs` is set (a locale that is not UTF-8): a cell's own
  // one-column character (its UTF-8) in the locale's character set, or empty
  // where the set lacks it and the cell's byte is sent. Unset: always the byte.
  std::function<std::string(std::string_view)> wideInLocale{};
  // The terminal blanks erased cells in the current background colour (as
  // nearly all do: terminfo's bce), so a row's trailing blanks can be erased
  // in one sequence instead of written one by one.
  bool eraseInBackground = true;
  // The terminal can scroll a region of rows (DECSTBM), so rows that moved as
  // a whole go as a scroll and the rows that came in.
  bool scrollRegions = true;
  // Frames may keep a return point in the terminal's saved cursor (ESC 7);
  // not while another program's saved cursor is there.
  bool useSavedCursor = true;
  // The PC's ordinary text (light grey on black, attribute 07) is shown in
  // the terminal's own colours: for a screen that stays among a shell's
  // output, which a light terminal would otherwise show as a black block.
  bool ordinaryTextInOwnColours = false;
};

// The graphic rendition the terminal has: SGR colour codes and flags.
struct Pen {
  int foreground = 39;  // 30-37, 90-97, or 39 the terminal's own
  int background = 49;  // 40-47, 100-107, or 49
  bool bold = false;
  bool blink = false;
  bool reverse = false;
  bool operator==(const Pen&) const = default;
};

// What the terminal is known to show. A fresh model knows nothing, so the
// first frame clears the terminal and paints every cell.
struct TerminalModel {
  int columns = kScreenColumns;  // the terminal's size, as last reported
  int rows = kScreenRows;

  bool painted = false;  // false: the next frame clears and paints all
  int paintedColumns = 0;
  int paintedRows = 0;
  std::vector<Cell> cells;         // of the grid last painted
  std::vector<uint8_t> cellKnown;  // 1 where cells[i] is on the terminal
  // 1 where what a child program printed may still show (after AssumeShown).
  std::vector<uint8_t> childOutput;
  // What a child printed beside and below the screen (or over the hint) may
  // still show; it is wiped once the screen's cells no longer show any of it.
  bool childOutputAround = false;
  // What stands beside and below the screen belongs to another program
  // (a pop-up draws over it): it stays until the terminal is cleared.
  bool keepAround = false;
  // Where it is sized (while a pop-up draws over another program's screen):
  // 1 for each cell a frame has sent, whether or not it changed in `cells`,
  // since the terminal may have shown the program's own colours there.
  std::vector<uint8_t> sent;
  std::optional<Pen> pen;
  std::optional<int> cursorColumn;  // where the terminal's cursor stands
  std::optional<int> cursorRow;
  std::optional<bool> cursorVisible;
};

// The line shown below the screen when the terminal is smaller than it.
inline constexpr const char* kTooSmallHint =
    "Make this terminal at least 80x25 to see the whole screen";

// The bytes of one frame that bring the terminal from `terminal` to `screen`;
// `terminal` then describes the result. Empty when nothing changed. A
// terminal smaller than the grid shows what fits and the hint on its last
// row; a change of size paints everything again.
std::string RenderFrame(const CellGrid& screen, TerminalModel& terminal,
                        const RenderOptions& options);

// The next frame clears the terminal and paints everything.
void ForgetTerminal(TerminalModel& terminal);
// The terminal is taken to show `screen` already (after a child program ran,
// whose output stays until the program writes over it), its wide characters
// as the frames under `options` would show them; only the pen and the
// cursor are unknown.
void AssumeShown(const CellGrid& screen, TerminalModel& terminal,
                 const RenderOptions& options = {});

// `written` holds 1 for each cell (row by row) written since the last frame,
// even with what it held already. Where a child's output may still show, such
// a cell is painted again by the next frame; the frame that leaves no cell
// showing the child's output also blanks the terminal beside and below the
// screen (and puts the hint back on a small terminal).
void ForgetOverwritten(TerminalModel& terminal, std::span<const uint8_t> written);

// A row of the PC's screen as text, as the frames would show it (the
// characters only), up to its last cell that is not blank and at most
// `columns` cells: what is written on the terminal's normal screen, a line
// of output among others.
std::string RowAsText(const PcMemory& memory, int row, int columns, const RenderOptions& options);

// The pen that shows a PC attribute.
Pen PenOfAttribute(uint8_t attribute, const RenderOptions& options);

}  // namespace tavik
