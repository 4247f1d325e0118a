// Which encoding a file is in, and UTF-8 to code page 437 and back: real
// code page 437 art must never be taken for UTF-8, and a character the code
// page lacks must stay visible.
#include "platform/text_encoding.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace tavik {
namespace {

TEST(TextEncoding, DetectsUtf8OnlyWhenValidWithAMultiByteCharacter) {
  struct Case {
    const char* name;
    std::string bytes;
    TextEncoding expected;
  } cases[] = {
      {"plain ASCII", "MAIN MENU\r\nA - Help\r\n", TextEncoding::kCp437},
      {"empty", "", TextEncoding::kCp437},
      {"UTF-8 box and accents", "\u2554\u2550\u2550\u2557 Caf\u00e9\n", TextEncoding::kUtf8},
      {"UTF-8 euro and CJK", "Price \u20ac5 \u4e2d\n", TextEncoding::kUtf8},
      {"UTF-8 four-byte character", "\U0001F600\n", TextEncoding::kUtf8},
      {"byte order mark", "\xEF\xBB\xBFMENU\r\n", TextEncoding::kUtf8WithBom},
      {"byte order mark, then bytes that are not UTF-8", "\xEF\xBB\xBF\xC9\xCD\xBB",
       TextEncoding::kUtf8WithBom},
      // Code page 437 art: the box corners and lines are lead bytes followed
      // by bytes that cannot continue them.
      {"CP437 double box", "\xC9\xCD\xCD\xCD\xBB\r\n\xBA MENU \xBA\r\n\xC8\xCD\xCD\xCD\xBC\r\n",
       TextEncoding::kCp437},
      {"CP437 single box", "\xDA\xC4\xC4\xBF\r\n\xB3  \xB3\r\n\xC0\xC4\xC4\xD9\r\n",
       TextEncoding::kCp437},
      {"CP437 shading", "\xB0\xB1\xB2\xDB\r\n", TextEncoding::kCp437},
      {"CP437 accents", "Men\x81 Caf\x82 \x84\x94\x81\r\n", TextEncoding::kCp437},
      {"CP437 box drawing with a tee", "\xC3\xC4\xC4\xB4\r\n", TextEncoding::kCp437},
      {"UTF-8, then one CP437 byte", "\u00e9t\u00e9 \x82\n", TextEncoding::kCp437},
      {"overlong form", "\xC0\xAF", TextEncoding::kCp437},
      {"surrogate", "\xED\xA0\x80", TextEncoding::kCp437},
      {"above U+10FFFF", "\xF4\x90\x80\x80", TextEncoding::kCp437},
      {"character cut by the end", "Caf\xC3", TextEncoding::kCp437},
      {"Ctrl-Z ends the text", "Caf\u00e9\x1A\xC9\xCD", TextEncoding::kUtf8},
      {"character cut by Ctrl-Z", "Caf\xC3\x1A\xA9", TextEncoding::kCp437},
  };
  for (const Case& c : cases) EXPECT_EQ(DetectEncoding(c.bytes), c.expected) << c.name;
}

TEST(TextEncoding, DetectionFedInPiecesSplitsCharactersAnywhere) {
  struct Case {
    std::string bytes;
    TextEncoding expected;
  } cases[] = {
      {"\xEF\xBB\xBF\u2554\u2550\u2557 \u20ac", TextEncoding::kUtf8WithBom},
      {"\u2554\u2550\u2557 \u20ac \U0001F600", TextEncoding::kUtf8},
      {"\xC9\xCD\xBB Men\x81", TextEncoding::kCp437},
  };
  for (const Case& c : cases) {
    for (std::size_t cut = 0; cut <= c.bytes.size(); ++cut) {
      EncodingDetector detector;
      detector.Add(std::string_view(c.bytes).substr(0, cut));
      detector.Add(std::string_view(c.bytes).substr(cut));
      EXPECT_EQ(detector.Result(), c.expected) << c.bytes << " cut at " << cut;
    }
  }
}

TEST(TextEncoding, Utf8BecomesTheBytesOfTheSameGlyphs) {
  struct Case {
    std::string utf8;
    std::string cp437;
  } cases[] = {
      {"\u2554\u2550\u2557 Caf\u00e9", "\xC9\xCD\xBB Caf\x82"},
      {"Men\u00fc \u2591\u2592\u2593\u2588 \u03b1\u00df\u03c0",
       "Men\x81 \xB0\xB1\xB2\xDB \xE0\xE1\xE3"},
      {"\u263a\u2665\u2302", "\x01\x03\x7F"},  // the glyphs of the control codes
      {"a\tb", "a\tb"},
      {"\u00a0", "\xFF"},
      // Characters the code page lacks: one stand-in each, whatever their length.
      {"\u20ac5 \u4e2d\u6587 \U0001F600!", "?5 ?? ?!"},
      // Bytes that are not UTF-8 (a file marked UTF-8 by its byte order mark).
      {"A\xC9\xCD"
       "B",
       "A??B"},
      {"A\xE2\x82"
       "B",
       "A?B"},  // a sequence broken off is one stand-in
      {"\xE2\x82", "?"},
  };
  for (const Case& c : cases) EXPECT_EQ(Cp437FromUtf8(c.utf8), c.cp437) << c.utf8;
}

TEST(TextEncoding, DecodingCountsCharactersNotBytes) {
  // 79 box-drawing characters are 237 bytes of UTF-8 and one whole line.
  std::string line;
  for (int i = 0; i < 79; ++i) line += "\u2550";
  std::string out;
  EXPECT_FALSE(AppendCp437FromUtf8(line, 79, out));
  EXPECT_EQ(out, std::string(79, '\xCD'));
  out.clear();
  EXPECT_TRUE(AppendCp437FromUtf8(line + "\u00e9", 79, out));
  EXPECT_EQ(out, std::string(79, '\xCD'));
  out.clear();
  EXPECT_TRUE(AppendCp437FromUtf8("\u20ac\u20ac\u20ac", 2, out));
  EXPECT_EQ(out, "??");
}

TEST(TextEncoding, EveryByteGoesToUtf8AndBack) {
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  std::string utf8 = Utf8FromCp437(all);
  EXPECT_EQ(Cp437FromUtf8(utf8).substr(0x80), all.substr(0x80));
  EXPECT_EQ(utf8.substr(0, 0x80), all.substr(0, 0x80));  // control codes stay themselves
  EXPECT_EQ(Utf8FromCp437("\xC9\xCD\xBB Caf\x82\xFF"), "\u2554\u2550\u2557 Caf\u00e9\u00a0");
}

// The demo's files are the format's reference: code page 437, and read so.
TEST(TextEncoding, TheDemoFilesAreCodePage437) {
  const char* source = std::getenv("TAVIK_SOURCE_DIR");
  if (source == nullptr) GTEST_SKIP() << "TAVIK_SOURCE_DIR is not set";
  int files = 0;
  for (const auto& entry :
       std::filesystem::directory_iterator(std::filesystem::path(source) / "demo")) {
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    EXPECT_EQ(DetectEncoding(bytes.str()), TextEncoding::kCp437) << entry.path();
    ++files;
  }
  EXPECT_GT(files, 0);
}

}  // namespace
}  // namespace tavik
