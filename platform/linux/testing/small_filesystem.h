// A filesystem of a few KB for tests of a full disk: a tmpfs mounted on a
// directory, in a mount namespace of the test process's own, so that nothing
// outside the process sees it. Needs root; where it cannot be mounted the
// reason says why and the test skips.
#pragma once

#include <string>

namespace tavik {

class SmallFilesystem {
 public:
  // `options` as for mount -o (for example "size=16k,nr_inodes=4").
  SmallFilesystem(std::string directory, const std::string& options);
  ~SmallFilesystem();
  SmallFilesystem(const SmallFilesystem&) = delete;
  SmallFilesystem& operator=(const SmallFilesystem&) = delete;

  bool Mounted() const { return mounted_; }
  const std::string& Reason() const { return reason_; }

 private:
  std::string directory_;
  bool mounted_ = false;
  std::string reason_;
};

// Fills the filesystem that holds `directory` with one file of that name
// until no byte more fits; false when nothing could be written.
bool FillFilesystem(const std::string& path);

}  // namespace tavik
