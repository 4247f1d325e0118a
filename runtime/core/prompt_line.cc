// The prompt line and the colour and window switches.
#include "runtime/core/prompt_line.h"

#include <algorithm>
#include <string>

namespace tavik::runtime {

namespace {

bool CellOnScreen(int cell) { return cell >= 0 && cell < kScreenColumns * kScreenRows; }

// A prompt longer than the window runs on past its edge, where the next,
// shorter one would leave it for good. Its first cell is the window's own last
// column, which becomes blank again. Past the window, while the prompt still
// shows as written, the screen goes back to what it was when the menus began.
void PutBackPromptOverrun(RuntimeState& state, Platform& platform) {
  int first = state.promptOverrunCell;
  if (first < 0) return;
  state.promptOverrunCell = -1;
  TextScreen& screen = platform.screen;
  const PcMemory& memory = screen.Memory();
  auto stillShown = [&](std::size_t i) {
    // Only the characters count: a menu drawn since recolours the screen.
    int cell = first + static_cast<int>(i);
    return memory.CharacterAt(cell / kScreenColumns + 1, cell % kScreenColumns + 1) ==
           static_cast<uint8_t>(state.promptOverrun[i]);
  };
  bool pastWindowShown = true;
  for (std::size_t i = 1; i < state.promptOverrun.size(); ++i) pastWindowShown &= stillShown(i);
  if (pastWindowShown) {
    for (std::size_t i = 1; i < state.promptOverrun.size(); ++i) {
      int cell = first + static_cast<int>(i);
      int row = cell / kScreenColumns + 1, column = cell % kScreenColumns + 1;
      std::size_t saved = static_cast<std::size_t>(cell) * 2;
      // The colours the prompt gave go back too; a recolouring since stays.
      uint8_t attribute = memory.AttributeAt(row, column);
      if (attribute == state.promptOverrunAttribute) attribute = state.screenSave[saved + 1];
      screen.WriteDirect(row, column, std::string(1, static_cast<char>(state.screenSave[saved])),
                         attribute);
    }
  }
  int row = first / kScreenColumns + 1, column = first % kScreenColumns + 1;
  if (stillShown(0)) screen.WriteDirect(row, column, " ", memory.AttributeAt(row, column));
}

void RememberPromptOverrun(RuntimeState& state, std::string_view padded, int width) {
  if (width <= 0 || static_cast<int>(padded.size()) <= width) return;
  int first = (state.windowBottom - 1) * kScreenColumns + state.windowLeft - 1 + width;
  std::string_view overrun = padded.substr(static_cast<std::size_t>(width));
  // Only what reached the screen.
  while (!overrun.empty() && !CellOnScreen(first + static_cast<int>(overrun.size()) - 1))
    overrun.remove_suffix(1);
  if (overrun.empty() || !CellOnScreen(first)) return;
  state.promptOverrunCell = first;
  state.promptOverrun = overrun;
  state.promptOverrunAttribute = state.promptAttribute;
}

}  // namespace

void ShowPrompt(RuntimeState& state, Platform& platform, std::string_view text) {
  std::string padded(text);
  int width = state.windowRight - state.windowLeft;
  if (static_cast<int>(padded.size()) < width) padded.resize(static_cast<std::size_t>(width), ' ');
  PutBackPromptOverrun(state, platform);
  platform.screen.WriteDirect(state.windowBottom, state.windowLeft, padded, state.promptAttribute);
  RememberPromptOverrun(state, padded, width);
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
