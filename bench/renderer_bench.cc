// What the renderer sends to the terminal: bytes for a one-cell change (the
// aim is under 20), for typing at the cursor, for a whole new screen and for
// a full repaint, reported as counters beside the time each frame takes.
// Also how fast the key decoder reads terminal input.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "platform/key_decoder.h"
#include "platform/renderer.h"

namespace tavik {
namespace {

// A busy screen: a framed menu in colours over a patterned background.
CellGrid MenuScreen() {
  CellGrid grid;
  for (int row = 1; row <= grid.rows; ++row) {
    for (int column = 1; column <= grid.columns; ++column) {
      grid.At(row, column) = {0xB0, 0x19};
    }
  }
  for (int row = 5; row <= 18; ++row) {
    for (int column = 20; column <= 60; ++column) {
      bool edge = row == 5 || row == 18 || column == 20 || column == 60;
      uint8_t c = edge ? (row == 5 || row == 18 ? 0xCD : 0xBA) : ' ';
      grid.At(row, column) = {c, 0x1F};
    }
  }
  const std::string item = "  1  Word processor";
  for (int i = 0; i < 8; ++i) {
    for (std::size_t k = 0; k < item.size(); ++k) {
      grid.At(7 + i, 22 + static_cast<int>(k)) = {static_cast<uint8_t>(item[k]), 0x1E};
    }
  }
  grid.cursorVisible = false;
  return grid;
}

void ReportBytes(benchmark::State& state, uint64_t bytes) {
  state.counters["bytes_per_frame"] =
      benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kAvgIterations);
}

// One cell somewhere on the screen changes; the cursor is hidden
// (state.range(0) == 0) or shown elsewhere (1) and must be put back.
void BM_OneCellChange(benchmark::State& state) {
  CellGrid grid = MenuScreen();
  grid.cursorVisible = state.range(0) != 0;
  grid.cursorRow = 25;
  grid.cursorColumn = 1;
  TerminalModel terminal;
  RenderFrame(grid, terminal, {});
  uint64_t bytes = 0;
  uint32_t step = 0;
  for (auto _ : state) {
    ++step;
    int row = 1 + static_cast<int>((step * 7) % 24);
    int column = 1 + static_cast<int>((step * 13) % 80);
    Cell& cell = grid.At(row, column);
    cell.character = static_cast<uint8_t>(cell.character ^ 1);
    cell.attribute = static_cast<uint8_t>(cell.attribute ^ 0x01);
    std::string frame = RenderFrame(grid, terminal, {});
    bytes += frame.size();
    benchmark::DoNotOptimize(frame);
  }
  ReportBytes(state, bytes);
}
BENCHMARK(BM_OneCellChange)->Arg(0)->Arg(1);

// Typing at the cursor: one character, the cursor one column on.
void BM_TypingAtTheCursor(benchmark::State& state) {
  CellGrid grid = MenuScreen();
  grid.cursorVisible = true;
  grid.cursorRow = 25;
  grid.cursorColumn = 1;
  TerminalModel terminal;
  RenderFrame(grid, terminal, {});
  uint64_t bytes = 0;
  for (auto _ : state) {
    grid.At(grid.cursorRow, grid.cursorColumn) = {'a', 0x07};
    grid.cursorColumn = grid.cursorColumn % 79 + 1;
    if (grid.cursorColumn == 1) {
      for (int column = 1; column <= 80; ++column) grid.At(25, column) = {' ', 0x07};
    }
    std::string frame = RenderFrame(grid, terminal, {});
    bytes += frame.size();
    benchmark::DoNotOptimize(frame);
  }
  ReportBytes(state, bytes);
}
BENCHMARK(BM_TypingAtTheCursor);

// A whole new screen over a known one (another menu, a page of text).
void BM_NewScreen(benchmark::State& state) {
  CellGrid menu = MenuScreen();
  CellGrid text;
  text.cursorVisible = false;
  for (int row = 1; row <= 24; ++row) {
    std::string line = "Line " + std::to_string(row) + " of a help screen, written in plain words.";
    for (std::size_t k = 0; k < line.size(); ++k) {
      text.At(row, 1 + static_cast<int>(k)) = {static_cast<uint8_t>(line[k]), 0x07};
    }
  }
  TerminalModel terminal;
  RenderFrame(menu, terminal, {});
  uint64_t bytes = 0;
  bool showText = true;
  for (auto _ : state) {
    std::string frame = RenderFrame(showText ? text : menu, terminal, {});
    showText = !showText;
    bytes += frame.size();
    benchmark::DoNotOptimize(frame);
  }
  ReportBytes(state, bytes);
}
BENCHMARK(BM_NewScreen);

// Everything from nothing: after start, a resize or a stop.
void BM_FullRepaint(benchmark::State& state) {
  CellGrid grid = MenuScreen();
  TerminalModel terminal;
  uint64_t bytes = 0;
  for (auto _ : state) {
    ForgetTerminal(terminal);
    std::string frame = RenderFrame(grid, terminal, {});
    bytes += frame.size();
    benchmark::DoNotOptimize(frame);
  }
  ReportBytes(state, bytes);
}
BENCHMARK(BM_FullRepaint);

// A text area of 24 rows moves up one row under a fixed status row, as the
// viewer's Down does, and back down again: the frame is a scroll and one row.
void BM_OneLineScroll(benchmark::State& state) {
  auto page = [](int top) {
    CellGrid grid;
    grid.cursorVisible = false;
    for (int row = 1; row <= 24; ++row) {
      std::string text = "line " + std::to_string(top + row - 1) + " ";
      while (text.size() < 79)
        text +=
            static_cast<char>('a' + (text.size() * 7 + static_cast<std::size_t>(top + row)) % 26);
      for (int column = 1; column <= 79; ++column)
        grid.At(row, column) = {static_cast<uint8_t>(text[static_cast<std::size_t>(column - 1)]),
                                0x83};
    }
    for (int column = 1; column <= 80; ++column) grid.At(25, column) = {'-', 0x38};
    return grid;
  };
  const CellGrid first = page(1), second = page(2);
  TerminalModel terminal;
  RenderFrame(first, terminal, {});
  uint64_t bytes = 0;
  for (auto _ : state) {
    bytes += RenderFrame(second, terminal, {}).size();
    bytes += RenderFrame(first, terminal, {}).size();
  }
  ReportBytes(state, bytes / 2);
}
BENCHMARK(BM_OneLineScroll);

// Terminal input of keys, sequences and UTF-8, decoded into PC keys.
void BM_DecodeKeys(benchmark::State& state) {
  const std::string input =
      "hello \x1b[A\x1b[1;5D\x1bOP\x1b[21~\x1bx\xc3\xa9\xe2\x95\x94\r\x7f\x1b[200~paste\x1b[201~";
  KeyDecoder decoder;
  for (auto _ : state) {
    for (char c : input) decoder.Add(static_cast<uint8_t>(c));
    while (auto key = decoder.NextKey()) benchmark::DoNotOptimize(*key);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(input.size()));
}
BENCHMARK(BM_DecodeKeys);

}  // namespace
}  // namespace tavik
