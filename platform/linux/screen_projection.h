// A hosted program's screen as the PC shows it, for a pop-up over it: the
// top-left 80 x 25 cells, each character as the code page 437 byte of the
// same glyph (else the nearest), colours as the nearest of the PC's
// attributes, and the BIOS cursor. Knows nothing of libvterm's state or of
// the terminal.
#pragma once

#include <cstdint>

#include "platform/linux/screen_grid.h"
#include "platform/pc_memory.h"

namespace tavik {

// Fills video memory from `grid`; the BIOS cursor at `cursor` (0-based),
// hidden when `cursorVisible` is false.
void ProjectIntoVideoMemory(const ScreenGrid& grid, VTermPos cursor, bool cursorVisible,
                            PcMemory& memory);

// The code page 437 byte that shows a character, or the nearest: a letter
// without its accent, a line-drawing character of the same shape, else '?'.
uint8_t NearestCp437(char32_t codePoint);

}  // namespace tavik
