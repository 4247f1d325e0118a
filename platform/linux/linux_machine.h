// The machine the runtime hooks on Linux: nothing else runs on it, so only the
// runtime changes its vectors and DOS is never busy. It reports DOS 5.0, no
// SideKick, and shares the BIOS data area with the screen and keyboard layer.
// Its DOS blocks and handle table are a model: closing handle 0 there leaves
// the process's real standard input alone.
#pragma once

#include "platform/machine_model.h"

namespace tavik {

class LinuxMachine : public MachineModel {
 public:
  explicit LinuxMachine(PcMemory& memory);
};

}  // namespace tavik
