// The prompt line and the colour and window switches.
#include "runtime/core/prompt_line.h"

#include <algorithm>
#include <string>

namespace tavik::runtime {

void ShowPrompt(RuntimeState& state, Platform& platform, std::string_view text) {
  std::string padded(text);
  int width = state.windowRight - state.windowLeft;
  if (static_cast<int>(padded.size()) < width) padded.resize(static_cast<std::size_t>(width), ' ');
  platform.screen.WriteDirect(state.windowBottom, state.windowLeft, padded, state.promptAttribute);
  platform.screen.GotoXY(static_cast<int>(text.size()) + 1,
                         state.windowBottom - state.windowTop + 1);
}

void ShowMenuStatus(RuntimeState& state, Platform& platform) {
  std::string status;
  if (state.currentMenu != state.topMenu) {
    status = " ESC = PRIOR MENU";
  } else if (!state.menuMode) {
    status = std::string(" ESC = QUIT ") + kProductName + " HELP";
  }
  int width = state.windowRight - state.windowLeft;
  if (static_cast<int>(status.size()) < width) status.resize(static_cast<std::size_t>(width), ' ');
  ShowPrompt(state, platform, status);
}

void ClearLineRest(RuntimeState& state, Platform& platform) {
  int x = platform.screen.WhereX();
  int y = platform.screen.WhereY();
  // Counted from the window's own left edge: blanks that ran on past its right
  // edge on the prompt line would scroll the menu window up by a row.
  int count = state.windowRight - state.windowLeft - x;
  // A window the screen cannot hold is not applied, and the text window it
  // left in place may be narrower than the stored numbers: blanks reaching its
  // last column would wrap and, on its last row, scroll it.
  TextScreen& screen = platform.screen;
  count = std::min(count, screen.WindowRight() - screen.WindowLeft() - x);
  if (count > 0) platform.screen.Write(std::string(static_cast<std::size_t>(count), ' '));
  platform.screen.GotoXY(x, y);
}

void UseMenuColours(RuntimeState& state, Platform& platform) {
  platform.screen.TextColor(state.foreground);
  platform.screen.TextBackground(state.background);
}

void UseReverseColours(RuntimeState& state, Platform& platform) {
  platform.screen.TextColor(state.background);
  platform.screen.TextBackground(state.foreground);
}

void UseMenuWindow(RuntimeState& state, Platform& platform) {
  platform.screen.SetWindow(state.windowLeft, state.windowTop, state.windowRight,
                            state.windowBottom);
}

void UseTextArea(RuntimeState& state, Platform& platform) {
  platform.screen.SetWindow(state.windowLeft, state.windowTop, state.windowRight,
                            state.windowBottom - 1);
}

int TextAreaHeight(const RuntimeState& state) { return state.windowBottom - state.windowTop; }
int WindowWidth(const RuntimeState& state) { return state.windowRight - state.windowLeft + 1; }

}  // namespace tavik::runtime
