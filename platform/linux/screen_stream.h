// Reads a hosted program's output once, as it comes, in chunks cut
// anywhere: where the stream stands (inside a sequence or a character), the
// modes the program set that the screen model keeps to itself, and the
// bytes the model is to be fed. Those are the program's bytes with every
// sequence made one the model takes safely and reads as a terminal does:
// at most 16 parameters each (an SGR or a mode list with more is split,
// anything else cut), values kept below 65536, a repeat (REP) written out
// as the characters it repeats, broken UTF-8 as U+FFFD, and a sequence or
// character cut by the end of a chunk held back until it is whole, and a
// column switch followed by the clear a terminal makes of it. The pen's
// attributes the model cannot keep (dim, the underline's colour) are marked
// beside the bytes; strings (titles, hyperlinks, DCS) are left out.
// Knows nothing of libvterm, of the screen's cells or of file descriptors.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/linux/terminal_modes.h"

namespace tavik {

// An underline colour as SGR 58 gives it.
struct UnderlineColour {
  enum Kind : uint8_t { kDefault, kIndexed, kRgb } kind = kDefault;
  uint8_t index = 0, red = 0, green = 0, blue = 0;
  bool operator==(const UnderlineColour&) const = default;
};

// The pen's attributes the model does not keep.
struct PenExtras {
  bool dim = false;
  UnderlineColour underline;
  bool operator==(const PenExtras&) const = default;
};

// Something the model does beside libvterm at `at` in the bytes: the pen's
// extras change to `pen`; or the tab there came while the cursor may wait to
// wrap, where a terminal keeps it waiting (libvterm would not): the model
// passes over the tab when it does; or the cursor was restored (DECRC), to
// where it was saved, which may lie past a screen made smaller since
// (libvterm would go on from there): the model brings it onto the screen,
// with origin mode and the scroll region (0: none) as they stand.
struct StreamMark {
  enum Kind : uint8_t { kPen, kTabAtWrap, kCursorRestored };
  std::size_t at;
  PenExtras pen;
  Kind kind = kPen;
  bool origin = false;
  int scrollTop = 0, scrollBottom = 0;
};

// Plain text at `at` in the bytes: printable ASCII, written in the pen as
// it stands, outside insert mode, with no character set to apply.
struct TextRun {
  std::size_t at;
  std::size_t length;
};

// What one chunk gives the model.
struct ModelInput {
  std::string bytes;
  std::vector<StreamMark> marks;
  std::vector<TextRun> runs;
  void Clear() {
    bytes.clear();
    marks.clear();
    runs.clear();
  }
};

inline constexpr int kMostModelParameters = 16;
// The most parameters (sub-parameters counted) any CSI in `bytes` has.
int MostParametersOf(std::string_view bytes);
inline constexpr int kLargestParameter = 65535;

class ScreenStream {
 public:
  ScreenStream(int rows, int columns) : rows_(rows), columns_(columns) {}
  void Resize(int rows, int columns);

  // Reads the next chunk of the program's output; `input` gets (after what
  // it holds) what the model is to be fed for it. Text at the end of a
  // chunk is held back from its last character on that a combining mark may
  // follow in the next chunk, as a terminal that reads it whole joins them.
  void Read(std::string_view bytes, ModelInput& input);
  // `input` gets the text held back.
  void Flush(ModelInput& input);

  // The last byte read left an escape sequence, a UTF-8 character or a
  // synchronized update (mode 2026) open: the terminal is mid-sequence.
  bool MidSequence() const;
  const TerminalModes& Modes() const { return modes_; }
  // Nothing that can move the cursor came since the last character, which
  // was written with auto-wrap on: if it went into the last column, the
  // cursor still waits there to wrap.
  bool WrapMayPend() const { return cursorStill_ && lastWraps_; }
  const PenExtras& Pen() const { return pen_; }

 private:
  enum class Parse { kGround, kEscape, kCsi, kString };
  struct Parameter {
    int value;        // -1: left out
    bool subsequent;  // joined to the one before by ':'
  };

  void Ground(const char* bytes, std::size_t size, std::size_t& i, ModelInput& input);
  // Each false when the byte is to be read again in the ground state.
  bool InSequence(uint8_t byte, ModelInput& input, bool& taken);
  bool Escape(uint8_t byte, ModelInput& input);
  bool CsiByte(uint8_t byte, ModelInput& input);
  void String(uint8_t byte);
  void EndCsi(uint8_t final, ModelInput& input);
  void ReadBytes(std::string_view bytes, ModelInput& input);
  void EmitEscape(ModelInput& input);
  void EmitCsi(std::string_view leader, const Parameter* first, std::size_t count,
               std::string_view intermediates, uint8_t final, std::string& out);
  void Sgr(ModelInput& input);
  void Modes(bool set, ModelInput& input);
  void Repeat(ModelInput& input);
  void Character(const char* bytes, std::size_t length, ModelInput& input);
  void Control(uint8_t byte, ModelInput& input);
  bool Translating() const;
  std::string_view Translated(uint8_t byte) const;
  void BrokenCharacter(ModelInput& input);
  void SetPen(const PenExtras& pen, ModelInput& input);
  void SoftReset(ModelInput& input);
  void SaveCursor();
  void RestoreCursor(ModelInput& input);
  void CursorRestored(ModelInput& input);

  int rows_, columns_;
  TerminalModes modes_;
  PenExtras pen_;
  // Kept with the cursor (DECSC).
  CharacterSets savedSets_;
  bool savedOrigin_ = false;
  PenExtras savedPen_;
  Parse parse_ = Parse::kGround;
  // A UTF-8 character begun and not yet whole.
  std::array<char, 4> utf8_{};
  std::size_t utf8Have_ = 0, utf8Need_ = 0;
  // The last character written, which a repeat writes again.
  std::array<char, 4> last_{};
  std::size_t lastLength_ = 0;
  bool lastWraps_ = false;
  bool cursorStill_ = false;
  // Where in the input being written the last character that no combining
  // mark may join began, while the input ends in text; npos otherwise.
  std::size_t textTail_ = std::string::npos;
  std::string held_;  // text held back from the last chunk
  // The CSI being read.
  std::string leader_, intermediates_;
  std::vector<Parameter> parameters_;
  bool csiBroken_ = false;  // its bytes came in an order no terminal takes
  bool stringEscape_ = false;
  std::string escape_;  // an escape other than CSI being read
};

}  // namespace tavik
