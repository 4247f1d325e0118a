// Lines found backwards from the end against the text reader's forward
// reading of the same file: random files of every kind of line end, long
// lines across the blocks, Ctrl-Z and byte order marks.
#include "runtime/core/backward_lines.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "platform/testing/test_platform.h"
#include "platform/text_reader.h"

namespace tavik::runtime {
namespace {

struct Forward {
  std::vector<int64_t> starts;
  int64_t end = 0;
  int64_t textStart = 0;
};

// Where the reader starts each line, and where its text ends.
Forward ReadForward(TestPlatform& test, FileHandle handle) {
  TextReader reader(*test.disk, test.process);
  reader.Attach(handle);
  Forward forward;
  forward.textStart = reader.Offset();
  while (!reader.AtEnd()) {
    forward.starts.push_back(reader.Offset());
    reader.SkipLine();
  }
  forward.end = reader.Offset();
  return forward;
}

std::string RandomText(std::mt19937& random) {
  static const char* kEnds[] = {"\r\n", "\r", "\n"};
  std::string text = random() % 4 == 0 ? "\xEF\xBB\xBF" : "";
  int lines = static_cast<int>(random() % 40);
  for (int i = 0; i < lines; ++i) {
    std::size_t length =
        random() % 7 == 0 ? BackwardLines::kBlockSize + random() % 500 : random() % 90;
    for (std::size_t j = 0; j < length; ++j) text += static_cast<char>('a' + random() % 26);
    if (i + 1 < lines || random() % 2 == 0) text += kEnds[random() % 3];
  }
  if (random() % 5 == 0) text.insert(random() % (text.size() + 1), "\x1A");
  return text;
}

TEST(BackwardLines, FindsTheLinesTheReaderReadsForward) {
  std::mt19937 random(17);
  for (int round = 0; round < 300; ++round) {
    TestPlatform test;
    std::string text = RandomText(random);
    // A line end split between two blocks of the backward reading.
    if (round == 0) text = std::string(BackwardLines::kBlockSize - 1, 'x') + "\r\ny\r\n";
    test.WriteFile("T.TXT", text);
    FileHandle handle = -1;
    ASSERT_EQ(test.disk->Open("T.TXT", OpenMode::kRead, handle), 0);
    Forward forward = ReadForward(test, handle);

    BackwardLines back(*test.disk, test.process, handle, forward.textStart);
    EXPECT_EQ(back.TextEnd(forward.textStart, static_cast<int64_t>(text.size())), forward.end)
        << round;
    std::vector<int64_t> starts;
    for (int64_t at = forward.end; at > forward.textStart;) {
      at = back.StartBefore(at);
      starts.insert(starts.begin(), at);
    }
    EXPECT_EQ(starts, forward.starts) << "round " << round;
  }
}

TEST(BackwardLines, TheTextEndsAtTheFirstCtrlZFromWhereNoneIsKnown) {
  TestPlatform test;
  std::string text = "A\r\n\x1A" + std::string(3 * BackwardLines::kBlockSize, 'b') + "\x1A";
  test.WriteFile("T.TXT", text);
  FileHandle handle = -1;
  ASSERT_EQ(test.disk->Open("T.TXT", OpenMode::kRead, handle), 0);
  BackwardLines back(*test.disk, test.process, handle, 0);
  auto size = static_cast<int64_t>(text.size());
  EXPECT_EQ(back.TextEnd(0, size), 3);
  EXPECT_EQ(back.TextEnd(4, size), size - 1);
  EXPECT_EQ(back.TextEnd(size, size), size);
}

}  // namespace
}  // namespace tavik::runtime
