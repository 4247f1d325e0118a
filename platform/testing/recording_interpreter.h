// A command interpreter for tests that records every run instead of running it.
#pragma once

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/command_interpreter.h"
#include "platform/directories.h"

namespace tavik {

class RecordingInterpreter : public CommandInterpreter {
 public:
  struct Run {
    ExecRequest request;
    std::string directory;  // current drive and directory at the run, "C:\WORK"
  };

  explicit RecordingInterpreter(Directories& directories) : directories_(directories) {}

  int Execute(const ExecRequest& request) override {
    runs_.push_back({request, directories_.CurrentDirectoryText()});
    if (action_) action_(request);
    return result_;
  }

  bool FindsCommand(std::string_view name) override {
    return !knownCommands_ || knownCommands_->contains(std::string(name));
  }
  // The commands found from now on (all of them until this is called).
  void SetKnownCommands(std::set<std::string> names) { knownCommands_ = std::move(names); }

  // The DOS error code every later run returns (0: it ran).
  void SetResult(int code) { result_ = code; }
  // Something a run does, such as writing to the screen or creating a file.
  void SetAction(std::function<void(const ExecRequest&)> action) { action_ = std::move(action); }
  const std::vector<Run>& Runs() const { return runs_; }

 private:
  Directories& directories_;
  std::vector<Run> runs_;
  int result_ = 0;
  std::function<void(const ExecRequest&)> action_;
  std::optional<std::set<std::string>> knownCommands_;
};

}  // namespace tavik
