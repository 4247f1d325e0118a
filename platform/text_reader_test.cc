// How DOS text lines are read: the three line ends, Ctrl-Z, cutting, and a
// read error ending the program.
#include "platform/text_reader.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/testing/test_platform.h"

namespace tavik {
namespace {

struct Read {
  std::vector<std::string> lines;
  int endedByLf = 0;
  int endedByCr = 0;
  bool operator==(const Read&) const = default;
};

void PrintTo(const Read& read, std::ostream* out) {
  for (const std::string& line : read.lines) *out << "[" << line << "]";
  *out << " lf " << read.endedByLf << " cr " << read.endedByCr;
}

Read ReadAll(std::string_view bytes, std::size_t cut) {
  TestPlatform test;
  test.WriteFile("T.TXT", bytes);
  FileHandle handle = -1;
  EXPECT_EQ(test.disk->Open("T.TXT", OpenMode::kRead, handle), 0);
  TextReader reader(*test.disk, test.process);
  reader.Attach(handle);
  Read read;
  while (!reader.AtEnd()) read.lines.push_back(reader.ReadLine(cut));
  EXPECT_EQ(reader.ReadLine(cut), "");  // past the end: empty lines
  read.endedByLf = reader.LinesEndedByLf();
  read.endedByCr = reader.LinesEndedByCr();
  return read;
}

TEST(TextReader, LineEndsCtrlZAndCuts) {
  using Lines = std::vector<std::string>;
  const std::string longLine(511, 'x');
  const std::size_t kBlock = TextReader::kBlockSize;
  struct Case {
    std::string bytes;
    std::size_t cut;
    Read expected;
  } cases[] = {
      {"ONE\r\nTWO\r\n", 79, {Lines{"ONE", "TWO"}, 0, 2}},
      {"ONE\rTWO", 79, {Lines{"ONE", "TWO"}, 0, 1}},
      {"ONE\nTWO\n", 79, {Lines{"ONE", "TWO"}, 2, 0}},
      {"A\n\r\nB\r\rC", 79, {Lines{"A", "", "B", "", "C"}, 1, 3}},
      {"A\r\n\r\n", 79, {Lines{"A", ""}, 0, 2}},  // the empty last line is a line
      {"\n", 79, {Lines{""}, 1, 0}},
      {"", 79, {Lines{}, 0, 0}},
      {"A\r\nB\x1A"
       "C\r\nD\r\n",
       79,
       {Lines{"A", "B"}, 0, 1}},  // Ctrl-Z ends the text
      {"\x1A\r\n", 79, {Lines{}, 0, 0}},
      {"ABCDEFG\r\nHIJ\nK",
       3,
       {Lines{"ABC", "HIJ", "K"}, 1, 1}},  // the rest of a cut line is skipped
      {"ABC\r\n", 0, {Lines{""}, 0, 1}},
      {"\xB3\xC4\xFF\x01\r\n", 79, {Lines{"\xB3\xC4\xFF\x01"}, 0, 1}},
      // CR and LF in different reads of the file still make one line end
      {longLine + "\r\nB", 600, {Lines{longLine, "B"}, 0, 1}},
      {std::string(kBlock - 1, 'x') + "\r\nB", 2, {Lines{"xx", "B"}, 0, 1}},
      {"A\r\n" + std::string(kBlock - 4, 'x') + "\r\nB", 1, {Lines{"A", "x", "B"}, 0, 2}},
      {std::string(kBlock - 1, 'x') + "\r", 2, {Lines{"xx"}, 0, 1}},
      // Lines longer than a block: the start is kept, the rest passed over.
      {std::string(3 * kBlock + 5, 'y') + "\nB\n", 79, {Lines{std::string(79, 'y'), "B"}, 2, 0}},
      {"A\n" + std::string(kBlock, 'y') + "\r", 3, {Lines{"A", "yyy"}, 1, 1}},
      {std::string(2 * kBlock, 'y') + "\x1A" + "C\r\n", 1, {Lines{"y"}, 0, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadAll(c.bytes, c.cut), c.expected) << c.bytes;
}

// The offsets and numbers of lines read, and going back to them.
TEST(TextReader, GoesBackToALineRememberedByItsOffset) {
  TestPlatform test;
  std::string text = "one\r\ntwo\rthree\n" + std::string(TextReader::kBlockSize, 'x') + "\nlast";
  test.WriteFile("T.TXT", text);
  FileHandle handle = -1;
  ASSERT_EQ(test.disk->Open("T.TXT", OpenMode::kRead, handle), 0);
  TextReader reader(*test.disk, test.process);
  reader.Attach(handle);
  std::vector<std::pair<int64_t, int>> starts;
  while (!reader.AtEnd()) {
    starts.emplace_back(reader.Offset(), reader.NextLine());
    reader.SkipLine();
  }
  const int64_t longStart = 15, lastStart = longStart + TextReader::kBlockSize + 1;
  EXPECT_EQ(starts, (std::vector<std::pair<int64_t, int>>{
                        {0, 1}, {5, 2}, {9, 3}, {longStart, 4}, {lastStart, 5}}));
  ASSERT_TRUE(reader.SeekToLine(lastStart, 5));
  EXPECT_EQ(reader.ReadLine(79), "last");
  ASSERT_TRUE(reader.SeekToLine(9, 3));
  EXPECT_EQ(reader.NextLine(), 3);
  EXPECT_EQ(reader.ReadLine(79), "three");
  EXPECT_EQ(reader.ReadLine(2), "xx");
  EXPECT_EQ(reader.NextLine(), 5);
  // No line starts inside a line, between CR and LF, or past the end.
  for (int64_t wrong : {int64_t{2}, int64_t{4}, lastStart + 2, lastStart + 9})
    EXPECT_FALSE(reader.SeekToLine(wrong, 2)) << wrong;
}

// A file in UTF-8 reads as the code page 437 bytes of its glyphs, cut in
// characters; a code page 437 file reads as its bytes.
TEST(TextReader, ReadsUtf8AsTheCodePageBytesOfItsGlyphs) {
  const std::size_t kBlockBytes = TextReader::kBlockSize;
  using Lines = std::vector<std::string>;
  std::string wide;
  for (int i = 0; i < 80; ++i) wide += "\u2550";
  struct Case {
    std::string bytes;
    std::size_t cut;
    Read expected;
  } cases[] = {
      {"\u2554\u2550\u2557\r\nMen\u00fc\r\n", 79, {Lines{"\xC9\xCD\xBB", "Men\x81"}, 0, 2}},
      {"\xEF\xBB\xBF"
       "Caf\u00e9\n\u20ac5\n",
       79,
       {Lines{"Caf\x82", "?5"}, 2, 0}},
      {"\xEF\xBB\xBF\r\n", 79, {Lines{""}, 0, 1}},  // the mark is not text
      {wide + "\r\nB\r\n", 79, {Lines{std::string(79, '\xCD'), "B"}, 0, 2}},
      {"\u00e9\u00e9\u00e9\r\n", 2, {Lines{"\x82\x82"}, 0, 1}},
      {"\xC9\xCD\xBB Men\x81\r\n", 79, {Lines{"\xC9\xCD\xBB Men\x81"}, 0, 1}},
      {"\xEF\xBB\xBF" + std::string(2 * kBlockBytes, 'y') + "\u00e9\n", 3, {Lines{"yyy"}, 1, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadAll(c.bytes, c.cut), c.expected) << c.bytes;
}

// A reader that keeps only the first lines finds the encoding from them;
// each line end counts once, CR LF split over two blocks included. What was
// read without meeting a Ctrl-Z is said to hold none.
TEST(TextReader, TheEncodingFromTheFirstLinesOnly) {
  const std::string block(TextReader::kBlockSize - 1, 'x');
  struct Case {
    std::string bytes;
    int lines;
    TextEncoding encoding;
    int64_t clearOfCtrlZ;
  } cases[] = {
      {"a\r\nb\rc\nd\u00e9\n", 3, TextEncoding::kCp437, 7},
      {"a\r\nb\rc\nd\u00e9\n", 4, TextEncoding::kUtf8, 11},
      {"a\r\nb\rc\nd\u00e9\n", 0, TextEncoding::kUtf8, 11},
      {block + "\r\n\u00e9\n", 1, TextEncoding::kCp437, static_cast<int64_t>(block.size()) + 1},
      {"a\x1A\u00e9\n", 0, TextEncoding::kCp437, 0},
      {"\x82\u00e9\n", 0, TextEncoding::kCp437, 0},
  };
  for (const Case& c : cases) {
    TestPlatform test;
    test.WriteFile("T.TXT", c.bytes);
    FileHandle handle = -1;
    ASSERT_EQ(test.disk->Open("T.TXT", OpenMode::kRead, handle), 0);
    TextReader reader(*test.disk, test.process);
    reader.AttachDecidingFrom(handle, c.lines);
    EXPECT_EQ(reader.Encoding(), c.encoding) << c.lines << " " << c.bytes.substr(0, 12);
    EXPECT_EQ(reader.ClearOfCtrlZTo(), c.clearOfCtrlZ) << c.lines << " " << c.bytes.substr(0, 12);
    EXPECT_EQ(reader.ReadLine(79).substr(0, 1), c.bytes.substr(0, 1)) << "read from the start";
  }
}

TEST(TextReader, KeepsTheLineAsTheFileHoldsItAndSaysWhenItWasCut) {
  TestPlatform test;
  test.WriteFile("T.TXT", "\xEF\xBB\xBF\u20ac and \u4e2d\r\nabc\r\nlast\r\n");
  FileHandle handle = -1;
  ASSERT_EQ(test.disk->Open("T.TXT", OpenMode::kRead, handle), 0);
  TextReader reader(*test.disk, test.process);
  reader.Attach(handle);
  EXPECT_EQ(reader.Encoding(), TextEncoding::kUtf8WithBom);
  EXPECT_EQ(reader.Offset(), 3);
  EXPECT_EQ(reader.ReadLine(79), "? and ??");
  EXPECT_EQ(reader.RawLine(), "\u20ac and \u4e2d");
  EXPECT_FALSE(reader.LineWasCut());
  EXPECT_EQ(reader.ReadLine(2), "ab");
  EXPECT_TRUE(reader.LineWasCut());
  // Line 1 starts after the byte order mark, whichever offset names it.
  for (int64_t start : {int64_t{0}, int64_t{3}}) {
    ASSERT_TRUE(reader.SeekToLine(start, 1));
    EXPECT_EQ(reader.ReadLine(79), "? and ??");
  }
  // Opened again with the encoding known, the file is not read through first.
  reader.Detach();
  int64_t position = 0;
  ASSERT_EQ(test.disk->Seek(handle, 0, SeekFrom::kStart, position), 0);
  reader.Attach(handle, TextEncoding::kUtf8WithBom);
  EXPECT_EQ(reader.ReadLine(79), "? and ??");
  test.disk->Close(handle);
  // A file that has lost its mark since is read from its first byte.
  test.WriteFile("T.TXT", "\u20ac\r\n");
  ASSERT_EQ(test.disk->Open("T.TXT", OpenMode::kRead, handle), 0);
  reader.Attach(handle, TextEncoding::kUtf8WithBom);
  EXPECT_EQ(reader.ReadLine(79), "?");
  EXPECT_EQ(reader.Encoding(), TextEncoding::kUtf8);
  test.disk->Close(handle);
}

TEST(TextReader, ReadsIntoATextCutToItsLength) {
  TestPlatform test;
  test.WriteFile("T.TXT", "ABCDEFGHIJ\r\nKL\r\n");
  FileHandle handle = -1;
  ASSERT_EQ(test.disk->Open("T.TXT", OpenMode::kRead, handle), 0);
  TextReader reader(*test.disk, test.process);
  reader.Attach(handle);
  Text<4> line;
  reader.ReadLine(line);
  EXPECT_EQ(line.View(), "ABCD");
  reader.ReadLine(line, 1);
  EXPECT_EQ(line.View(), "K");
  EXPECT_TRUE(reader.AtEnd());
}

TEST(TextReader, AReadErrorEndsTheProgramWithItsCode) {
  TestPlatform test;
  TextReader reader(*test.disk, test.process);
  reader.Attach(99);  // no such handle
  try {
    reader.ReadLine(79);
    FAIL() << "the read error did not end the program";
  } catch (const ProgramEnded& ended) {
    EXPECT_EQ(ended.code, 6);
    EXPECT_EQ(ended.report.rfind("Runtime error 6 at ", 0), 0u) << ended.report;
  }
}

}  // namespace
}  // namespace tavik
