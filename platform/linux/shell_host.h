// Help mode's host on Linux: the user's shell runs in a pseudo-terminal and
// this is the PC's hardware around it. Its output passes to the terminal
// unchanged and feeds a model of the child's screen; each key from the
// terminal is latched and raises int 09h, and goes to the child as the bytes
// it came in as unless a hook took it; the timer ticks while a pop-up request
// waits. A pop-up runs inside one of those interrupts: the child is frozen
// meanwhile (its output queues in the pty), and its screen is put back from
// the model afterwards. Knows nothing of menus or of the resident manager's
// state beyond what HostLink asks.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/linux/linux_machine.h"
#include "platform/linux/terminal.h"
#include "platform/pc_memory.h"

namespace tavik {

// What the host asks of the resident side (given by the program's wiring).
struct HostLink {
  // A pop-up request waits: the timer ticks (18.2 a second, the first at once) only then.
  std::function<bool()> requestPending;
  // The terminal is in the middle of a sequence the child wrote (an escape
  // sequence, a UTF-8 character, a synchronized update): a pop-up must wait.
  std::function<void(bool busy)> setScreenBusy;
  // False once the copy has been unloaded: from then on bytes only pass,
  // with no model and no hotkey, and the copy's socket is gone.
  std::function<bool()> resident;
};

struct HostOptions {
  std::string shell;       // $SHELL, else /bin/sh
  std::string copySocket;  // the path the child finds this copy at; empty: none
  std::string notice;      // a line the shell's terminal shows first, on its standard error
};

// True when the program in the foreground of the pty whose master side is
// `master` is blocked reading its terminal, or waiting in poll or select
// (as a shell's line editor does): it waits for a key.
bool WaitsForTerminalInput(int master);

class ShellHost {
 public:
  ShellHost(LinuxMachine& machine, Terminal& terminal, PcMemory& memory, HostLink link);
  ~ShellHost();

  // The options the environment gives (SHELL).
  static HostOptions OptionsFromEnvironment();

  // Takes the terminal over from the front end, clears it and shows the
  // screen the runtime drew (which the model starts from), starts the shell
  // in a pty of the terminal's size with the terminal's TERM (and the copy's
  // socket in kCopySocketVariable), and passes bytes until the shell ends.
  // Returns the shell's exit status (128 + S when a signal ended it). SIGHUP
  // and SIGTERM to the host hang up the child's pty, restore the terminal and
  // end the process with 128 + S.
  int Run(const HostOptions& options);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace tavik
