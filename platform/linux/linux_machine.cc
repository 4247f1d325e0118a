// The machine the runtime hooks on Linux.
#include "platform/linux/linux_machine.h"

namespace tavik {

namespace {
constexpr uint16_t kIdentifyCall = 0xF0F0;
constexpr uint16_t kIdentifyAnswer = 0x0F0F;
constexpr uint16_t kKeyboardPort = 0x60;

MachineSettings LinuxSettings(PcMemory& memory) {
  MachineSettings settings;
  settings.dosVersion = 0x0500;
  settings.inDosAddress = {0x0070, 0x0321};
  settings.enhancedKeyboard = true;
  settings.biosData = &memory;
  return settings;
}
}  // namespace

LinuxMachine::LinuxMachine(PcMemory& memory) : MachineModel(LinuxSettings(memory)) {}

void LinuxMachine::PopupStarting() {
  if (host_.popupStarting) host_.popupStarting();
}

void LinuxMachine::PopupEnded() {
  if (host_.popupEnded) host_.popupEnded();
}

bool LinuxMachine::RaiseKey(uint8_t makeCode, uint8_t shiftState) {
  WriteByte({kBiosDataSegment, 0x17}, shiftState);
  OutPort(kKeyboardPort, makeCode);
  keyReachedBios_ = false;
  Registers registers;
  registers.flags = kInterruptFlag;
  Interrupt(0x09, registers);
  return keyReachedBios_;
}

std::optional<CopyAnswer> LinuxMachine::AnswerIdentification() {
  Registers call;
  call.ax = kIdentifyCall;
  answeringLocally_ = true;
  Interrupt(0x16, call);
  answeringLocally_ = false;
  if (call.ax != kIdentifyAnswer) return std::nullopt;
  FarAddress record{call.es, call.di};
  CopyAnswer answer;
  FarAddress name = ReadFar(record);
  uint8_t length = ReadByte(name);
  for (int i = 1; i <= length; ++i) answer.name += static_cast<char>(ReadByte(name.Plus(i)));
  answer.version = ReadWord(record.Plus(4));
  answer.service = ReadFar(record.Plus(6));
  return answer;
}

void LinuxMachine::RunBiosRoutine(uint8_t vector, Registers& registers) {
  if (vector == 0x09) {
    keyReachedBios_ = true;
    return;
  }
  MachineModel::RunBiosRoutine(vector, registers);
}

}  // namespace tavik
