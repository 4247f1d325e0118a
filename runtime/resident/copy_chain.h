// How copies of the runtime find each other: each registered copy keeps an
// 18-byte record in its own memory, linked to the copies registered before
// and after it; the newest answers the identification call on int 16h.
#pragma once

#include <string_view>

#include "platform/machine.h"
#include "runtime/resident/resident_manager.h"

namespace tavik::runtime {

// The record's layout, fixed because other copies read it through a far address.
inline constexpr uint16_t kCopyRecordBytes = 18;
inline constexpr int kCopyName = 0;       // far address of a length-prefixed name
inline constexpr int kCopyVersion = 4;    // word
inline constexpr int kCopyService = 6;    // far address of a routine offered to other copies
inline constexpr int kCopyPrevious = 10;  // far address of the record registered before
inline constexpr int kCopyNext = 14;      // far address of the record registered after

// Puts `name` (cut to 255 bytes) in the program's own memory as a
// length-prefixed string that stays there, and returns its address.
FarAddress PlaceName(Machine& machine, std::string_view name);

// Links this copy's record after the newest registered copy and makes it the
// one that answers the identification call. Does nothing when registered.
// A nil `service` offers a routine that only returns.
void RegisterCopy(ResidentManager& manager, Machine& machine, FarAddress name, FarAddress service);
// The newest registered copy, walking back from the one that answers the
// identification call, whose name is exactly `name`; nil when none.
FarAddress FindCopy(Machine& machine, std::string_view name);
inline bool IsLoaded(Machine& machine, std::string_view name) {
  return !FindCopy(machine, name).IsNil();
}
// Takes this copy's record out of the chain. Does nothing unless registered.
void UnregisterCopy(ResidentManager& manager, Machine& machine);

}  // namespace tavik::runtime
