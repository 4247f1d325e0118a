// A process for tests is the programs' own: ending the program runs the exit
// chain and throws ProgramEnded, which the test catches to look at the exit
// code and the report.
#pragma once

#include "platform/process.h"

namespace tavik {

using TestProcess = Process;

}  // namespace tavik
