// The terminal front end: the only code that talks to the terminal. It draws
// the PC's 80 x 25 screen at the terminal's top-left corner (on a smaller
// terminal the part that holds the cursor, with row 25 on the last row),
// sending only what changed since the last frame, decodes the terminal's
// input into PC keys, and puts the terminal back on every way out.
//
// The screen is taken over (the alternate screen, Alt as Esc, marked pastes)
// at the first wait, not at Start: a program that refuses to start before it
// ever waits leaves the terminal untouched, and what its screen shows goes to
// standard error instead. A child program runs on the normal screen, and the
// lines the program writes after it (its pause message) stand there too,
// until the next key is read.
//
// Frames: every wait (ReadKey, WaitForKey, and the clock's Delay) shows the
// screen first, so every message shown for a time is seen. While the program
// works without waiting, KeyPressed and PresentIfDue (which the clock's Now
// also calls) send a frame at most every 30 ms, so long work shows its progress.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/keyboard.h"
#include "platform/linux/glyph_table.h"
#include "platform/linux/host_terminal.h"
#include "platform/linux/terminal_handoff.h"
#include "platform/linux/terminfo.h"
#include "platform/pc_memory.h"

namespace tavik {

struct TerminalOptions {
  bool monochrome = false;  // NO_COLOR: only normal, bright and reverse
  bool blinkingTopBit =
      false;         // TAVIK_BLINK=1: the attribute's top bit blinks instead of a bright background
  int colours = 16;  // 8: bright foregrounds as bold, no bright backgrounds; 0: as monochrome
  // Draw on the terminal's alternate screen, giving the user's screen back at the end.
  bool alternateScreen = true;
  TerminalCapabilities capabilities;  // from terminfo; the defaults are an xterm's codes
  // What each code page 437 byte is sent as, when the locale is not UTF-8.
  std::shared_ptr<const GlyphTable> glyphs;
  // A cell's own character in the locale's set, when the locale is not UTF-8.
  WideInLocale wideInLocale;
  // What each typed byte is in UTF-8, when the locale is not UTF-8.
  std::shared_ptr<const GlyphTable> typed;
  int inputFd = 0;
  int outputFd = 1;
};

class Terminal : public Keyboard, public TerminalHandoff, public HostTerminal {
 public:
  Terminal(PcMemory& memory, const TerminalOptions& options);
  ~Terminal() override;

  // The options the environment asks for (NO_COLOR, TAVIK_BLINK, TAVIK_COLOURS,
  // TERM through terminfo, the locale's character set).
  static TerminalOptions OptionsFromEnvironment();

  // Raw mode and signal handlers; nothing is sent yet. False when standard
  // input or output is no terminal or the terminal cannot move its cursor,
  // with the reason in StartRefusal().
  bool Start();
  const std::string& StartRefusal() const;
  // The first frame, on the alternate screen (the waits do this themselves).
  void TakeOverScreen();
  // Whether the screen is drawn on the alternate screen; may change at any
  // time (help mode keeps its banner on the normal screen).
  void SetAlternateScreen(bool alternate);
  // Puts the terminal back as it was (normal mode, cursor visible, the user's
  // screen back); safe to call more than once. When the screen was never
  // taken over, the text it holds is written to `unshownScreenFd` instead
  // (standard error for a refusal, standard output for a normal end).
  void Restore(int unshownScreenFd = 2);

  // Sends a frame now when the screen changed (taking the screen over first).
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
  void TakeAnyCharacter(bool on) override;
  WideChar TypedWide() const override;

  // TerminalHandoff
  void Suspend() override;
  void Resume() override;

  // Help mode's host takes the terminal over for good: it stays in raw mode,
  // frames stop outside pop-ups, and Restore only gives the terminal its
  // normal mode back, writing nothing. A resize then calls `resized`
  // (outside any signal handler) instead of painting again, and so does the
  // return from a stop, with `continued` true: the terminal may show anything.
  void HandOver(std::function<void(bool continued)> resized);
  // HostTerminal. A pop-up's frames leave the terminal's saved cursor
  // alone, since it is the program's; a resize meanwhile draws the pop-up
  // again whole at the new size.
  void Send(std::string_view bytes) override;
  TerminalSize CurrentSize() const override;
  bool HasAlternateScreen() const override;
  const RenderOptions& Rendering() const override;
  void BeginPopup() override;
  PopupTrace EndPopup() override;
  void AddInput(std::string_view bytes) override;

  // Help mode's host waits in the front end's own wait, the one place that
  // waits on the terminal: one round of it serves a signal, the terminal's
  // input (handed to `typed` outside a pop-up, as bytes), the host's
  // descriptors and its deadline. A pop-up's waits run the same wait without
  // the host's descriptors, so the hosted program is paused meanwhile.
  struct HostWatch {
    int fd = -1;
    short events = 0;
    std::function<void(short revents)> ready;
  };
  void ServeHost(std::vector<HostWatch>& watches,
                 std::optional<std::chrono::steady_clock::time_point> deadline,
                 const std::function<void(std::string_view typed)>& typed);

  // Bytes written to the terminal so far (for benchmarks).
  uint64_t BytesWritten() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace tavik
