// What a repeat (REP, ESC [ n b) writes, as xterm does it: the character
// written just before it, again n times. Anything between the two (a
// control, an escape sequence, a string, another repeat) leaves the repeat
// nothing to write, as does a reset or the start; a combining mark leaves
// its base character to repeat, without the mark. Knows nothing of parsing
// or of cells: the reader of a stream tells it what came.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace tavik {

class RepeatedCharacter {
 public:
  static constexpr std::size_t kMostBytes = 4;  // one UTF-8 character

  // The character just written, as its bytes (one longer than kMostBytes
  // leaves nothing to repeat).
  void Wrote(std::string_view bytes);
  // Something that is no character came: nothing to repeat.
  void Forget() { length_ = 0; }
  std::string_view Bytes() const { return {bytes_.data(), length_}; }
  // How many times a repeat of `count` (0 or less: once) writes the
  // character on a screen of `rows` x `columns`: a screen full and what is
  // left of the count in the last row, which leaves the screen and the
  // cursor as all of it would; 0 when there is nothing to repeat.
  int Times(int count, int rows, int columns) const;
  // Appends the character as many times.
  void AppendRepeat(int count, int rows, int columns, std::string& out) const;

 private:
  std::array<char, kMostBytes> bytes_{};
  std::size_t length_ = 0;
};

}  // namespace tavik
