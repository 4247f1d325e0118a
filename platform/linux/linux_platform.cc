// The real platform of a program on Linux, wired together from the
// environment's settings.
#include "platform/linux/linux_platform.h"

#include <errno.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/linux/linux_clock.h"
#include "platform/linux/linux_disk.h"
#include "platform/linux/linux_interpreter.h"
#include "platform/linux/linux_printer.h"
#include "platform/linux/linux_process.h"

namespace tavik {

namespace {

// NO_COLOR, as the common convention has it: set and not empty.
bool NoColourWanted() {
  const char* value = std::getenv("NO_COLOR");
  return value != nullptr && *value != '\0';
}

std::string StartingDirectory() {
  std::string directory;
  if (char* here = getcwd(nullptr, 0)) {
    directory = here;
    std::free(here);
  }
  return directory;
}

}  // namespace

struct LinuxPlatform::Parts {
  Parts() {
    bool monochrome = NoColourWanted();
    InitPcMemory(memory, monochrome);
    screen.Start();
    TerminalOptions options = Terminal::OptionsFromEnvironment();
    options.monochrome = monochrome;
    terminal = std::make_unique<Terminal>(memory, options);
    clock = std::make_unique<LinuxClock>(*terminal);
    disk = std::make_unique<LinuxDisk>(LinuxDisk::DrivesFromEnvironment(), printer, &screen);
    // Long reading and copying still show the screen and serve a hangup.
    Terminal* front = terminal.get();
    disk->SetLongWorkStep([front] { front->PresentIfDue(); });
    // A starting directory that no drive holds leaves C:\ current.
    disk->SetCurrentFromLinuxPath(StartingDirectory());
    interpreter = std::make_unique<LinuxInterpreter>(*disk, *terminal,
                                                     LinuxInterpreter::ShellFromEnvironment());
    // A save that a fatal error interrupted leaves the old file and no trace.
    LinuxDisk* openDisk = disk.get();
    process.AddExitStepFirst([openDisk] { openDisk->AbandonOpenReplacements(); });
    services = std::make_unique<Platform>(
        Platform{memory, screen, *terminal, *clock, *disk, *disk, *disk, *interpreter, process});
  }

  PcMemory memory;
  TextScreen screen{memory};
  LinuxPrinter printer{LinuxPrinter::SettingsFromEnvironment()};
  LinuxProcess process;
  std::unique_ptr<Terminal> terminal;
  std::unique_ptr<LinuxClock> clock;
  std::unique_ptr<LinuxDisk> disk;
  std::unique_ptr<LinuxInterpreter> interpreter;
  std::unique_ptr<Platform> services;
  bool restoreAdded = false;
};

LinuxPlatform::LinuxPlatform() : parts_(std::make_unique<Parts>()) {}

LinuxPlatform::~LinuxPlatform() = default;

bool LinuxPlatform::Start() {
  if (!parts_->terminal->Start()) {
    std::string message =
        std::string(program_invocation_short_name) + ": " + parts_->terminal->StartRefusal() + "\n";
    ssize_t ignored = write(2, message.data(), message.size());
    (void)ignored;
    return false;
  }
  if (parts_->restoreAdded) return true;
  parts_->restoreAdded = true;
  // Added first, so it runs last: every later step still finds the screen
  // live, and the report line comes after the terminal is back to normal.
  Terminal* terminal = parts_->terminal.get();
  // A screen never shown goes to standard error for a refusal, to standard
  // output for a normal end (help mode's banner as it goes resident).
  Process* process = &parts_->process;
  parts_->process.AddExitStepFirst(
      [terminal, process] { terminal->Restore(process->EndingCode() == 0 ? 1 : 2); });
  return true;
}

Platform& LinuxPlatform::Services() { return *parts_->services; }

Terminal& LinuxPlatform::TerminalFrontEnd() { return *parts_->terminal; }
LinuxDisk& LinuxPlatform::Disk() { return *parts_->disk; }

}  // namespace tavik
