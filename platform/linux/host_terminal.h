// The terminal as help mode's host sees it: where its program's output and
// its own repaints go (whole), the size, the pop-up drawn by the front end,
// and the keys that belong to a pop-up. The front end (terminal.h) is the
// real one; the host's tests give a fake that records what was sent.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/pc_memory.h"
#include "platform/renderer.h"

namespace tavik {

struct TerminalSize {
  int rows = kScreenRows;
  int columns = kScreenColumns;
};

// What a pop-up's frames drew over: a flag for each cell of the terminal's
// top-left `columns` x rows, or all of it.
struct PopupTrace {
  bool all = false;
  int columns = 0;
  std::vector<uint8_t> touched;
};

class HostTerminal {
 public:
  virtual ~HostTerminal() = default;
  // Bytes for the terminal, written whole.
  virtual void Send(std::string_view bytes) = 0;
  // The terminal's size as it reports it now (80 x 25 when it does not).
  virtual TerminalSize CurrentSize() const = 0;
  // The terminal has an alternate screen to draw on (terminfo's smcup).
  virtual bool HasAlternateScreen() const = 0;
  // How frames are written for this terminal (its colours, erase, glyphs).
  virtual const RenderOptions& Rendering() const = 0;
  // A pop-up draws over the hosted program: the terminal is taken to show
  // what video memory holds now, the pen and the cursor unknown; frames run
  // until EndPopup, which sends nothing and tells what they drew over.
  virtual void BeginPopup() = 0;
  virtual PopupTrace EndPopup() = 0;
  // Bytes read with the hotkey that belong to the pop-up (typed after it).
  virtual void AddInput(std::string_view bytes) = 0;
};

}  // namespace tavik
