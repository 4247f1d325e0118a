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
  };
  for (const Case& c : cases) EXPECT_EQ(ReadAll(c.bytes, c.cut), c.expected) << c.bytes;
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
