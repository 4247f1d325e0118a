// The machine the runtime hooks on Linux.
#include "platform/linux/linux_machine.h"

namespace tavik {

namespace {
MachineSettings LinuxSettings(PcMemory& memory) {
  MachineSettings settings;
  settings.dosVersion = 0x0500;
  settings.inDosAddress = {0x0070, 0x0321};
  settings.enhancedKeyboard = true;
  settings.biosData = &memory;
  return settings;
}
}  // namespace

LinuxMachine::LinuxMachine(PcMemory& memory) : MachineModel(LinuxSettings(memory)) {}

}  // namespace tavik
