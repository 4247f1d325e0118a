// The one-line answer and the pause.
#include "runtime/exec/input_line.h"

#include <array>

#include "runtime/core/prompt_line.h"
#include "runtime/core/runtime_text.h"

namespace tavik::runtime {

std::string InputLine(RuntimeState& state, Platform& platform) {
  std::vector<WideChar> none;
  return InputLine(state, platform, none);
}

std::string InputLine(RuntimeState& state, Platform& platform, std::vector<WideChar>& wide) {
  wide.clear();
  TextScreen& screen = platform.screen;
  Text<kMaxLineLength> answer;
  // Which kept characters are on the screen, so that erasing moves the cursor
  // back only over what was shown (never over the prompt).
  std::array<bool, kMaxLineLength> shown{};
  UseReverseColours(state, platform);
  do {
    state.keyCode = platform.keyboard.ReadKey();
    if (state.keyCode == 0 && platform.keyboard.KeyPressed()) {
      uint8_t scan = platform.keyboard.ReadKey();
      if (scan == scan::kLeft) state.keyCode = kKeyDeleteLeft;
    }
    uint8_t key = state.keyCode;
    if (key == kKeyEnter) break;
    if (key == 8 || key == kKeyDeleteLeft) {
      if (answer.Empty()) continue;
      answer.RemoveLast();
      if (!wide.empty()) wide.pop_back();
      if (shown[answer.Length()]) {
        screen.GotoXY(screen.WhereX() - 1, screen.WhereY());
        // The blanks of ClearLineRest stop short of the window's last columns,
        // so the erased character itself is blanked first.
        screen.WriteDirect(screen.WindowTop() + screen.WhereY() - 1,
                           screen.WindowLeft() + screen.WhereX() - 1, " ", screen.Attribute());
        ClearLineRest(state, platform);
      }
    } else if (key >= 32 && answer.Length() < kMaxLineLength) {
      // Keys past the 79th character are dropped. A character that would
      // reach the window's last column is kept but not shown: writing there
      // would wrap the answer and scroll the whole window.
      bool fits = screen.WhereX() < screen.WindowRight() - screen.WindowLeft() + 1;
      bool show = state.echoInput && key <= 127 && fits;
      shown[answer.Length()] = show;
      answer.Append(key);
      WideChar typed = platform.keyboard.TypedWide();
      wide.push_back(typed);
      if (show && typed.Empty()) screen.WriteChar(key);
      // Shown in one column: a wide character's second half is not there.
      if (show && !typed.Empty()) {
        if (typed.kind == WideChar::Kind::kWide) typed = {};
        char c = static_cast<char>(key);
        screen.Write(std::string_view(&c, 1), std::span<const WideChar>(&typed, 1));
      }
    }
  } while (state.keyCode != kKeyEnter && state.keyCode != kKeyEsc);
  UseMenuColours(state, platform);
  return answer.Str();
}

void PressAnyKey(RuntimeState& state, Platform& platform) {
  ShowPrompt(state, platform, std::string("To continue with ") + kProductName + ", press a key...");
  while (!platform.keyboard.KeyPressed()) platform.keyboard.WaitForKey(60000);
  state.keyCode = platform.keyboard.ReadKey();
  // Of an extended key the scan code goes too: left waiting, the menu would
  // read it as the letter of the same code and choose that item.
  if (state.keyCode == 0 && platform.keyboard.KeyPressed()) platform.keyboard.ReadKey();
}

}  // namespace tavik::runtime
