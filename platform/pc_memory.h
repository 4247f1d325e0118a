// The PC's memory that the programs read and write: the text video memory and
// the BIOS data area bytes the screen, keyboard and display detection use.
// Knows nothing of terminals; the front end draws from it.
#pragma once

#include <array>
#include <cstdint>

#include "platform/wide_char.h"

namespace tavik {

inline constexpr uint16_t kColourSegment = 0xB800;
inline constexpr uint16_t kMonochromeSegment = 0xB000;
inline constexpr int kScreenColumns = 80;
inline constexpr int kScreenRows = 25;
inline constexpr int kVideoBytes = 4096;  // 80 x 25 cells of character and attribute, and 96 more

// Offsets in the BIOS data area (segment 0x0040).
inline constexpr int kBiosEquipment = 0x10;  // word
inline constexpr int kBiosShiftState =
    0x17;  // 0x01 right Shift, 0x02 left Shift, 0x04 Ctrl, 0x08 Alt
inline constexpr int kBiosVideoMode = 0x49;
inline constexpr int kBiosColumns = 0x4A;       // word
inline constexpr int kBiosCursorColumn = 0x50;  // page 0, 0-based
inline constexpr int kBiosCursorRow = 0x51;
inline constexpr int kBiosCursorEnd = 0x60;    // last scan line of the cursor shape
inline constexpr int kBiosCursorStart = 0x61;  // first scan line; bit 5 set hides the cursor
inline constexpr int kBiosEgaInfo = 0x87;      // and 0x88

inline constexpr uint8_t kShiftRight = 0x01;
inline constexpr uint8_t kShiftLeft = 0x02;
inline constexpr uint8_t kShiftCtrl = 0x04;
inline constexpr uint8_t kShiftAlt = 0x08;

struct PcMemory {
  std::array<uint8_t, kVideoBytes> video{};
  std::array<uint8_t, 256> biosData{};
  uint16_t videoSegment = kColourSegment;
  // Bells rung since start; the front end sounds one for each new count.
  uint32_t bellCount = 0;
  // 1 for each cell (row by row) the screen layer has written since the front
  // end last drew, even with what the cell held already: where a child
  // program's output still shows on the terminal, such a write must reach it.
  // kWrittenAside where the write draws no eye (the clock), so that a
  // terminal smaller than the screen does not move its window to it.
  std::array<uint8_t, kScreenColumns * kScreenRows> cellWritten{};
  static constexpr uint8_t kWrittenAside = 2;
  // Beside each cell (row by row), the character it stands for when that is
  // more than its byte: text from a UTF-8 file that code page 437 has no
  // glyph for. The byte stays the stand-in that every rule of the screen
  // sees; writing a byte into a cell clears this.
  std::array<WideChar, kScreenColumns * kScreenRows> wide{};
  // How many of the screen's rows the user's terminal shows at once, row 25
  // always among them: fewer than 25 on a small terminal (the front end keeps
  // it), so that a pager can make its pages as long as what is seen.
  int shownRows = kScreenRows;

  uint8_t CharacterAt(int row, int column) const { return video[CellOffset(row, column)]; }
  uint8_t AttributeAt(int row, int column) const { return video[CellOffset(row, column) + 1]; }
  // Row and column 1-based screen coordinates.
  static int CellOffset(int row, int column) {
    return ((row - 1) * kScreenColumns + (column - 1)) * 2;
  }

  uint16_t BiosWord(int offset) const {
    return static_cast<uint16_t>(biosData[static_cast<std::size_t>(offset)] |
                                 (biosData[static_cast<std::size_t>(offset) + 1] << 8));
  }
  void SetBiosWord(int offset, uint16_t value) {
    biosData[static_cast<std::size_t>(offset)] = static_cast<uint8_t>(value & 0xFF);
    biosData[static_cast<std::size_t>(offset) + 1] = static_cast<uint8_t>(value >> 8);
  }
  uint8_t Bios(int offset) const { return biosData[static_cast<std::size_t>(offset)]; }
  void SetBios(int offset, uint8_t value) { biosData[static_cast<std::size_t>(offset)] = value; }

  bool CursorHidden() const { return (Bios(kBiosCursorStart) & 0x20) != 0; }
};

// Fills the memory as a PC that has just started in text mode: colour mode 3
// at 0xB800, or monochrome mode 7 at 0xB000; a blank screen in light grey on
// black, the cursor at the top-left corner in its normal shape.
void InitPcMemory(PcMemory& memory, bool monochrome);

}  // namespace tavik
