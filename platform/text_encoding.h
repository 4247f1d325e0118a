// Text files come in two encodings: the PC's code page 437, the format's own,
// and UTF-8 as modern editors write it. This finds which one a file is in and
// turns UTF-8 into the code page's bytes and back; inside both programs every
// character is one code page 437 byte. It knows nothing of files or screens.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tavik {

enum class TextEncoding : uint8_t { kCp437, kUtf8, kUtf8WithBom };

inline constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
// Shown, and kept in memory, in place of a character that code page 437 has
// no glyph for (€, 中) and of a byte that is not UTF-8 in a file marked UTF-8.
inline constexpr uint8_t kStandIn = '?';

inline bool IsUtf8(TextEncoding encoding) { return encoding != TextEncoding::kCp437; }

// Fed a file's bytes in order, block by block, tells its encoding: UTF-8 when
// it starts with a byte order mark, or when it is valid UTF-8 holding at least
// one character of more than one byte; code page 437 otherwise (box-drawing
// art in code page 437 is almost never valid UTF-8). A Ctrl-Z ends the text,
// and what follows it does not count.
class EncodingDetector {
 public:
  void Add(std::span<const uint8_t> bytes);
  void Add(std::string_view bytes) {
    Add(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
  }
  // True when further bytes cannot change the answer.
  bool Decided() const { return invalid_ || ended_ || bom_; }
  TextEncoding Result() const;

 private:
  std::size_t seen_ = 0;  // bytes added, up to the length of a byte order mark
  bool bom_ = false;
  bool invalid_ = false;
  bool ended_ = false;
  bool multiByte_ = false;
  int pending_ = 0;     // continuation bytes still due
  uint8_t low_ = 0x80;  // the range the next continuation byte must lie in
  uint8_t high_ = 0xBF;
};

TextEncoding DetectEncoding(std::string_view bytes);

// What a UTF-8 lead byte starts: the continuation bytes it needs and the
// range the first of them must lie in; needed -1 for a byte that cannot start
// one.
struct Utf8Lead {
  int needed;
  uint8_t low;
  uint8_t high;
};
constexpr Utf8Lead Utf8LeadOf(uint8_t byte) {
  if (byte < 0x80) return {0, 0x80, 0xBF};
  if (byte < 0xC2) return {-1, 0, 0};
  if (byte < 0xE0) return {1, 0x80, 0xBF};
  if (byte == 0xE0) return {2, 0xA0, 0xBF};
  if (byte == 0xED) return {2, 0x80, 0x9F};
  if (byte < 0xF0) return {2, 0x80, 0xBF};
  if (byte == 0xF0) return {3, 0x90, 0xBF};
  if (byte < 0xF4) return {3, 0x80, 0xBF};
  if (byte == 0xF4) return {3, 0x80, 0x8F};
  return {-1, 0, 0};
}

// Appends the UTF-8 form of code point `c` (up to U+10FFFF).
void AppendUtf8(std::string& out, char32_t c);

// Appends the code page 437 text of UTF-8 `text`, at most `limit` characters:
// each character becomes the byte of the same glyph, or kStandIn when the code
// page has none; a byte that is not UTF-8 becomes kStandIn too. True when the
// text held more than `limit` characters.
bool AppendCp437FromUtf8(std::string_view text, std::size_t limit, std::string& out);
std::string Cp437FromUtf8(std::string_view text);

// Appends the UTF-8 text of code page 437 bytes, as `iconv -f CP437 -t UTF-8`
// gives it: bytes below 0x80 stay themselves (tabs and control codes too),
// the others become their glyphs, 0xFF the no-break space.
void AppendUtf8FromCp437(std::string_view text, std::string& out);
std::string Utf8FromCp437(std::string_view text);

}  // namespace tavik
