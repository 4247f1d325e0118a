// Help mode's host reads the terminal's input as whole keys, so that each one
// can be shown to the PC's keyboard interrupt and, unless a hook takes it,
// passed on to the hosted program as exactly the bytes it came in as. The
// keys are the key decoder's own (key_decoder.h), each with the bytes it
// was decoded from. Fed bytes and told when time passes, like the decoder.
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
  bool Pending() const { return !unit_.empty() || !unread_.empty(); }
  // The bytes not yet taken as keys, not yet decoded: they go to the pop-up
  // as they came, for the front end's decoder to read once.
  std::string TakeRest();

 private:
  std::optional<HostKey> TakeUnit();

  // The one key decoder, fed a byte at a time as keys are asked for, so
  // that no byte is decoded here that the pop-up will read.
  KeyDecoder decoder_;
  std::string unread_;  // bytes of the reads not yet fed to it
  std::string unit_;    // bytes fed to it since its last key
  bool unitPasted_ = false;
};

// The make code of the PC key that gives `key`, and the shift keys held with
// it; 0 for a key the PC keyboard does not have.
uint8_t MakeCodeOf(const PcKey& key);

}  // namespace tavik
