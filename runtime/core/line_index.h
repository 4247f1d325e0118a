// Where the lines of the file being viewed start, remembered as it is read
// forward, so that going back seeks near a line instead of reading from the
// top: the offset of every Nth line, N doubling whenever the index would pass
// half a percent of the bytes it covers. Knows nothing of reading files.
#pragma once

#include <cstdint>
#include <vector>

namespace tavik::runtime {

class LineIndex {
 public:
  struct Mark {
    int line = 1;
    int64_t offset = 0;
    bool operator==(const Mark&) const = default;
  };

  // Forgets every line but the first (which starts at offset 0).
  void Clear();
  // Line `line` (1-based) starts at `offset`; kept when it is the next Nth line.
  void Note(int line, int64_t offset);
  // The line nearest at or before `line` whose start is known.
  Mark Nearest(int line) const;

  int Stride() const { return stride_; }
  std::size_t Entries() const { return starts_.size(); }

 private:
  static constexpr int kFirstStride = 16;
  // starts_[i]: the offset of line (i + 1) * stride_ + 1.
  std::vector<int64_t> starts_;
  int stride_ = kFirstStride;
};

}  // namespace tavik::runtime
