// What a crash (a fault, an abort, SIGSEGV and its kind from outside) can
// still keep: the program names a rescue beforehand, and the crash signal's
// handler runs it in a copy of the crashed process. The handler itself makes
// only async-signal-safe calls: it copies the process (_Fork), waits a
// little for the copy and ends it if it does not finish; the copy runs the
// rescue with the program's ordinary code, and if that hangs or crashes on
// what the crash left behind, only the copy is lost.
#pragma once

#include <functional>

namespace tavik {

// The rescue to run after a crash (empty: none). Set outside signal handlers.
void SetCrashRescue(std::function<void()> rescue);

// From a crash signal's handler: runs the rescue in a copy of the process
// and waits for it, at most kCrashRescueMs. Async-signal-safe.
void RescueAfterCrash();

inline constexpr int kCrashRescueMs = 3000;

}  // namespace tavik
