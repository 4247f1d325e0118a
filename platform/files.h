// DOS file services: open, create, read, write, seek, close and delete, by DOS
// name. The device names CON, PRN, LPT1 and NUL open devices instead of files.
// Every call returns 0 or a DOS error code (platform/dos_error.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/dos_error.h"

namespace tavik {

using FileHandle = int;

// kWriteText writes text of the PC's character set: the printer receives it
// in the character set of the system it prints on; a file, CON and NUL take
// the bytes as they are, as with kWrite.
enum class OpenMode { kRead, kWrite, kReadWrite, kWriteText };
enum class SeekFrom { kStart, kCurrent, kEnd };

// What tells one state of a file from another: which file the name holds (a
// file put in its place is another one), its size and when it was last written.
struct FileStamp {
  uint64_t volume = 0;
  uint64_t file = 0;
  int64_t size = 0;
  int64_t written = 0;
  bool operator==(const FileStamp&) const = default;
};

class Files {
 public:
  virtual ~Files() = default;
  // Opens an existing file (DOS 3Dh). Opening a device never fails.
  virtual int Open(std::string_view name, OpenMode mode, FileHandle& handle) = 0;
  // Creates a file, or empties an existing one (DOS 3Ch).
  virtual int Create(std::string_view name, FileHandle& handle) = 0;
  // Creates a file that takes the place of `name` only when it is closed, in
  // one step and with the old file's permissions, owner and group; until then
  // the old file stays whole. A file with other names (hard links), or whose
  // owner or group a new file could not be given, is written over in place at
  // the close instead, once the space for the new text is reserved. Closing a
  // replacement that was abandoned leaves the old file.
  virtual int CreateReplacement(std::string_view name, FileHandle& handle) = 0;
  virtual void AbandonReplacement(FileHandle handle) = 0;
  // Reads up to buffer.size() bytes; `count` 0 at the end of the file (DOS 3Fh).
  virtual int Read(FileHandle handle, std::span<uint8_t> buffer, std::size_t& count) = 0;
  virtual int Write(FileHandle handle, std::span<const uint8_t> data) = 0;  // DOS 40h
  virtual int Seek(FileHandle handle, int64_t offset, SeekFrom from,
                   int64_t& position) = 0;        // DOS 42h
  virtual int Close(FileHandle handle) = 0;       // DOS 3Eh
  virtual int Delete(std::string_view name) = 0;  // DOS 41h
  // The stamp of the file `name` holds now; 2 when there is none, 1 for a
  // device or a disk that keeps no stamps.
  virtual int StampOf(std::string_view name, FileStamp& stamp) {
    (void)name;
    stamp = {};
    return dos::kInvalidFunction;
  }

  int Write(FileHandle handle, std::string_view text) {
    return Write(handle, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()),
                                                  text.size()));
  }
};

}  // namespace tavik
