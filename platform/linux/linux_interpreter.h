// Load-and-execute on Linux. COMMAND.COM, on any drive, runs the shell on the
// command after "/C"; any other program runs directly by its Linux path. The
// child runs in the disk's current directory with the terminal in its normal
// mode (and as its foreground group), and the program waits for it.
#pragma once

#include <string>

#include "platform/command_interpreter.h"
#include "platform/linux/linux_disk.h"
#include "platform/linux/terminal_handoff.h"

namespace tavik {

class LinuxInterpreter : public CommandInterpreter {
 public:
  // `shell` runs COMMAND.COM's commands (a name without "/" is looked up on
  // the PATH). When this program's group has the terminal `terminalFd` as
  // its foreground, each child runs as a process group of its own that is
  // given the terminal for its run and gives it back after, as a job of a
  // shell.
  LinuxInterpreter(LinuxDisk& disk, TerminalHandoff& handoff, std::string shell,
                   int terminalFd = 0);

  // TAVIK_SHELL when it is set and not empty, else /bin/sh.
  static std::string ShellFromEnvironment();

  // 0 when the program ran, whatever it returned; 2 when it cannot be
  // started, 3 when the current directory is gone, 8 when no process can be made.
  int Execute(const ExecRequest& request) override;
  bool FindsCommand(std::string_view name) override;

 private:
  LinuxDisk& disk_;
  TerminalHandoff& handoff_;
  std::string shell_;
  int terminalFd_;
};

}  // namespace tavik
