// Extended keys, Alt-X and the information notice.
#include "runtime/exec/extended_keys.h"

#include <optional>
#include <string>

#include "runtime/core/prompt_line.h"
#include "runtime/exec/input_line.h"
#include "runtime/exec/run_item.h"
#include "runtime/exec/timed_runs.h"
#include "runtime/exec/usage_log.h"
#include "runtime/resident/resident_manager.h"

namespace tavik::runtime {

void HandleExtendedKey(RuntimeState& state, Platform& platform) {
  if (state.keyCode != 0 || !platform.keyboard.KeyPressed()) return;
  state.keyCode = platform.keyboard.ReadKey();
  switch (state.keyCode) {
    case scan::kAltS:
      if (state.menuMode) SetTimedRun(state, platform);
      break;
    case scan::kAltF1:
      ShowNotices(state, platform);
      break;
    case scan::kAltX:
      LeaveCommand(state, platform);
      break;
    case scan::kAltD:
      if (state.menuMode && !state.noAltD && !state.viewerActive) AskDosCommand(state, platform);
      break;
    default:
      // Home, Alt-R, the arrows and the page keys become internal codes; any
      // other counts as the character of the same code: F7 chooses the item A.
      if (std::optional<uint8_t> internal = InternalKeyOf(state.keyCode)) state.keyCode = *internal;
      break;
  }
}

void LeaveCommand(RuntimeState& state, Platform& platform) {
  if (!state.noAltX) {
    bool mayLeave = state.resident == nullptr || state.machine == nullptr ||
                    TryUnload(*state.resident, *state.machine);
    if (mayLeave) {
      if (state.userLog) LogUsage(state, platform, "EXIT");
      platform.screen.RestoreRectangle(1, 1, 80, 25, state.screenSave, state.screenSaveWide);
      platform.screen.RestoreCursor(state.savedCursor);
      platform.process.Exit(0);
    }
    // The message begins with the bell: it sounds rather than showing its glyph.
    platform.screen.Bell();
    ShowPrompt(state, platform, std::string("Not safe to unload ") + kProductName + " right now");
    platform.clock.Delay(3000);
  }
  state.keyCode = kKeyEsc;
}

void ShowNotices(RuntimeState& state, Platform& platform) {
  TextScreen& screen = platform.screen;
  screen.ClearWindow();
  screen.WriteLine(std::string(kProductName) +
                   " (TM) Version 1.0, a menu and help system for the text screen.");
  screen.WriteLine();
  screen.WriteLine("Choose an item with its key; Esc goes back one menu and Home to the top.");
  screen.WriteLine("In a text: arrows and PgUp/PgDn move, Ctrl-F finds a word, Ctrl-N goes on.");
  screen.WriteLine("Alt-R shows a file by name, Alt-D runs a command, Alt-S sets a timed run,");
  screen.WriteLine("Alt-X leaves.");
  screen.WriteLine();
  screen.WriteLine("Free to use, copy and change. It comes with no warranty of any kind;");
  screen.WriteLine("see the file LICENSE that comes with the program.");
  PressAnyKey(state, platform);
  UseMenuWindow(state, platform);
  // PressAnyKey left the pressed key in keyCode; without this an "A" that ended the pause could
  // choose the item A.
  state.keyCode = kKeyEnter;
  state.redrawMenu = true;
}

}  // namespace tavik::runtime
