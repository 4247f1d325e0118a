// Drive C: in a fresh temporary directory of the real disk, for the tests of
// the Linux services: the Linux disk over it, with a PC screen for CON and a
// recording printer. The directory is removed afterwards.
#pragma once

#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "platform/linux/linux_disk.h"
#include "platform/pc_memory.h"
#include "platform/testing/recording_printer.h"
#include "platform/text_screen.h"

namespace tavik {

class TemporaryDrive {
 public:
  TemporaryDrive();
  ~TemporaryDrive();
  TemporaryDrive(const TemporaryDrive&) = delete;
  TemporaryDrive& operator=(const TemporaryDrive&) = delete;

  PcMemory memory;
  TextScreen screen{memory};
  RecordingPrinter printer;
  std::unique_ptr<LinuxDisk> disk;

  // The temporary directory that is drive C:.
  const std::string& Root() const { return root_; }
  // Writes a file below the root ("MENU.MNU", "DOCS/NOTE.TXT"), creating its
  // directories; its bytes exactly as given.
  void WriteFile(std::string_view relativePath, std::string_view bytes);
  // A file's bytes; empty when it does not exist.
  std::string ReadFile(std::string_view relativePath) const;
  bool FileExists(std::string_view relativePath) const;
  void MakeDirectory(std::string_view relativePath);
  // The names in a directory below the root, as Linux holds them.
  std::set<std::string> Entries(std::string_view relativeDirectory = "") const;

 private:
  std::string root_;
};

}  // namespace tavik
