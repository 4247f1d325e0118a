// The real platform of a program on Linux: the terminal front end, the clock,
// the disk, the printer, the command interpreter and the process, wired
// together from the environment's settings.
#pragma once

#include <memory>

#include "platform/linux/linux_disk.h"
#include "platform/linux/terminal.h"
#include "platform/platform.h"

namespace tavik {

class LinuxPlatform {
 public:
  LinuxPlatform();
  ~LinuxPlatform();

  // Raw mode and the exit chain (the terminal is restored on every way out);
  // the screen is taken over at the first wait. False, with one line on
  // standard error, when standard input or output is no terminal or the
  // terminal cannot move its cursor.
  bool Start();

  Platform& Services();
  Terminal& TerminalFrontEnd();
  LinuxDisk& Disk();

 private:
  struct Parts;
  std::unique_ptr<Parts> parts_;
};

}  // namespace tavik
