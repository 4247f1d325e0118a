// One activation of the menus: the screen is saved, the current menu drawn in
// the menu window, keys read and items chosen, sub-menus entered and left
// through the menu stack, and at the end the screen put back.
#pragma once

#include "runtime/core/runtime_state.h"

namespace tavik::runtime {

void RunMenus(RuntimeState& state, Platform& platform);

// Looks up the word at the cursor among the item table's keywords and shows
// its help screen; selectedText is set when one was shown.
void ShowContextHelp(RuntimeState& state, Platform& platform);

}  // namespace tavik::runtime
