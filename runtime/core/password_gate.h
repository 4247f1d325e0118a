// The password gate: the typed password is compared with the password lines
// of the menu file read last; in the top menu a matching line also sets the
// user's access level. Nothing typed is shown, and no password is logged.
#pragma once

#include "runtime/core/runtime_state.h"

namespace tavik::runtime {

// True when the answer matches a password line of the item table.
bool AskPassword(RuntimeState& state, Platform& platform);

}  // namespace tavik::runtime
