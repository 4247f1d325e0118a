// The data directory found from /proc/self/exe.
#include "platform/linux/install_paths.h"

#include <filesystem>
#include <system_error>

namespace tavik {

std::string InstalledDataDirectory() {
  namespace fs = std::filesystem;
  std::error_code error;
  // The link names the file itself, also when the program was started through a symbolic link.
  fs::path executable = fs::read_symlink("/proc/self/exe", error);
  if (error || executable.empty()) return {};
  fs::path data = executable.parent_path().parent_path() / "share" / "tavik";
  fs::path clean = fs::weakly_canonical(data, error);
  return (error ? data : clean).string();
}

}  // namespace tavik
