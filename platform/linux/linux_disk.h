// DOS drives, directories, files, devices and searches on the Linux file
// system. Drive C: is "/" unless TAVIK_DRIVE_C names another directory;
// TAVIK_DRIVE_<letter> maps further drives. Both "\" and "/" separate
// directories; a name that does not exist exactly finds the entry that matches
// it ignoring the case of a-z. Names are code page 437 on the PC side and in
// the locale's character set (UTF-8) on Linux: "CAF\x82.TXT" finds café.txt,
// and a new name is made in the locale's characters. Keeps each drive's current directory itself:
// the process's own working directory is never changed. Only regular files
// are opened: a Linux device, FIFO or socket is refused at once (access
// denied), as it could hang an open or a read; CON, PRN, LPT1 and NUL stay devices.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/directories.h"
#include "platform/file_finder.h"
#include "platform/files.h"
#include "platform/printer.h"
#include "platform/text_screen.h"

namespace tavik {

class LinuxDisk : public Files, public Directories, public FileFinder {
 public:
  // `drives` maps drive letters (upper case) to Linux directories. `console`
  // receives what is written to CON (at the screen's cursor); may be null.
  LinuxDisk(std::map<char, std::string> drives, Printer& printer, TextScreen* console);
  ~LinuxDisk() override;

  // C: and the TAVIK_DRIVE_<letter> settings of the environment.
  static std::map<char, std::string> DrivesFromEnvironment();
  // Makes the drive and directory that hold a Linux directory current (the
  // deepest drive mapping that contains it); false when no drive holds it.
  bool SetCurrentFromLinuxPath(const std::string& linuxPath);
  // The DOS name of an existing Linux directory, drive and path found as
  // above ("/usr/share/tavik" is "C:\\usr\\share\\tavik"); empty when no drive
  // holds it.
  std::string DosNameOf(const std::string& linuxPath);
  // The Linux directory that is current now.
  std::string CurrentLinuxDirectory();
  // Removes every replacement not yet closed, leaving the old files: the
  // program is ending, maybe after a failed save.
  void AbandonOpenReplacements();
  // The Linux path of a DOS name as it would be opened (case matched where
  // the entries exist); empty when its drive is not mapped.
  std::string LinuxPathOf(std::string_view dosName);
  // A name in the locale's characters (a word of the command line) as the PC
  // shows it: code page 437 where it has all its glyphs, else as it is.
  std::string PcNameOf(std::string_view localeName) const;
  // Code page 437 text (a command, a name) in the locale's characters.
  std::string LocaleNameOf(std::string_view pcText) const;
  // Called at every read and write of a file, so that long reading,
  // searching and copying still show the screen and serve a hangup.
  void SetLongWorkStep(std::function<void()> step);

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
  // The drive and the directory names below its root that hold a Linux path.
  bool DosPathOf(const std::string& linuxPath, char& drive, std::vector<std::string>& parts);

  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace tavik
