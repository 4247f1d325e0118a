// A machine kept in memory: a megabyte of bytes with the vector table at
// 0000:0000, handlers placed at addresses of their own, a BIOS whose keyboard
// services keep a small key buffer, and DOS's view of one program: its PSP
// and environment blocks and its handle table. The Linux machine and the
// simulated PC of the tests are both built on it.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "platform/machine.h"
#include "platform/pc_memory.h"

namespace tavik {

struct MachineSettings {
  uint16_t dosVersion = 0x0500;
  FarAddress inDosAddress{0x0070, 0x0321};
  bool enhancedKeyboard = true;
  // The segment holding the top of the program's heap.
  uint16_t topOfHeap = 0x1A00;
  // When given, the BIOS data area (segment 0x0040) is this memory's, which
  // the screen and keyboard layer also keeps.
  PcMemory* biosData = nullptr;
};

// Where the model puts things.
inline constexpr uint16_t kBiosSegment = 0xF000;  // the BIOS and DOS routines, 16 bytes each
inline constexpr uint16_t kEnvironmentSegment = 0x09F0;
inline constexpr uint16_t kProgramSegment = 0x0A00;  // the program's PSP
inline constexpr uint16_t kTopOfMemory = 0xA000;
inline constexpr uint16_t kProgramCodeSegment = 0x1000;  // handlers the program places
inline constexpr uint16_t kProgramDataSegment = 0x2000;  // data the program reserves
inline constexpr int kHandleCount = 20;

class MachineModel : public Machine {
 public:
  explicit MachineModel(const MachineSettings& settings);
  MachineModel(const MachineModel&) = delete;
  MachineModel& operator=(const MachineModel&) = delete;

  FarAddress GetVector(uint8_t vector) override;
  void SetVector(uint8_t vector, FarAddress handler) override;
  FarAddress PlaceHandler(InterruptHandler handler) override;
  void CallHandler(FarAddress handler, Registers& registers) override;
  void CallFar(FarAddress routine, Registers& registers) override;
  void DisableInterrupts() override { interruptsEnabled_ = false; }
  void EnableInterrupts() override { interruptsEnabled_ = true; }
  bool InterruptsEnabled() const override { return interruptsEnabled_; }
  uint8_t ReadByte(FarAddress address) override;
  void WriteByte(FarAddress address, uint8_t value) override;
  FarAddress ReserveData(uint16_t bytes) override;
  uint8_t InPort(uint16_t port) override;
  void OutPort(uint16_t port, uint8_t value) override;
  uint16_t DosVersion() override { return settings_.dosVersion; }
  FarAddress InDosAddress() override { return settings_.inDosAddress; }
  FarAddress GetDta() override { return dta_; }
  void SetDta(FarAddress dta) override { dta_ = dta; }
  uint16_t GetPsp() override { return psp_; }
  void SetPsp(uint16_t segment) override { psp_ = segment; }
  bool CtrlBreakChecking() override { return ctrlBreakChecking_; }
  void SetCtrlBreakChecking(bool on) override { ctrlBreakChecking_ = on; }
  int CloseHandle(uint16_t handle) override;
  int FreeMemory(uint16_t segment) override;
  uint16_t TopOfHeap() override { return settings_.topOfHeap; }
  // Runs what SetKeepProcess gave; with nothing given, DOS refuses.
  void KeepProcess(uint16_t paragraphs, uint8_t exitCode) override;
  // What keeping the process does on this machine: it does not return when
  // the program stays resident, and returns when DOS refuses.
  void SetKeepProcess(std::function<void(uint16_t paragraphs, uint8_t exitCode)> keep) {
    keepProcess_ = std::move(keep);
  }

  // Puts a handler at a chosen address (another program's code).
  void PlaceHandlerAt(FarAddress address, InterruptHandler handler);
  // What the model's DOS holds for the program.
  bool HandleOpen(uint16_t handle) const;
  bool BlockAllocated(uint16_t segment) const { return blocks_.contains(segment); }
  // The BIOS routine that each vector held at start.
  static FarAddress BiosRoutine(uint8_t vector) {
    return {kBiosSegment, static_cast<uint16_t>(vector * 16)};
  }
  // Keys waiting in the BIOS buffer, as words of scan code and character.
  std::deque<uint16_t>& KeyBuffer() { return keyBuffer_; }

 protected:
  // The routine of the BIOS or DOS that a vector held at start. Only the
  // keyboard services do anything; the rest return as they were called.
  virtual void RunBiosRoutine(uint8_t vector, Registers& registers);
  // A call to an address where no handler was placed: it only returns.
  virtual void StrayCall(FarAddress /*address*/, Registers& /*registers*/) {}

 private:
  void KeyboardServices(Registers& registers);

  MachineSettings settings_;
  std::vector<uint8_t> memory_;
  std::map<uint32_t, InterruptHandler> handlers_;
  std::map<uint16_t, uint8_t> ports_;
  std::deque<uint16_t> keyBuffer_;
  std::array<bool, kHandleCount> handles_{};
  std::set<uint16_t> blocks_;
  FarAddress dta_;
  uint16_t psp_ = kProgramSegment;
  bool ctrlBreakChecking_ = false;
  bool interruptsEnabled_ = true;
  uint16_t nextCode_ = 0;
  uint16_t nextData_ = 0;
  std::function<void(uint16_t, uint8_t)> keepProcess_;
};

}  // namespace tavik
