// A whole platform for logic tests.
#include "platform/testing/test_platform.h"

namespace tavik {

// Builds the parts in the order they depend on each other: memory, screen, disk, interpreter, then
// the Platform that bundles them. The one disk fills three of its places, so files and directories
// agree.
TestPlatform::TestPlatform(bool monochrome) {
  InitPcMemory(memory, monochrome);
  screen.Start();
  disk = std::make_unique<MemoryDisk>(printer, &screen);
  interpreter = std::make_unique<RecordingInterpreter>(*disk);
  services_ = std::make_unique<Platform>(
      Platform{memory, screen, keyboard, clock, *disk, *disk, *disk, *interpreter, process});
}

TestPlatform::~TestPlatform() {
  // Users go before what they use: the interpreter holds a reference to the disk.
  services_.reset();
  interpreter.reset();
  disk.reset();
}

void TestPlatform::WriteFile(std::string_view relativePath, std::string_view bytes) {
  disk->WriteFile(relativePath, bytes);
}

std::string TestPlatform::ReadFile(std::string_view relativePath) const {
  return disk->ReadFile(relativePath);
}

bool TestPlatform::FileExists(std::string_view relativePath) const {
  return disk->Exists(relativePath);
}

void TestPlatform::MakeDirectory(std::string_view relativePath) {
  disk->MakeDirectory(relativePath);
}

}  // namespace tavik
