// Whole-screen dumps for one-line screen assertions.
#include "platform/testing/screen_dump.h"

#include <cstdio>

#include "platform/cp437.h"

namespace tavik {

// The bytes are kept as they are in code page 437, not turned into UTF-8. Only the space character
// is trimmed, so another byte that looks blank stays at the end; a row of spaces gives an empty
// string.
std::string ScreenRow(const PcMemory& memory, int row) {
  std::string text;
  for (int column = 1; column <= kScreenColumns; ++column)
    text.push_back(static_cast<char>(memory.CharacterAt(row, column)));
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

std::string ShownRow(const PcMemory& memory, int row) {
  std::string text;
  for (int column = 1; column <= kScreenColumns; ++column) {
    const WideChar& w =
        memory.wide[static_cast<std::size_t>((row - 1) * kScreenColumns + column - 1)];
    // The first half has already added the whole wide character, so its second cell must add
    // nothing.
    if (w.kind == WideChar::Kind::kSecondHalf) continue;
    if (w.Empty() || w.kind == WideChar::Kind::kNotUtf8)
      text += Cp437Glyph(memory.CharacterAt(row, column));
    else
      text += w.Utf8();
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

std::string ScreenText(const PcMemory& memory) {
  std::string text;
  // Searching up from the bottom drops only the blank rows below the last text: text in rows 1 and
  // 3 gives three lines, the second one empty.
  int last = kScreenRows;
  while (last > 0 && ScreenRow(memory, last).empty()) --last;
  for (int row = 1; row <= last; ++row) text += ScreenRow(memory, row) + "\n";
  return text;
}

std::string AttributeRow(const PcMemory& memory, int row) {
  std::string text;
  char hex[3];
  for (int column = 1; column <= kScreenColumns; ++column) {
    std::snprintf(hex, sizeof hex, "%02X", memory.AttributeAt(row, column));
    text += hex;
  }
  return text;
}

std::string ScreenDump(const PcMemory& memory) {
  std::string dump;
  char run[16];
  for (int row = 1; row <= kScreenRows; ++row) {
    dump += ScreenRow(memory, row) + "\n";
    int column = 1;
    while (column <= kScreenColumns) {
      uint8_t attribute = memory.AttributeAt(row, column);
      int count = 0;
      while (column <= kScreenColumns && memory.AttributeAt(row, column) == attribute) {
        ++count;
        ++column;
      }
      // The row's text has just ended in a newline, so the first run gets no space before it and
      // later ones do: 70 cells of 07 and 10 of 70 give "07x70 70x10".
      std::snprintf(run, sizeof run, "%s%02Xx%d", dump.back() == '\n' ? "" : " ", attribute, count);
      dump += run;
    }
    dump += "\n";
  }
  return dump;
}

}  // namespace tavik
