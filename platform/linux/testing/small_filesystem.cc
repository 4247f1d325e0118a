// A tmpfs of a few KB in the test process's own mount namespace.
#include "platform/linux/testing/small_filesystem.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tavik {

SmallFilesystem::SmallFilesystem(std::string directory, const std::string& options)
    : directory_(std::move(directory)) {
  if (geteuid() != 0) {
    reason_ = "mounting a small filesystem needs root";
    return;
  }
  // Once per process: later mounts go into the same private namespace.
  static bool ownNamespace = false;
  if (!ownNamespace) {
    if (unshare(CLONE_NEWNS) != 0 ||
        mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
      reason_ = std::string("no mount namespace of its own: ") + std::strerror(errno);
      return;
    }
    ownNamespace = true;
  }
  mkdir(directory_.c_str(), 0755);
  if (mount("tmpfs", directory_.c_str(), "tmpfs", 0, options.c_str()) != 0) {
    reason_ = std::string("cannot mount a tmpfs: ") + std::strerror(errno);
    return;
  }
  mounted_ = true;
}

SmallFilesystem::~SmallFilesystem() {
  if (mounted_) umount2(directory_.c_str(), MNT_DETACH);
}

bool FillFilesystem(const std::string& path) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  static const char block[512] = {};
  std::size_t total = 0;
  for (;;) {
    ssize_t wrote = write(fd, block, sizeof block);
    if (wrote <= 0) break;
    total += static_cast<std::size_t>(wrote);
  }
  // The last bytes of a page may still fit one at a time.
  while (write(fd, block, 1) == 1) ++total;
  close(fd);
  return total > 0;
}

}  // namespace tavik
