// Finding a character sequence ignoring the case of a-z, forward from just
// after the cursor to the last line the cursor reaches, without wrapping
// around; and erasing to the end of a line.
#include "editor/commands/find.h"

#include <string>

#include "editor/commands/blocks.h"
#include "editor/commands/key_translation.h"
#include "editor/core/edit_loop.h"
#include "editor/core/editor_keys.h"
#include "editor/core/editor_screen.h"
#include "editor/core/editor_text.h"

namespace tavik::editor {

namespace {

Line& LineAt(EditorState& state, int line) { return state.lines[static_cast<std::size_t>(line)]; }

// Searches as FindNext does, with the cursor line shown on `cursorRow`.
void FindFrom(EditorState& state, Platform& platform, int cursorRow) {
  std::string wanted(state.findText.View());
  ShowStatus(state, platform, "looking for \"" + wanted + "\"");
  if (wanted.empty()) return;

  int line = state.currentLine;
  std::size_t from =
      state.column < 0 ? 0 : static_cast<std::size_t>(state.column);  // 0-based: after the cursor
  for (; line <= kLastEditLine; ++line, from = 0) {
    std::string text = UpperCaseText(LineAt(state, line).View());
    std::size_t at = from <= text.size() ? text.find(wanted, from) : std::string::npos;
    if (at == std::string::npos) continue;

    int top = (line - 1) / kPageHeight * kPageHeight + 1;
    // The page of the match is drawn unless the screen shows it already. The
    // screen need not show a page of 24 (the last page starts at line 612);
    // the cursor's row tells which lines it shows.
    int shownTop = state.currentLine - cursorRow + 1;
    bool known = cursorRow >= 1 && cursorRow <= kPageHeight && shownTop >= 1;
    bool otherPage = known ? shownTop != top
                           : state.currentLine < top || state.currentLine > top + kPageHeight - 1;
    if (otherPage) {
      ShowPage(state, platform, line);
    }
    state.currentLine = line;
    state.column = static_cast<int>(at) + 1;
    platform.screen.GotoXY(state.column, line - top + 1);
    return;
  }
}

void EraseToEnd(EditorState& state, Platform& platform, const CursorState& cursor) {
  platform.screen.RestoreCursor(cursor);
  platform.screen.ClearToEndOfLine();
  if (state.column >= 1)
    LineAt(state, state.currentLine).Truncate(static_cast<std::size_t>(state.column - 1));
}

void AskAndFind(EditorState& state, Platform& platform, int cursorRow) {
  // No search while the help screen waits for its key or a file is chosen.
  if (state.choosingFile) return;
  std::string answer = AskAnswer(state, platform, "Character Sequence to find: ", 29, 20);
  state.findText = Text<20>::Cut(UpperCaseText(answer));
  if (!state.findText.Empty()) FindFrom(state, platform, cursorRow);
}

}  // namespace

void FindCommand(EditorState& state, Platform& platform, FindChoice preselected) {
  bool graphics = state.graphicsMode;
  state.graphicsMode = false;
  StoreLine(state);
  CursorState cursor = platform.screen.SaveCursor();
  int fieldWidth = state.fieldWidth;
  int fieldOrigin = state.fieldOrigin;
  int lineBefore = state.currentLine;
  int columnBefore = state.column;
  bool fullScreen = state.fullScreen;

  uint8_t choice = 0;
  if (preselected == FindChoice::kFind) {
    choice = 'F';
  } else if (preselected == FindChoice::kNext) {
    choice = 'N';
  } else if (preselected == FindChoice::kEraseToEnd) {
    choice = 'Y';
  } else {
    ShowStatus(state, platform, "press (F)ind, (N)ext, (Y)erase to end of line");
    choice = UpperCase(platform.keyboard.ReadKey());
    // A two-byte key is no answer; its second byte goes with it.
    if (choice == 0 && platform.keyboard.KeyPressed()) platform.keyboard.ReadKey();
    if (choice < 32) choice = static_cast<uint8_t>(choice + 64);
  }

  switch (choice) {
    case 'Y':
      EraseToEnd(state, platform, cursor);
      break;
    case 'F':
      AskAndFind(state, platform, cursor.row);
      break;
    case 'N':
      state.fullScreen = false;
      FindFrom(state, platform, cursor.row);
      break;
    default:
      break;
  }

  bool found = state.currentLine != lineBefore || state.column != columnBefore;
  CursorState match = platform.screen.SaveCursor();
  ShowStatusLine(state, platform);
  state.fieldWidth = fieldWidth;
  state.fieldOrigin = fieldOrigin;
  if (found) {
    cursor.column = match.column;
    cursor.row = match.row;
  }
  platform.screen.RestoreCursor(cursor);
  StepBack(state);
  state.editLine = LineAt(state, state.currentLine);
  if (state.lastKey != key::kSave) state.lastKey = key::kNone;
  state.fullScreen = fullScreen;
  state.graphicsMode = graphics;
}

void FindNext(EditorState& state, Platform& platform) {
  FindFrom(state, platform, platform.screen.WhereY());
}

}  // namespace tavik::editor
