// What the terminal shows of a program that help mode's host runs: a libvterm
// model fed with every byte the program writes, plus the modes the program
// set that libvterm keeps to itself (cursor keys, keypad, mouse, paste,
// scroll region, origin, wrap, insert, character sets, cursor shape), and
// whether the stream stops in the middle of a sequence. From it the PC's
// video memory is filled for a pop-up, and the terminal is put back after.
// Knows nothing of the pop-up itself or of file descriptors.
#pragma once

#include <cstddef>
#include <memory>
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

  // The bytes that make the terminal ready for the PC's screen to be drawn
  // over the program's: origin mode, scroll region, auto-wrap, insert mode,
  // character sets, keypad, cursor keys and mouse reporting as the front end
  // expects them (bracketed paste on).
  std::string PopupModes() const;
  // The bytes that paint again, from the model, rows 1 to `rows` of the
  // screen (every column), then put back every mode PopupModes changed, the
  // cursor (place, visibility, shape) and the pen, as the program left them.
  std::string Restore(int rows) const;

  // The model's own record (defined where it is kept), public so that
  // libvterm's callbacks there can reach it.
  struct State;

 private:
  std::unique_ptr<State> state_;
};

// The code page 437 byte that shows a character, or the nearest: a letter
// without its accent, a line-drawing character of the same shape, else '?'.
uint8_t NearestCp437(char32_t codePoint);

}  // namespace tavik
