// A simulated PC for the resident manager's tests.
#include "platform/testing/simulated_pc.h"

#include <algorithm>

namespace tavik {

// Records byte writes and BIOS calls on their way to MachineModel, and plays programs that take
// over vectors. Each write is noted with the interrupt state just before it happens. Hooked
// handlers chain to the address their vector held when they were installed.
void SimulatedPc::WriteByte(FarAddress address, uint8_t value) {
  writes.push_back({address, value, InterruptsEnabled()});
  MachineModel::WriteByte(address, value);
}

void SimulatedPc::RunBiosRoutine(uint8_t vector, Registers& registers) {
  Registers before = registers;
  // Runs after the copy, so registers it changes reach the routine but do not show in `before`.
  if (duringBiosCall) duringBiosCall(vector, registers);
  MachineModel::RunBiosRoutine(vector, registers);
  biosCalls.push_back({vector, before, registers});
}

std::vector<BiosCall> SimulatedPc::CallsOf(uint8_t vector) const {
  std::vector<BiosCall> calls;
  std::copy_if(biosCalls.begin(), biosCalls.end(), std::back_inserter(calls),
               [vector](const BiosCall& call) { return call.vector == vector; });
  return calls;
}

FarAddress SimulatedPc::HookLikeLaterProgram(uint8_t vector) {
  FarAddress old = GetVector(vector);
  // Handlers sit 16 bytes apart: 5000:0100, then 5000:0110.
  FarAddress handler{0x5000, static_cast<uint16_t>(0x100 + laterHooks_.size() * 16)};
  PlaceHandlerAt(handler, [this, old](Registers& registers) { CallHandler(old, registers); });
  laterHooks_.push_back({vector, old});
  SetVector(vector, handler);
  return handler;
}

void SimulatedPc::PutBack(uint8_t vector) {
  for (auto hook = laterHooks_.rbegin(); hook != laterHooks_.rend(); ++hook) {
    if (hook->first != vector) continue;
    SetVector(vector, hook->second);
    // A reverse iterator's base is one element further on, hence std::next. Erasing invalidates
    // the iterators, so the loop must not go on.
    laterHooks_.erase(std::next(hook).base());
    return;
  }
}

void SimulatedPc::LoadSideKick(const std::vector<uint8_t>& code, bool marked) {
  const char marker[] = "SKBI";
  for (int i = 0; i < 4; ++i) {
    // Calling the base class directly keeps the loaded bytes out of `writes`. The mark fills
    // 3000:0100 to 3000:0103, just before the handler.
    MachineModel::WriteByte(kSideKickTimer.Plus(i - 4),
                            marked ? static_cast<uint8_t>(marker[i]) : uint8_t{0x90});
  }
  for (std::size_t i = 0; i < code.size(); ++i) {
    MachineModel::WriteByte(kSideKickTimer.Plus(static_cast<int>(i)), code[i]);
  }
  FarAddress old = GetVector(0x08);
  PlaceHandlerAt(kSideKickTimer,
                 [this, old](Registers& registers) { CallHandler(old, registers); });
  SetVector(0x08, kSideKickTimer);
}

}  // namespace tavik
