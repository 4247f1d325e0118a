// Full-screen movement between lines, paging and word wrap while typing. The
// screen shows fixed pages of 24 lines; the cursor row always shows the
// current line, and the status row never moves.
#include "editor/core/moves.h"

#include <algorithm>
#include <string>

#include "editor/commands/blocks.h"
#include "editor/commands/key_translation.h"
#include "editor/commands/wrap.h"
#include "editor/core/edit_loop.h"
#include "editor/core/editor_keys.h"
#include "editor/core/editor_screen.h"

namespace tavik::editor {

namespace {

constexpr int kLastPageTop = kLastEditLine - kPageHeight + 1;  // 612

Line& BufferLine(EditorState& state, int number) {
  return state.lines[static_cast<std::size_t>(number)];
}

int Row(Platform& platform) { return platform.screen.WhereY(); }
int RowBelow(Platform& platform) { return std::min(Row(platform) + 1, kPageHeight); }
int RowAbove(Platform& platform) { return std::max(Row(platform) - 1, 1); }

bool IsBlankAt(const EditLine& line, int position) {
  return position > static_cast<int>(line.Length()) ||
         line.At(static_cast<std::size_t>(position - 1)) == ' ';
}

void RedrawBlock(EditorState& state, Platform& platform) {
  if (state.blockShown) ShowBlock(state, platform);
}

// Inserts a blank row at `row` of the text area and writes `text` there; the
// window shrinks to the text rows for the move so the status row stays put.
void InsertTextRow(Platform& platform, int row, const Line& text) {
  TextScreen& screen = platform.screen;
  screen.SetWindow(1, 1, kScreenColumns, kPageHeight);
  screen.GotoXY(1, row);
  screen.SetAttribute(kNormalAttribute);
  screen.InsertRow();
  screen.SetWindow(1, 1, kScreenColumns, kScreenRows);
  screen.GotoXY(1, row);
  WriteGlyphs(platform, text);
}

// Before a page is drawn afresh the cursor line goes into the buffer, so the
// page shows what was typed on it and nothing typed in this turn is lost (a
// character repeated on arrival, a word the wrap carried down). Blanks that
// only pad the line out to the cursor's column are left off.
void KeepCursorLine(EditorState& state) {
  Line& stored = BufferLine(state, state.currentLine);
  EditLine text = state.editLine;
  std::size_t length = text.Length();
  while (length > stored.Length() && text.At(length - 1) == ' ') --length;
  if (length < text.Length()) text.Truncate(length);
  // a line of the text holds 79 characters: an 80th in the edit line is not kept
  if (!(Line::Cut(text) == stored)) stored = Line::Cut(text);
}

int PageTopOf(int line) { return ((line - 1) / kPageHeight) * kPageHeight + 1; }

// Draws a page for PgDn and PgUp; a PgDn or PgUp pressed meanwhile starts
// the next page at once, so holding the key skips pages.
void TurnPage(EditorState& state, Platform& platform, bool down) {
  TextScreen& screen = platform.screen;
  for (;;) {
    int first;
    if (down) {
      state.backwardLatch = false;
      state.forwardLatch = true;
      state.currentLine = std::min(PageTopOf(state.currentLine) + kPageHeight, kLastPageTop);
      first = state.currentLine;
    } else {
      state.backwardLatch = true;
      state.forwardLatch = false;
      state.currentLine = PageTopOf(state.currentLine) - 1;
      first = state.currentLine - kPageHeight + 1;
    }
    NormalVideo(state, platform);
    screen.ClearWindow();
    state.editLine = BufferLine(state, state.currentLine);
    bool again = false;
    for (int line = first; line < first + kPageHeight && !again; ++line) {
      WriteGlyphLine(platform, line <= kMaxLines ? BufferLine(state, line) : Line());
      if (platform.keyboard.KeyPressed()) {
        ReadKeyWait(state, platform);
        TranslateKey(state, platform);
        if (state.lastKey == key::kPageDown && state.currentLine < kLastPageTop) {
          down = again = true;
        } else if (state.lastKey == key::kPageUp && state.currentLine > kPageHeight) {
          down = false;
          again = true;
        }
      }
    }
    if (again) continue;
    ShowStatusLine(state, platform);
    screen.GotoXY(1, down ? 1 : kPageHeight);
    state.lastRepaintLine = state.currentLine;
    state.column = 0;
    RedrawBlock(state, platform);
    return;
  }
}

}  // namespace

void DrawLines(EditorState& state, Platform& platform, int first) {
  platform.screen.GotoXY(1, 1);
  for (int line = first; line < first + kPageHeight; ++line)
    WriteGlyphLine(platform, line >= 1 && line <= kMaxLines ? BufferLine(state, line) : Line());
}

void OpenLineAt(EditorState& state, int from) {
  for (int i = kMaxLines; i > from; --i) BufferLine(state, i) = BufferLine(state, i - 1);
  BufferLine(state, from).Clear();
}

void RedrawCursorRow(EditorState& state, Platform& platform) {
  TextScreen& screen = platform.screen;
  NormalVideo(state, platform);
  screen.GotoXY(1, Row(platform));
  screen.ClearToEndOfLine();
  if (state.blockShown && state.blockBegin <= state.currentLine &&
      state.currentLine <= state.blockEnd)
    ReverseVideo(state, platform);
  WriteGlyphs(platform, state.editLine);
  NormalVideo(state, platform);
}

void PreviousLineEnd(EditorState& state, Platform& platform) {
  int above = RowAbove(platform);
  StoreLine(state);
  state.editLine = BufferLine(state, state.currentLine);
  state.column = static_cast<int>(BufferLine(state, state.currentLine - 1).Length());
  RedrawCursorRow(state, platform);
  --state.currentLine;
  state.editLine = BufferLine(state, state.currentLine);
  platform.screen.GotoXY(static_cast<int>(state.editLine.Length()) + 1, above);
  if (state.backspaceFlag) ReflowParagraph(state, platform);
}

void NextLineStart(EditorState& state, Platform& platform) {
  int below = RowBelow(platform);
  StoreLine(state);
  state.column = 0;
  state.editLine = BufferLine(state, state.currentLine);
  RedrawCursorRow(state, platform);
  ++state.currentLine;
  state.editLine = BufferLine(state, state.currentLine);
  platform.screen.GotoXY(1, below);
}

namespace {

// Up and Down: the cursor keeps its screen column, padding a shorter line;
// with the repeat request the last character typed lands above or below the
// one left of the cursor.
void MoveVertically(EditorState& state, Platform& platform, int step) {
  StoreLine(state);
  int target = step < 0 ? RowAbove(platform) : RowBelow(platform);
  int k = platform.screen.WhereX();
  RedrawCursorRow(state, platform);
  state.currentLine += step;
  state.editLine = BufferLine(state, state.currentLine);
  while (static_cast<int>(state.editLine.Length()) < k) state.editLine.Append(' ');
  if (state.repeatRequest) {
    state.repeatedUp = step < 0;
    // At the left edge there is no character left of the cursor: the repeat
    // types at column 1.
    state.lastKey = state.lastTyped;
    // A control character typed with Ctrl-P is repeated as a character too.
    state.literalNext = state.lastTyped < 32;
    platform.screen.GotoXY(std::max(k - 1, 1), target);
    state.column = std::max(k - 1, 1);
  } else {
    platform.screen.GotoXY(k, target);
    state.column = k - 1;
  }
}

}  // namespace

void LineUp(EditorState& state, Platform& platform) {
  if (state.currentLine == 1) {
    StoreLine(state);
    StepBack(state);
    return;
  }
  MoveVertically(state, platform, -1);
}

void LineDown(EditorState& state, Platform& platform) {
  if (state.currentLine >= kLastEditLine) {
    StoreLine(state);
    StepBack(state);
    return;
  }
  MoveVertically(state, platform, +1);
}

void SplitLine(EditorState& state, Platform& platform) {
  int below = RowBelow(platform);
  std::size_t p = static_cast<std::size_t>(state.column);
  NormalVideo(state, platform);
  platform.screen.ClearToEndOfLine();
  OpenLineAt(state, state.currentLine + 1);
  const EditLine& text = state.editLine;
  // a line of the text holds 79 characters: an 80th in the edit line is not kept
  BufferLine(state, state.currentLine) = Line::Cut(text.Sub(0, p - 1));
  BufferLine(state, state.currentLine + 1) = Line::Cut(text.Sub(p - 1));
  InsertTextRow(platform, below, BufferLine(state, state.currentLine + 1));
  ++state.currentLine;
  state.column = 0;
  state.editLine = BufferLine(state, state.currentLine);
  platform.screen.GotoXY(1, below);
  RedrawBlock(state, platform);
}

void NextLine(EditorState& state, Platform& platform) {
  int below = RowBelow(platform);
  StoreLine(state);
  RedrawCursorRow(state, platform);
  ++state.currentLine;
  state.editLine = BufferLine(state, state.currentLine);
  platform.screen.GotoXY(1, below);
  state.column = 0;
}

void DeleteLine(EditorState& state, Platform& platform) {
  TextScreen& screen = platform.screen;
  int y = Row(platform);
  for (int i = state.currentLine; i < kMaxLines; ++i)
    BufferLine(state, i) = BufferLine(state, i + 1);
  BufferLine(state, kMaxLines).Clear();
  screen.SetWindow(1, 1, kScreenColumns, kPageHeight);
  screen.GotoXY(1, y);
  NormalVideo(state, platform);
  screen.DeleteRow();
  screen.SetWindow(1, 1, kScreenColumns, kScreenRows);
  int shown = state.currentLine + kPageHeight - y;
  screen.GotoXY(1, kPageHeight);
  if (shown <= kMaxLines) WriteGlyphs(platform, BufferLine(state, shown));
  state.editLine = BufferLine(state, state.currentLine);
  screen.GotoXY(1, y);
  RedrawBlock(state, platform);
}

void WordLeft(EditorState& state, Platform& platform) {
  if (state.column == 1 && state.currentLine > 1) {
    PreviousLineEnd(state, platform);
    StepBack(state);
    return;
  }
  int position = std::max(state.column - 1, 1);
  while (position > 1 && IsBlankAt(state.editLine, position)) --position;
  while (position > 1 && !IsBlankAt(state.editLine, position)) --position;
  state.column = position - 1;
}

void WordRight(EditorState& state, Platform& platform) {
  int length = static_cast<int>(state.editLine.Length());
  if (state.column >= state.fieldWidth || state.column > length) {
    if (state.currentLine < kLastEditLine) {
      NextLineStart(state, platform);
    } else {
      StepBack(state);
    }
    return;
  }
  int position = state.column;
  while (position + 1 < state.fieldWidth && position + 1 <= length &&
         IsBlankAt(state.editLine, position + 1))
    ++position;
  while (position + 1 < state.fieldWidth && position + 1 <= length &&
         !IsBlankAt(state.editLine, position + 1))
    ++position;
  ++position;
  state.column = position - 1;
}

void CheckPage(EditorState& state, Platform& platform) {
  TextScreen& screen = platform.screen;
  int p = state.column;
  if (state.currentLine + kPageHeight == state.lastRepaintLine) state.backwardLatch = false;
  if (state.currentLine - kPageHeight == state.lastRepaintLine) state.forwardLatch = false;
  uint8_t pressed = state.repeatedUp ? key::kUp : state.lastKey;
  state.repeatedUp = false;
  if (state.currentLine != 1 && (state.currentLine - 1) % kPageHeight == 0 && pressed != key::kUp &&
      pressed != key::kLeft && !state.forwardLatch) {
    KeepCursorLine(state);
    state.forwardLatch = true;
    state.backwardLatch = false;
    NormalVideo(state, platform);
    screen.ClearWindow();
    state.currentLine = std::min(state.currentLine, kLastPageTop);
    state.editLine = BufferLine(state, state.currentLine);
    DrawLines(state, platform, state.currentLine);
    ShowStatusLine(state, platform);
    screen.GotoXY(std::max(p, 1), 1);
    state.lastRepaintLine = state.currentLine;
    RedrawBlock(state, platform);
  }
  bool upward = pressed == key::kUp || pressed == key::kLeft || pressed == key::kWordLeft;
  if (upward && state.currentLine == kLastPageTop - 1 && screen.WhereY() == 1) {
    // Leaving the last page (612-635) upwards: its top is no page edge, so
    // the page that holds the line comes back, the cursor on the line's row.
    KeepCursorLine(state);
    NormalVideo(state, platform);
    screen.ClearWindow();
    int top = PageTopOf(state.currentLine);
    DrawLines(state, platform, top);
    ShowStatusLine(state, platform);
    screen.GotoXY(std::max(p, 1), state.currentLine - top + 1);
    state.lastRepaintLine = state.currentLine;
    RedrawBlock(state, platform);
    return;
  }
  if (state.currentLine % kPageHeight == 0 && upward && !state.backwardLatch) {
    KeepCursorLine(state);
    state.backwardLatch = true;
    state.forwardLatch = false;
    NormalVideo(state, platform);
    screen.ClearWindow();
    DrawLines(state, platform, state.currentLine - kPageHeight + 1);
    ShowStatusLine(state, platform);
    screen.GotoXY(std::max(p, 1), kPageHeight);
    state.lastRepaintLine = state.currentLine;
    RedrawBlock(state, platform);
  }
}

void PageDown(EditorState& state, Platform& platform) {
  if (state.currentLine < kLastPageTop) {
    TurnPage(state, platform, true);
    return;
  }
  platform.screen.GotoXY(1, Row(platform));
  state.column = 0;
  RedrawBlock(state, platform);
}

void PageUp(EditorState& state, Platform& platform) {
  if (state.currentLine > kPageHeight) {
    TurnPage(state, platform, false);
    return;
  }
  platform.screen.GotoXY(1, Row(platform));
  state.column = 0;
  RedrawBlock(state, platform);
}

void WrapWhileTyping(EditorState& state, Platform& platform, uint8_t c) {
  TextScreen& screen = platform.screen;
  int y = Row(platform);
  int below = RowBelow(platform);
  int p = state.column;
  EditLine line = state.editLine;
  auto isBreak = [&line](std::size_t k) { return line.At(k) == ' ' || line.At(k) == '-'; };
  if (p <= state.fieldWidth) {
    // Within the margin: the text after the next blank or hyphen moves to a
    // new line below, and the line goes on being edited here.
    std::size_t start = static_cast<std::size_t>(p - 1);
    std::size_t k = start;
    while (k < line.Length() && !isBreak(k)) ++k;
    EditLine moved;
    EditLine kept = line.Sub(0, start);
    kept.Append(c);
    if (k >= line.Length()) {
      moved = line.Sub(start);
    } else {
      kept.Append(line.Sub(start, k - start));
      // The blank at the break goes; a hyphen is text and stays at the end
      // of the line, or starts the moved text when the line has no room left.
      bool hyphenStays = line.At(k) == '-' && static_cast<int>(kept.Length()) < state.fieldWidth;
      if (hyphenStays) kept.Append('-');
      moved = line.Sub(line.At(k) == '-' && !hyphenStays ? k : k + 1);
    }
    state.editLine = kept;
    state.pendingText = kept;
    StoreLine(state);
    OpenLineAt(state, state.currentLine + 1);
    BufferLine(state, state.currentLine + 1) = Line::Cut(moved);
    InsertTextRow(platform, below, BufferLine(state, state.currentLine + 1));
    state.carryOffset = p;
    NormalVideo(state, platform);
    screen.GotoXY(1, y);
    return;
  }
  // Beyond the margin: the last word goes down to a new line with c.
  EditLine moved;
  if (c == ' ') {
    state.pendingText.Clear();
    state.carryOffset = 0;
  } else {
    std::size_t last = line.View().find_last_of(" -");
    if (last == std::string::npos) {
      // A word as long as the line: it stays whole and c starts the new line
      // (dropping its last character would lose what the user typed).
      state.pendingText.Clear();
    } else {
      moved = line.Sub(last + 1);
      line.Truncate(last + 1);
      NormalVideo(state, platform);
      screen.GotoXY(static_cast<int>(last) + 2, y);
      WriteGlyphs(platform, std::string(moved.Length(), ' '));
      state.editLine = line;
      state.pendingText = moved;
    }
    state.pendingText.Append(c);
    state.carryOffset = static_cast<int>(state.pendingText.Length());
  }
  StoreLine(state);
  OpenLineAt(state, state.currentLine + 1);
  InsertTextRow(platform, below, Line());
  screen.GotoXY(1, y);
  RedrawCursorRow(state, platform);
  ++state.currentLine;
  screen.GotoXY(1, below);
}

}  // namespace tavik::editor
