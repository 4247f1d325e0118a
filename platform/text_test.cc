/*
 * Checks the fixed-capacity Text type and the helpers that upper-case, trim and parse text. The
 * conversions are checked at compile time, the cutting and parsing at run time.
 */
#include "platform/text.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>

namespace tavik {
namespace {

// A string is stored only through Cut; a wider Text is not stored into a narrower one unnoticed.
static_assert(!std::is_convertible_v<std::string, Text<5>>);
static_assert(!std::is_convertible_v<std::string_view, Text<5>>);
static_assert(!std::is_convertible_v<const char*, Text<5>>);
// An array of 7 holds six characters and the terminator, one too many for Text<5>; an array of 6
// just fits.
static_assert(!std::is_convertible_v<const char (&)[7], Text<5>>);
static_assert(std::is_convertible_v<const char (&)[6], Text<5>>);
static_assert(!std::is_convertible_v<Text<8>, Text<5>>);
static_assert(std::is_convertible_v<Text<5>, Text<8>>);

TEST(Text, StoringCuts) {
  Text<5> text = Text<5>::Cut("ABCDEFG");
  EXPECT_EQ(text, "ABCDE");
  text.Append("XY");
  EXPECT_EQ(text, "ABCDE");
  text.Erase(1, 2);
  // Erasing two characters from index 1 leaves ADE; the insertion makes 123ADE, and the E is cut
  // off.
  text.Insert(0, "123");
  EXPECT_EQ(text, "123AD");
  text.Append(static_cast<uint8_t>(0xC9));
  // The text was already full, so the appended byte is dropped.
  EXPECT_EQ(text.Length(), 5u);
  Text<8> wider = text;
  wider.Append(static_cast<uint8_t>(0xCD));
  EXPECT_EQ(wider.At(5), 0xCD);
}

TEST(Text, UpperCaseChangesOnlyLettersAndCuts) {
  EXPECT_EQ(UpperCaseText("menu.mnu", 80), "MENU.MNU");
  // Bytes above 0x7F pass through unchanged.
  EXPECT_EQ(UpperCaseText("a\x84\xC9z", 80), "A\x84\xC9Z");
  EXPECT_EQ(UpperCaseText(std::string(100, 'a'), 79), std::string(79, 'A'));
}

TEST(Text, TrimToDigits) {
  // The cut comes before the trimming: abcdefgh12 loses its digits at 8, and with no digit left
  // the last character remains.
  struct Case {
    const char* in;
    std::size_t cut;
    const char* out;
  } cases[] = {
      {"(05)", 8, "05"},      {"9P", 8, "9"},
      {"a1b2c", 8, "1b2"},    {"X", 8, "X"},
      {"  72 ", 12, "72"},    {"W=40.", 12, "40"},
      {"abc", 12, "c"},       {"", 12, ""},
      {"abcdefgh12", 8, "h"}, {"123456789", 8, "12345678"},
  };
  for (const Case& c : cases) EXPECT_EQ(TrimToDigits(c.in, c.cut), c.out) << c.in;
}

// Leading blanks are skipped, but a trailing blank or letter makes the whole result 0. A sign may
// stand before the $ of a hexadecimal number.
TEST(Text, NumberOfText) {
  struct Case {
    const char* in;
    int32_t out;
  } cases[] = {
      {"14", 14},       {" 7", 7},    {"7 ", 0}, {"", 0},    {"+12", 12},    {"-3", -3},
      {"$0831", 0x831}, {"$ff", 255}, {"$", 0},  {"12a", 0}, {"2097", 2097}, {"  -$10", -16},
  };
  for (const Case& c : cases) EXPECT_EQ(NumberOfText(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace tavik
