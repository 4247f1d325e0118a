// What a repeat writes.
#include "platform/repeated_character.h"

#include <algorithm>

#include "platform/wide_char.h"

namespace tavik {

void RepeatedCharacter::Wrote(std::string_view bytes) {
  length_ = bytes.size() <= kMostBytes ? bytes.size() : 0;
  std::copy_n(bytes.begin(), length_, bytes_.begin());
}

int RepeatedCharacter::Times(int count, int rows, int columns) const {
  if (length_ == 0) return 0;
  count = std::max(count, 1);
  // Once every row has been written, each further row of writes leaves the
  // screen and the cursor as they were.
  int width = ColumnsOf(FirstCodePoint(Bytes())) == 2 ? 2 : 1;
  int perRow = std::max(columns / width, 1);
  int screen = std::max(rows, 1) * perRow;
  if (count > screen) count = screen + (count - screen) % perRow;
  return count;
}

void RepeatedCharacter::AppendRepeat(int count, int rows, int columns, std::string& out) const {
  for (int n = Times(count, rows, columns); n > 0; --n) out += Bytes();
}

}  // namespace tavik
