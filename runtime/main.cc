// Thin wiring for `tavik`: the real platform and machine in, the command
// line's first word, the exit code out. In help mode the machine keeps the
// process by hosting the user's shell until it ends.
#include "platform/linux/copy_socket.h"
#include "platform/linux/linux_machine.h"
#include "platform/linux/linux_platform.h"
#include "platform/linux/linux_process.h"
#include "platform/linux/shell_host.h"
#include "platform/program_options.h"
#include "runtime/core/program_usage.h"
#include "runtime/core/runtime_state.h"
#include "runtime/core/startup.h"
#include "runtime/resident/resident_manager.h"

int main(int argc, char** argv) {
  // --help, --version and unknown options are answered before the terminal is touched.
  tavik::CommandLine line = tavik::ReadCommandLine(argc, argv, tavik::runtime::kTavikProgram);
  if (line.endsNow) return tavik::WriteAnswer(line);
  tavik::RunUntilEnd([&line] {
    tavik::LinuxPlatform real;
    if (!real.Start()) return 1;
    tavik::Platform& platform = real.Services();
    tavik::LinuxMachine machine(platform.memory);
    tavik::runtime::ResidentManager resident;
    tavik::runtime::RuntimeState state(platform);
    state.resident = &resident;
    state.machine = &machine;

    namespace busy = tavik::runtime::busy;
    tavik::HostLink link{[&resident] { return resident.popupCountdown != 0; },
                         // The terminal in the middle of a sequence is the video service busy.
                         [&resident](bool inSequence) {
                           if (inSequence) {
                             resident.busyFlags |= busy::kVideo;
                           } else {
                             resident.busyFlags =
                                 static_cast<uint16_t>(resident.busyFlags & ~busy::kVideo);
                           }
                         },
                         [&resident] { return resident.initialised; }};
    tavik::ShellHost host(machine, real.TerminalFrontEnd(), platform.memory, link);
    machine.SetKeepProcess([&](uint16_t, uint8_t) {
      tavik::HostOptions options = tavik::ShellHost::OptionsFromEnvironment();
      // A taken socket directory is said in the shell's terminal, the first thing it shows.
      options.copySocket = tavik::NewCopySocketPath(options.notice);
      int status = host.Run(options);
      // A fault that ended a pop-up is told again once the terminal is back.
      if (!state.popupFault.empty()) platform.process.ExitWithLine(status, state.popupFault);
      platform.process.Exit(status);
    });
    tavik::runtime::StartTavik(state, platform, line.firstWord);
    return 0;
  });
}
