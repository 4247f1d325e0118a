// Reads a DOS text file line by line. A line ends at CR LF, at a lone CR or at
// a lone LF; Ctrl-Z or the end of the file ends the text. Lines longer than the
// caller's cut lose the rest. A read error ends the program with the run-time
// error report.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/files.h"
#include "platform/process.h"
#include "platform/text.h"

namespace tavik {

class TextReader {
 public:
  TextReader(Files& files, Process& process) : files_(files), process_(process) {}

  // Reads from an open handle (the reader does not close it).
  void Attach(FileHandle handle);
  // Forgets the handle and what was buffered, as after a reopen.
  void Detach();
  bool Attached() const { return attached_; }
  FileHandle Handle() const { return handle_; }

  // True when no more lines can be read: at the end of the file or at Ctrl-Z.
  bool AtEnd();
  // Reads the next line, keeping at most `cut` characters; at the end, an empty line.
  std::string ReadLine(std::size_t cut);
  template <std::size_t N>
  void ReadLine(Text<N>& line, std::size_t cut = N) {
    line = ReadLine(cut < N ? cut : N);
  }
  // Reads and drops the next line.
  void SkipLine() { ReadLine(0); }

  // How the lines read so far ended.
  int LinesEndedByLf() const { return endedByLf_; }
  int LinesEndedByCr() const { return endedByCr_; }  // CR LF or a lone CR

 private:
  bool Fill();
  int Peek();  // the next byte, or -1 at the end of the file
  void Next() { ++position_; }

  Files& files_;
  Process& process_;
  FileHandle handle_ = -1;
  bool attached_ = false;
  std::array<uint8_t, 512> buffer_{};
  std::size_t position_ = 0;
  std::size_t filled_ = 0;
  bool endOfFile_ = false;
  int endedByLf_ = 0;
  int endedByCr_ = 0;
};

}  // namespace tavik
