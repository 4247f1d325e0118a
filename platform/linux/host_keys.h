// Help mode's host reads the terminal's input as whole keys, so that each one
// can be shown to the PC's keyboard interrupt and, unless a hook takes it,
// passed on to the hosted program as exactly the bytes it came in as.
// Fed bytes and told when time passes, like the key decoder it uses.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/key_decoder.h"

namespace tavik {

// One key as the terminal sent it, and what the PC's keyboard would see.
struct HostKey {
  std::string bytes;
  bool pasted = false;   // part of a bracketed paste: never a hotkey
  uint8_t makeCode = 0;  // 0 when the bytes are no key the PC has
  uint8_t shiftState = 0;
};

class HostKeys {
 public:
  // The bytes of one read from the terminal. Alt with a key is an Esc that
  // comes in the same read as the key after it (a terminal sends them in
  // one write); an Esc that ends its read is the Esc key at once, so a
  // person's Esc and the key after it (vim's Esc n) are never the hotkey.
  void Add(std::string_view bytes);
  // The next whole key; the rest of a sequence cut by the end of a read is
  // waited for until `quietMs` of silence have passed since the last Add.
  std::optional<HostKey> Next(int quietMs);
  // Bytes held for a sequence not yet complete.
  bool Pending() const { return !held_.empty(); }
  // All bytes not yet taken, whole keys or not.
  std::string TakeRest();

 private:
  std::size_t UnitLength(bool& complete) const;
  std::string held_;
  bool pasting_ = false;
};

// The make code of the PC key that gives `key`, and the shift keys held with
// it; 0 for a key the PC keyboard does not have.
uint8_t MakeCodeOf(const PcKey& key);

}  // namespace tavik
