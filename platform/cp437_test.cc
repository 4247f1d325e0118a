#include "platform/cp437.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cwchar>
#include <string>

namespace tavik {
namespace {

// Decodes one UTF-8 character that must fill `text` exactly; 0 when it is not valid.
char32_t DecodeWhole(std::string_view text) {
  if (text.empty()) return 0;
  auto b0 = static_cast<unsigned char>(text[0]);
  std::size_t length = b0 < 0x80 ? 1 : b0 >= 0xE0 ? 3 : b0 >= 0xC0 ? 2 : 0;
  if (length == 0 || text.size() != length) return 0;
  char32_t c = length == 1 ? b0 : length == 2 ? (b0 & 0x1Fu) : (b0 & 0x0Fu);
  for (std::size_t i = 1; i < length; ++i) {
    auto b = static_cast<unsigned char>(text[i]);
    if ((b & 0xC0) != 0x80) return 0;
    c = (c << 6) | (b & 0x3Fu);
  }
  return c;
}

TEST(Cp437, EveryGlyphIsOnePrintableColumn) {
  ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
  for (int b = 0; b < 256; ++b) {
    auto byte = static_cast<uint8_t>(b);
    char32_t c = DecodeWhole(Cp437Glyph(byte));
    SCOPED_TRACE(b);
    EXPECT_EQ(c, Cp437CodePoint(byte));
    EXPECT_GE(c, 0x20u);
    EXPECT_NE(c, 0x7Fu);
    EXPECT_FALSE(c >= 0x80 && c < 0xA0);
    EXPECT_EQ(wcwidth(static_cast<wchar_t>(c)), 1);
  }
}

TEST(Cp437, GlyphsOfTheIbmList) {
  struct Case {
    uint8_t byte;
    const char* glyph;
  };
  const Case cases[] = {
      {0x00, " "}, {0x01, "☺"}, {0x02, "☻"}, {0x03, "♥"}, {0x07, "•"}, {0x0A, "◙"}, {0x10, "►"},
      {0x14, "¶"}, {0x15, "§"}, {0x1B, "←"}, {0x1F, "▼"}, {0x20, " "}, {'A', "A"},  {'~', "~"},
      {0x7F, "⌂"}, {0x80, "Ç"}, {0x9E, "₧"}, {0xA9, "⌐"}, {0xB0, "░"}, {0xB3, "│"}, {0xBA, "║"},
      {0xC4, "─"}, {0xC9, "╔"}, {0xCD, "═"}, {0xDB, "█"}, {0xE1, "ß"}, {0xE6, "µ"}, {0xEC, "∞"},
      {0xF9, "∙"}, {0xFA, "·"}, {0xFC, "ⁿ"}, {0xFE, "■"}, {0xFF, " "},
  };
  for (const auto& c : cases) EXPECT_EQ(Cp437Glyph(c.byte), c.glyph) << int(c.byte);
}

TEST(Cp437, TypedCharactersFindTheirByte) {
  // Every glyph but the two blanks leads back to its own byte.
  for (int b = 1; b < 0xFF; ++b) {
    auto byte = static_cast<uint8_t>(b);
    EXPECT_EQ(Cp437FromCodePoint(Cp437CodePoint(byte)), byte) << b;
  }
  EXPECT_EQ(Cp437FromCodePoint(U'\u00A0'), 0xFF);
  EXPECT_EQ(Cp437FromCodePoint(U'\u03B2'), 0xE1);  // beta looks like the sharp s
  EXPECT_EQ(Cp437FromCodePoint(U'\t'), 9);
  EXPECT_EQ(Cp437FromCodePoint(U'\u20AC'), std::nullopt);  // the euro sign has no byte
  EXPECT_EQ(Cp437FromCodePoint(U'\u00C0'), std::nullopt);  // nor has A grave
  EXPECT_EQ(Cp437FromCodePoint(U'\U0001F600'), std::nullopt);
}

}  // namespace
}  // namespace tavik
