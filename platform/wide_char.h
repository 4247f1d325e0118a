// Characters beyond code page 437. Text from a UTF-8 file keeps, beside the
// code page 437 byte of each column, the character that byte cannot stand
// for (a stand-in "?" for l-stroke, a CJK character or the euro sign; the
// look-alike glyph of a Greek beta), and is laid out in columns as a
// terminal lays it out: a CJK character or an emoji takes two, a combining
// mark none. Knows nothing of files, screens or terminals.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tavik {

// What one column holds beside its byte. The byte stays what the code page
// rules see (the stand-in "?" for a character the code page lacks); this is
// what is shown and what a file gets back.
struct WideChar {
  enum class Kind : uint8_t {
    kNone,        // the byte is the character
    kNarrow,      // one column: `Utf8()` is shown and written
    kWide,        // the first of two columns
    kSecondHalf,  // the second column of a wide character: nothing of its own
    kMarks,       // combining marks with no character before them, shown on a blank
    kNotUtf8,     // bytes of the file that are not UTF-8: written back as they were
  };
  static constexpr std::size_t kMostBytes = 14;

  Kind kind = Kind::kNone;
  uint8_t length = 0;
  std::array<char, kMostBytes> bytes{};

  bool Empty() const { return kind == Kind::kNone; }
  // The character's bytes as the file had them (a base and its marks).
  std::string_view Utf8() const { return {bytes.data(), length}; }
  // Two columns without a character of their own are alike whatever their
  // unused bytes hold; the common case is decided by the kind alone.
  bool operator==(const WideChar& other) const {
    if (kind != other.kind) return false;
    if (kind == Kind::kNone) return true;
    return Utf8() == other.Utf8();
  }

  static WideChar Of(Kind kind, std::string_view utf8);
  static WideChar SecondHalf() { return Of(Kind::kSecondHalf, {}); }
};

// The first code point of UTF-8 text (0 when empty, U+FFFD when broken).
char32_t FirstCodePoint(std::string_view utf8);

// Columns a terminal gives a code point: 0 for combining marks and other
// characters that join the one before, 2 for East Asian wide and full-width
// characters and emoji, 1 otherwise.
int ColumnsOf(char32_t codePoint);

// The columns of a text: its code page 437 bytes, and beside them either
// nothing (no column holds more than its byte) or one WideChar per byte.
struct ColumnText {
  std::string bytes;
  std::vector<WideChar> wide;

  void Clear() {
    bytes.clear();
    wide.clear();
  }
  std::size_t Size() const { return bytes.size(); }
  std::span<const WideChar> Wide() const { return wide; }
};

struct DecodeResult {
  bool cut = false;   // the text had more columns than were kept
  bool exact = true;  // the columns kept give back the text's own bytes
};

// Appends UTF-8 `text` to `out` in columns, at most `columns` of them: each
// character becomes the code page 437 byte of its glyph (kStandIn where the
// code page has none) and, where that byte would not give the character
// back, the character beside it; a wide character that does not fit whole is
// cut with the rest; bytes that are not UTF-8 become one stand-in each run.
// Combining marks join the column before them (up to what a WideChar holds:
// more are dropped, and the result is then not exact).
DecodeResult AppendColumnsOfUtf8(std::string_view text, std::size_t columns, ColumnText& out);

// The columns of UTF-8 text, at most `columns` of them.
ColumnText ColumnsOfUtf8(std::string_view text, std::size_t columns);

// Appends the UTF-8 of columns: a column's WideChar where it has one, else
// the code page 437 glyph of its byte (as AppendUtf8FromCp437). `wide` is
// empty or as long as `bytes`.
void AppendUtf8OfColumns(std::string_view bytes, std::span<const WideChar> wide, std::string& out);

// Where `key` first stands in `text`, both in columns, with the letters a-z
// taken as A-Z and a column with a WideChar matching only the same one;
// npos when nowhere. An empty `wide` means no column has one.
std::size_t FindColumns(std::string_view text, std::span<const WideChar> textWide,
                        std::string_view key, std::span<const WideChar> keyWide);

}  // namespace tavik
