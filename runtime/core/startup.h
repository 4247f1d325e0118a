// The runtime's entry: the mode letter, the start values, the settings of the
// top menu file, the banner, and then the menus (menu mode). Also the way
// every start-up refusal ends the program.
#pragma once

#include <string_view>

#include "runtime/core/runtime_state.h"

namespace tavik::runtime {

// Runs the program for the command line's first word (empty when none). Ends
// through the platform's process: 0 after the menus, 1 after a refusal.
[[noreturn]] void StartTavik(RuntimeState& state, Platform& platform, std::string_view firstWord);

// The pop-up of help mode: one activation of the menus over the interrupted
// program's screen, when that is 80-column text.
void PopUpHelp(RuntimeState& state, Platform& platform);

// Sets the start values and reads the settings of currentMenu; ends the
// program when that file cannot be opened.
void InitMenuSystem(RuntimeState& state, Platform& platform);

// Clears the screen, writes the text (cut to 79 characters) and a line end,
// and ends the program with exit code 1. `advice`, when there is one, is
// written after it as lines of their own once the terminal is restored.
[[noreturn]] void FatalMessage(Platform& platform, std::string_view text,
                               const std::string& advice = {});

// The mode letter of the command line's first word, upper-cased: H or M;
// 0 for a missing or unknown letter.
uint8_t ModeLetter(std::string_view firstWord);

// The two-line text shown for a missing or unknown mode letter.
std::string SyntaxText();

}  // namespace tavik::runtime
