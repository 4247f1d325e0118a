// The registry of hooked vectors.
#include "runtime/resident/vector_registry.h"

namespace tavik::runtime {

// Records each interrupt hook in a numbered slot, so that a handler can chain to what it replaced
// and the hook can be undone later. Starting the registry clears the slots, so it must come before
// the first hook.
void StartVectorRegistry(ResidentManager& manager, Machine& machine, Process& process) {
  manager.vectorSlots = {};
  process.AddExitStepFirst([&manager, &machine] { UnhookAllVectors(manager, machine); });
}

bool HookVector(ResidentManager& manager, Machine& machine, uint8_t vector, int slot,
                FarAddress handler) {
  if (slot < 1 || slot > kVectorSlots) return false;
  VectorSlot& entry = SlotNumbered(manager, slot);
  if (entry.inUse) return false;
  entry.vector = vector;
  // Read before the vector changes: an interrupt may run the new handler at once, and it chains
  // through `previous`.
  entry.previous = machine.GetVector(vector);
  machine.SetVector(vector, handler);
  entry.installed = handler;
  entry.inUse = true;
  return true;
}

void UnhookVector(ResidentManager& manager, Machine& machine, int slot) {
  if (slot < 1 || slot > kVectorSlots) return;
  VectorSlot& entry = SlotNumbered(manager, slot);
  if (!entry.inUse) return;
  machine.SetVector(entry.vector, entry.previous);
  entry.inUse = false;
  entry.previous = kNil;
}

void UnhookAllVectors(ResidentManager& manager, Machine& machine) {
  for (int slot = kVectorSlots; slot >= 1; --slot) UnhookVector(manager, machine, slot);
}

}  // namespace tavik::runtime
