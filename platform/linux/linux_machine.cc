// The machine the runtime hooks on Linux.
#include "platform/linux/linux_machine.h"

#include <cstdlib>

namespace tavik {

namespace {
// Feeds keys into the modelled interrupts and answers the identification call, int 16h with AX =
// F0F0h, through records in the machine's memory. RunBiosRoutine handles what reaches the end of
// the hook chain: RaiseKey learns from a flag set there whether its key got that far, and
// AnswerIdentification sets a flag that keeps its call from leaving the process. Otherwise an
// unanswered identification call goes to MirrorOf, which asks the copy at a socket and writes its
// answer as a local record.
constexpr uint16_t kIdentifyCall = 0xF0F0;
constexpr uint16_t kIdentifyAnswer = 0x0F0F;
constexpr uint16_t kKeyboardPort = 0x60;
// The fields of a copy's record (18 bytes), as every copy lays it out.
constexpr int kRecordBytes = 18;
constexpr int kRecordName = 0, kRecordVersion = 4, kRecordService = 6, kRecordPrevious = 10,
              kRecordNext = 14;
// A length byte and the 255 characters it can count.
constexpr int kNameBytes = 256;
// Copies in other processes are few; a longer chain links back into itself.
constexpr int kDeepestChain = 8;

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
  // Set before the interrupt, so that a hook on int 09h already finds the shift state that belongs
  // to this key.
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
  answer.version = ReadWord(record.Plus(kRecordVersion));
  answer.service = ReadFar(record.Plus(kRecordService));
  FarAddress previous = ReadFar(record.Plus(kRecordPrevious));
  // The previous copy gets a socket only if its record is one of the mirrors; otherwise
  // previousSocket keeps its initial value.
  for (const auto& [socket, mirror] : mirrors_) {
    if (mirror == previous) answer.previousSocket = socket;
  }
  return answer;
}

FarAddress LinuxMachine::MirrorOf(const std::string& socket, int depth) {
  if (socket.empty() || depth >= kDeepestChain) return kNil;
  std::optional<CopyAnswer> answer = AskCopy(socket);
  if (!answer) return kNil;
  // One record per socket: asking again refreshes it in place, so its address stays the same and
  // no more memory is reserved.
  auto found = mirrors_.find(socket);
  if (found == mirrors_.end()) {
    FarAddress record = ReserveData(kRecordBytes + kNameBytes);
    found = mirrors_.emplace(socket, record).first;
  }
  FarAddress record = found->second;
  FarAddress name = record.Plus(kRecordBytes);
  WriteByte(name, static_cast<uint8_t>(answer->name.size()));
  for (std::size_t i = 0; i < answer->name.size(); ++i) {
    WriteByte(name.Plus(static_cast<int>(i + 1)), static_cast<uint8_t>(answer->name[i]));
  }
  WriteFar(record.Plus(kRecordName), name);
  WriteWord(record.Plus(kRecordVersion), answer->version);
  WriteFar(record.Plus(kRecordService), answer->service);
  WriteFar(record.Plus(kRecordNext), kNil);
  FarAddress previous =
      answer->previousSocket == socket ? kNil : MirrorOf(answer->previousSocket, depth + 1);
  // Written after the recursion, which in a ring of copies rewrites this same record: the call at
  // depth 7 stores nil, and the outer calls then put the real links back.
  WriteFar(record.Plus(kRecordPrevious), previous);
  return record;
}

void LinuxMachine::RunBiosRoutine(uint8_t vector, Registers& registers) {
  if (vector == 0x09) {
    keyReachedBios_ = true;
    return;
  }
  // No copy of this process answered: the copy whose shell this program runs
  // in may, through the socket its host named.
  if (vector == 0x16 && registers.ax == kIdentifyCall && !answeringLocally_) {
    const char* socket = std::getenv(kCopySocketVariable);
    // With no record the registers stay as they came, and AX still holding F0F0h tells the caller
    // that nobody answered.
    FarAddress record = socket != nullptr ? MirrorOf(socket, 0) : kNil;
    if (!record.IsNil()) {
      registers.ax = kIdentifyAnswer;
      registers.es = record.segment;
      registers.di = record.offset;
    }
    return;
  }
  MachineModel::RunBiosRoutine(vector, registers);
}

}  // namespace tavik
