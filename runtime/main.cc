// Thin wiring for `tavik`: the real platform and machine in, the command
// line's first word, the exit code out.
#include <string_view>

#include "platform/linux/linux_machine.h"
#include "platform/linux/linux_platform.h"
#include "runtime/core/runtime_state.h"
#include "runtime/core/startup.h"
#include "runtime/resident/resident_manager.h"

int main(int argc, char** argv) {
  tavik::LinuxPlatform real;
  if (!real.Start()) return 1;
  tavik::Platform& platform = real.Services();
  tavik::LinuxMachine machine(platform.memory);
  tavik::runtime::ResidentManager resident;
  tavik::runtime::RuntimeState state(platform);
  state.resident = &resident;
  state.machine = &machine;
  tavik::runtime::StartTavik(state, platform,
                             argc > 1 ? std::string_view(argv[1]) : std::string_view());
}
