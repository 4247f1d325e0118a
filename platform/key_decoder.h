// Turns the bytes a terminal sends into PC keys: characters as code page 437
// bytes, the cursor, editing and function keys (with Shift, Ctrl and Alt) as
// 0 and the PC scan code, Alt with a letter or digit as the PC's Alt key;
// Esc before a whole key sequence is that key with Alt.
// Fed bytes and told when time passes; it never reads a clock or a file, and
// does not depend on which terminal sent the bytes.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/wide_char.h"

namespace tavik {

struct PcKey {
  uint8_t character = 0;   // 0 for an extended key
  uint8_t scanCode = 0;    // the extended key's scan code
  uint8_t shiftState = 0;  // kShiftLeft, kShiftCtrl, kShiftAlt of pc_memory.h
  // A character code page 437 lacks, typed while any is taken (`character`
  // is then the stand-in).
  WideChar wide{};
  bool operator==(const PcKey&) const = default;
};

// An Esc with nothing after it for this long is the Esc key, not the start
// of a longer sequence.
inline constexpr int kEscapeTimeoutMs = 50;

class KeyDecoder {
 public:
  // One byte of terminal input.
  void Add(uint8_t byte);
  // `elapsedMs` passed without input since the last Add or Timeout. Once
  // kEscapeTimeoutMs have passed, what is held is decoded as it stands: a
  // lone Esc is the Esc key, the rest of a sequence is dropped.
  void Timeout(int elapsedMs);
  // The bytes of one read from the terminal have all been added. An Esc
  // that ends a read is the Esc key at once: a terminal sends Alt with a
  // key, and every key sequence, in one write, while a person's Esc and the
  // key after it come apart. Only a read that ends inside a longer sequence
  // waits for the rest.
  void EndOfRead();
  // Inside a bracketed paste (its text is no keys but characters).
  bool Pasting() const { return pasting_; }
  // True while bytes are held waiting for the rest of a sequence or character.
  bool Pending() const { return !held_.empty(); }
  // Milliseconds of quiet after which Timeout decodes what is held.
  int MillisecondsUntilTimeout() const {
    return idleMs_ >= kEscapeTimeoutMs ? 0 : kEscapeTimeoutMs - idleMs_;
  }

  // The oldest decoded key not yet taken.
  std::optional<PcKey> NextKey();
  bool HasKey() const { return !keys_.empty(); }
  // The modifiers of the key last decoded (the PC's shift-state byte).
  uint8_t ShiftState() const { return shiftState_; }
  // Typed characters that code page 437 cannot show (or that only show, as
  // its glyphs of the control codes), since the last call; each is dropped.
  // While on, such a character is a key: the stand-in with the character.
  void TakeAnyCharacter(bool on) { anyCharacter_ = on; }
  uint32_t TakeRefusedCharacters() {
    uint32_t refused = refused_;
    refused_ = 0;
    return refused;
  }

 private:
  std::size_t ParseEscape(bool atEnd, bool& needMore);
  std::size_t ParseCsi(bool atEnd, bool& needMore);
  std::size_t ParseSs3(bool atEnd, bool& needMore);
  std::size_t ParseString(bool atEnd, bool& needMore);
  std::size_t ParseCharacter(bool atEnd, bool& needMore);
  void Decode(bool atEnd);
  void Emit(PcKey key);
  void EmitCharacter(uint8_t c);

  std::string held_;
  std::deque<PcKey> keys_;
  int idleMs_ = 0;
  bool pasting_ = false;
  // An Esc came before a whole key sequence: that key is given with Alt.
  bool altPrefix_ = false;
  uint8_t shiftState_ = 0;
  uint32_t refused_ = 0;
  bool anyCharacter_ = false;
};

// An extended key that the decoder gives for what a terminal sends: its PC
// scan code and its name ("F7", "Shift-F1", "Ctrl-Up", "Alt-N").
struct ExtendedKeyName {
  uint8_t scanCode = 0;
  std::string name;
};
// Every extended key the decoder can give, each scan code once (Shift-Up
// gives the scan code of Up, and is named Up).
std::vector<ExtendedKeyName> ExtendedKeyNames();

}  // namespace tavik
