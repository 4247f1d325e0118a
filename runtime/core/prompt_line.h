// The prompt line (the menu window's last row) and the colour and window
// switches every part of the runtime draws with.
#pragma once

#include <string_view>

#include "runtime/core/runtime_state.h"

namespace tavik::runtime {

// Writes `text`, padded with blanks to the window's width less one, straight
// into the prompt line in the prompt colours; the cursor goes just after the
// unpadded text when that place lies in the current text window.
void ShowPrompt(RuntimeState& state, Platform& platform, std::string_view text);
// The current menu's status text on the prompt line.
void ShowMenuStatus(RuntimeState& state, Platform& platform);
// Blanks from the cursor, stopping two columns short of the window's right
// edge; the cursor stays.
void ClearLineRest(RuntimeState& state, Platform& platform);

void UseMenuColours(RuntimeState& state, Platform& platform);
void UseReverseColours(RuntimeState& state, Platform& platform);

// The menu window, and the same without its last row (the text area).
void UseMenuWindow(RuntimeState& state, Platform& platform);
void UseTextArea(RuntimeState& state, Platform& platform);
// Rows of the text area (P) and columns of the window (W).
int TextAreaHeight(const RuntimeState& state);
int WindowWidth(const RuntimeState& state);

}  // namespace tavik::runtime
