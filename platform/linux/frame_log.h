// For tests: when TAVIK_FRAME_LOG names a directory, the terminal front end
// keeps in DIR/frames.PID everything it sends to the terminal and, after each
// frame, the screen that frame was meant to show, so that the end-to-end
// harness can decode the bytes as a terminal does and compare every frame.
// Knows nothing of how frames are made; ReadFrameLog reads the file back.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/renderer.h"

namespace tavik {

class FrameLog {
 public:
  // Null unless TAVIK_FRAME_LOG is set; the log starts with the output profile.
  static std::unique_ptr<FrameLog> FromEnvironment(const RenderOptions& options);
  ~FrameLog();

  void Size(int columns, int rows);
  void Bytes(std::string_view bytes);
  // The frame just sent was meant to show `view`; where `terminal` says a
  // child's output may still show, the cells are not the program's.
  void Frame(const CellGrid& view, const TerminalModel& terminal);
  // Another program may write on the screen shown now (a child, a hosted program).
  void Forget();

 private:
  explicit FrameLog(std::FILE* file) : file_(file) {}
  void Put(std::string_view bytes);
  std::FILE* file_;
};

// The records of a frame log, in order.
namespace frame_log {
struct Profile {
  ColourDepth colours = ColourDepth::kSixteen;
  bool blinkingTopBit = false;
  bool backColourErase = true;
  bool hasGlyphs = false;  // the locale is not UTF-8: each character is sent as these bytes
  std::array<std::string, 256> glyphs;
};
struct Size {
  int columns = 0, rows = 0;
};
struct Bytes {
  std::string bytes;
};
struct Frame {
  CellGrid view;
  std::vector<uint8_t> childOutput;  // a flag per cell of the view
  bool childOutputAround = false;    // beside and below the view too
};
struct Forget {};
using Record = std::variant<Profile, Size, Bytes, Frame, Forget>;
}  // namespace frame_log

// The records of the log file at `path`; a record cut short at the end (the
// program was killed while writing it) is left out.
std::vector<frame_log::Record> ReadFrameLog(const std::string& path);

}  // namespace tavik
