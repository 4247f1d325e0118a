// The renderer driven as the programs drive it, from a stream of choices (a
// random generator in the property test, the fuzzer's bytes in the fuzz
// target): each step changes the PC screen the way the menus, the viewer and
// the editor change it - text in runs, short lines on a coloured row, rows
// moved up or down within a region with new ones coming in, cells recoloured,
// the cursor moved or hidden, the terminal resized - and then sends a frame
// through the viewport and the renderer to the screen oracle, which must
// show what the frame meant, every cell and the cursor.
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/renderer.h"
#include "platform/testing/screen_oracle.h"
#include "platform/viewport.h"

namespace tavik {

// An output profile of the programs: the renderer's options as the terminal
// front end sets them for a terminal, and how that terminal takes them.
struct OutputProfile {
  std::string name;
  RenderOptions render;
  TerminalProfile terminal;
};

// The profile's name, for a test's parameter.
inline void PrintTo(const OutputProfile& profile, std::ostream* out) { *out << profile.name; }

// The programs' profiles: 16 colours (xterm-256color), 8 colours (xterm,
// TERM=linux), no colours (NO_COLOR), a terminal without back-colour erase
// (tmux's "screen"), blinking top bits, and one without scroll regions.
std::vector<OutputProfile> OutputProfiles();

// The sizes a terminal is tried at: 80x25, 80x24, 60x20, 132x43, and a few more.
struct TerminalSize {
  int columns, rows;
};
std::vector<TerminalSize> TerminalSizes();

class FrameScript {
 public:
  // `pick(n)` is a choice from 0 to n - 1.
  FrameScript(const OutputProfile& profile, TerminalSize size, std::function<int(int)> pick);

  // One change of the screen, and its frame; empty when the terminal shows
  // what the frame meant, else what differs and what the step did.
  std::string Step();
  // Only a resize when `resizes` is true.
  void AllowResizes(bool resizes) { resizes_ = resizes; }

  const CellGrid& Screen() const { return screen_; }
  int FramesWithScrolls() const { return scrolls_; }

 private:
  int Pick(int n) { return n <= 1 ? 0 : pick_(n); }
  uint8_t PickAttribute();
  std::string ChangeScreen();

  OutputProfile profile_;
  TerminalSize size_;
  std::function<int(int)> pick_;
  CellGrid screen_;
  TerminalModel terminal_;
  Viewport viewport_;
  ScreenOracle oracle_;
  bool resizes_ = true;
  int scrolls_ = 0;
};

}  // namespace tavik
