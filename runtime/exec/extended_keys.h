// The second code of an extended key: the Alt functions (Alt-S, Alt-F1, Alt-X,
// Alt-D) are carried out, Home, Alt-R, the arrows and the page keys become the
// runtime's internal key codes. Also leaving with Alt-X and the information notice.
#pragma once

#include "runtime/core/runtime_state.h"

namespace tavik::runtime {

// Acts only when keyCode is 0 and the scan code is waiting; reads it into keyCode.
void HandleExtendedKey(RuntimeState& state, Platform& platform);

// Alt-X: ends the program (screen and cursor as they were when the menus began)
// when the resident manager lets the copy go; otherwise says why for three
// seconds. Leaves keyCode 27 when it returns.
void LeaveCommand(RuntimeState& state, Platform& platform);

// Alt-F1: the information notice, then the pause; leaves keyCode 13.
void ShowNotices(RuntimeState& state, Platform& platform);

}  // namespace tavik::runtime
