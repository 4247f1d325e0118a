// Reads the item part of a menu file: items, passwords, context keywords,
// timed runs and the settings lines; then colours the screen. Also the time
// texts of timed-run lines.
#pragma once

#include <cstdint>
#include <string_view>

#include "runtime/core/runtime_state.h"

namespace tavik::runtime {

// Reads from `reader` (positioned just after the screen part) to the end or
// to the 50th line; fills the item table and the settings; every cell of the
// screen gets the menu colours. The caller closes the file.
void LoadMenuItems(RuntimeState& state, Platform& platform, TextReader& reader);

// The time of a text such as "0730", "9:30", "2:15" or "30PM" as HHMM. A time
// written as H:MM with an hour from 1 to 6 is taken as afternoon unless the
// 24-hour clock is used.
int ParseClockTime(std::string_view text, bool twentyFourHourClock = false);

// The level of an item or password text ending in "(nn)", or kNoLevel.
int LevelSuffix(std::string_view text);

}  // namespace tavik::runtime
