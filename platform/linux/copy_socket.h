// The copy chain across processes on Linux: a copy of the runtime in help
// mode listens on a Unix socket whose path its host gives the shell in
// kCopySocketVariable; a program started in that shell asks there which
// copy is newest. Only peers of the listener's own user are answered.
// Knows nothing of the resident manager: it carries records, nothing more.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/machine.h"

namespace tavik {

inline constexpr const char* kCopySocketVariable = "TAVIK_COPY";

// The newest copy's record as the socket carries it.
struct CopyAnswer {
  std::string name;
  uint16_t version = 0;
  FarAddress service;
  std::string previousSocket;  // the copy registered before it, empty when none
};

// A fresh path for this process's socket: in $XDG_RUNTIME_DIR when it is a
// private directory of this user, else in `temporary`/tavik-UID, a
// directory of the user's own made 0700. When that name holds anything else
// (another user's directory, one others may enter, a symbolic link, a
// file), `warning` says so and the socket goes in a private directory made
// for this process alone (mkdtemp), which goes with the socket when it is
// closed. Empty when no safe place can be made.
std::string NewCopySocketPath(std::string& warning, const std::string& temporary = "/tmp");

// Asks the copy listening at `path`; nullopt when nothing answers there, no
// copy is registered there, or the answer is malformed.
std::optional<CopyAnswer> AskCopy(const std::string& path);

class CopySocket {
 public:
  CopySocket() = default;
  ~CopySocket();  // closes and removes the socket
  CopySocket(const CopySocket&) = delete;
  CopySocket& operator=(const CopySocket&) = delete;

  // Listens at `path` (non-blocking, close-on-exec); false when it cannot.
  bool Listen(const std::string& path);
  // The descriptor to poll for a waiting request; -1 when not listening.
  int Fd() const { return fd_; }
  const std::string& Path() const { return path_; }
  // Serves the requests waiting now, without blocking: a peer of another
  // user gets nothing; others get what `answer` gives (no copy when nullopt).
  void Serve(const std::function<std::optional<CopyAnswer>()>& answer);
  // Stops listening and removes the socket file (and the directory made
  // for it alone).
  void Close();

 private:
  int fd_ = -1;
  std::string path_;
};

}  // namespace tavik
