// The viewport: which screen rows and columns a small terminal shows.
#include "platform/viewport.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace tavik {
namespace {

// The screen row shown on view row `row` (1-based); the last view row is the
// screen's last row.
int ScreenRowOf(const Viewport& viewport, int screenRows, int row) {
  if (viewport.whole || viewport.rows >= screenRows) return row;
  if (row == viewport.rows) return screenRows;
  return viewport.firstRow + row - 1;
}

int ScreenColumnOf(const Viewport& viewport, int column) {
  return viewport.whole ? column : viewport.firstColumn + column - 1;
}

// The first and last of the rows (or columns) flagged in `written` within
// `first`..`last`; nullopt when none is.
// Only cells of rows 1-24 that now show a character count: the last row's
// clock and prompts stand on the terminal's last row whatever the window, a
// clock written aside on another row draws no eye either, and the blanks of
// a cleared area are no text to show (a page cleared above the rows it is
// written in).
std::optional<std::pair<int, int>> WrittenSpan(const CellGrid& screen,
                                               std::span<const uint8_t> written, bool byRow,
                                               int first, int last) {
  std::optional<std::pair<int, int>> span;
  const int screenColumns = screen.columns;
  std::size_t upperCells = static_cast<std::size_t>((kScreenRows - 1) * screenColumns);
  for (std::size_t i = 0; i < std::min({written.size(), upperCells, screen.cells.size()}); ++i) {
    uint8_t c = screen.cells[i].character;
    if (written[i] != 1 || c == ' ' || c == 0x00 || c == 0xFF) continue;
    int at =
        byRow ? static_cast<int>(i) / screenColumns + 1 : static_cast<int>(i) % screenColumns + 1;
    if (at < first || at > last) continue;
    if (!span) span = std::pair{at, at};
    span->first = std::min(span->first, at);
    span->second = std::max(span->second, at);
  }
  return span;
}

// The window's first place that holds `span` with the least move from
// `first`, or the span's start when it does not fit in `size`.
int Holding(int first, std::pair<int, int> span, int size) {
  if (span.second - span.first + 1 > size) return span.first;
  return std::clamp(first, span.second - size + 1, span.first);
}

}  // namespace

void FollowCursor(Viewport& viewport, const CellGrid& screen, int columns, int rows,
                  std::span<const uint8_t> written) {
  viewport.whole = (columns >= screen.columns && rows >= screen.rows) ||
                   columns < kLeastViewportColumns || rows < kLeastViewportRows;
  if (viewport.whole) {
    viewport.rows = screen.rows;
    viewport.columns = screen.columns;
    viewport.firstRow = viewport.firstColumn = 1;
    return;
  }
  viewport.rows = std::min(rows, screen.rows);
  viewport.columns = std::min(columns, screen.columns);
  // The rows above the last: as far up as they can be while holding the cursor,
  // so that at 24 rows the window is rows 1-23 and moves by one only while the
  // cursor is on row 24.
  int windowRows = viewport.rows < screen.rows ? viewport.rows - 1 : screen.rows;
  int upperRows = viewport.rows < screen.rows ? screen.rows - 1 : screen.rows;
  bool cursorInUpperRows =
      screen.cursorVisible && screen.cursorRow >= 1 && screen.cursorRow <= upperRows;
  if (cursorInUpperRows) {
    viewport.firstRow = std::max(1, screen.cursorRow - windowRows + 1);
  } else if (auto span = WrittenSpan(screen, written, true, 1, upperRows)) {
    viewport.firstRow = Holding(viewport.firstRow, *span, windowRows);
  }
  viewport.firstRow = std::clamp(viewport.firstRow, 1, upperRows - windowRows + 1);
  if (screen.cursorVisible && screen.cursorColumn >= 1 && screen.cursorColumn <= screen.columns) {
    viewport.firstColumn = std::max(1, screen.cursorColumn - viewport.columns + 1);
  } else if (auto span = WrittenSpan(screen, written, false, 1, screen.columns)) {
    // The columns move only when the start of what was written is out of
    // view: the clock at the end of a prompt line that is not row 25 leaves
    // them where they are.
    int last = viewport.firstColumn + viewport.columns - 1;
    if (span->first < viewport.firstColumn || span->first > last)
      viewport.firstColumn = Holding(viewport.firstColumn, *span, viewport.columns);
  }
  viewport.firstColumn = std::clamp(viewport.firstColumn, 1, screen.columns - viewport.columns + 1);
}

CellGrid ViewOf(const CellGrid& screen, const Viewport& viewport) {
  if (viewport.whole) return screen;
  CellGrid view;
  view.rows = viewport.rows;
  view.columns = viewport.columns;
  view.cells.assign(static_cast<std::size_t>(view.rows * view.columns), Cell{});
  view.cursorVisible = false;
  for (int row = 1; row <= view.rows; ++row) {
    int screenRow = ScreenRowOf(viewport, screen.rows, row);
    for (int column = 1; column <= view.columns; ++column)
      view.At(row, column) = screen.At(screenRow, ScreenColumnOf(viewport, column));
    if (screen.cursorRow == screenRow) {
      int column = screen.cursorColumn - viewport.firstColumn + 1;
      if (column >= 1 && column <= view.columns) {
        view.cursorRow = row;
        view.cursorColumn = column;
        view.cursorVisible = screen.cursorVisible;
      }
    }
  }
  return view;
}

std::vector<uint8_t> ViewOfFlags(std::span<const uint8_t> flags, const Viewport& viewport) {
  if (viewport.whole) return {flags.begin(), flags.end()};
  std::vector<uint8_t> view(static_cast<std::size_t>(viewport.rows * viewport.columns), 0);
  int screenRows = static_cast<int>(flags.size()) / kScreenColumns;
  for (int row = 1; row <= viewport.rows; ++row) {
    int screenRow = ScreenRowOf(viewport, screenRows, row);
    for (int column = 1; column <= viewport.columns; ++column) {
      auto from = static_cast<std::size_t>((screenRow - 1) * kScreenColumns +
                                           ScreenColumnOf(viewport, column) - 1);
      if (from < flags.size())
        view[static_cast<std::size_t>((row - 1) * viewport.columns + column - 1)] = flags[from];
    }
  }
  return view;
}

}  // namespace tavik
