// Drive C: in a temporary directory.
#include "platform/linux/testing/temporary_drive.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace tavik {

namespace fs = std::filesystem;

TemporaryDrive::TemporaryDrive() {
  std::string pattern = (fs::temp_directory_path() / "tavik-test-XXXXXX").string();
  // mkdtemp writes the final name over the X's in place, so it needs the string's own writable
  // buffer.
  char* made = mkdtemp(pattern.data());
  root_ = made ? made : pattern;
  InitPcMemory(memory, false);
  screen.Start();
  // The disk is given the printer and the screen, members declared before it and so already built.
  disk = std::make_unique<LinuxDisk>(std::map<char, std::string>{{'C', root_}}, printer, &screen);
  disk->SetCurrentFromLinuxPath(root_);
}

TemporaryDrive::~TemporaryDrive() {
  // The disk goes before the directory it works on. The error_code form of remove_all reports
  // failure without throwing, which a destructor must not do.
  disk.reset();
  std::error_code ignored;
  fs::remove_all(root_, ignored);
}

// Replaces an existing file. The path must not start with a slash, or joining it would discard the
// root.
void TemporaryDrive::WriteFile(std::string_view relativePath, std::string_view bytes) {
  fs::path path = fs::path(root_) / fs::path(relativePath);
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A file that cannot be opened inserts nothing, so it reads the same as an empty one; FileExists
// tells them apart.
std::string TemporaryDrive::ReadFile(std::string_view relativePath) const {
  std::ifstream in(fs::path(root_) / fs::path(relativePath), std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

bool TemporaryDrive::FileExists(std::string_view relativePath) const {
  return fs::exists(fs::path(root_) / fs::path(relativePath));
}

void TemporaryDrive::MakeDirectory(std::string_view relativePath) {
  fs::create_directories(fs::path(root_) / fs::path(relativePath));
}

// Lists one level, not the subdirectories. The set sorts the names, as directory_iterator promises
// no order.
std::set<std::string> TemporaryDrive::Entries(std::string_view relativeDirectory) const {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(fs::path(root_) / fs::path(relativeDirectory)))
    names.insert(entry.path().filename().string());
  return names;
}

}  // namespace tavik
