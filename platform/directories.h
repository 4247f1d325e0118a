// DOS drives and directories: each drive keeps its own current directory.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tavik {

class Directories {
 public:
  virtual ~Directories() = default;
  // The current drive, 0 = A: (DOS 19h).
  virtual int CurrentDrive() = 0;
  // Makes a drive current (DOS 0Eh); 0, or the error for a drive that does not exist.
  virtual int SelectDisk(int drive) = 0;
  // Changes the current directory of the named drive, or of the current one (DOS 3Bh).
  virtual int ChangeDirectory(std::string_view path) = 0;
  // The current directory of a drive (0 = current, 1 = A:) without drive and
  // leading backslash, in its real case (DOS 47h).
  virtual int GetCurrentDirectory(int drive, std::string& path) = 0;

  // The current drive and directory as DOS programs show it: "C:\MENUS".
  std::string CurrentDirectoryText() {
    std::string path;
    GetCurrentDirectory(0, path);
    std::string text(1, static_cast<char>('A' + CurrentDrive()));
    text += ":\\";
    text += path;
    return text;
  }
};

}  // namespace tavik
