// The chain of registered copies.
#include "runtime/resident/copy_chain.h"

#include <algorithm>

namespace tavik::runtime {

// Keeps the registered copies as a doubly linked list of records in machine memory, joined by far
// addresses at fixed offsets. The way in is interrupt 16h, where the newest copy answers with its
// record's address in es:di; from there the previous links lead to older copies. RegisterCopy
// appends at the newest end, FindCopy walks back and UnregisterCopy joins the neighbours.
// manager.isRegistered also decides whether this copy's keyboard hook answers the call.
FarAddress PlaceName(Machine& machine, std::string_view name) {
  std::size_t length = std::min<std::size_t>(name.size(), 255);
  FarAddress at = machine.ReserveData(static_cast<uint16_t>(length + 1));
  machine.WriteByte(at, static_cast<uint8_t>(length));
  for (std::size_t i = 0; i < length; ++i) {
    machine.WriteByte(at.Plus(static_cast<int>(i + 1)), static_cast<uint8_t>(name[i]));
  }
  return at;
}

void RegisterCopy(ResidentManager& manager, Machine& machine, FarAddress name, FarAddress service) {
  if (manager.isRegistered) return;
  FarAddress record = manager.copyRecord;
  Registers call;
  call.ax = kIdentifyCall;
  // Asked while isRegistered is still false, so an older copy answers and this record is not
  // linked to itself.
  machine.Interrupt(0x16, call);
  FarAddress previous = kNil;
  if (call.ax == kIdentifyAnswer) {
    previous = {call.es, call.di};
    // This must follow the call, because a copy that answers through KeyboardServicesHook sets its
    // own next link to nil.
    machine.WriteFar(previous.Plus(kCopyNext), record);
  }
  if (service.IsNil()) service = machine.PlaceHandler([](Registers&) {});
  machine.WriteFar(record.Plus(kCopyName), name);
  machine.WriteWord(record.Plus(kCopyVersion), kManagerVersion);
  machine.WriteFar(record.Plus(kCopyService), service);
  machine.WriteFar(record.Plus(kCopyPrevious), previous);
  machine.WriteFar(record.Plus(kCopyNext), kNil);
  manager.isRegistered = true;
}

namespace {
// A chain is short; a longer walk means a record that links back into it.
constexpr int kLongestChain = 64;

bool NameIs(Machine& machine, FarAddress record, std::string_view name) {
  FarAddress text = machine.ReadFar(record.Plus(kCopyName));
  // The first byte is the length, so a longer name that merely begins the same is no match.
  if (text.IsNil() || machine.ReadByte(text) != name.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (machine.ReadByte(text.Plus(static_cast<int>(i + 1))) != static_cast<uint8_t>(name[i])) {
      return false;
    }
  }
  return true;
}
}  // namespace

FarAddress FindCopy(Machine& machine, std::string_view name) {
  Registers call;
  call.ax = kIdentifyCall;
  machine.Interrupt(0x16, call);
  if (call.ax != kIdentifyAnswer) return kNil;
  FarAddress record{call.es, call.di};
  for (int step = 0; step < kLongestChain && !record.IsNil(); ++step) {
    if (NameIs(machine, record, name)) return record;
    record = machine.ReadFar(record.Plus(kCopyPrevious));
  }
  return kNil;
}

void UnregisterCopy(ResidentManager& manager, Machine& machine) {
  if (!manager.isRegistered) return;
  FarAddress record = manager.copyRecord;
  FarAddress previous = machine.ReadFar(record.Plus(kCopyPrevious));
  FarAddress next = machine.ReadFar(record.Plus(kCopyNext));
  // Either neighbour may be nil at an end of the chain, and a nil address must not be written
  // through.
  if (!previous.IsNil()) machine.WriteFar(previous.Plus(kCopyNext), next);
  if (!next.IsNil()) machine.WriteFar(next.Plus(kCopyPrevious), previous);
  manager.isRegistered = false;
}

}  // namespace tavik::runtime
