// The usage log TAVIK.LOG and the date and clock texts it is made of (the
// clock text is also shown on the prompt line).
#pragma once

#include <string>
#include <string_view>

#include "runtime/core/runtime_state.h"

namespace tavik::runtime {

// Appends one line for `entry` (cut to 36 characters) to TAVIK.LOG in the
// current directory, creating it when missing. A failure to open, write or
// close it ends the program with the run-time error report.
void LogUsage(RuntimeState& state, Platform& platform, std::string_view entry);

// A time HHMM as 8 characters: " 9:05 AM", "12:00 PM", or " 905 HRS" on the
// 24-hour clock.
std::string ClockText(int time, bool twentyFourHourClock = false);
// Today's date as "MON 3/14/1988".
std::string DateText(Clock& clock);

}  // namespace tavik::runtime
