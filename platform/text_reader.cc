// Line reading for DOS text files, a block at a time.
#include "platform/text_reader.h"

#include <algorithm>
#include <cstring>
#include <span>

namespace tavik {

namespace {
constexpr uint8_t kStopBytes[3] = {'\r', '\n', 0x1A};
}  // namespace

TextReader::TextReader(Files& files, Process& process)
    : files_(files),
      process_(process),
      buffer_(std::make_unique_for_overwrite<uint8_t[]>(kBlockSize)) {}

void TextReader::Attach(FileHandle handle) { AttachDecidingFrom(handle, 0); }

void TextReader::AttachDecidingFrom(FileHandle handle, int lines) {
  Attach(handle, TextEncoding::kCp437);
  encoding_ = Detect(lines);
  if (encoding_ == TextEncoding::kUtf8WithBom && blockStart_ == 0) SkipByteOrderMark();
}

void TextReader::Attach(FileHandle handle, TextEncoding encoding) {
  handle_ = handle;
  attached_ = true;
  int64_t position = 0;
  if (files_.Seek(handle, 0, SeekFrom::kCurrent, position) != 0) position = 0;
  Reset(position);
  endOfFile_ = false;
  readSize_ = kBlockSize;
  nextLine_ = 1;
  endedByLf_ = endedByCr_ = 0;
  encoding_ = encoding;
  textStart_ = 0;
  if (encoding == TextEncoding::kUtf8WithBom && position == 0) SkipByteOrderMark();
}

// The text starts after the mark. A file opened again that has lost its mark
// meanwhile (saved by another editor) is still UTF-8, from its first byte.
void TextReader::SkipByteOrderMark() {
  while (filled_ < kUtf8Bom.size() && ReadMore()) {
  }
  std::string_view start(reinterpret_cast<const char*>(buffer_.get()), filled_);
  if (start.substr(0, kUtf8Bom.size()) == kUtf8Bom) {
    position_ = kUtf8Bom.size();
    textStart_ = static_cast<int64_t>(kUtf8Bom.size());
  } else {
    encoding_ = TextEncoding::kUtf8;
  }
}

// Reads the rest of the file through once (the detector stops at the first
// byte that settles it), or its first `lineLimit` lines when that is not 0,
// and goes back to where the reading starts. A handle that cannot seek back
// is read as code page 437, as it comes.
TextEncoding TextReader::Detect(int lineLimit) {
  int64_t start = blockStart_;
  int64_t position = 0;
  clearOfCtrlZTo_ = 0;
  if (files_.Seek(handle_, start, SeekFrom::kStart, position) != 0) return TextEncoding::kCp437;
  EncodingDetector detector;
  int lines = 0;
  bool afterCr = false;
  int64_t examined = 0;
  while (!detector.Decided() && (lineLimit == 0 || lines < lineLimit)) {
    std::size_t count = 0;
    int error = files_.Read(handle_, std::span(buffer_.get(), kBlockSize), count);
    if (error != 0) process_.RuntimeError(error, "ReadLine");
    if (count == 0) break;
    // Only the bytes up to the end of the last line looked at count.
    std::size_t end = count;
    for (std::size_t i = 0; lineLimit > 0 && i < count; ++i) {
      uint8_t byte = buffer_[i];
      if (byte == '\r' || (byte == '\n' && !afterCr)) ++lines;
      afterCr = byte == '\r';
      if (lines == lineLimit) {
        end = i + 1;
        break;
      }
    }
    detector.Add(std::span<const uint8_t>(buffer_.get(), end));
    examined += static_cast<int64_t>(end);
  }
  // What was read without a decision holds no Ctrl-Z.
  if (!detector.Decided()) clearOfCtrlZTo_ = start + examined;
  Seek(start);
  return detector.Result();
}

void TextReader::Detach() {
  attached_ = false;
  handle_ = -1;
  Reset(0);
  endOfFile_ = false;
}

void TextReader::Reset(int64_t blockStart) {
  blockStart_ = blockStart;
  position_ = filled_ = 0;
  stops_.fill(-1);
}

void TextReader::Seek(int64_t offset) {
  int64_t position = 0;
  int error = files_.Seek(handle_, offset, SeekFrom::kStart, position);
  if (error != 0) process_.RuntimeError(error, "SeekLine");
  Reset(offset);
  endOfFile_ = false;
  // After a jump a page is wanted, seldom more: the reads grow again from a
  // small one as the reading goes on.
  readSize_ = kFirstReadAfterSeek;
}

// A fresh block after the one read up.
bool TextReader::Fill() {
  if (endOfFile_ || !attached_) return false;
  Reset(blockStart_ + static_cast<int64_t>(filled_));
  readSize_ = std::min(readSize_ * 2, kBlockSize);
  return ReadMore();
}

// Reads into the free end of the buffer; false at the end of the file.
bool TextReader::ReadMore() {
  if (endOfFile_ || !attached_) return false;
  std::size_t count = 0;
  std::size_t size =
      std::min(kBlockSize - filled_, filled_ < readSize_ ? readSize_ - filled_ : readSize_);
  int error = files_.Read(handle_, std::span(buffer_.get() + filled_, size), count);
  if (error != 0) process_.RuntimeError(error, "ReadLine");
  if (count == 0) {
    endOfFile_ = true;
    return false;
  }
  // "None before the old end" says nothing of the bytes just read.
  for (std::ptrdiff_t& stop : stops_)
    if (stop == static_cast<std::ptrdiff_t>(filled_)) stop = -1;
  filled_ += count;
  return true;
}

// The first CR, LF or Ctrl-Z at or after `from`; filled_ when there is none.
std::size_t TextReader::NextStop(std::size_t from) {
  std::size_t first = filled_;
  for (int k = 0; k < 3; ++k) {
    std::ptrdiff_t& stop = stops_[static_cast<std::size_t>(k)];
    if (stop < static_cast<std::ptrdiff_t>(from)) {
      const void* found = std::memchr(buffer_.get() + from, kStopBytes[k], filled_ - from);
      stop = found ? static_cast<const uint8_t*>(found) - buffer_.get()
                   : static_cast<std::ptrdiff_t>(filled_);
    }
    first = std::min(first, static_cast<std::size_t>(stop));
  }
  return first;
}

// Keeps the bytes from..to of a line longer than the buffer, up to the cut.
void TextReader::Hold(std::size_t from, std::size_t to, std::size_t cut) {
  std::size_t room = cut > held_.size() ? cut - held_.size() : 0;
  held_.append(reinterpret_cast<const char*>(buffer_.get()) + from, std::min(room, to - from));
}

bool TextReader::LineBuffered() {
  if (position_ >= filled_) return false;
  std::size_t stop = NextStop(position_);
  return stop < filled_ && !(buffer_[stop] == '\r' && stop + 1 == filled_);
}

bool TextReader::AtEnd() {
  if (position_ >= filled_) {
    // The end found before is looked at again: a file that grows while it
    // is read (a log shown in the viewer) has more lines now.
    endOfFile_ = false;
    if (!Fill()) return true;
  }
  return buffer_[position_] == 0x1A;
}

std::string_view TextReader::ReadLineView(std::size_t cut) {
  cut_ = false;
  exact_ = true;
  raw_ = {};
  decoded_.Clear();
  if (AtEnd()) return {};
  const bool utf8 = IsUtf8(encoding_);
  // A UTF-8 character is up to four bytes; a cut in characters keeps that many.
  const std::size_t cutBytes = utf8 && cut > 0 ? cut * 4 + 3 : cut;
  bool holding = false;
  held_.clear();
  std::size_t stop = NextStop(position_);
  // Until the line's end is in the buffer, and the byte after a CR too (an
  // LF there belongs to the same line end).
  while (stop == filled_ || (buffer_[stop] == '\r' && stop + 1 == filled_)) {
    if (position_ > 0) {
      // The start of the line moves to the front, and the rest is read after it.
      std::memmove(buffer_.get(), buffer_.get() + position_, filled_ - position_);
      blockStart_ += static_cast<int64_t>(position_);
      filled_ -= position_;
      position_ = 0;
      stops_.fill(-1);
    } else if (filled_ == kBlockSize) {
      // A line longer than the buffer: its start is kept, the rest read past.
      Hold(0, stop, cutBytes);
      holding = true;
      std::size_t kept = filled_ - stop;  // the CR at the edge, or nothing
      std::memmove(buffer_.get(), buffer_.get() + stop, kept);
      blockStart_ += static_cast<int64_t>(stop);
      filled_ = kept;
      stops_.fill(-1);
    }
    readSize_ = std::min(readSize_ * 2, kBlockSize);
    bool more = ReadMore();
    stop = NextStop(position_);
    if (!more) break;
  }
  std::string_view line;
  if (holding) {
    Hold(position_, stop, cutBytes);
    line = held_;
  } else {
    line = std::string_view(reinterpret_cast<const char*>(buffer_.get()) + position_,
                            stop - position_);
  }
  if (stop == filled_) {
    position_ = filled_;  // the text ends without a line end
  } else if (buffer_[stop] == '\r') {
    ++endedByCr_;
    position_ = stop + 1;
    if (position_ < filled_ && buffer_[position_] == '\n') ++position_;
  } else if (buffer_[stop] == '\n') {
    ++endedByLf_;
    position_ = stop + 1;
  } else {
    position_ = stop;  // Ctrl-Z: the text ends here
  }
  ++nextLine_;
  // The line as it is kept: cut to the caller's length.
  raw_ = line;
  if (!utf8 || cut == 0) {
    cut_ = holding || line.size() > cut;
    return line.substr(0, cut);
  }
  DecodeResult decoded = AppendColumnsOfUtf8(line, cut, decoded_);
  cut_ = decoded.cut || holding;
  exact_ = decoded.exact;
  return decoded_.bytes;
}

bool TextReader::SeekToLine(int64_t offset, int line) {
  if (offset <= textStart_) {
    Seek(textStart_);
    nextLine_ = 1;
    return (offset == 0 || offset == textStart_) && line == 1;
  }
  // A line starts just after a line end: the byte before it is LF, or a CR
  // not followed by an LF.
  Seek(offset - 1);
  if (!ReadMore()) return false;
  if (buffer_[0] == '\r') {
    if (filled_ < 2) ReadMore();
    if (filled_ >= 2 && buffer_[1] == '\n') return false;
  } else if (buffer_[0] != '\n') {
    return false;
  }
  position_ = 1;
  nextLine_ = line;
  return true;
}

}  // namespace tavik
