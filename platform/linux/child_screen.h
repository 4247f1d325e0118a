// What the terminal shows of a program that help mode's host runs: the
// program's bytes read once (screen_stream.h), for the modes libvterm keeps
// to itself (terminal_modes.h) and for what libvterm is fed, safely; libvterm's
// state for what each sequence does; the cells kept here (screen_grid.h).
// From it the PC's video memory is filled for a pop-up, and the terminal is
// put back after (screen_repaint.h). Knows nothing of the pop-up itself or
// of file descriptors.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/pc_memory.h"

namespace tavik {

class ChildScreen {
 public:
  ChildScreen(int rows, int columns);
  ~ChildScreen();
  ChildScreen(const ChildScreen&) = delete;
  ChildScreen& operator=(const ChildScreen&) = delete;

  // Bytes the program wrote, in order.
  void Feed(std::string_view bytes);
  void Resize(int rows, int columns);
  int Rows() const;
  int Columns() const;

  // The last byte fed left an escape sequence, a UTF-8 character or a
  // synchronized update (mode 2026) open: the terminal is mid-sequence.
  bool MidSequence() const;
  // The program asked for bracketed pastes.
  bool PasteMarked() const;

  // The top-left 80 x 25 of the screen as the PC shows it: each character as
  // the code page 437 byte of the same glyph (else the nearest), colours as
  // the nearest of the PC's attributes; the BIOS cursor where the program's
  // cursor stands, hidden when it is.
  void FillVideoMemory(PcMemory& memory) const;

  // The program shows its alternate screen.
  bool OnAlternateScreen() const;

  // The bytes that make the terminal ready for the PC's screen to be drawn
  // over the program's: the modes of the mode table as a pop-up needs them,
  // the whole screen as its scroll region, the character sets plain.
  std::string PopupModes() const;
  // The bytes that paint every row of the screen again, from the record.
  std::string PaintAll() const;
  // The bytes that paint again the cells flagged 1 in `touched`, `columns`
  // to a row from the top-left corner.
  std::string Paint(std::span<const uint8_t> touched, int columns) const;
  // The bytes that put back, after PopupModes, every mode it changed, the
  // cursor (place, visibility, shape, a wrap it waited for) and the pen.
  std::string ModesBack() const;
  // PaintAll, then ModesBack.
  std::string Restore() const;

  // The model's own record (defined where it is kept), public so that
  // libvterm's callbacks there can reach it.
  struct State;

 private:
  void CatchUp() const;
  std::unique_ptr<State> state_;
};

}  // namespace tavik
