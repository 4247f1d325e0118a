// Editing a text in columns keeps each character with its column, and never
// leaves half a wide character.
#include "platform/wide_text.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace tavik {
namespace {

using Line = WideText<12>;

// The text is decoded first and only then cut to a Line's twelve columns, so the case with an
// empty edit tests this conversion alone: eleven letters and a two-column character need 13
// columns, and the character goes whole.
Line Of(std::string_view utf8) {
  ColumnText t = ColumnsOfUtf8(utf8, 79);
  return Line::Cut(t.bytes, t.Wide());
}

std::string Utf8(const Line& line) {
  std::string out;
  AppendUtf8OfColumns(line.View(), line.Wide(), out);
  return out;
}

TEST(WideText, EditsKeepEachCharacterWithItsColumn) {
  struct Case {
    const char* name;
    std::string text;
    std::function<void(Line&)> edit;
    std::string expected;
  } cases[] = {
      {"insert before", "\u0142\u00f3d\u017a", [](Line& l) { l.Insert(0, "X"); },
       "X\u0142\u00f3d\u017a"},
      {"insert inside", "\u0142\u00f3d\u017a", [](Line& l) { l.Insert(3, 'Y'); },
       "\u0142\u00f3dY\u017a"},
      {"erase one", "\u0142\u00f3d\u017a", [](Line& l) { l.Erase(1, 1); }, "\u0142d\u017a"},
      {"set replaces the character", "\u0142\u00f3d\u017a", [](Line& l) { l.Set(3, 'z'); },
       "\u0142\u00f3dz"},
      {"append", "\u0436", [](Line& l) { l.Append('!'); }, "\u0436!"},
      {"sub", "a\u0436b\u65e5c", [](Line& l) { l = l.Sub(1, 4); }, "\u0436b\u65e5"},
      {"join", "\u0436", [](Line& l) { l.Append(Of("\u65e5\u0142")); }, "\u0436\u65e5\u0142"},
      {"erase either half takes the wide character", "a\u65e5b", [](Line& l) { l.Erase(2, 1); },
       "ab"},
      {"erase its first half too", "a\u65e5b", [](Line& l) { l.Erase(1, 1); }, "ab"},
      {"an insert inside goes before it", "a\u65e5b", [](Line& l) { l.Insert(2, "x"); },
       "ax\u65e5b"},
      {"typing over a half replaces it", "a\u65e5b", [](Line& l) { l.Set(2, 'x'); }, "axb"},
      {"a cut drops a half", "abcdefghijk\u65e5", [](Line&) {}, "abcdefghijk"},
      {"an insert pushing it past the end drops it", "abcdefghij\u65e5",
       [](Line& l) { l.Insert(0, "X"); }, "Xabcdefghij"},
      {"truncate at its middle", "a\u65e5b", [](Line& l) { l.Truncate(2); }, "a"},
  };
  for (const Case& c : cases) {
    Line line = Of(c.text);
    c.edit(line);
    EXPECT_EQ(Utf8(line), c.expected) << c.name;
  }
}

TEST(WideText, OnlyAnUnchangedLineKeepsItsOrigin) {
  Line line = Of("\u0142");
  line.origin = 7;
  Line copy = line;
  EXPECT_EQ(copy.origin, 7u);
  // A copy into a line of another capacity counts as unchanged too.
  WideText<20> longer = line;
  EXPECT_EQ(longer.origin, 7u);
  // The edit clears the origin of the copy alone; `line` stays as it was for the comparisons
  // below.
  copy.Append('x');
  EXPECT_EQ(copy.origin, 0u);
  EXPECT_FALSE(copy == line);
  EXPECT_TRUE(Line::Cut("?") == "?");
  EXPECT_FALSE(line == "?");  // the stand-in alone is not the character
}

}  // namespace
}  // namespace tavik
