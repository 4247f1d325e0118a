// Code page 437 text in the locale's character set and back: UTF-8, and a
// single-byte set that has some of the glyphs and lacks others.
#include "platform/linux/locale_text.h"

#include <gtest/gtest.h>

#include "platform/linux/glyph_table.h"
#include "platform/renderer.h"
#include "platform/testing/scoped_variable.h"

namespace tavik {
namespace {

TEST(LocaleText, Utf8AndLatin1) {
  LocaleText utf8;
  EXPECT_EQ(utf8.FromCp437("\xC9\xCD\xBB Caf\x82\t"), "\u2554\u2550\u2557 Caf\u00e9\t");
  EXPECT_EQ(utf8.ToCp437("Caf\u00e9"), "Caf\x82");
  EXPECT_EQ(utf8.ToCp437("plain"), "plain");
  EXPECT_EQ(utf8.ToCp437("\u4e2d.txt"), std::nullopt);
  EXPECT_EQ(utf8.ToCp437("caf\xE9"), std::nullopt);  // not UTF-8, and no other set to read it in

  LocaleText latin1(GlyphTableOf("ISO-8859-1"));
  EXPECT_EQ(latin1.FromCp437("Caf\x82 \xCD\x01"),
            "Caf\xE9 =\x01");  // no double line: the nearest ASCII
  EXPECT_EQ(latin1.ToCp437("caf\xE9"), "caf\x82");
  EXPECT_EQ(latin1.ToCp437("Caf\u00e9"), "Caf\x82");  // a UTF-8 name is still read as UTF-8
  EXPECT_EQ(latin1.ToCp437("\xA4"),
            std::nullopt);  // the currency sign has no glyph in the code page
}

// Under Latin-1 a cell's own character is sent where the set has it (the
// o-slash code page 437 lacks), as the stand-in where it does not; frames
// lay a wide character out as its two stand-ins.
TEST(LocaleText, CellsOwnCharactersUnderLatin1) {
  WideInLocale latin1 = WideInLocaleOf("ISO-8859-1");
  ASSERT_TRUE(latin1);
  EXPECT_EQ(latin1("\u00f8"), "\xF8");
  EXPECT_EQ(latin1("\u0142"), "");
  EXPECT_FALSE(WideInLocaleOf("UTF-8"));

  auto glyphs = GlyphTableOf("ISO-8859-1");
  RenderOptions options;
  options.glyphs = glyphs.get();
  options.wideInLocale = latin1;
  CellGrid grid;
  grid.At(1, 1) = {'?', 0x07, WideChar::Of(WideChar::Kind::kNarrow, "\u00f8")};
  grid.At(1, 2) = {'?', 0x07, WideChar::Of(WideChar::Kind::kNarrow, "\u0142")};
  grid.At(1, 3) = {'?', 0x07, WideChar::Of(WideChar::Kind::kWide, "\u65e5")};
  grid.At(1, 4) = {'?', 0x07, WideChar::SecondHalf()};
  grid.At(1, 5) = {'x', 0x07, {}};
  TerminalModel terminal;
  std::string frame = RenderFrame(grid, terminal, options);
  EXPECT_NE(frame.find("\xF8??"
                       "?x"),
            std::string::npos);
}

// What the terminal is sent: the locale's set, or the one TAVIK_CHARSET
// names; an unset, C or POSIX locale is UTF-8.
TEST(LocaleText, TheTerminalsCharacterSet) {
  ScopedVariable all("LC_ALL", nullptr), type("LC_CTYPE", nullptr);
  for (const char* locale : {static_cast<const char*>(nullptr), "C", "POSIX"}) {
    ScopedVariable lang("LANG", locale), charset("TAVIK_CHARSET", nullptr);
    EXPECT_EQ(GlyphTableOfTerminal(), nullptr) << (locale ? locale : "unset");
  }
  ScopedVariable lang("LANG", "C");
  {
    ScopedVariable charset("TAVIK_CHARSET", "ASCII");
    LocaleText ascii(GlyphTableOfTerminal());
    EXPECT_EQ(ascii.FromCp437("\xC9\xCD\xBB\xB3 Caf\x82 \xB0"), "+=+| Cafe #");
  }
  for (const char* utf8 : {"UTF-8", "utf8", "Utf_8"}) {
    ScopedVariable charset("TAVIK_CHARSET", utf8);
    EXPECT_EQ(GlyphTableOfTerminal(), nullptr) << utf8;
  }
}

}  // namespace
}  // namespace tavik
