// A DOS disk held in memory for logic tests: drives, directories, files with
// the read-only attribute, the devices CON, PRN, LPT1 and NUL, searches, the
// case-blind lookup of names, and calls made to fail with a chosen DOS error.
// Names are kept as the PC writes them; text sent to the printer as text
// (kWriteText) reaches it in UTF-8, as on a system in a UTF-8 locale.
// Nothing touches the real disk.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/directories.h"
#include "platform/dos_names.h"
#include "platform/file_finder.h"
#include "platform/files.h"
#include "platform/printer.h"
#include "platform/text_screen.h"

namespace tavik {

class MemoryDisk : public Files, public Directories, public FileFinder {
 public:
  // Drive C: with an empty root, current. `console` receives what is written
  // to CON (at the screen's cursor); may be null.
  MemoryDisk(Printer& printer, TextScreen* console);

  // Adds an empty drive ('D').
  void AddDrive(char letter);

  // The test's own view, by exact names below C:'s root ("DOCS/NOTE.TXT"):
  // writes a file, creating its directories; a file's bytes, empty when it
  // does not exist; whether a file or directory exists; makes directories.
  void WriteFile(std::string_view path, std::string_view bytes);
  std::string ReadFile(std::string_view path) const;
  bool Exists(std::string_view path) const;
  void MakeDirectory(std::string_view path);
  // Sets or clears a file's read-only attribute.
  void SetReadOnly(std::string_view path, bool readOnly);

  // The calls that can be made to fail.
  enum class Call { kOpen, kCreate, kCreateReplacement, kRead, kWrite, kClose, kDelete };
  // From now on `call` returns `code` (0: succeeds again), for every name or
  // only for files of the last name part `name` (any case). A failed close
  // still closes the handle; a replacement then leaves the old file.
  void Fail(Call call, int code, std::string_view name = {});

  // Called at every read and write of a file, as the real disk does.
  void SetLongWorkStep(std::function<void()> step) { longWorkStep_ = std::move(step); }

  // Files
  int Open(std::string_view name, OpenMode mode, FileHandle& handle) override;
  int Create(std::string_view name, FileHandle& handle) override;
  int CreateReplacement(std::string_view name, FileHandle& handle) override;
  void AbandonReplacement(FileHandle handle) override;
  int Read(FileHandle handle, std::span<uint8_t> buffer, std::size_t& count) override;
  int Write(FileHandle handle, std::span<const uint8_t> data) override;
  using Files::Write;
  int Seek(FileHandle handle, int64_t offset, SeekFrom from, int64_t& position) override;
  int Close(FileHandle handle) override;
  int Delete(std::string_view name) override;
  int StampOf(std::string_view name, FileStamp& stamp) override;

  // Directories
  int CurrentDrive() override;
  int SelectDisk(int drive) override;
  int ChangeDirectory(std::string_view path) override;
  int GetCurrentDirectory(int drive, std::string& path) override;

  // FileFinder
  int FindFirst(std::string_view mask, uint8_t attributes, FoundFile& found) override;
  int FindNext(FoundFile& found) override;

 private:
  struct Entry {
    bool directory = false;
    bool readOnly = false;
    std::string bytes;
    uint64_t writtenAt = 0;  // the disk's count of writes when it was last written
  };
  struct OpenFile {
    DosDevice device = DosDevice::kNone;
    std::shared_ptr<Entry> entry;  // kept while open, as an open file outlives its name
    std::string name;              // the last part, for failures by name
    bool readable = true;
    bool writable = true;
    std::size_t position = 0;
    std::string replacing;  // the key a replacement takes on its close
    std::string printed;
    bool printedIsText = false;
  };

  static std::string KeyOf(char drive, const std::vector<std::string>& parts, std::size_t count);
  static std::string TestKey(std::string_view path);
  std::shared_ptr<Entry> Find(const std::string& key) const;
  // Parses a DOS name and finds each part ignoring case where it does not
  // exist exactly; parts that do not exist stay as given. False when the
  // drive does not exist.
  bool Resolve(std::string_view name, DosPath& path);
  // The error for a name that does not exist: 3 when its directory is missing.
  int MissingError(const DosPath& path) const;
  int FailureOf(Call call, std::string_view name) const;
  FileHandle Add(OpenFile file);
  bool OpenDevice(std::string_view name, FileHandle& handle, OpenMode mode = OpenMode::kWrite);

  // Marks the entry written now.
  void Written(Entry& entry) { entry.writtenAt = ++writes_; }

  std::map<std::string, std::shared_ptr<Entry>> entries_;
  uint64_t writes_ = 0;
  std::map<char, std::vector<std::string>> currentParts_;
  char currentDrive_ = 'C';
  Printer& printer_;
  TextScreen* console_;
  std::map<FileHandle, OpenFile> open_;
  FileHandle nextHandle_ = 5;
  std::vector<FoundFile> found_;
  std::size_t foundNext_ = 0;
  struct Failure {
    Call call;
    int code;
    std::string name;
  };
  std::vector<Failure> failures_;
  std::function<void()> longWorkStep_;
};

}  // namespace tavik
