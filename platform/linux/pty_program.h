// The user's shell in a pseudo-terminal, for help mode's host: started with
// the terminal's size and TERM (and the copy's socket named in its
// environment), its output read as it comes, keys written, resized, hung up
// and waited for.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>

#include "platform/linux/hosted_program.h"

namespace tavik {

// True when the program in the foreground of the pty whose master side is
// `master` is blocked reading its terminal, or waiting in poll or select
// (as a shell's line editor does): it waits for a key.
bool WaitsForTerminalInput(int master);

class PtyProgram : public HostedProgram {
 public:
  PtyProgram() = default;
  ~PtyProgram() override;
  PtyProgram(const PtyProgram&) = delete;
  PtyProgram& operator=(const PtyProgram&) = delete;

  // Starts `shell` (its name as argv[0]) with `copySocket` in
  // kCopySocketVariable when not empty; false when no pty could be had. A
  // `notice` not empty is the first line the pty shows, on the shell's
  // standard error.
  bool Start(const std::string& shell, const std::string& copySocket, int rows, int columns,
             const std::string& notice = {});
  // The pty's master side, to wait on (-1 once closed).
  int Fd() const { return master_; }
  // Reads what the program wrote: the bytes, or -1 when nothing is there
  // now, 0 when the program and everything it left on the pty have ended.
  long Read(char* buffer, std::size_t size);
  // Keys not yet taken by the pty.
  bool KeysWaiting() const { return !keys_.empty(); }
  void WriteWaitingKeys();

  void Write(std::string& keys) override;
  void Resize(int rows, int columns) override;
  bool WaitsForKey() override;

  // SIGHUP to the program's process group, and the pty closed.
  void HangUp();
  // Waits for the program's end: its exit status, 128 + S for a signal.
  int Wait();

 private:
  int master_ = -1;
  pid_t child_ = -1;
  std::string keys_;
};

}  // namespace tavik
