// Where the lines of a text file start, found by reading it backwards from a
// place where a line starts or the text ends: what the viewer's End needs,
// without reading the file from its top. Lines end as the text reader's do
// (CR LF, a lone CR or a lone LF), and the text ends at its first Ctrl-Z.
// Knows nothing of screens or of line numbers.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/files.h"
#include "platform/process.h"

namespace tavik::runtime {

class BackwardLines {
 public:
  static constexpr std::size_t kBlockSize = 16 * 1024;

  // Reads the open file `handle`, whose text starts at `textStart` (after a
  // byte order mark). It moves the handle: a reader of the same handle goes
  // to its next line again before it reads on.
  BackwardLines(Files& files, Process& process, FileHandle handle, int64_t textStart);

  // The start of the line that ends at `end` (just after its line end, or at
  // the end of the text): just after the line end before it, or textStart
  // for the first line. `end` lies after textStart.
  int64_t StartBefore(int64_t end);

  // Where the text ends: at the first Ctrl-Z from `from` on (none lies
  // before it), else at `size`, the file's size.
  int64_t TextEnd(int64_t from, int64_t size);

 private:
  uint8_t At(int64_t offset);
  void Load(int64_t start, std::size_t length);

  Files& files_;
  Process& process_;
  FileHandle handle_;
  int64_t textStart_;
  std::unique_ptr<uint8_t[]> block_;
  int64_t blockStart_ = 0;
  std::size_t blockLength_ = 0;
};

}  // namespace tavik::runtime
