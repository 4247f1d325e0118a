// A machine kept in memory.
#include "platform/machine_model.h"

#include <utility>

#include "platform/dos_error.h"

namespace tavik {

namespace {
constexpr uint32_t kMegabyte = 0x100000;
constexpr uint32_t kBiosDataStart = 0x400;
// One past the last byte of the area: the range tests below use < here.
constexpr uint32_t kBiosDataEnd = 0x500;
constexpr int kStandardHandles = 5;  // input, output, error, auxiliary, printer
}  // namespace

// Gives each of the 256 vectors a routine at an address from BiosRoutine, so a handler that chains
// to the previous one finds something to call. The lambdas hold this, so the model must stay at
// its address while they are in use.
MachineModel::MachineModel(const MachineSettings& settings)
    : settings_(settings), memory_(kMegabyte, 0) {
  for (int vector = 0; vector < 256; ++vector) {
    uint8_t number = static_cast<uint8_t>(vector);
    FarAddress routine = BiosRoutine(number);
    handlers_[routine.Linear()] = [this, number](Registers& registers) {
      RunBiosRoutine(number, registers);
    };
    SetVector(number, routine);
  }
  // The program as DOS started it: its PSP with the top of its memory and its
  // environment block, the standard handles open, the DTA in the PSP.
  WriteWord({kProgramSegment, 0}, 0x20CD);
  WriteWord({kProgramSegment, kPspTopOfMemory}, kTopOfMemory);
  WriteWord({kProgramSegment, kPspEnvironment}, kEnvironmentSegment);
  blocks_ = {kEnvironmentSegment, kProgramSegment};
  for (int handle = 0; handle < kStandardHandles; ++handle) {
    handles_[static_cast<std::size_t>(handle)] = true;
  }
  dta_ = {kProgramSegment, kPspDefaultDta};
}

// The table starts at 0000:0000 with four bytes a vector, so 16h is at offset 58h. It is read from
// the model's memory, and a program that writes those bytes directly changes the vector too.
FarAddress MachineModel::GetVector(uint8_t vector) {
  return ReadFar({0, static_cast<uint16_t>(vector * 4)});
}

void MachineModel::SetVector(uint8_t vector, FarAddress handler) {
  WriteFar({0, static_cast<uint16_t>(vector * 4)}, handler);
}

// Steps of 16 bytes give successive handlers different addresses, and so different keys in
// handlers_. No code bytes are written to memory_; the address serves for the lookup in CallFar.
FarAddress MachineModel::PlaceHandler(InterruptHandler handler) {
  FarAddress address{kProgramCodeSegment, nextCode_};
  nextCode_ = static_cast<uint16_t>(nextCode_ + 16);
  PlaceHandlerAt(address, std::move(handler));
  return address;
}

// Keyed by linear address, so different segment:offset pairs for the same byte reach the same
// handler. Placing another one there replaces the first.
void MachineModel::PlaceHandlerAt(FarAddress address, InterruptHandler handler) {
  handlers_[address.Linear()] = std::move(handler);
}

void MachineModel::CallHandler(FarAddress handler, Registers& registers) {
  // An interrupt enters its handler with interrupts disabled; the return
  // puts the caller's state back.
  bool enabled = interruptsEnabled_;
  interruptsEnabled_ = false;
  CallFar(handler, registers);
  // Restored whatever the handler did to interruptsEnabled_, and nested calls each keep their own
  // saved value. registers.flags is left as the handler set it, which is how the keyboard's zero
  // flag reaches the caller.
  interruptsEnabled_ = enabled;
}

// Leaves interruptsEnabled_ alone, unlike CallHandler. An address with no handler placed at it
// goes to StrayCall.
void MachineModel::CallFar(FarAddress routine, Registers& registers) {
  auto found = handlers_.find(routine.Linear());
  if (found == handlers_.end()) {
    StrayCall(routine, registers);
  } else {
    // A copy, so that a handler replaced while it runs finishes as it began.
    InterruptHandler run = found->second;
    run(registers);
  }
}

// With biosData set, linear addresses 400h to 4FFh are answered by that object and not by memory_:
// 0040:0017 is linear 417h, its byte 17h. WriteByte must divert the same range, or a written byte
// would not be read back.
uint8_t MachineModel::ReadByte(FarAddress address) {
  uint32_t linear = address.Linear();
  if (settings_.biosData != nullptr && linear >= kBiosDataStart && linear < kBiosDataEnd) {
    return settings_.biosData->Bios(static_cast<int>(linear - kBiosDataStart));
  }
  return memory_[linear];
}

void MachineModel::WriteByte(FarAddress address, uint8_t value) {
  uint32_t linear = address.Linear();
  if (settings_.biosData != nullptr && linear >= kBiosDataStart && linear < kBiosDataEnd) {
    settings_.biosData->SetBios(static_cast<int>(linear - kBiosDataStart), value);
    return;
  }
  memory_[linear] = value;
}

FarAddress MachineModel::ReserveData(uint16_t bytes) {
  FarAddress address{kProgramDataSegment, nextData_};
  // Rounded up to a multiple of 16, so 20 bytes take 32 and the next block starts on a paragraph
  // boundary.
  nextData_ = static_cast<uint16_t>(nextData_ + ((bytes + 15) & ~15));
  return address;
}

// Returns the last value OutPort stored for the port, or 0 if there was none.
uint8_t MachineModel::InPort(uint16_t port) {
  auto found = ports_.find(port);
  return found == ports_.end() ? 0 : found->second;
}
void MachineModel::OutPort(uint16_t port, uint8_t value) { ports_[port] = value; }

int MachineModel::CloseHandle(uint16_t handle) {
  // The range is tested before the array is indexed. Closing a handle twice gives the error the
  // second time.
  if (handle >= kHandleCount || !handles_[handle]) return dos::kInvalidHandle;
  handles_[handle] = false;
  return dos::kOk;
}

bool MachineModel::HandleOpen(uint16_t handle) const {
  return handle < kHandleCount && handles_[handle];
}

int MachineModel::FreeMemory(uint16_t segment) {
  // DOS's "memory block address invalid".
  constexpr int kInvalidBlock = 9;
  // erase returns how many elements it removed, so a segment not in blocks_, or one already freed,
  // gives the error.
  return blocks_.erase(segment) == 1 ? dos::kOk : kInvalidBlock;
}

// The model ends nothing itself: it passes the values to the callback, if one is set, and returns
// to the caller.
void MachineModel::KeepProcess(uint16_t paragraphs, uint8_t exitCode) {
  if (keepProcess_) keepProcess_(paragraphs, exitCode);
}

// Vectors other than 16h leave the registers as they came.
void MachineModel::RunBiosRoutine(uint8_t vector, Registers& registers) {
  if (vector == 0x16) KeyboardServices(registers);
}

void MachineModel::KeyboardServices(Registers& registers) {
  uint8_t function = registers.ah();
  bool enhanced = function == 0x05 || function == 0x10 || function == 0x11;
  // Without an enhanced keyboard these functions return with the registers untouched, so a caller
  // of 05h does not get the 0 in AL that reports success.
  if (enhanced && !settings_.enhancedKeyboard) return;
  switch (function) {
    case 0x00:
    case 0x10:
      // With nothing typed the model has no key to wait for: it answers 0.
      registers.ax = keyBuffer_.empty() ? 0 : keyBuffer_.front();
      // Functions 00h and 10h take the key out; 01h and 11h below just look, and report the same
      // key until it is taken.
      if (!keyBuffer_.empty()) keyBuffer_.pop_front();
      break;
    case 0x01:
    case 0x11:
      if (keyBuffer_.empty()) {
        registers.flags |= kZeroFlag;
      } else {
        registers.ax = keyBuffer_.front();
        registers.flags = static_cast<uint16_t>(registers.flags & ~kZeroFlag);
      }
      break;
    case 0x05:
      // CX holds the key in the form AX later returns it. The key joins the end of the queue,
      // behind those already waiting.
      keyBuffer_.push_back(registers.cx);
      registers.SetAl(0);
      break;
    default:
      break;
  }
}

}  // namespace tavik
