// The registry of the vectors the resident manager has hooked: which handler
// each hook replaced (and chains to) and which it put in its place.
#pragma once

#include <cstdint>

#include "platform/machine.h"
#include "platform/process.h"
#include "runtime/resident/resident_manager.h"

namespace tavik::runtime {

// Empties the registry and adds its own exit step, which unhooks whatever is
// still hooked when the program ends.
void StartVectorRegistry(ResidentManager& manager, Machine& machine, Process& process);

// Puts `handler` in `vector`, remembering what the vector held. False when the
// slot is outside 1-20 or already holds a hook.
bool HookVector(ResidentManager& manager, Machine& machine, uint8_t vector, int slot,
                FarAddress handler);
// Puts back what the slot's vector held before; a free slot is left alone.
void UnhookVector(ResidentManager& manager, Machine& machine, int slot);
// Unhooks slots 20 down to 1, so a vector hooked twice gets its first handler back.
void UnhookAllVectors(ResidentManager& manager, Machine& machine);

inline VectorSlot& SlotNumbered(ResidentManager& manager, int slot) {
  return manager.vectorSlots[static_cast<std::size_t>(slot - 1)];
}

}  // namespace tavik::runtime
