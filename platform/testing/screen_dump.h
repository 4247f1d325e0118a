// Whole-screen dumps for one-line screen assertions.
#pragma once

#include <string>

#include "platform/pc_memory.h"

namespace tavik {

// Row `row` (1-based) as its 80 characters, trailing blanks removed.
std::string ScreenRow(const PcMemory& memory, int row);
// Row `row` as UTF-8, as a terminal shows it: each cell's character (what it
// holds beside its byte, else its byte's glyph), a wide character once,
// trailing blanks removed.
std::string ShownRow(const PcMemory& memory, int row);
// All 25 rows, trailing blanks removed, each ended by '\n'; blank rows at the
// bottom left out.
std::string ScreenText(const PcMemory& memory);
// The attributes of a row as two hexadecimal digits a cell, cells separated
// by nothing: "0707...".
std::string AttributeRow(const PcMemory& memory, int row);
// Text and attributes of the whole screen: each row's text, then a line of its
// attributes written as runs "83x80" (attribute x count).
std::string ScreenDump(const PcMemory& memory);

}  // namespace tavik
