// The frame log: records one after the other, each a letter and then its
// fields in binary, numbers little-endian.
#include "platform/linux/frame_log.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace tavik {
namespace {

// Turns what goes to the terminal, and the screen each frame should leave there, into a
// per-process file, and parses that file back into typed records. FromEnvironment opens the file
// and writes the profile first; the other writers each build a whole record in a string and hand
// it to Put. ReadFrameLog walks the bytes with Reader and branches on the letter. Records carry no
// overall length, so a field's order and width must change in the writer and in ReadFrameLog
// together. PutNumber keeps just the low `bytes` bytes of a value.
void PutNumber(std::string& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// A cursor over the whole log in memory. Number and Take move it without checking the bounds, so
// callers ask Left for the bytes first.
class Reader {
 public:
  explicit Reader(std::string bytes) : bytes_(std::move(bytes)) {}
  bool Left(std::size_t n) const { return at_ + n <= bytes_.size(); }
  bool AtEnd() const { return at_ >= bytes_.size(); }
  // Takes 1 to 4 bytes, lowest first: 2C 01 gives 0x2C + (0x01 << 8) = 300. The cast through
  // uint8_t keeps a byte of 0x80 or more from being sign-extended over the higher bits.
  uint32_t Number(int n) {
    uint32_t value = 0;
    for (int i = 0; i < n; ++i)
      value |= static_cast<uint32_t>(static_cast<uint8_t>(bytes_[at_++])) << (8 * i);
    return value;
  }
  std::string Take(std::size_t n) {
    std::string taken = bytes_.substr(at_, n);
    at_ += n;
    return taken;
  }

 private:
  std::string bytes_;
  std::size_t at_ = 0;
};

}  // namespace

std::unique_ptr<FrameLog> FrameLog::FromEnvironment(const RenderOptions& options) {
  const char* directory = std::getenv("TAVIK_FRAME_LOG");
  // Null means no log, whether the variable is unset or empty or the file cannot be opened, so
  // callers must test for it. The directory has to exist already.
  if (directory == nullptr || directory[0] == '\0') return nullptr;
  std::string path = std::string(directory) + "/frames." + std::to_string(getpid());
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return nullptr;
  // The constructor is private, so make_unique could not reach it. The log owns the file from here
  // and closes it in its destructor.
  std::unique_ptr<FrameLog> log(new FrameLog(file));
  std::string record = "P";
  PutNumber(record, static_cast<uint32_t>(options.colours), 1);
  PutNumber(record, options.blinkingTopBit, 1);
  PutNumber(record, options.eraseInBackground, 1);
  PutNumber(record, options.glyphs != nullptr, 1);
  if (options.glyphs != nullptr) {
    // No count is written: the reader takes exactly 256 glyphs, each a length byte and then its
    // bytes.
    for (const std::string& glyph : *options.glyphs) {
      PutNumber(record, static_cast<uint32_t>(glyph.size()), 1);
      record += glyph;
    }
  }
  log->Put(record);
  return log;
}

FrameLog::~FrameLog() { std::fclose(file_); }

void FrameLog::Put(std::string_view bytes) {
  std::fwrite(bytes.data(), 1, bytes.size(), file_);
  // Flushed after each record, so a process that is killed loses no record already finished.
  std::fflush(file_);
}

void FrameLog::Size(int columns, int rows) {
  std::string record = "S";
  PutNumber(record, static_cast<uint32_t>(columns), 2);
  PutNumber(record, static_cast<uint32_t>(rows), 2);
  Put(record);
}

void FrameLog::Bytes(std::string_view bytes) {
  if (bytes.empty()) return;
  std::string record = "B";
  PutNumber(record, static_cast<uint32_t>(bytes.size()), 4);
  record += bytes;
  Put(record);
}

// The reader works out the number of cells as columns times rows, so view.cells must hold exactly
// that many.
void FrameLog::Frame(const CellGrid& view, const TerminalModel& terminal) {
  std::string record = "F";
  PutNumber(record, static_cast<uint32_t>(view.columns), 2);
  PutNumber(record, static_cast<uint32_t>(view.rows), 2);
  PutNumber(record, static_cast<uint32_t>(view.cursorColumn), 2);
  PutNumber(record, static_cast<uint32_t>(view.cursorRow), 2);
  PutNumber(record, view.cursorVisible, 1);
  for (const Cell& cell : view.cells) {
    record += static_cast<char>(cell.character);
    record += static_cast<char>(cell.attribute);
  }
  // The flags may be fewer than the cells; the missing ones are written as 0 to keep one per cell.
  for (std::size_t i = 0; i < view.cells.size(); ++i)
    record += static_cast<char>(i < terminal.childOutput.size() ? terminal.childOutput[i] : 0);
  PutNumber(record, terminal.childOutputAround, 1);
  // The cells that hold a character beside their byte: how many, then each
  // one's number, its kind and its bytes.
  std::string wide;
  // The count precedes the entries but is known only after the pass, so they gather in `wide`
  // first.
  uint32_t count = 0;
  for (std::size_t i = 0; i < view.cells.size(); ++i) {
    const WideChar& w = view.cells[i].wide;
    if (w.Empty()) continue;
    ++count;
    PutNumber(wide, static_cast<uint32_t>(i), 2);
    PutNumber(wide, static_cast<uint32_t>(w.kind), 1);
    PutNumber(wide, w.length, 1);
    wide += w.Utf8();
  }
  PutNumber(record, count, 2);
  record += wide;
  Put(record);
}

void FrameLog::Forget() { Put("U"); }

std::vector<frame_log::Record> ReadFrameLog(const std::string& path) {
  // A file that cannot be opened reads as empty and gives no records.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream file;
  file << in.rdbuf();
  Reader reader(file.str());
  std::vector<frame_log::Record> records;
  while (reader.Left(1)) {
    char kind = reader.Take(1)[0];
    if (kind == 'P') {
      if (!reader.Left(4)) break;
      frame_log::Profile profile;
      profile.colours = static_cast<ColourDepth>(reader.Number(1));
      profile.blinkingTopBit = reader.Number(1) != 0;
      profile.backColourErase = reader.Number(1) != 0;
      profile.hasGlyphs = reader.Number(1) != 0;
      // Turns false once a glyph's length or bytes run past the end; the profile is then dropped
      // and reading stops.
      bool whole = true;
      for (std::size_t i = 0; profile.hasGlyphs && i < 256 && whole; ++i) {
        whole = reader.Left(1);
        std::size_t length = whole ? reader.Number(1) : 0;
        whole = whole && reader.Left(length);
        if (whole) profile.glyphs[i] = reader.Take(length);
      }
      if (!whole) break;
      records.emplace_back(std::move(profile));
    } else if (kind == 'S') {
      if (!reader.Left(4)) break;
      frame_log::Size size;
      size.columns = static_cast<int>(reader.Number(2));
      size.rows = static_cast<int>(reader.Number(2));
      records.emplace_back(size);
    } else if (kind == 'B') {
      if (!reader.Left(4)) break;
      std::size_t length = reader.Number(4);
      if (!reader.Left(length)) break;
      records.emplace_back(frame_log::Bytes{reader.Take(length)});
    } else if (kind == 'F') {
      // Four two-byte numbers and the cursor flag.
      if (!reader.Left(9)) break;
      frame_log::Frame frame;
      frame.view.columns = static_cast<int>(reader.Number(2));
      frame.view.rows = static_cast<int>(reader.Number(2));
      frame.view.cursorColumn = static_cast<int>(reader.Number(2));
      frame.view.cursorRow = static_cast<int>(reader.Number(2));
      frame.view.cursorVisible = reader.Number(1) != 0;
      auto cells = static_cast<std::size_t>(frame.view.columns * frame.view.rows);
      // Two bytes and a flag for each cell, plus the flag for the surroundings: an 80 by 25 view
      // needs 2000 * 3 + 1 = 6001 bytes.
      if (!reader.Left(cells * 3 + 1)) break;
      frame.view.cells.resize(cells);
      for (Cell& cell : frame.view.cells) {
        cell.character = static_cast<uint8_t>(reader.Number(1));
        cell.attribute = static_cast<uint8_t>(reader.Number(1));
      }
      for (std::size_t i = 0; i < cells; ++i)
        frame.childOutput.push_back(static_cast<uint8_t>(reader.Number(1)));
      frame.childOutputAround = reader.Number(1) != 0;
      if (!reader.Left(2)) break;
      bool whole = true;
      for (uint32_t count = reader.Number(2); count > 0 && whole; --count) {
        // The fixed part of an entry: two bytes of cell number, one of kind, one of length.
        whole = reader.Left(4);
        if (!whole) break;
        std::size_t i = reader.Number(2);
        auto wideKind = static_cast<WideChar::Kind>(reader.Number(1));
        std::size_t length = reader.Number(1);
        whole = reader.Left(length);
        std::string bytes = whole ? reader.Take(length) : std::string();
        // An entry numbered beyond the view is passed over, but its bytes have been taken, so the
        // next entry still starts in the right place.
        if (whole && i < cells) frame.view.cells[i].wide = WideChar::Of(wideKind, bytes);
      }
      if (!whole) break;
      records.emplace_back(std::move(frame));
    } else if (kind == 'U') {
      records.emplace_back(frame_log::Forget{});
    } else {
      break;  // not a log of ours
    }
  }
  return records;
}

}  // namespace tavik
