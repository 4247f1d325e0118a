// The machine the runtime hooks on Linux: nothing else runs on it, so only the
// runtime changes its vectors and DOS is never busy. It reports DOS 5.0, no
// SideKick, and shares the BIOS data area with the screen and keyboard layer.
// Its DOS blocks and handle table are a model: closing handle 0 there leaves
// the process's real standard input alone.
//
// In help mode the host (shell_host.h) is its hardware: it latches each key
// on port 60h and raises int 09h, ticks int 08h, and is told when a pop-up
// takes the screen and gives it back. Keeping the process runs the host.
// The identification call of the copy chain that no copy in this process
// answers goes, through the socket its host names (copy_socket.h), to the
// copy whose shell this program runs in.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "platform/linux/copy_socket.h"
#include "platform/machine_model.h"

namespace tavik {

class LinuxMachine : public MachineModel {
 public:
  explicit LinuxMachine(PcMemory& memory);

  // What help mode's host does for the machine.
  struct Host {
    std::function<void()> popupStarting;  // video memory and cursor from the child's screen
    std::function<void()> popupEnded;     // the child's screen shown again
  };
  void SetHost(Host host) { host_ = std::move(host); }
  void PopupStarting() override;
  void PopupEnded() override;

  // A key from the terminal: its make code on port 60h, the shift state at
  // 0040:0017, int 09h raised. True when it reached the BIOS's own handler,
  // that is, no hook took it.
  bool RaiseKey(uint8_t makeCode, uint8_t shiftState);

  // The identification call made in this process only (never sent on to
  // another copy): the newest copy registered here, as the socket's answer
  // gives it; nullopt when no copy of this process is registered.
  std::optional<CopyAnswer> AnswerIdentification();

 protected:
  void RunBiosRoutine(uint8_t vector, Registers& registers) override;

 private:
  // The record of the copy at `socket`, as this machine keeps a copy of it;
  // nil when none answers there.
  FarAddress MirrorOf(const std::string& socket, int depth);

  Host host_;
  // Records of copies in other processes, by the socket they answer at.
  std::map<std::string, FarAddress> mirrors_;
  bool keyReachedBios_ = false;
  bool answeringLocally_ = false;
};

}  // namespace tavik
