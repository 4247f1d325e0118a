// Reads a DOS text file line by line. A line ends at CR LF, at a lone CR or at
// a lone LF; Ctrl-Z or the end of the file ends the text. Lines longer than the
// caller's cut lose the rest. A read error ends the program with the run-time
// error report. The file is read in large blocks; a line that is skipped or
// cut is never copied, and a line longer than a block costs no more memory.
// A file in UTF-8 is read in columns (platform/wide_char.h): the code page
// 437 bytes of its glyphs and, beside them, the characters the code page
// lacks; a cut counts columns.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/files.h"
#include "platform/process.h"
#include "platform/text.h"
#include "platform/text_encoding.h"
#include "platform/wide_char.h"

namespace tavik {

class TextReader {
 public:
  static constexpr std::size_t kBlockSize = 64 * 1024;
  static constexpr std::size_t kFirstReadAfterSeek = 4 * 1024;

  TextReader(Files& files, Process& process);

  // Reads from an open handle, from where it stands (the reader does not close
  // it). The file's encoding is found first, by reading it through once.
  void Attach(FileHandle handle);
  // The same for a file whose encoding is known already (opened again).
  void Attach(FileHandle handle, TextEncoding encoding);
  // The same, with the encoding found from the first `lines` lines only: a
  // reader that keeps no more of the file reads no more to decide.
  void AttachDecidingFrom(FileHandle handle, int lines);
  TextEncoding Encoding() const { return encoding_; }
  // How far the finding of the encoding read the file and met no Ctrl-Z:
  // the text holds none before this offset (0 when it was not looked at).
  int64_t ClearOfCtrlZTo() const { return clearOfCtrlZTo_; }
  // Forgets the handle and what was buffered, as after a reopen.
  void Detach();
  bool Attached() const { return attached_; }
  FileHandle Handle() const { return handle_; }

  // True when no more lines can be read: at the end of the file (as it is
  // now: what was added since is read on) or at Ctrl-Z.
  bool AtEnd();
  // Reads the next line, keeping at most `cut` characters; at the end, an empty line.
  std::string ReadLine(std::size_t cut) { return std::string(ReadLineView(cut)); }
  template <std::size_t N>
  void ReadLine(Text<N>& line, std::size_t cut = N) {
    line = Text<N>::Cut(ReadLineView(cut < N ? cut : N));
  }
  // The same without a copy: the view holds until the next call to the reader.
  std::string_view ReadLineView(std::size_t cut);
  // Reads and drops the next line.
  void SkipLine() { ReadLineView(0); }
  // True when the next line lies whole in what has been read already, so
  // that neither AtEnd nor reading it reads the file.
  bool LineBuffered();
  // The last line read as the file holds it, without its line end (up to four
  // bytes a character past the cut); it holds until the next call.
  std::string_view RawLine() const { return raw_; }
  // True when the last line read had more characters than the cut kept.
  bool LineWasCut() const { return cut_; }
  // Beside each byte of the last line read, the character it stands for
  // where the byte alone does not give it (empty when no column needs one);
  // it holds until the next call.
  std::span<const WideChar> LineWide() const { return decoded_.Wide(); }
  // False when the last line's columns do not give back its bytes (more
  // combining marks on one character than a column holds).
  bool LineExact() const { return exact_; }

  // The file offset of the next line, and its number: 1 after Attach (when the
  // handle stood at the start), as given to SeekToLine after that.
  int64_t Offset() const { return blockStart_ + static_cast<int64_t>(position_); }
  int NextLine() const { return nextLine_; }
  // Goes to a line remembered earlier: its file offset and number. False, and
  // nowhere in particular, when no line can start there now (the file has
  // changed: the offset lies past its end, or not just after a line end).
  bool SeekToLine(int64_t offset, int line);

  // How the lines read so far ended.
  int LinesEndedByLf() const { return endedByLf_; }
  int LinesEndedByCr() const { return endedByCr_; }  // CR LF or a lone CR

 private:
  bool Fill();
  bool ReadMore();
  void Seek(int64_t offset);
  void Reset(int64_t blockStart);
  std::size_t NextStop(std::size_t from);
  void Hold(std::size_t from, std::size_t to, std::size_t cut);
  TextEncoding Detect(int lineLimit);
  void SkipByteOrderMark();

  Files& files_;
  Process& process_;
  FileHandle handle_ = -1;
  bool attached_ = false;
  std::unique_ptr<uint8_t[]> buffer_;
  std::size_t position_ = 0;
  std::size_t filled_ = 0;
  int64_t blockStart_ = 0;  // the file offset of buffer_[0]
  bool endOfFile_ = false;
  std::size_t readSize_ = kBlockSize;  // how far the buffer is filled by a read
  int nextLine_ = 1;
  // Where the next CR, LF and Ctrl-Z lie in the buffer (filled_: none
  // there); -1 when not looked for since the buffer changed. Each byte is
  // looked at once per block, also when CR or Ctrl-Z never comes.
  std::array<std::ptrdiff_t, 3> stops_{-1, -1, -1};
  // The kept start of a line longer than the buffer.
  std::string held_;
  int endedByLf_ = 0;
  int endedByCr_ = 0;
  TextEncoding encoding_ = TextEncoding::kCp437;
  int64_t textStart_ = 0;  // after the byte order mark
  int64_t clearOfCtrlZTo_ = 0;
  std::string_view raw_;
  ColumnText decoded_;
  bool cut_ = false;
  bool exact_ = true;
};

}  // namespace tavik
