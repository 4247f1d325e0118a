// A simulated PC for the resident manager's tests: the machine model with a
// record of every call that reaches the BIOS and DOS routines, of every byte
// written through the machine and of calls to addresses that hold no
// handler, plus the programs a test loads around the runtime: one loaded
// later that takes a vector over, and SideKick with its marked timer handler.
#pragma once

#include <functional>
#include <vector>

#include "platform/machine_model.h"

namespace tavik {

struct BiosCall {
  uint8_t vector;
  Registers before;
  Registers after;
};

struct ByteWrite {
  FarAddress address;
  uint8_t value;
  bool interruptsEnabled;
};

// Where SideKick is loaded and what its timer handler holds.
inline constexpr FarAddress kSideKickTimer{0x3000, 0x0104};

class SimulatedPc : public MachineModel {
 public:
  explicit SimulatedPc(const MachineSettings& settings = {}) : MachineModel(settings) {}

  std::vector<BiosCall> biosCalls;
  std::vector<ByteWrite> writes;
  std::vector<FarAddress> strayCalls;
  // Runs inside each BIOS or DOS routine, to look at the caller's state there.
  // A wait for a key through int 16h polls until KeyBuffer() holds one: put a
  // key there first, or from here.
  std::function<void(uint8_t vector, Registers&)> duringBiosCall;

  void WriteByte(FarAddress address, uint8_t value) override;

  // A program loaded after the runtime hooks `vector`, chaining to what it
  // held; returns the new handler. PutBack removes it again.
  FarAddress HookLikeLaterProgram(uint8_t vector);
  void PutBack(uint8_t vector);

  // Loads SideKick first: its timer handler at kSideKickTimer, marked "SKBI"
  // just before, holding `code` from its first byte, chaining to the BIOS.
  void LoadSideKick(const std::vector<uint8_t>& code, bool marked = true);
  // The calls that reached the routine of `vector`.
  std::vector<BiosCall> CallsOf(uint8_t vector) const;

 protected:
  void RunBiosRoutine(uint8_t vector, Registers& registers) override;
  void StrayCall(FarAddress address, Registers&) override { strayCalls.push_back(address); }

 private:
  std::vector<std::pair<uint8_t, FarAddress>> laterHooks_;  // vector and what it held
};

}  // namespace tavik
