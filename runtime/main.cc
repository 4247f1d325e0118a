// Thin wiring for `tavik`: the real platform and machine in, the command
// line's first word, the exit code out.
#include "platform/linux/linux_machine.h"
#include "platform/linux/linux_platform.h"
#include "platform/program_options.h"
#include "runtime/core/program_usage.h"
#include "runtime/core/runtime_state.h"
#include "runtime/core/startup.h"
#include "runtime/resident/resident_manager.h"

int main(int argc, char** argv) {
  // --help, --version and unknown options are answered before the terminal is touched.
  tavik::CommandLine line = tavik::ReadCommandLine(argc, argv, tavik::runtime::kTavikProgram);
  if (line.endsNow) return tavik::WriteAnswer(line);
  tavik::LinuxPlatform real;
  if (!real.Start()) return 1;
  tavik::Platform& platform = real.Services();
  tavik::LinuxMachine machine(platform.memory);
  tavik::runtime::ResidentManager resident;
  tavik::runtime::RuntimeState state(platform);
  state.resident = &resident;
  state.machine = &machine;
  tavik::runtime::StartTavik(state, platform, line.firstWord);
}
