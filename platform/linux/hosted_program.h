// The program help mode's host runs (the user's shell), as the host sees it:
// keys to it, a new size, and whether it waits for a key. The real one runs
// in a pseudo-terminal (pty_program.h); the host's tests give a fake.
#pragma once

#include <string>

namespace tavik {

class HostedProgram {
 public:
  virtual ~HostedProgram() = default;
  // Takes from the front of `keys` what the program's terminal takes now.
  virtual void Write(std::string& keys) = 0;
  virtual void Resize(int rows, int columns) = 0;
  // The program waits for a key: blocked reading its terminal, or waiting
  // in poll or select, with none of its output left unread.
  virtual bool WaitsForKey() = 0;
};

}  // namespace tavik
