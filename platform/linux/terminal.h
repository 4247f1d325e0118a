// The terminal front end: the only code that talks to the terminal. It draws
// the PC's 80 x 25 screen at the terminal's top-left corner, sending only what
// changed since the last frame, decodes the terminal's input into PC keys, and
// puts the terminal back on every way out.
//
// Frames: every wait (ReadKey, WaitForKey, and the clock's Delay) shows the
// screen first, so every message shown for a time is seen. While the program
// works without waiting, KeyPressed and PresentIfDue (which the clock's Now
// also calls) send a frame at most every 30 ms, so long work shows its progress.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/keyboard.h"
#include "platform/linux/terminal_handoff.h"
#include "platform/pc_memory.h"

namespace tavik {

struct TerminalOptions {
  bool monochrome = false;  // NO_COLOR: only normal, bright and reverse
  bool blinkingTopBit =
      false;         // TAVIK_BLINK=1: the attribute's top bit blinks instead of a bright background
  int colours = 16;  // 8: bright foregrounds as bold, no bright backgrounds (TAVIK_COLOURS, TERM)
  int inputFd = 0;
  int outputFd = 1;
};

class Terminal : public Keyboard, public TerminalHandoff {
 public:
  Terminal(PcMemory& memory, const TerminalOptions& options);
  ~Terminal() override;

  // The options the environment asks for (NO_COLOR, TAVIK_BLINK, TAVIK_COLOURS).
  static TerminalOptions OptionsFromEnvironment();

  // Raw mode, signal handlers, first full frame. False when the input is no terminal.
  bool Start();
  // Puts the terminal back as it was (normal mode, cursor visible, below the
  // screen); safe to call more than once.
  void Restore();

  // Sends a frame now when the screen changed.
  void Present();
  // Sends a frame when the last one is 30 ms old or more (for long work).
  void PresentIfDue();
  // Sleeps `milliseconds` in poll(), showing the screen first; keys typed
  // meanwhile are kept, and a resize or hangup is served.
  void Sleep(int milliseconds);

  // Called, outside any signal handler, when a signal that ends the program
  // has arrived (SIGTERM, SIGHUP, SIGINT, SIGQUIT and the like from outside)
  // or the terminal has gone; the default puts the terminal back and ends
  // the program by the signal. The editor writes its buffer first.
  void SetHangupHandler(std::function<void(int signal)> handler);

  // Keyboard: every wait shows the screen first and sleeps in poll().
  bool KeyPressed() override;
  uint8_t ReadKey() override;
  bool WaitForKey(int milliseconds) override;

  // TerminalHandoff
  void Suspend() override;
  void Resume() override;

  // Bytes written to the terminal so far (for benchmarks).
  uint64_t BytesWritten() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace tavik
