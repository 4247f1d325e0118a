// The key wait with the running clock on the prompt line, which also fires the
// timed run and carries the schedule over midnight; and Alt-S, which sets a
// timed run by hand.
#pragma once

#include "runtime/core/runtime_state.h"

namespace tavik::runtime {

// Shows the date and the clock on the prompt line and sleeps until a key
// arrives or the minute shown changes. keyCode gets the key upper-cased, or
// kKeyTimedRun when the timed run is due (menu mode).
void WaitForKeyWithClock(RuntimeState& state, Platform& platform);

// Asks for the time and the item of a timed run (menu mode).
void SetTimedRun(RuntimeState& state, Platform& platform);

}  // namespace tavik::runtime
