// Code page 437, the PC's character set: the glyph each of the 256 bytes shows
// on the screen, as Unicode, and the byte a typed Unicode character stands for.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace tavik {

// The code point shown for a byte; 0x00 and 0xFF show as a blank.
char32_t Cp437CodePoint(uint8_t byte);
// The same glyph as UTF-8 (one to three bytes); never a control character.
std::string_view Cp437Glyph(uint8_t byte);
// The byte for a typed character, or nullopt when the code page has none.
// Characters below 0x80 are themselves; the IBM glyphs of the control codes
// (a typed "☺") give their byte.
std::optional<uint8_t> Cp437FromCodePoint(char32_t codePoint);

}  // namespace tavik
