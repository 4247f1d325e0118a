// The text reader against a plain reference split of the same bytes. The
// first input byte is the cut, the second the size of the reads the file
// answers (so lines cross the reader's buffer at every place); the rest is
// the file.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/dos_error.h"
#include "platform/testing/test_process.h"
#include "platform/text_reader.h"

namespace {

// One file in memory, read in parts of a given size.
class MemoryFile : public tavik::Files {
 public:
  MemoryFile(std::string bytes, std::size_t part) : bytes_(std::move(bytes)), part_(part) {}
  int Open(std::string_view, tavik::OpenMode, tavik::FileHandle& handle) override {
    handle = 1;
    return 0;
  }
  int Create(std::string_view, tavik::FileHandle&) override { return tavik::dos::kAccessDenied; }
  int CreateReplacement(std::string_view, tavik::FileHandle&) override {
    return tavik::dos::kAccessDenied;
  }
  void AbandonReplacement(tavik::FileHandle) override {}
  int Read(tavik::FileHandle, std::span<uint8_t> buffer, std::size_t& count) override {
    count = std::min({buffer.size(), part_, bytes_.size() - at_});
    std::copy_n(bytes_.data() + at_, count, buffer.data());
    at_ += count;
    return 0;
  }
  int Write(tavik::FileHandle, std::span<const uint8_t>) override {
    return tavik::dos::kAccessDenied;
  }
  int Seek(tavik::FileHandle, int64_t, tavik::SeekFrom, int64_t& position) override {
    position = 0;
    return tavik::dos::kGeneralFailure;
  }
  int Close(tavik::FileHandle) override { return 0; }
  int Delete(std::string_view) override { return tavik::dos::kAccessDenied; }

 private:
  std::string bytes_;
  std::size_t part_;
  std::size_t at_ = 0;
};

struct Split {
  std::vector<std::string> lines;
  int endedByLf = 0;
  int endedByCr = 0;
};

// Lines end at CR LF, a lone CR or a lone LF; Ctrl-Z or the end ends the text.
Split ReferenceSplit(const std::string& bytes, std::size_t cut) {
  Split split;
  std::size_t end = std::min(bytes.find('\x1A'), bytes.size());
  std::size_t i = 0;
  while (i < end) {
    std::size_t stop = i;
    while (stop < end && bytes[stop] != '\r' && bytes[stop] != '\n') ++stop;
    split.lines.push_back(bytes.substr(i, std::min(stop - i, cut)));
    if (stop == end) break;
    if (bytes[stop] == '\n') {
      ++split.endedByLf;
      i = stop + 1;
    } else {
      ++split.endedByCr;
      i = stop + 1 < end && bytes[stop + 1] == '\n' ? stop + 2 : stop + 1;
    }
  }
  return split;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  std::size_t cut = data[0] % 100;
  std::size_t part = 1 + data[1] % 1024;
  std::string bytes(reinterpret_cast<const char*>(data + 2), size - 2);
  Split expected = ReferenceSplit(bytes, cut);

  MemoryFile file(bytes, part);
  tavik::TestProcess process;
  tavik::TextReader reader(file, process);
  reader.Attach(1);
  std::vector<std::string> lines;
  while (!reader.AtEnd()) {
    lines.push_back(reader.ReadLine(cut));
    if (lines.size() > bytes.size() + 1) std::abort();  // a reader that never ends
  }
  if (lines != expected.lines) std::abort();
  if (reader.LinesEndedByLf() != expected.endedByLf) std::abort();
  if (reader.LinesEndedByCr() != expected.endedByCr) std::abort();
  // At the end it stays at the end, and gives empty lines.
  if (!reader.ReadLine(cut).empty() || !reader.AtEnd()) std::abort();
  return 0;
}
