// The text-screen layer both programs draw with: a text window, a cursor and
// colours over the PC's video memory. Knows nothing of terminals.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "platform/pc_memory.h"
#include "platform/wide_char.h"

namespace tavik {

// Cursor position (1-based screen coordinates) and shape, as read and put back.
struct CursorState {
  int column = 1;
  int row = 1;
  uint8_t start = 6;
  uint8_t end = 7;
};

class TextScreen {
 public:
  explicit TextScreen(PcMemory& memory) : memory_(memory) {}

  // Detects the video mode, columns and segment; "normal" becomes the
  // attribute at the cursor now; the window becomes the whole screen.
  void Start();
  // Video mode, columns and segment read anew; the window becomes the whole screen.
  void DetectAgain();

  int VideoMode() const { return mode_; }
  int Columns() const { return columns_; }
  int Rows() const { return kScreenRows; }
  bool IsTextMode() const { return mode_ <= 3 || mode_ == 7; }
  uint16_t Segment() const { return segment_; }
  PcMemory& Memory() { return memory_; }
  const PcMemory& Memory() const { return memory_; }

  // Window in screen coordinates; ignored when left > right, top > bottom, or
  // right or bottom lie beyond the screen.
  void SetWindow(int left, int top, int right, int bottom);
  int WindowLeft() const { return left_; }
  int WindowTop() const { return top_; }
  int WindowRight() const { return right_; }
  int WindowBottom() const { return bottom_; }

  // Blanks in the current attribute; cursor to the window's top-left corner.
  void ClearWindow();
  // Blanks from the cursor to the window's right edge; the cursor stays.
  void ClearToEndOfLine();

  // Cursor in window coordinates; a position outside the window is ignored.
  void GotoXY(int x, int y);
  int WhereX() const;
  int WhereY() const;

  // Writes at the cursor in the current attribute, wrapping at the window's
  // right edge and scrolling at its bottom. CR, LF, BS and the bell (7) act as
  // control characters; every other code shows its glyph.
  void Write(std::string_view text);
  // The same for text in columns (`wide` empty, or one beside each byte): a
  // column with a WideChar is never a control character, and a wide
  // character that would not fit whole before the window's right edge goes
  // to the next row, a blank left in its place.
  void Write(std::string_view text, std::span<const WideChar> wide);
  void WriteChar(uint8_t c);
  // The text, then CR LF.
  void WriteLine(std::string_view text = {});

  // Straight into the screen at a screen row and column, one attribute for all
  // cells; no cursor move, no scrolling (a long text runs on to the next row).
  void WriteDirect(int row, int column, std::string_view text, uint8_t attribute);
  // The same for what changes by itself and draws no eye (the date and the
  // clock): a terminal smaller than the screen keeps its window where it is.
  void WriteAside(int row, int column, std::string_view text, uint8_t attribute);
  // The same for text in columns; a wide character that would be split by
  // the screen's right edge is blanked.
  void WriteDirect(int row, int column, std::string_view text, std::span<const WideChar> wide,
                   uint8_t attribute);
  // `count` cells from a screen row and column get `attribute`; characters stay.
  void ChangeAttributes(int row, int column, int count, uint8_t attribute);
  uint8_t CharacterAtCursor() const;
  // What a cell holds beside its byte (screen coordinates).
  const WideChar& WideAt(int row, int column) const {
    return memory_.wide[static_cast<std::size_t>((row - 1) * kScreenColumns + (column - 1))];
  }

  // At the cursor row of the window: the rows below move down (the last is
  // lost) and the cursor row becomes blank; or the cursor row goes, the rows
  // below move up and the last becomes blank.
  void InsertRow();
  void DeleteRow();

  // Characters and attributes of a screen rectangle, row by row, into or from
  // the caller's area (80 x 25 needs 4,000 bytes), and what the cells hold
  // beside their bytes into or from `wide` (one a cell) when it is given.
  void SaveRectangle(int left, int top, int right, int bottom, std::span<uint8_t> area,
                     std::span<WideChar> wide = {}) const;
  void RestoreRectangle(int left, int top, int right, int bottom, std::span<const uint8_t> area,
                        std::span<const WideChar> wide = {});

  void HideCursor();
  void NormalCursor();  // lines 6-7 on colour, 11-12 in mode 7
  CursorState SaveCursor() const;
  void RestoreCursor(const CursorState& cursor);

  // Colours of what is written at the cursor. TextColor takes the low four
  // bits (a value above 15 adds blinking), TextBackground the low three.
  void TextColor(int colour);
  void TextBackground(int colour);
  void HighVideo();    // sets the intensity bit
  void LowVideo();     // clears it
  void NormalVideo();  // the attribute at the cursor at start, without its blink bit
  uint8_t Attribute() const { return attribute_; }
  void SetAttribute(uint8_t attribute) { attribute_ = attribute; }
  uint8_t NormalAttribute() const { return static_cast<uint8_t>(startAttribute_ & 0x7F); }

  void Bell() { ++memory_.bellCount; }

 private:
  void Detect();
  void PutCell(int row, int column, uint8_t c, uint8_t attribute, const WideChar& wide = {});
  void PutWide(uint8_t c, const WideChar& wide);
  void PutRun(int row, int column, int count, const char* text);
  void CopyRow(int to, int from);
  void ScrollUp(int top, int bottom);
  void ScrollDown(int top, int bottom);
  void LineFeed();
  int CursorRow() const { return memory_.Bios(kBiosCursorRow) + 1; }
  int CursorColumn() const { return memory_.Bios(kBiosCursorColumn) + 1; }
  void SetCursor(int row, int column);

  PcMemory& memory_;
  int mode_ = 3;
  int columns_ = 80;
  uint16_t segment_ = kColourSegment;
  int left_ = 1, top_ = 1, right_ = 80, bottom_ = 25;
  uint8_t attribute_ = 0x07;
  uint8_t startAttribute_ = 0x07;
};

}  // namespace tavik
