// The PC keyboard as the programs read it: one code at a time, an extended key
// arriving as 0 followed by its scan code.
#pragma once

#include <cstdint>

#include "platform/wide_char.h"

namespace tavik {

class Keyboard {
 public:
  virtual ~Keyboard() = default;
  // True when a key, or the second half of an extended key, is waiting.
  virtual bool KeyPressed() = 0;
  // Waits for a key and returns its character, or 0 and at the next call the
  // scan code of an extended key.
  virtual uint8_t ReadKey() = 0;
  // Waits until a key is waiting or `milliseconds` have passed, without
  // spinning; true when a key is waiting.
  virtual bool WaitForKey(int milliseconds) = 0;

  // While on, a typed character that code page 437 has no glyph for is read
  // as the stand-in "?", with the character itself given by TypedWide; off
  // (the start), it is refused with the bell. For answers that may be in any
  // script (a word to find).
  virtual void TakeAnyCharacter(bool /*on*/) {}
  // The character the key read last stands for, when it is more than its
  // byte; empty otherwise.
  virtual WideChar TypedWide() const { return {}; }
};

// Scan codes of the extended keys the programs know.
namespace scan {
inline constexpr uint8_t kF1 = 0x3B, kF2 = 0x3C, kF3 = 0x3D, kF4 = 0x3E, kF5 = 0x3F, kF6 = 0x40,
                         kF7 = 0x41, kF8 = 0x42, kF9 = 0x43, kF10 = 0x44;
inline constexpr uint8_t kHome = 0x47, kUp = 0x48, kPageUp = 0x49, kLeft = 0x4B, kRight = 0x4D,
                         kEnd = 0x4F, kDown = 0x50, kPageDown = 0x51, kInsert = 0x52,
                         kDelete = 0x53;
inline constexpr uint8_t kAltF1 = 0x68, kAltF4 = 0x6B, kCtrlLeft = 0x73, kCtrlRight = 0x74,
                         kCtrlEnd = 0x75, kCtrlPageDown = 0x76, kCtrlPageUp = 0x84;
inline constexpr uint8_t kAltD = 0x20, kAltN = 0x31, kAltR = 0x13, kAltS = 0x1F, kAltX = 0x2D;
}  // namespace scan

}  // namespace tavik
