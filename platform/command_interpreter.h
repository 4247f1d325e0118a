// DOS load-and-execute (4B00h) of the command interpreter.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tavik {

struct ExecRequest {
  std::string program;  // for example "C:\COMMAND.COM"
  std::string tail;     // "/C " + command (at most 126 characters reach the interpreter)
  // Further words handed to the command as separate arguments, each expanded as
  // a file pattern only, never read by the shell.
  std::vector<std::string> arguments;
};

class CommandInterpreter {
 public:
  virtual ~CommandInterpreter() = default;
  // Runs the program in the current directory and waits for it; 0 when it
  // ran, else the DOS error code of the refusal (2 when it cannot be started).
  virtual int Execute(const ExecRequest& request) = 0;
  // True when a command of this name, as the first word of a command run
  // with "/C", would be found in the current directory: one the shell knows
  // itself, a program on the PATH or in that directory. An interpreter that
  // cannot tell says true.
  virtual bool FindsCommand(std::string_view name) {
    (void)name;
    return true;
  }
};

}  // namespace tavik
