// The viewer's line index: which line starts it keeps, how it thins itself
// out to stay small beside the file, and the nearest start it gives back.
#include "runtime/core/line_index.h"

#include <gtest/gtest.h>

namespace tavik::runtime {
namespace {

TEST(LineIndex, GivesTheNearestKnownLineAtOrBefore) {
  LineIndex index;
  // Lines of 100 bytes: line n starts at (n - 1) * 100.
  for (int line = 1; line <= 200; ++line) index.Note(line, (line - 1) * 100);
  ASSERT_EQ(index.Stride(), 16);
  struct Case {
    int line;
    LineIndex::Mark nearest;
  } cases[] = {{1, {1, 0}},         {16, {1, 0}},         {17, {17, 1600}}, {40, {33, 3200}},
               {193, {193, 19200}}, {5000, {193, 19200}}, {-3, {1, 0}}};
  for (const Case& c : cases) EXPECT_EQ(index.Nearest(c.line), c.nearest) << c.line;
  index.Clear();
  EXPECT_EQ(index.Nearest(100), (LineIndex::Mark{1, 0}));
}

TEST(LineIndex, StaysUnderOnePercentOfTheFile) {
  struct Case {
    int lineBytes;
  } cases[] = {{1}, {2}, {10}, {80}, {1000}};
  for (const Case& c : cases) {
    LineIndex index;
    const int lines = 300000;
    for (int line = 1; line <= lines; ++line) index.Note(line, int64_t{line - 1} * c.lineBytes);
    int64_t fileBytes = int64_t{lines} * c.lineBytes;
    EXPECT_LE(static_cast<int64_t>(index.Entries()) * 8 * 100, fileBytes) << c.lineBytes;
    // And near enough to be worth it: a seek lands within a stride.
    LineIndex::Mark mark = index.Nearest(lines - 5);
    EXPECT_LE(lines - 5 - mark.line, index.Stride()) << c.lineBytes;
    EXPECT_EQ(mark.offset, int64_t{mark.line - 1} * c.lineBytes) << c.lineBytes;
  }
}

TEST(LineIndex, LinesNotedOutOfTurnAreLeftOut) {
  LineIndex index;
  index.Note(33, 3200);  // line 17 was never noted
  EXPECT_EQ(index.Nearest(40), (LineIndex::Mark{1, 0}));
  index.Note(17, 1600);
  index.Note(17, 1600);  // noted again on a second reading
  index.Note(33, 3200);
  EXPECT_EQ(index.Entries(), 2u);
  EXPECT_EQ(index.Nearest(40), (LineIndex::Mark{33, 3200}));
}

}  // namespace
}  // namespace tavik::runtime
