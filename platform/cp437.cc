// The glyph table follows IBM's code page 437 as Unicode's CP437 mapping gives
// it for 0x80-0xFE, and the IBM PC's graphic forms of the control codes
// (0x01-0x1F: ☺ ☻ ♥ ... ▼, 0x7F: ⌂) as the screen shows them. 0x00 and 0xFF
// (a non-breaking space) are drawn as plain blanks so every cell is one column.
#include "platform/cp437.h"

#include <algorithm>
#include <array>
#include <utility>

namespace tavik {
namespace {

constexpr std::array<char16_t, 32> kControlGlyphs = {
    u' ',      u'\u263A', u'\u263B', u'\u2665', u'\u2666', u'\u2663', u'\u2660', u'\u2022',
    u'\u25D8', u'\u25CB', u'\u25D9', u'\u2642', u'\u2640', u'\u266A', u'\u266B', u'\u263C',
    u'\u25BA', u'\u25C4', u'\u2195', u'\u203C', u'\u00B6', u'\u00A7', u'\u25AC', u'\u21A8',
    u'\u2191', u'\u2193', u'\u2192', u'\u2190', u'\u221F', u'\u2194', u'\u25B2', u'\u25BC'};

constexpr std::array<char16_t, 128> kHighGlyphs = {
    // 0x80
    u'\u00C7', u'\u00FC', u'\u00E9', u'\u00E2', u'\u00E4', u'\u00E0', u'\u00E5', u'\u00E7',
    u'\u00EA', u'\u00EB', u'\u00E8', u'\u00EF', u'\u00EE', u'\u00EC', u'\u00C4', u'\u00C5',
    // 0x90
    u'\u00C9', u'\u00E6', u'\u00C6', u'\u00F4', u'\u00F6', u'\u00F2', u'\u00FB', u'\u00F9',
    u'\u00FF', u'\u00D6', u'\u00DC', u'\u00A2', u'\u00A3', u'\u00A5', u'\u20A7', u'\u0192',
    // 0xA0
    u'\u00E1', u'\u00ED', u'\u00F3', u'\u00FA', u'\u00F1', u'\u00D1', u'\u00AA', u'\u00BA',
    u'\u00BF', u'\u2310', u'\u00AC', u'\u00BD', u'\u00BC', u'\u00A1', u'\u00AB', u'\u00BB',
    // 0xB0
    u'\u2591', u'\u2592', u'\u2593', u'\u2502', u'\u2524', u'\u2561', u'\u2562', u'\u2556',
    u'\u2555', u'\u2563', u'\u2551', u'\u2557', u'\u255D', u'\u255C', u'\u255B', u'\u2510',
    // 0xC0
    u'\u2514', u'\u2534', u'\u252C', u'\u251C', u'\u2500', u'\u253C', u'\u255E', u'\u255F',
    u'\u255A', u'\u2554', u'\u2569', u'\u2566', u'\u2560', u'\u2550', u'\u256C', u'\u2567',
    // 0xD0
    u'\u2568', u'\u2564', u'\u2565', u'\u2559', u'\u2558', u'\u2552', u'\u2553', u'\u256B',
    u'\u256A', u'\u2518', u'\u250C', u'\u2588', u'\u2584', u'\u258C', u'\u2590', u'\u2580',
    // 0xE0
    u'\u03B1', u'\u00DF', u'\u0393', u'\u03C0', u'\u03A3', u'\u03C3', u'\u00B5', u'\u03C4',
    u'\u03A6', u'\u0398', u'\u03A9', u'\u03B4', u'\u221E', u'\u03C6', u'\u03B5', u'\u2229',
    // 0xF0
    u'\u2261', u'\u00B1', u'\u2265', u'\u2264', u'\u2320', u'\u2321', u'\u00F7', u'\u2248',
    u'\u00B0', u'\u2219', u'\u00B7', u'\u221A', u'\u207F', u'\u00B2', u'\u25A0', u' '};

constexpr char32_t CodePointOf(int byte) {
  if (byte < 0x20) return kControlGlyphs[static_cast<std::size_t>(byte)];
  if (byte == 0x7F) return U'\u2302';
  if (byte < 0x80) return static_cast<char32_t>(byte);
  return kHighGlyphs[static_cast<std::size_t>(byte - 0x80)];
}

struct Utf8Glyph {
  std::array<char, 4> bytes{};
  std::size_t length = 0;
};

constexpr Utf8Glyph Encode(char32_t c) {
  Utf8Glyph g;
  if (c < 0x80) {
    g.bytes[0] = static_cast<char>(c);
    g.length = 1;
  } else if (c < 0x800) {
    g.bytes[0] = static_cast<char>(0xC0 | (c >> 6));
    g.bytes[1] = static_cast<char>(0x80 | (c & 0x3F));
    g.length = 2;
  } else {
    g.bytes[0] = static_cast<char>(0xE0 | (c >> 12));
    g.bytes[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    g.bytes[2] = static_cast<char>(0x80 | (c & 0x3F));
    g.length = 3;
  }
  return g;
}

constexpr std::array<Utf8Glyph, 256> kGlyphs = [] {
  std::array<Utf8Glyph, 256> glyphs{};
  for (int i = 0; i < 256; ++i) glyphs[static_cast<std::size_t>(i)] = Encode(CodePointOf(i));
  return glyphs;
}();

// Characters that look like a glyph of the code page but have another code point.
constexpr std::array<std::pair<char32_t, uint8_t>, 5> kLookAlikes = {{
    {U'\u00A0', 0xFF},  // no-break space
    {U'\u03B2', 0xE1},  // Greek beta, drawn as the sharp s
    {U'\u03BC', 0xE6},  // Greek mu, the micro sign
    {U'\u2126', 0xEA},  // ohm sign, Omega
    {U'\u2205', 0xED},  // empty set, drawn as phi
}};

// Code point -> byte for the bytes above 0x7F and the control glyphs, sorted.
struct ReverseEntry {
  char32_t codePoint;
  uint8_t byte;
};
constexpr std::array<ReverseEntry, 31 + 1 + 127 + kLookAlikes.size()> kReverse = [] {
  std::array<ReverseEntry, 31 + 1 + 127 + kLookAlikes.size()> table{};
  std::size_t n = 0;
  for (int i = 1; i < 256; ++i) {
    if (i >= 0x20 && i < 0x7F) continue;
    if (i == 0xFF) continue;  // a blank on the screen; typed as U+00A0 below
    table[n++] = {CodePointOf(i), static_cast<uint8_t>(i)};
  }
  for (const auto& [codePoint, byte] : kLookAlikes) table[n++] = {codePoint, byte};
  std::sort(table.begin(), table.begin() + static_cast<std::ptrdiff_t>(n),
            [](const ReverseEntry& a, const ReverseEntry& b) { return a.codePoint < b.codePoint; });
  return table;
}();

}  // namespace

char32_t Cp437CodePoint(uint8_t byte) { return CodePointOf(byte); }

std::string_view Cp437Glyph(uint8_t byte) {
  const Utf8Glyph& g = kGlyphs[byte];
  return {g.bytes.data(), g.length};
}

std::optional<uint8_t> Cp437FromCodePoint(char32_t codePoint) {
  if (codePoint < 0x80) return static_cast<uint8_t>(codePoint);
  auto it = std::lower_bound(kReverse.begin(), kReverse.end(), codePoint,
                             [](const ReverseEntry& e, char32_t c) { return e.codePoint < c; });
  if (it != kReverse.end() && it->codePoint == codePoint) return it->byte;
  return std::nullopt;
}

}  // namespace tavik
