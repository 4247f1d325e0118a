// The one-line answer every prompt of the runtime reads, and the pause after a run.
#pragma once

#include <string>
#include <vector>

#include "runtime/core/runtime_state.h"

namespace tavik::runtime {

// Reads an answer typed at the cursor, in reverse colours, until Enter or Esc
// (left in keyCode; both end the answer the same way). Keeps at most 79
// characters; Backspace and the Left arrow erase the last one. With echoInput
// off nothing typed is shown; what would run past the window's last column is
// kept but not shown.
std::string InputLine(RuntimeState& state, Platform& platform);
// The same, taking characters of any script: beside each character of the
// answer, in `wide`, the one it stands for where code page 437 lacks it.
std::string InputLine(RuntimeState& state, Platform& platform, std::vector<WideChar>& wide);

// Shows the pause message and reads one key into keyCode (0 for an extended
// key, whose scan code is read and dropped).
void PressAnyKey(RuntimeState& state, Platform& platform);

}  // namespace tavik::runtime
