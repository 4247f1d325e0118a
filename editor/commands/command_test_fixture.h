// The editor's commands as the editing loop calls them: a text in the buffer,
// a page of it on the screen and the cursor on a line of it. Test-only.
#pragma once

#include <string>
#include <vector>

#include "editor/core/editor_test_fixture.h"
#include "editor/core/moves.h"

namespace tavik::editor {

class CommandTest : public EditorTest {
 protected:
  CommandTest() {
    state.fileName = "MENU.MNU";
    state.statusName = "MENU.MNU";
    state.fullScreen = true;
    platform.screen.SetWindow(1, 1, 80, 25);
  }

  // Lines "L1".."Ln".
  void NumberedText(int count) {
    for (int i = 1; i <= count; ++i)
      state.lines[static_cast<std::size_t>(i)] = Line::Cut("L" + std::to_string(i));
  }
  // The buffer from line 1 to the last line that holds text.
  std::vector<std::string> Buffer() const {
    int last = 0;
    for (int i = 1; i <= kMaxLines; ++i)
      if (!state.lines[static_cast<std::size_t>(i)].Empty()) last = i;
    std::vector<std::string> text;
    for (int i = 1; i <= last; ++i) text.push_back(LineAt(i));
    return text;
  }
  static std::vector<std::string> Numbered(std::initializer_list<int> numbers) {
    std::vector<std::string> text;
    for (int n : numbers) text.push_back("L" + std::to_string(n));
    return text;
  }

  // The page of `line` drawn and the cursor on it at `position` (1-based),
  // as a handler sees it while the editing loop runs.
  void PutCursor(int line, int position = 1) {
    state.currentLine = line;
    state.column = position;
    state.editLine = state.lines[static_cast<std::size_t>(line)];
    int top = (line - 1) / kPageHeight * kPageHeight + 1;
    DrawLines(state, platform, top);
    platform.screen.GotoXY(position, line - top + 1);
  }
};

}  // namespace tavik::editor
