// The renderer's frames fed to a terminal as the user's terminal takes them
// (the screen oracle, on libvterm's parser): after each frame every cell,
// blanks and their colours included, and the cursor must show what the
// frame meant, for every output profile of the programs and every size.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "platform/renderer.h"
#include "platform/testing/frame_script.h"
#include "platform/testing/screen_oracle.h"

namespace tavik {
namespace {

// All 256 characters and all 256 attributes, in a pattern.
CellGrid ShowcaseGrid() {
  CellGrid grid;
  for (int row = 1; row <= grid.rows; ++row) {
    for (int column = 1; column <= grid.columns; ++column) {
      int n = (row - 1) * grid.columns + (column - 1);
      grid.At(row, column) = {static_cast<uint8_t>(n % 256), static_cast<uint8_t>((n * 7) % 256)};
    }
  }
  grid.cursorRow = 13;
  grid.cursorColumn = 41;
  return grid;
}

std::string Shows(const ScreenOracle& oracle, const CellGrid& grid,
                  const TerminalProfile& profile) {
  return DiffScreens(oracle.Screen(),
                     IntendedScreen(grid, profile, oracle.Columns(), oracle.Rows()));
}

class RendererOracle : public ::testing::TestWithParam<OutputProfile> {};

TEST_P(RendererOracle, FullFrameThenAFewChanges) {
  const OutputProfile& profile = GetParam();
  ScreenOracle oracle(80, 25, profile.terminal);
  TerminalModel terminal;
  CellGrid grid = ShowcaseGrid();
  oracle.Feed(RenderFrame(grid, terminal, profile.render));
  ASSERT_EQ(Shows(oracle, grid, profile.terminal), "");

  // A few cells change, among them the last column and the bottom-right
  // corner (where a careless terminal scrolls), and the cursor moves.
  grid.At(1, 1) = {'T', 0x1E};
  grid.At(1, 2) = {0xCD, 0x1E};
  grid.At(7, 80) = {0xDB, 0x4F};
  grid.At(8, 1) = {0x01, 0x70};
  grid.At(25, 80) = {'Z', 0x87};
  grid.At(12, 33) = {'q', 0x02};
  grid.cursorRow = 25;
  grid.cursorColumn = 1;
  std::string second = RenderFrame(grid, terminal, profile.render);
  EXPECT_LT(second.size(), 120u);
  oracle.Feed(second);
  EXPECT_EQ(Shows(oracle, grid, profile.terminal), "");
}

// The demo's colours (black on light grey) on short lines, after text in the
// terminal's usual grey on black: the blanks that end each row are grey too.
TEST_P(RendererOracle, DarkOnLightRowsEndInTheirOwnBackground) {
  const OutputProfile& profile = GetParam();
  ScreenOracle oracle(80, 25, profile.terminal);
  TerminalModel terminal;
  CellGrid grid;
  grid.cursorVisible = false;
  oracle.Feed(RenderFrame(grid, terminal, profile.render));
  for (int attribute : {0x70, 0x30, 0x1E, 0x4F}) {
    for (int row = 1; row <= 24; ++row) {
      std::string line = row % 3 == 0 ? "" : "Short line " + std::to_string(row);
      for (int column = 1; column <= 80; ++column)
        grid.At(row, column) = {
            column <= static_cast<int>(line.size())
                ? static_cast<uint8_t>(line[static_cast<std::size_t>(column - 1)])
                : uint8_t{' '},
            static_cast<uint8_t>(attribute)};
    }
    for (int column = 1; column <= 80; ++column) grid.At(25, column) = {' ', 0x07};
    oracle.Feed(RenderFrame(grid, terminal, profile.render));
    EXPECT_EQ(Shows(oracle, grid, profile.terminal), "") << int(attribute);
  }
}

// Long random runs of what the programs do to the screen, at every size the
// terminal may have, and with resizes between them.
TEST_P(RendererOracle, RandomScreenChangesShowAsMeantAtEverySize) {
  const OutputProfile& profile = GetParam();
  for (TerminalSize size : TerminalSizes()) {
    std::mt19937 random(1988u + static_cast<unsigned>(size.columns * 100 + size.rows));
    FrameScript script(profile, size,
                       [&random](int n) { return static_cast<int>(random() % unsigned(n)); });
    script.AllowResizes(false);
    for (int step = 0; step < 150; ++step) {
      std::string failure = script.Step();
      ASSERT_EQ(failure, "") << "step " << step;
    }
    if (profile.render.scrollRegions && size.columns >= 80 && size.rows >= 25) {
      EXPECT_GT(script.FramesWithScrolls(), 5) << size.columns << "x" << size.rows;
    }
  }
  std::mt19937 random(2026);
  FrameScript script(profile, {80, 25},
                     [&random](int n) { return static_cast<int>(random() % unsigned(n)); });
  for (int step = 0; step < 400; ++step) {
    std::string failure = script.Step();
    ASSERT_EQ(failure, "") << "step " << step;
  }
}

// Frames of text in any script: characters the code page lacks, wide ones
// (whole, and halves left alone by a write over the other half), combining
// marks, marks alone; written over each other at random. (No wide character
// with the dakuten mark: libvterm, under the oracle, gives U+3099 two
// columns, as no terminal does.)
TEST_P(RendererOracle, FramesOfEveryScriptShowAsMeant) {
  const OutputProfile& profile = GetParam();
  ScreenOracle oracle(80, 25, profile.terminal);
  TerminalModel terminal;
  CellGrid grid;
  std::mt19937 random(19);
  auto pick = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  const char* narrow[] = {"\u0142", "\u0436", "\u03bb", "\u20ac", "e\u0301", "\u05d0", "\u03b2"};
  const char* wide[] = {"\u65e5", "\u304b", "\U0001F600", "\uAC00", "\uFF21", "\u4e2d\u0301"};
  for (int frame = 0; frame < 80; ++frame) {
    for (int i = pick(frame % 10 == 0 ? 200 : 10); i > 0; --i) {
      int row = 1 + pick(25), column = 1 + pick(80);
      auto attribute = static_cast<uint8_t>(pick(3) == 0 ? pick(256) : 0x07);
      for (int c = column, n = 1 + pick(6); n > 0 && c <= 80; --n, ++c) {
        Cell& cell = grid.At(row, c);
        switch (pick(6)) {
          case 0:
            cell = {static_cast<uint8_t>(pick(256)), attribute, {}};
            break;
          case 1:
            cell = {'?', attribute,
                    WideChar::Of(WideChar::Kind::kNarrow, narrow[pick(std::size(narrow))])};
            break;
          case 2:
            cell = {'?', attribute, WideChar::Of(WideChar::Kind::kMarks, "\u0308")};
            break;
          default:
            cell = {'?', attribute,
                    WideChar::Of(WideChar::Kind::kWide, wide[pick(std::size(wide))])};
            if (c < 80 && pick(8) != 0)
              grid.At(row, ++c) = {'?', attribute, WideChar::SecondHalf()};
        }
      }
      if (pick(4) == 0) grid.At(row, column) = {'?', 0x07, WideChar::SecondHalf()};
    }
    grid.cursorVisible = pick(3) != 0;
    grid.cursorRow = 1 + pick(25);
    grid.cursorColumn = 1 + pick(80);
    oracle.Feed(RenderFrame(grid, terminal, profile.render));
    ASSERT_EQ(Shows(oracle, grid, profile.terminal), "") << "frame " << frame;
  }
}

TEST_P(RendererOracle, ChildOutputStaysUntilWrittenOver) {
  const OutputProfile& profile = GetParam();
  ScreenOracle oracle(80, 25, profile.terminal);
  TerminalModel terminal;
  CellGrid grid = ShowcaseGrid();
  oracle.Feed(RenderFrame(grid, terminal, profile.render));
  oracle.Feed("\x1b[m\x1b[5;1Hchild says hello");
  AssumeShown(grid, terminal);
  grid.At(6, 1) = {'!', 0x4E};
  oracle.Feed(RenderFrame(grid, terminal, profile.render));
  EXPECT_EQ(oracle.At(5, 7).glyph, U's');  // "child says": still there
  EXPECT_EQ(oracle.At(6, 1), IntendedCell(grid.At(6, 1), profile.terminal));
  ShownScreen shown = oracle.Screen();
  EXPECT_EQ(shown.cursorRow, grid.cursorRow);
  EXPECT_EQ(shown.cursorColumn, grid.cursorColumn);
}

INSTANTIATE_TEST_SUITE_P(Profiles, RendererOracle, ::testing::ValuesIn(OutputProfiles()),
                         [](const ::testing::TestParamInfo<OutputProfile>& param) {
                           std::string name;
                           for (char c : param.param.name)
                             if (std::isalnum(static_cast<unsigned char>(c))) name += c;
                           return name;
                         });

// One line scrolled into a text area of 24 rows above a status row costs the
// scroll and that line, not the whole area: the bytes one Down sends. A
// terminal without scroll regions, or that erases without the background
// colour, gets the cell changes instead, as exact.
TEST(RendererScroll, OneLineDownSendsTheScrollAndTheNewLine) {
  auto line = [](int n) {
    std::string text = "line " + std::to_string(n) + " ";
    while (text.size() < 60 + static_cast<std::size_t>(n % 19))
      text += static_cast<char>('a' + (text.size() * 7 + static_cast<std::size_t>(n)) % 26);
    return text;
  };
  struct Case {
    bool scrollRegions, eraseInBackground;
    std::size_t mostBytes;
  } cases[] = {{true, true, 100}, {false, true, 2000}, {true, false, 200}, {false, false, 2500}};
  for (const Case& c : cases) {
    RenderOptions options;
    options.scrollRegions = c.scrollRegions;
    options.eraseInBackground = c.eraseInBackground;
    TerminalProfile profile;
    profile.backColourErase = c.eraseInBackground;
    ScreenOracle oracle(80, 25, profile);
    TerminalModel terminal;
    CellGrid grid;
    grid.cursorVisible = false;
    auto show = [&](int top) {
      for (int row = 1; row <= 24; ++row) {
        std::string text = line(top + row - 1);
        for (int column = 1; column <= 80; ++column)
          grid.At(row, column) = {
              column <= static_cast<int>(text.size())
                  ? static_cast<uint8_t>(text[static_cast<std::size_t>(column - 1)])
                  : uint8_t{' '},
              0x83};
      }
      for (int column = 1; column <= 80; ++column) grid.At(25, column) = {'-', 0x38};
    };
    show(1);
    oracle.Feed(RenderFrame(grid, terminal, options));
    // Down three times, then up again: the line comes in at the top.
    for (int top : {2, 3, 4, 3}) {
      show(top);
      std::string bytes = RenderFrame(grid, terminal, options);
      oracle.Feed(bytes);
      ASSERT_EQ(Shows(oracle, grid, profile), "") << top;
      EXPECT_LE(bytes.size(), c.mostBytes) << top << " " << c.scrollRegions << c.eraseInBackground;
      // A scroll ends by setting the region back to the whole screen.
      EXPECT_EQ(bytes.find("\x1b[r") != std::string::npos, c.scrollRegions) << top;
    }
  }
}

// The editor erasing lines 3-5 of a ten-line file while its status row
// goes from the block command's prompt back to the status line: the rows
// move up within a scroll region, and the status row under the region is
// still reached (a move down stops at the region's last row).
TEST(RendererScroll, TheRowUnderAScrolledRegionIsReachedAfterTheScroll) {
  auto write = [](CellGrid& grid, int row, std::string_view text, uint8_t attribute) {
    for (int column = 1; column <= 80; ++column)
      grid.At(row, column) = {column <= static_cast<int>(text.size())
                                  ? static_cast<uint8_t>(text[static_cast<std::size_t>(column - 1)])
                                  : uint8_t{' '},
                              attribute};
  };
  for (const OutputProfile& profile : OutputProfiles()) {
    ScreenOracle oracle(80, 25, profile.terminal);
    TerminalModel terminal;
    CellGrid grid;
    for (int line = 1; line <= 10; ++line) write(grid, line, "line " + std::to_string(line), 0x07);
    write(grid, 25, "TEN.TXT  Line 3  Col 1", 0x70);
    grid.cursorRow = 3;
    oracle.Feed(RenderFrame(grid, terminal, profile.render));
    write(grid, 25, "press (B)loc(K), (H)ide, mo(V)e, (C)opy, (Y)erase", 0x70);
    grid.cursorRow = 25;
    grid.cursorColumn = 51;
    oracle.Feed(RenderFrame(grid, terminal, profile.render));
    for (int line = 3; line <= 10; ++line)
      write(grid, line, line + 3 <= 10 ? "line " + std::to_string(line + 3) : "", 0x07);
    write(grid, 25, "TEN.TXT  Line 3  Col 1", 0x70);
    grid.cursorRow = 3;
    grid.cursorColumn = 1;
    oracle.Feed(RenderFrame(grid, terminal, profile.render));
    EXPECT_EQ(Shows(oracle, grid, profile.terminal), "") << profile.name;
  }
}

}  // namespace
}  // namespace tavik
