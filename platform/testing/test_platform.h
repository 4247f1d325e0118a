// A whole platform for logic tests: PC memory and screen, a scripted keyboard,
// a fake clock, a disk held in memory (drive C:, which is also current), a
// recording command interpreter, a recording printer and a process whose end
// throws ProgramEnded. Nothing touches the real disk or terminal.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/platform.h"
#include "platform/testing/fake_clock.h"
#include "platform/testing/memory_disk.h"
#include "platform/testing/recording_interpreter.h"
#include "platform/testing/recording_printer.h"
#include "platform/testing/screen_dump.h"
#include "platform/testing/scripted_keyboard.h"
#include "platform/testing/test_process.h"

namespace tavik {

class TestPlatform {
 public:
  explicit TestPlatform(bool monochrome = false);
  ~TestPlatform();
  TestPlatform(const TestPlatform&) = delete;
  TestPlatform& operator=(const TestPlatform&) = delete;

  PcMemory memory;
  TextScreen screen{memory};
  FakeClock clock;
  ScriptedKeyboard keyboard{clock};
  RecordingPrinter printer;
  std::unique_ptr<MemoryDisk> disk;
  std::unique_ptr<RecordingInterpreter> interpreter;
  TestProcess process;

  Platform& Services() { return *services_; }

  // Writes a file below C:'s root ("MENU.MNU", "DOCS/NOTE.TXT"), creating its
  // directories; its bytes exactly as given.
  void WriteFile(std::string_view relativePath, std::string_view bytes);
  // A file's bytes; empty when it does not exist.
  std::string ReadFile(std::string_view relativePath) const;
  bool FileExists(std::string_view relativePath) const;
  void MakeDirectory(std::string_view relativePath);

 private:
  std::unique_ptr<Platform> services_;
};

}  // namespace tavik
