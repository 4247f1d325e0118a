// How a program ends on Linux: the exit chain has run (the terminal is back in
// its normal mode), then the report line, if any, goes to standard error and
// the process ends with the exit code.
#pragma once

#include "platform/process.h"

namespace tavik {

class LinuxProcess : public Process {
 protected:
  [[noreturn]] void End(int code, const std::string& report) override;
};

}  // namespace tavik
