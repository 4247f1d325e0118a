// The viewer's line index.
#include "runtime/core/line_index.h"

namespace tavik::runtime {

void LineIndex::Clear() {
  starts_.clear();
  stride_ = kFirstStride;
}

void LineIndex::Note(int line, int64_t offset) {
  if (line <= 1 || (line - 1) % stride_ != 0) return;
  if (static_cast<std::size_t>((line - 1) / stride_) != starts_.size() + 1) return;
  starts_.push_back(offset);
  // At 8 bytes an entry, more than one for each 1,600 bytes of the file
  // would pass half a percent: every other line kept goes.
  if (static_cast<int64_t>(starts_.size()) * 8 * 200 > offset) {
    std::size_t kept = 0;
    for (std::size_t i = 1; i < starts_.size(); i += 2) starts_[kept++] = starts_[i];
    starts_.resize(kept);
    stride_ *= 2;
  }
}

LineIndex::Mark LineIndex::Nearest(int line) const {
  if (line <= 1) return {};
  std::size_t entry = static_cast<std::size_t>((line - 1) / stride_);
  if (entry == 0) return {};
  if (entry > starts_.size()) entry = starts_.size();
  if (entry == 0) return {};
  return {static_cast<int>(entry) * stride_ + 1, starts_[entry - 1]};
}

}  // namespace tavik::runtime
