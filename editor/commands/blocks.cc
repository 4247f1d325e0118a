// Line blocks: mark, hide, erase, copy, move, write, read; and the page
// drawing they use. Copy and move stage the block through BLOCK.$$$ in the
// current directory, which lives only for the one command.
#include "editor/commands/blocks.h"

#include <algorithm>
#include <string>
#include <vector>

#include "editor/commands/key_translation.h"
#include "editor/core/edit_loop.h"
#include "editor/core/editor_keys.h"
#include "editor/core/editor_screen.h"
#include "editor/core/text_buffer.h"
#include "platform/text_reader.h"

namespace tavik::editor {

namespace {

constexpr std::string_view kScratchName = "BLOCK.$$$";

Line& LineAt(EditorState& state, int line) { return state.lines[static_cast<std::size_t>(line)]; }

int PageTop(int line) { return (line - 1) / kPageHeight * kPageHeight + 1; }

void Check(Platform& platform, int error, const char* operation) {
  if (error != 0) platform.process.RuntimeError(error, operation);
}

// Lines `from`..kMaxLines-count move down by `count`; the last `count` lines
// of the buffer are lost.
void OpenLines(EditorState& state, int from, int count) {
  for (int i = kMaxLines; i >= from + count; --i) LineAt(state, i) = LineAt(state, i - count);
}

// Lines after the block move up over it; the last `count` lines keep their text.
void CloseLines(EditorState& state, int from, int count) {
  for (int i = from; i <= kMaxLines - count; ++i) LineAt(state, i) = LineAt(state, i + count);
}

// 0, or the DOS error of the first write that failed.
int WriteBlockLines(EditorState& state, Platform& platform, FileHandle handle) {
  for (int i = state.blockBegin; i <= state.blockEnd; ++i) {
    std::string line(LineAt(state, i).View());
    line += "\r\n";
    if (int error = platform.files.Write(handle, line); error != 0) return error;
  }
  return 0;
}

// Writes the block to the scratch file and reads it back. The lines come back
// exactly as they were written, split at the CR LF written after each: a line
// holding a lone CR, a line feed or Ctrl-Z (which the editor shows as glyphs)
// must not end the copy early.
// When the scratch file cannot be made here (a directory the user may not
// write) or written (a full disk), the bell rings and the command is refused:
// ending the editor would lose the text.
bool StageBlock(EditorState& state, Platform& platform, std::vector<Line>& lines) {
  Files& files = platform.files;
  FileHandle handle = -1;
  int error = files.Create(kScratchName, handle);
  if (error == 0) {
    error = WriteBlockLines(state, platform, handle);
    if (int closed = files.Close(handle); error == 0) error = closed;
    if (error != 0) files.Delete(kScratchName);
  }
  if (error != 0) {
    SayCannotBeWritten(state, platform, kScratchName, error);
    return false;
  }

  Check(platform, files.Open(kScratchName, OpenMode::kRead, handle), "OpenBlockFile");
  std::string bytes;
  std::array<uint8_t, 512> buffer{};
  for (;;) {
    std::size_t count = 0;
    Check(platform, files.Read(handle, buffer, count), "ReadBlockFile");
    if (count == 0) break;
    bytes.append(reinterpret_cast<const char*>(buffer.data()), count);
  }
  Check(platform, files.Close(handle), "CloseBlockFile");
  Check(platform, files.Delete(kScratchName), "DeleteBlockFile");

  lines.clear();
  std::size_t start = 0;
  int i = state.blockBegin;
  while (start < bytes.size()) {
    std::size_t end = bytes.find("\r\n", start);
    if (end == std::string::npos) end = bytes.size();
    // The scratch file holds the bytes; the characters the code page lacks,
    // and which file line each line still is, come along from the text.
    std::string_view read = std::string_view(bytes).substr(start, end - start);
    const Line line = i <= state.blockEnd ? LineAt(state, i) : Line();
    ++i;
    lines.push_back(read == line.View() ? line : Line::Cut(read));
    start = end + 2;
  }
  return true;
}

// Puts the staged lines into lines `at`.. (no further than the last line).
void PlaceLines(EditorState& state, int at, const std::vector<Line>& lines) {
  int count = static_cast<int>(lines.size());
  for (int k = 0; k < count && at + k <= kMaxLines; ++k)
    LineAt(state, at + k) = lines[static_cast<std::size_t>(k)];
}

// The first line on the screen. While the text is edited the cursor stands
// on the row of the current line, and the screen need not show a page of 24
// (the last page starts at line 612); without the cursor on a text row, the
// page that holds the current line.
int ShownTop(const EditorState& state, int cursorRow) {
  int top = state.currentLine - cursorRow + 1;
  if (cursorRow < 1 || cursorRow > kPageHeight || top < 1) return PageTop(state.currentLine);
  return top;
}

// Redraws the part of the block that the screen shows from line `top` on, in
// reverse video while the block is shown. Only a line's characters are
// drawn, not the rest of its row.
void DrawBlock(EditorState& state, Platform& platform, int top) {
  // An end marked before any beginning is no block: nothing is drawn for it,
  // so no highlight promises a block the commands would refuse.
  if (state.blockBegin > state.blockEnd || state.blockBegin <= 0) return;
  TextScreen& screen = platform.screen;
  CursorState cursor = screen.SaveCursor();
  if (state.blockShown) {
    ReverseVideo(state, platform);
  } else {
    NormalVideo(state, platform);
  }
  int first = std::max<int>(state.blockBegin, top);
  int last = std::min<int>(state.blockEnd, top + kPageHeight - 1);
  if (first <= last) {
    screen.GotoXY(1, first - top + 1);
    for (int i = first; i <= last; ++i) WriteGlyphLine(platform, LineAt(state, i));
  }
  NormalVideo(state, platform);
  screen.RestoreCursor(cursor);
}

void UpdateDefined(EditorState& state) {
  state.blockDefined =
      state.blockBegin > 0 && state.blockEnd > 0 && state.blockBegin <= state.blockEnd;
}

void Mark(EditorState& state, Platform& platform, int cursorLine) {
  state.blockShown = true;
  ShowPage(state, platform, cursorLine);
  UpdateDefined(state);
  if (state.blockDefined) DrawBlock(state, platform, PageTop(cursorLine));
}

void EraseBlock(EditorState& state, Platform& platform, int cursorLine) {
  int n = state.blockEnd - state.blockBegin + 1;
  state.blockShown = false;
  CloseLines(state, state.blockBegin, n);
  for (int i = kMaxLines + 1 - n; i <= kMaxLines; ++i) LineAt(state, i).Clear();
  ShowPage(state, platform, cursorLine);
  state.blockBegin = 0;
  state.blockEnd = 0;
  state.blockDefined = false;
}

// The copy goes in before the cursor line, which then shows its first line.
bool CopyBlock(EditorState& state, Platform& platform, int cursorLine) {
  int n = state.blockEnd - state.blockBegin + 1;
  std::vector<Line> staged;
  if (!StageBlock(state, platform, staged)) return false;
  state.blockShown = false;
  if (cursorLine + n <= kMaxLines) OpenLines(state, cursorLine, n);
  PlaceLines(state, cursorLine, staged);
  ShowPage(state, platform, cursorLine);
  if (cursorLine < state.blockBegin) {
    // The marks follow the copied lines down. Those pushed past the last line
    // are gone: the end mark stops at the last line, and a block pushed out
    // whole is no block any more.
    if (state.blockBegin + n > kMaxLines) {
      state.blockBegin = 0;
      state.blockEnd = 0;
      state.blockDefined = false;
    } else {
      state.blockBegin = static_cast<int16_t>(state.blockBegin + n);
      state.blockEnd = static_cast<int16_t>(std::min(state.blockEnd + n, kMaxLines));
    }
  }
  return true;
}

bool MoveBlock(EditorState& state, Platform& platform, int cursorLine) {
  int n = state.blockEnd - state.blockBegin + 1;
  std::vector<Line> staged;
  if (!StageBlock(state, platform, staged)) return false;
  state.blockShown = false;
  CloseLines(state, state.blockBegin, n);
  // The cursor's line counted after the removal: a block moved down lands
  // directly above the line the cursor was on.
  int target = cursorLine > state.blockEnd ? cursorLine - n : cursorLine;
  // With the cursor inside a block near the end of the buffer the block would
  // run past the last line; it goes in at the very end instead, where only
  // the stale copies of the last lines left by the removal are overwritten.
  target = std::min(target, kMaxLines - n + 1);
  if (target + n <= kMaxLines) OpenLines(state, target, n);
  PlaceLines(state, target, staged);
  // The page of the cursor line is shown, so that screen and cursor agree;
  // the cursor line keeps its text when the block moved down.
  ShowPage(state, platform, cursorLine);
  state.blockEnd = static_cast<int16_t>(target + (state.blockEnd - state.blockBegin));
  state.blockBegin = static_cast<int16_t>(target);
  return true;
}

// An Esc or F6 that ended the name is handed to the editing loop once the
// block is written.
void WriteBlock(EditorState& state, Platform& platform) {
  std::string name = AskAnswer(state, platform, "Name of file to write to: ", 27, 50);
  uint8_t endingKey = state.lastKey;
  if (name.empty()) return;
  Files& files = platform.files;
  FileHandle handle = -1;
  if (files.Open(name, OpenMode::kRead, handle) == 0) {
    files.Close(handle);
    ShowStatus(state, platform, name + " already exists -- overwrite it? ");
    // After N nothing is written and editing goes on, whatever key ended
    // the name.
    if (AskChoice(state, platform, {'Y', 'N'}) != 'Y') return;
  }
  // The old file stays whole until the new one is complete. A name that
  // cannot be made (a mistyped directory, a file the user may not write) is
  // answered in words, as a missing file is for R: nothing is written yet,
  // and ending the editor would lose the text.
  // A write that fails (a full disk) leaves the old file as well.
  int error = files.CreateReplacement(name, handle);
  if (error == 0) {
    // The block is written as the text's own file is, in its encoding and line ends.
    LineWriter writer(state);
    std::string text(writer.Start());
    for (int i = state.blockBegin; i <= state.blockEnd; ++i) writer.Append(LineAt(state, i), text);
    if ((error = files.Write(handle, text)) != 0)
      files.AbandonReplacement(handle);
    else
      error = files.Close(handle);
  }
  if (error != 0) {
    SayCannotBeWritten(state, platform, name, error);
    state.lastKey = key::kNone;
    return;
  }
  state.lastKey = endingKey;
}

// The file's lines go in before the cursor line; no more than reach line 637.
void ReadBlock(EditorState& state, Platform& platform, int cursorLine) {
  std::string name = AskAnswer(state, platform, "Name of file to read: ", 23, 50);
  if (!name.empty()) {
    Files& files = platform.files;
    FileHandle handle = -1;
    if (files.Open(name, OpenMode::kRead, handle) != 0) {
      platform.screen.WriteChar(7);
      ShowStatus(state, platform, name + " does not exist ");
      platform.clock.Delay(3000);
    } else {
      TextReader reader(files, platform.process);
      reader.Attach(handle);
      int i = cursorLine;
      while (!reader.AtEnd() && i < kMaxLines) {
        ShowStatus(state, platform, "Reading line " + DecimalText(i - cursorLine + 1));
        reader.SkipLine();
        ++i;
      }
      int n = i - cursorLine;
      int64_t position = 0;
      Check(platform, files.Seek(handle, 0, SeekFrom::kStart, position), "ReadBlock");
      reader.Detach();
      reader.Attach(handle);
      if (cursorLine + n <= kMaxLines) OpenLines(state, cursorLine, n);
      for (int j = cursorLine; j < cursorLine + n; ++j) {
        std::string_view read = reader.ReadLineView(kMaxLineLength);
        LineAt(state, j) = Line::Cut(read, reader.LineWide());
        KeepLineAsTheFileHasIt(state, LineAt(state, j), reader);
      }
      Check(platform, files.Close(handle), "ReadBlock");
    }
  }
  ShowPage(state, platform, cursorLine);
}

void SaveFromBlockMenu(EditorState& state, Platform& platform) {
  bool fullScreen = state.fullScreen;
  state.fullScreen = false;
  SaveText(state, platform);
  state.fullScreen = fullScreen;
}

}  // namespace

void BlockCommand(EditorState& state, Platform& platform) {
  bool graphics = state.graphicsMode;
  state.graphicsMode = false;
  StoreLine(state);
  int fieldWidth = state.fieldWidth;
  int fieldOrigin = state.fieldOrigin;
  int cursorLine = state.currentLine;
  int column = state.column;
  CursorState cursor = platform.screen.SaveCursor();

  ShowStatus(state, platform,
             "press (B)loc(K), (H)ide, mo(V)e, (C)opy, (Y)erase, (R)ead/(W)rite a block ");
  uint8_t pressed = UpperCase(platform.keyboard.ReadKey());
  // A two-byte key is no answer; its second byte is dropped with it rather
  // than typed into the text.
  if (pressed == 0 && platform.keyboard.KeyPressed()) platform.keyboard.ReadKey();
  if (pressed < 32) pressed = static_cast<uint8_t>(pressed + 64);

  // B, K, R and an erase draw the page anew; C and V do when they are made.
  bool pageDrawn =
      pressed == 'B' || pressed == 'K' || pressed == 'R' || (state.blockDefined && pressed == 'Y');
  switch (pressed) {
    case 'B':
      state.blockBegin = static_cast<int16_t>(cursorLine);
      Mark(state, platform, cursorLine);
      break;
    case 'K':
      state.blockEnd = static_cast<int16_t>(cursorLine);
      Mark(state, platform, cursorLine);
      break;
    case 'H':
      if (!state.blockDefined) break;
      state.blockShown = !state.blockShown;
      DrawBlock(state, platform, ShownTop(state, cursor.row));
      break;
    case 'Y':
      if (state.blockDefined) EraseBlock(state, platform, cursorLine);
      break;
    case 'C':
      if (state.blockDefined) pageDrawn = CopyBlock(state, platform, cursorLine);
      break;
    case 'V':
      if (state.blockDefined) pageDrawn = MoveBlock(state, platform, cursorLine);
      break;
    case 'W':
      if (state.blockDefined) WriteBlock(state, platform);
      break;
    case 'R':
      ReadBlock(state, platform, cursorLine);
      break;
    case 'S':
      SaveFromBlockMenu(state, platform);
      break;
    case 'Q':
      state.lastKey = key::kEsc;
      break;
    case 'D':
      state.lastKey = key::kSave;
      break;
    default:
      break;
  }

  ShowStatusLine(state, platform);
  state.currentLine = cursorLine;
  state.column = column;
  state.fieldWidth = fieldWidth;
  state.fieldOrigin = fieldOrigin;
  // A command that drew the page anew drew the page of 24 that holds the
  // cursor line; on the last page (612-635) that puts the line on another row.
  if (pageDrawn) cursor.row = (cursorLine - 1) % kPageHeight + 1;
  platform.screen.RestoreCursor(cursor);
  StepBack(state);
  state.editLine = LineAt(state, cursorLine);
  if (state.lastKey != key::kEsc && state.lastKey != key::kSave) state.lastKey = key::kNone;
  state.graphicsMode = graphics;
}

void ShowPage(EditorState& state, Platform& platform, int line) {
  platform.screen.ClearWindow();
  int top = PageTop(line);
  for (int i = top; i < top + kPageHeight; ++i) {
    if (i <= kMaxLines) {
      WriteGlyphLine(platform, LineAt(state, i));
    } else {
      WriteGlyphLine(platform, {});
    }
  }
}

void ShowBlock(EditorState& state, Platform& platform) {
  DrawBlock(state, platform, ShownTop(state, platform.screen.WhereY()));
}

}  // namespace tavik::editor
