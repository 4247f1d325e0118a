// Help mode's host on Linux: the user's shell runs in a pseudo-terminal and
// this is the PC's hardware around it. Its output passes to the terminal
// unchanged and feeds a model of the child's screen; each key from the
// terminal is latched and raises int 09h, and goes to the child as the bytes
// it came in as unless a hook took it; the timer ticks while a pop-up request
// waits. A pop-up runs inside one of those interrupts: the child is paused
// meanwhile (its output queues in the pty), and its screen is given back
// after. Knows nothing of menus or of the resident manager's state beyond
// what HostLink asks.
//
// The host is fed its events and told the time (ProgramOutput, Typed,
// TimePassed, Resized), so its tests drive it with a fake terminal and a fake
// program over the machine model; Run is the real loop around it, the front
// end's own wait (Terminal::ServeHost).
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/linux/host_terminal.h"
#include "platform/linux/hosted_program.h"
#include "platform/linux/linux_machine.h"
#include "platform/pc_memory.h"

namespace tavik {

class Terminal;

// What the host asks of the resident side (given by the program's wiring).
struct HostLink {
  // A pop-up request waits: the timer ticks (18.2 a second, the first at once) only then.
  std::function<bool()> requestPending;
  // One timer tick.
  std::function<void()> tick;
  // The hotkey was taken while the program waits for a key, its output all written.
  std::function<void()> offerKeyWait;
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

class ShellHost {
 public:
  using Clock = std::chrono::steady_clock;

  ShellHost(LinuxMachine& machine, HostTerminal& terminal, PcMemory& memory, HostLink link);
  ~ShellHost();

  // The options the environment gives (SHELL).
  static HostOptions OptionsFromEnvironment();

  // Takes the terminal over from the front end, clears it and shows the
  // screen the runtime drew (which the model starts from), starts the shell
  // in a pty of the terminal's size with the terminal's TERM (and the copy's
  // socket in kCopySocketVariable), and passes bytes until the shell ends.
  // Returns the shell's exit status (128 + S when a signal ended it). SIGHUP
  // and SIGTERM to the host give the screen back, hang up the child's pty,
  // restore the terminal and end the process with 128 + S.
  int Run(Terminal& frontEnd, const HostOptions& options);

  // The events, as they come. Begin shows the starting screen and binds the
  // machine's pop-ups to the host; the program gets the keys.
  void Begin(HostedProgram& program);
  void ProgramOutput(std::string_view bytes);
  // The bytes of one read from the terminal.
  void Typed(std::string_view bytes, Clock::time_point now);
  void TimePassed(Clock::time_point now);
  // When TimePassed is next due (a tick, the rest of a key sequence); none.
  std::optional<Clock::time_point> NextDeadline() const;
  // The terminal's size changed (`continued`: back from a stop, the
  // terminal may show anything).
  void Resized(bool continued);
  // A pop-up that shows goes, and the terminal's Alt modes are put back.
  void GiveScreenBack();
  // Still resident (not unloaded by Alt-X or a fault in a pop-up).
  bool Resident() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace tavik
