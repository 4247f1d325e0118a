// Line reading for DOS text files.
#include "platform/text_reader.h"

namespace tavik {

void TextReader::Attach(FileHandle handle) {
  handle_ = handle;
  attached_ = true;
  position_ = filled_ = 0;
  endOfFile_ = false;
  endedByLf_ = endedByCr_ = 0;
}

void TextReader::Detach() {
  attached_ = false;
  handle_ = -1;
  position_ = filled_ = 0;
  endOfFile_ = false;
}

bool TextReader::Fill() {
  if (endOfFile_ || !attached_) return false;
  std::size_t count = 0;
  int error = files_.Read(handle_, buffer_, count);
  if (error != 0) process_.RuntimeError(error, "ReadLine");
  position_ = 0;
  filled_ = count;
  if (count == 0) endOfFile_ = true;
  return count > 0;
}

int TextReader::Peek() {
  if (position_ >= filled_ && !Fill()) return -1;
  return buffer_[position_];
}

bool TextReader::AtEnd() {
  int c = Peek();
  return c < 0 || c == 0x1A;
}

std::string TextReader::ReadLine(std::size_t cut) {
  std::string line;
  for (;;) {
    int c = Peek();
    if (c < 0 || c == 0x1A) return line;
    Next();
    if (c == '\r') {
      ++endedByCr_;
      if (Peek() == '\n') Next();
      return line;
    }
    if (c == '\n') {
      ++endedByLf_;
      return line;
    }
    if (line.size() < cut) line.push_back(static_cast<char>(c));
  }
}

}  // namespace tavik
