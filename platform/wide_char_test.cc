// UTF-8 text in columns: what each column shows and keeps, and that the
// columns give the text's own bytes back.
#include "platform/wide_char.h"

#include <gtest/gtest.h>

#include <string>

namespace tavik {
namespace {

// The columns as one readable line: a column without a WideChar is its byte
// (as a hex escape above 0x7E), one with is [kind:utf8].
std::string Describe(const ColumnText& t) {
  std::string out;
  for (std::size_t i = 0; i < t.bytes.size(); ++i) {
    // An empty `wide` means that no column holds more than its byte, so indexing it would run past
    // its end; an empty WideChar stands in.
    const WideChar w = t.wide.empty() ? WideChar{} : t.wide[i];
    // Where char is signed, byte 0x82 would be negative and miss the test against 0x7E below,
    // hence the unsigned cast.
    auto byte = static_cast<uint8_t>(t.bytes[i]);
    // Indexed by the number of the Kind, so the order must stay that of the enum: a kind added in
    // the middle there needs its letter here.
    static const char* kKinds[] = {"", "n", "w", "2", "m", "x"};
    if (!w.Empty()) {
      out +=
          "[" + std::string(kKinds[static_cast<int>(w.kind)]) + ":" + std::string(w.Utf8()) + "]";
    } else if (byte > 0x7E) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", byte);
      out += hex;
    } else {
      out += static_cast<char>(byte);
    }
  }
  return out;
}

// Each case is laid out and compared in Describe's notation, then turned back into UTF-8 where
// nothing was lost.
TEST(WideChar, LaysOutUtf8InColumns) {
  struct Case {
    const char* name;
    std::string utf8;
    // The limit given to the layout: 79 leaves room for the whole text, while the cases with 4 or
    // 2 force a cut.
    std::size_t columns;
    std::string expected;
    bool cut;
    // Speaks only of the columns kept, so a cut text can still be exact. Dropped marks make it
    // false: "a" and six two-byte marks take 13 of a WideChar's 14 bytes, and a seventh would need
    // 15.
    bool exact;
  } cases[] = {
      {"plain ASCII needs nothing beside", "Help me", 79, "Help me", false, true},
      {"code page letters are their bytes", "Caf\u00e9 \u00fc", 79, "Caf\\x82 \\x81", false, true},
      {"Polish l-stroke is a stand-in with the letter", "\u0142\u00f3d\u017a", 79,
       "[n:\u0142]\\xA2d[n:\u017a]", false, true},
      {"Cyrillic", "\u041c\u0438\u0440", 79, "[n:\u041c][n:\u0438][n:\u0440]", false, true},
      {"a look-alike glyph keeps its own character", "\u03b2", 79, "[n:\u03b2]", false, true},
      {"a control glyph keeps its character", "\u263a", 79, "[n:\u263a]", false, true},
      {"CJK takes two columns", "\u65e5\u672c", 79, "[w:\u65e5][2:][w:\u672c][2:]", false, true},
      {"an emoji takes two", "\U0001F600!", 79, "[w:\U0001F600][2:]!", false, true},
      {"a combining mark joins its base", "e\u0301x", 79, "[n:e\u0301]x", false, true},
      {"a combining mark joins a wide base", "\u304b\u3099", 79, "[w:\u304b\u3099][2:]", false,
       true},
      {"a mark at the start stands alone", "\u0301a", 79, "[m:\u0301]a", false, true},
      {"a wide character that does not fit whole is cut", "abc\u65e5", 4, "abc", true, true},
      {"the cut counts columns, not bytes", "\u041c\u0438\u0440", 2, "[n:\u041c][n:\u0438]", true,
       true},
      {"marks after the last column kept stay with it", "ab\u0301c", 2, "a[n:b\u0301]", true, true},
      {"bytes that are not UTF-8 are one stand-in a run", "a\xE2\x82z", 79, "a[x:\xE2\x82]z", false,
       true},
      {"marks past what a column holds are dropped", "a\u0301\u0302\u0303\u0304\u0305\u0306\u0307",
       79, "[n:a\u0301\u0302\u0303\u0304\u0305\u0306]", false, false},
  };
  for (const Case& c : cases) {
    ColumnText t;
    DecodeResult r = AppendColumnsOfUtf8(c.utf8, c.columns, t);
    EXPECT_EQ(Describe(t), c.expected) << c.name;
    EXPECT_EQ(r.cut, c.cut) << c.name;
    EXPECT_EQ(r.exact, c.exact) << c.name;
    EXPECT_TRUE(t.wide.empty() || t.wide.size() == t.bytes.size()) << c.name;
    // A cut text lacks its end and an inexact one some of its marks, so neither can equal the
    // input again.
    if (!r.cut && r.exact) {
      std::string back;
      AppendUtf8OfColumns(t.bytes, t.Wide(), back);
      EXPECT_EQ(back, c.utf8) << c.name;
    }
  }
}

TEST(WideChar, ColumnsAsTerminalsGiveThem) {
  EXPECT_EQ(ColumnsOf(U'a'), 1);
  EXPECT_EQ(ColumnsOf(U'\u0142'), 1);
  EXPECT_EQ(ColumnsOf(U'\u0301'), 0);
  EXPECT_EQ(ColumnsOf(U'\u200D'), 0);
  EXPECT_EQ(ColumnsOf(U'\u4E2D'), 2);
  EXPECT_EQ(ColumnsOf(U'\uFF21'), 2);  // full-width A
  EXPECT_EQ(ColumnsOf(U'\U0001F600'), 2);
  EXPECT_EQ(ColumnsOf(U'\u20AC'), 1);
}

TEST(WideChar, FindsAKeyOnlyWhereItsCharactersStand) {
  auto columns = [](std::string utf8) { return ColumnsOfUtf8(utf8, 79); };
  // Counted from 0, "Cena: 5 " fills columns 0-7, the euro sign is 8, the l-stroke 11, and the two
  // wide characters start at 16 and 18.
  ColumnText line = columns("Cena: 5 \u20ac, \u0142\u00f3d\u017a \u65e5\u672c");
  struct Case {
    std::string key;
    std::size_t at;
  } cases[] = {
      {"\u20ac", 8},
      {"CENA", 0},                                      // a-z in either case
      {"\u0141\u00f3d\u017a", std::string_view::npos},  // only a-z are folded
      {"\u0142\u00f3d\u017a", 11},
      {"\u672c", 18},                 // in columns: the wide one before takes two
      {"?", std::string_view::npos},  // a typed ? is no stand-in
  };
  for (const Case& c : cases) {
    // The key is laid out like the line, so its characters carry the same WideChars; a typed "?"
    // has none and cannot match the euro sign's column, though the bytes are equal.
    ColumnText key = columns(c.key);
    EXPECT_EQ(FindColumns(line.bytes, line.Wide(), key.bytes, key.Wide()), c.at) << c.key;
  }
}

}  // namespace
}  // namespace tavik
