// The text-screen layer over the PC's video memory.
#include "platform/text_screen.h"

#include <algorithm>

namespace tavik {

// Shared by Start and DetectAgain. It reads the mode and width from the BIOS data and resets the
// window, but leaves the cursor and both attributes alone, so detecting again keeps the current
// colours.
void TextScreen::Detect() {
  mode_ = memory_.Bios(kBiosVideoMode);
  columns_ = memory_.BiosWord(kBiosColumns);
  // A width of zero would give a window whose right edge lies left of column 1.
  if (columns_ == 0) columns_ = 80;
  segment_ = mode_ == 7 ? kMonochromeSegment : kColourSegment;
  memory_.videoSegment = segment_;
  left_ = 1;
  top_ = 1;
  // A narrower mode narrows the window, while a wider one is held to kScreenColumns, the row
  // length that the cell arithmetic here is built on.
  right_ = std::min(columns_, kScreenColumns);
  bottom_ = kScreenRows;
}

void TextScreen::Start() {
  Detect();
  // The attribute is kept with its blink bit, and writing begins with it unchanged; the bit is
  // dropped only in NormalAttribute.
  startAttribute_ = memory_.AttributeAt(CursorRow(), CursorColumn());
  attribute_ = startAttribute_;
}

void TextScreen::DetectAgain() { Detect(); }

// All four edges are checked before any is stored, so a refused window leaves the old window and
// the cursor as they were. An accepted one moves the cursor to its corner, so the cursor starts
// inside it.
void TextScreen::SetWindow(int left, int top, int right, int bottom) {
  if (left < 1 || top < 1 || left > right || top > bottom ||
      right > std::min(columns_, kScreenColumns) || bottom > kScreenRows) {
    return;
  }
  left_ = left;
  top_ = top;
  right_ = right;
  bottom_ = bottom;
  SetCursor(top_, left_);
}

// A cell is two bytes of video memory, character then attribute, and one entry in each side array,
// hence offset / 2: row 2, column 1 is byte 160 and entry 80. A call without `wide` stores an
// empty one, which clears what an earlier write left beside the byte. Positions off the screen are
// dropped.
void TextScreen::PutCell(int row, int column, uint8_t c, uint8_t attribute, const WideChar& wide) {
  if (row < 1 || row > kScreenRows || column < 1 || column > kScreenColumns) return;
  std::size_t offset = static_cast<std::size_t>(PcMemory::CellOffset(row, column));
  memory_.video[offset] = c;
  memory_.video[offset + 1] = attribute;
  memory_.cellWritten[offset / 2] = 1;
  memory_.wide[offset / 2] = wide;
}

// The BIOS bytes count from 0 and are the only place the cursor is kept; CursorRow and
// CursorColumn add the 1 back. Nothing is checked here, so callers pass positions on the screen.
void TextScreen::SetCursor(int row, int column) {
  memory_.SetBios(kBiosCursorRow, static_cast<uint8_t>(row - 1));
  memory_.SetBios(kBiosCursorColumn, static_cast<uint8_t>(column - 1));
}

void TextScreen::ClearWindow() {
  for (int row = top_; row <= bottom_; ++row) PutRun(row, left_, right_ - left_ + 1, nullptr);
  SetCursor(top_, left_);
}

// `count` cells of a row from `column` on, all within the screen, get the
// characters of `text` (blanks when null) in the current attribute.
void TextScreen::PutRun(int row, int column, int count, const char* text) {
  // Unlike PutCell this checks no bounds, so one wrong `count` would touch cells outside the row.
  std::size_t offset = static_cast<std::size_t>(PcMemory::CellOffset(row, column));
  uint8_t* cell = memory_.video.data() + offset;
  for (int i = 0; i < count; ++i) {
    cell[2 * i] = text ? static_cast<uint8_t>(text[i]) : uint8_t{' '};
    cell[2 * i + 1] = attribute_;
  }
  std::fill_n(memory_.cellWritten.begin() + static_cast<std::ptrdiff_t>(offset / 2), count, 1);
  // Without this, a character stored earlier beside the byte would outlive the byte it belonged
  // to.
  std::fill_n(memory_.wide.begin() + static_cast<std::ptrdiff_t>(offset / 2), count, WideChar{});
}

// PutCell does not move the cursor, so it can be read again for each cell. A cursor right of the
// window writes nothing.
void TextScreen::ClearToEndOfLine() {
  for (int column = CursorColumn(); column <= right_; ++column)
    PutCell(CursorRow(), column, ' ', attribute_);
}

// The upper limits are tested after the change to screen coordinates: in a window over columns 11
// to 15, x = 3 is column 13 and x = 6 is refused.
void TextScreen::GotoXY(int x, int y) {
  int column = left_ + x - 1;
  int row = top_ + y - 1;
  if (x < 1 || y < 1 || column > right_ || row > bottom_) return;
  SetCursor(row, column);
}

int TextScreen::WhereX() const { return CursorColumn() - left_ + 1; }
int TextScreen::WhereY() const { return CursorRow() - top_ + 1; }

// The window's part of row `from` copied over that of row `to`.
void TextScreen::CopyRow(int to, int from) {
  auto width = static_cast<std::size_t>(right_ - left_ + 1);
  std::size_t target = static_cast<std::size_t>(PcMemory::CellOffset(to, left_));
  std::copy_n(memory_.video.begin() + PcMemory::CellOffset(from, left_), 2 * width,
              memory_.video.begin() + static_cast<std::ptrdiff_t>(target));
  // The mark is set and not copied from the source row, because the target cells have changed
  // whatever the source's marks say.
  std::fill_n(memory_.cellWritten.begin() + static_cast<std::ptrdiff_t>(target / 2), width, 1);
  std::copy_n(memory_.wide.begin() + PcMemory::CellOffset(from, left_) / 2, width,
              memory_.wide.begin() + static_cast<std::ptrdiff_t>(target / 2));
}

// Rows are copied from the top down, so each is read before it is overwritten; the other way
// round, the bottom row would fill them all. With top equal to bottom the row is just blanked.
void TextScreen::ScrollUp(int top, int bottom) {
  for (int row = top; row < bottom; ++row) CopyRow(row, row + 1);
  PutRun(bottom, left_, right_ - left_ + 1, nullptr);
}

// The mirror of ScrollUp: copying must start at the bottom for the same reason.
void TextScreen::ScrollDown(int top, int bottom) {
  for (int row = bottom; row > top; --row) CopyRow(row, row - 1);
  PutRun(top, left_, right_ - left_ + 1, nullptr);
}

// Only the row changes; the column stays, so wrapping code sets the column itself. On the window's
// last row the text moves up instead of the cursor moving down.
void TextScreen::LineFeed() {
  int row = CursorRow();
  if (row >= bottom_) {
    ScrollUp(top_, bottom_);
    row = bottom_;
  } else {
    ++row;
  }
  SetCursor(row, CursorColumn());
}

void TextScreen::WriteChar(uint8_t c) {
  switch (c) {
    case 7:
      Bell();
      return;
    case 8:
      // Backspace moves the cursor without erasing, and stops at the window's left edge.
      if (CursorColumn() > left_) SetCursor(CursorRow(), CursorColumn() - 1);
      return;
    case 10:
      LineFeed();
      return;
    case 13:
      SetCursor(CursorRow(), left_);
      return;
    default:
      break;
  }
  PutCell(CursorRow(), CursorColumn(), c, attribute_);
  // The wrap happens as soon as the last column is filled, not at the next character, so writing
  // the window's bottom right cell scrolls at once.
  if (CursorColumn() >= right_) {
    SetCursor(CursorRow(), left_);
    LineFeed();
  } else {
    SetCursor(CursorRow(), CursorColumn() + 1);
  }
}

void TextScreen::Write(std::string_view text) {
  auto control = [](char c) { return c == 7 || c == 8 || c == 10 || c == 13; };
  std::size_t i = 0;
  while (i < text.size()) {
    // Ordinary characters that end before the window's last column go
    // straight into the row; the last column and control characters one
    // at a time, with their wrapping and scrolling.
    int column = CursorColumn();
    // In a window over columns 11 to 15 with the cursor at 11, room is 4: ABCD of ABCDE goes out
    // as a run, and E goes through WriteChar, which wraps. The test also keeps a negative
    // difference from becoming a huge unsigned number.
    std::size_t room = column < right_ ? static_cast<std::size_t>(right_ - column) : 0;
    std::size_t run = 0;
    while (run < room && i + run < text.size() && !control(text[i + run])) ++run;
    // An empty run means a control character or the last column; WriteChar takes exactly one byte,
    // so the loop always advances.
    if (run == 0) {
      WriteChar(static_cast<uint8_t>(text[i++]));
      continue;
    }
    PutRun(CursorRow(), column, static_cast<int>(run), text.data() + i);
    SetCursor(CursorRow(), column + static_cast<int>(run));
    i += run;
  }
}

// One column of text with its WideChar at the cursor: a wide character that
// would start in the window's last column leaves a blank there and goes on
// the next row, so neither of its halves is ever alone on a row.
void TextScreen::PutWide(uint8_t c, const WideChar& wide) {
  if (wide.kind == WideChar::Kind::kWide && CursorColumn() >= right_) {
    // WriteChar fills the last column and then wraps, scrolling if needed, so the code below
    // starts from the new cursor position.
    WriteChar(' ');
  }
  PutCell(CursorRow(), CursorColumn(), c, attribute_, wide);
  if (CursorColumn() >= right_) {
    SetCursor(CursorRow(), left_);
    LineFeed();
  } else {
    SetCursor(CursorRow(), CursorColumn() + 1);
  }
}

void TextScreen::Write(std::string_view text, std::span<const WideChar> wide) {
  if (wide.empty()) {
    Write(text);
    return;
  }
  std::size_t i = 0;
  while (i < text.size()) {
    // Runs of columns without a WideChar go as plain text.
    std::size_t run = 0;
    while (i + run < text.size() && (i + run >= wide.size() || wide[i + run].Empty())) ++run;
    if (run > 0) {
      Write(text.substr(i, run));
      i += run;
      continue;
    }
    // The run above stopped inside both `text` and `wide` at a column that is not empty, so this
    // index is valid.
    const WideChar& w = wide[i];
    // The second half follows its first; a lone one (cut off) is a blank.
    if (w.kind == WideChar::Kind::kSecondHalf) {
      bool follows = i > 0 && wide[i - 1].kind == WideChar::Kind::kWide;
      if (!follows) PutWide(' ', {});
    } else if (w.kind == WideChar::Kind::kWide) {
      // A wide character needs both halves in the text; if the second is missing, its byte is
      // written alone in one cell with nothing beside it.
      bool whole = i + 1 < text.size() && i + 1 < wide.size() &&
                   wide[i + 1].kind == WideChar::Kind::kSecondHalf;
      if (whole) {
        PutWide(static_cast<uint8_t>(text[i]), w);
        // PutWide has left the cursor just after the first half. PutCell is used so that the byte
        // is never taken for a control character.
        PutCell(CursorRow(), CursorColumn(), static_cast<uint8_t>(text[i + 1]), attribute_,
                wide[i + 1]);
        if (CursorColumn() >= right_) {
          SetCursor(CursorRow(), left_);
          LineFeed();
        } else {
          SetCursor(CursorRow(), CursorColumn() + 1);
        }
        i += 2;
        continue;
      }
      PutWide(static_cast<uint8_t>(text[i]), {});
    } else {
      PutWide(static_cast<uint8_t>(text[i]), w);
    }
    ++i;
  }
}

void TextScreen::WriteLine(std::string_view text) {
  Write(text);
  WriteChar(13);
  WriteChar(10);
}

void TextScreen::WriteDirect(int row, int column, std::string_view text, uint8_t attribute) {
  // Cells are numbered from 0 across the whole screen, which lets text run on to the next row.
  // From row 25, column 79, ABC starts at cell 1998: A and B fit, and C at 2000 ends the write.
  int cell = (row - 1) * kScreenColumns + (column - 1);
  for (char c : text) {
    if (cell < 0 || cell >= kScreenColumns * kScreenRows) return;
    PutCell(cell / kScreenColumns + 1, cell % kScreenColumns + 1, static_cast<uint8_t>(c),
            attribute);
    ++cell;
  }
}

void TextScreen::WriteAside(int row, int column, std::string_view text, uint8_t attribute) {
  WriteDirect(row, column, text, attribute);
  int first = std::max((row - 1) * kScreenColumns + (column - 1), 0);
  int end = std::min(first + static_cast<int>(text.size()), kScreenColumns * kScreenRows);
  // WriteDirect has just given these cells the ordinary mark, so this one must be set afterwards.
  for (int cell = first; cell < end; ++cell)
    memory_.cellWritten[static_cast<std::size_t>(cell)] = PcMemory::kWrittenAside;
}

void TextScreen::WriteDirect(int row, int column, std::string_view text,
                             std::span<const WideChar> wide, uint8_t attribute) {
  int cell = (row - 1) * kScreenColumns + (column - 1);
  for (std::size_t i = 0; i < text.size(); ++i, ++cell) {
    if (cell < 0 || cell >= kScreenColumns * kScreenRows) return;
    WideChar w = i < wide.size() ? wide[i] : WideChar{};
    auto c = static_cast<uint8_t>(text[i]);
    // Halves of a wide character that the row's end parts are blanks.
    bool lastColumn = cell % kScreenColumns == kScreenColumns - 1;
    bool firstColumn = cell % kScreenColumns == 0;
    if ((w.kind == WideChar::Kind::kWide && lastColumn) ||
        (w.kind == WideChar::Kind::kSecondHalf && firstColumn)) {
      // The halves are met on separate passes: one in column 80, the other in column 1 of the next
      // row, and each becomes a blank by itself.
      w = {};
      c = ' ';
    }
    PutCell(cell / kScreenColumns + 1, cell % kScreenColumns + 1, c, attribute, w);
  }
}

void TextScreen::ChangeAttributes(int row, int column, int count, uint8_t attribute) {
  int cell = (row - 1) * kScreenColumns + (column - 1);
  for (int i = 0; i < count; ++i, ++cell) {
    if (cell < 0 || cell >= kScreenColumns * kScreenRows) return;
    memory_.video[static_cast<std::size_t>(cell) * 2 + 1] = attribute;
    // The character and its WideChar stay, but the cell still counts as written because its colour
    // was set.
    memory_.cellWritten[static_cast<std::size_t>(cell)] = 1;
  }
}

uint8_t TextScreen::CharacterAtCursor() const {
  return memory_.CharacterAt(CursorRow(), CursorColumn());
}

// Both calls work from the cursor's row to the window's bottom, and neither moves the cursor.
void TextScreen::InsertRow() { ScrollDown(CursorRow(), bottom_); }
void TextScreen::DeleteRow() { ScrollUp(CursorRow(), bottom_); }

void TextScreen::SaveRectangle(int left, int top, int right, int bottom, std::span<uint8_t> area,
                               std::span<WideChar> wide) const {
  std::size_t i = 0;
  for (int row = top; row <= bottom; ++row)
    for (int column = left; column <= right; ++column) {
      // `i` counts bytes, so i / 2 is the cell's place in `wide`. Copying stops when no whole cell
      // fits: an area of 5 bytes takes 2 cells.
      if (i + 2 > area.size()) return;
      // The rectangle must lie on the screen, since the cells are read without PutCell's check.
      std::size_t offset = static_cast<std::size_t>(PcMemory::CellOffset(row, column));
      if (i / 2 < wide.size()) wide[i / 2] = memory_.wide[offset / 2];
      area[i++] = memory_.video[offset];
      area[i++] = memory_.video[offset + 1];
    }
}

void TextScreen::RestoreRectangle(int left, int top, int right, int bottom,
                                  std::span<const uint8_t> area, std::span<const WideChar> wide) {
  std::size_t i = 0;
  for (int row = top; row <= bottom; ++row)
    for (int column = left; column <= right; ++column) {
      if (i + 2 > area.size()) return;
      // PutCell marks each cell and skips those off the screen, while `i` still advances and keeps
      // the rest aligned. The rectangle may be put back elsewhere if its width is the same.
      PutCell(row, column, area[i], area[i + 1], i / 2 < wide.size() ? wide[i / 2] : WideChar{});
      i += 2;
    }
}

void TextScreen::HideCursor() {
  // Bit 0x20 of the start line hides the cursor and the line number stays beneath it: 6 becomes
  // 0x26. NormalCursor overwrites the whole byte, which shows it again.
  memory_.SetBios(kBiosCursorStart, static_cast<uint8_t>(memory_.Bios(kBiosCursorStart) | 0x20));
}

void TextScreen::NormalCursor() {
  bool mono = mode_ == 7;
  memory_.SetBios(kBiosCursorStart, mono ? 11 : 6);
  memory_.SetBios(kBiosCursorEnd, mono ? 12 : 7);
}

CursorState TextScreen::SaveCursor() const {
  // The start line is saved with its hiding bit, so restoring a hidden cursor hides it again.
  return CursorState{CursorColumn(), CursorRow(), memory_.Bios(kBiosCursorStart),
                     memory_.Bios(kBiosCursorEnd)};
}

void TextScreen::RestoreCursor(const CursorState& cursor) {
  SetCursor(cursor.row, cursor.column);
  memory_.SetBios(kBiosCursorStart, cursor.start);
  memory_.SetBios(kBiosCursorEnd, cursor.end);
}

void TextScreen::TextColor(int colour) {
  // The mask 0x70 keeps only the background, so an earlier blink or intensity bit goes. From 0x03,
  // colour 30 gives 14 with blinking, 0x8E.
  attribute_ = static_cast<uint8_t>((attribute_ & 0x70) | (colour & 0x0F));
  if (colour > 15) attribute_ = static_cast<uint8_t>(attribute_ | 0x80);
}

void TextScreen::TextBackground(int colour) {
  // The mask 0x8F keeps blinking and the text colour: background 1 turns 0x8E into 0x9E, and
  // background 8 comes out as 0.
  attribute_ = static_cast<uint8_t>((attribute_ & 0x8F) | ((colour & 0x07) << 4));
}

void TextScreen::HighVideo() { attribute_ = static_cast<uint8_t>(attribute_ | 0x08); }
void TextScreen::LowVideo() { attribute_ = static_cast<uint8_t>(attribute_ & 0xF7); }
void TextScreen::NormalVideo() { attribute_ = NormalAttribute(); }

}  // namespace tavik
