// How a program ends on Linux: the end unwinds to RunUntilEnd, past every
// object of the program (the exit chain has run: the terminal is back in its
// normal mode); then the report line, if any, goes to standard error and the
// process ends with the exit code.
#pragma once

#include <functional>

#include "platform/process.h"

namespace tavik {

using LinuxProcess = Process;

// Runs the program until it ends through its Process, or returns its exit
// code; does not return.
[[noreturn]] void RunUntilEnd(const std::function<int()>& program);

}  // namespace tavik
