// Reading a text file backwards, a block at a time.
#include "runtime/core/backward_lines.h"

#include <algorithm>
#include <cstring>
#include <span>

namespace tavik::runtime {

BackwardLines::BackwardLines(Files& files, Process& process, FileHandle handle, int64_t textStart)
    : files_(files),
      process_(process),
      handle_(handle),
      textStart_(textStart),
      block_(std::make_unique_for_overwrite<uint8_t[]>(kBlockSize)) {}

void BackwardLines::Load(int64_t start, std::size_t length) {
  int64_t position = 0;
  int error = files_.Seek(handle_, start, SeekFrom::kStart, position);
  std::size_t count = 0;
  if (error == 0) error = files_.Read(handle_, std::span(block_.get(), length), count);
  if (error != 0) process_.RuntimeError(error, "ViewFile");
  blockStart_ = start;
  blockLength_ = count;
}

// The byte at `offset`, from the block that ends just after it, so that the
// bytes before it come from the same read.
uint8_t BackwardLines::At(int64_t offset) {
  if (offset < blockStart_ || offset >= blockStart_ + static_cast<int64_t>(blockLength_)) {
    int64_t start = std::max<int64_t>(0, offset + 1 - static_cast<int64_t>(kBlockSize));
    Load(start, static_cast<std::size_t>(offset + 1 - start));
    // A file cut short meanwhile reads as line ends, which end the search.
    if (offset >= blockStart_ + static_cast<int64_t>(blockLength_)) return '\n';
  }
  return block_[static_cast<std::size_t>(offset - blockStart_)];
}

int64_t BackwardLines::StartBefore(int64_t end) {
  int64_t at = end;
  // The line's own end first: CR LF, a lone LF or a lone CR.
  if (at > textStart_ && At(at - 1) == '\n') {
    --at;
    if (at > textStart_ && At(at - 1) == '\r') --at;
  } else if (at > textStart_ && At(at - 1) == '\r') {
    --at;
  }
  for (; at > textStart_; --at) {
    uint8_t byte = At(at - 1);
    if (byte == '\n' || byte == '\r') return at;
  }
  return textStart_;
}

int64_t BackwardLines::TextEnd(int64_t from, int64_t size) {
  for (int64_t start = std::max(from, textStart_); start < size;
       start += static_cast<int64_t>(blockLength_)) {
    Load(start, static_cast<std::size_t>(std::min<int64_t>(size - start, kBlockSize)));
    if (blockLength_ == 0) break;
    if (const void* z = std::memchr(block_.get(), 0x1A, blockLength_))
      return start + (static_cast<const uint8_t*>(z) - block_.get());
  }
  return size;
}

}  // namespace tavik::runtime
