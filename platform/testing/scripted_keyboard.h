// A keyboard for tests that plays a script of keys. A key can be made to
// arrive only after some time has passed on the fake clock. A program that
// asks for a key after the script has run out ends the test with OutOfKeys
// instead of hanging.
#pragma once

#include <cstdint>
#include <deque>
#include <stdexcept>
#include <string_view>

#include "platform/keyboard.h"
#include "platform/testing/fake_clock.h"

namespace tavik {

class ScriptedKeyboard : public Keyboard {
 public:
  struct OutOfKeys : std::runtime_error {
    OutOfKeys() : std::runtime_error("the program asked for a key after the script ran out") {}
  };

  explicit ScriptedKeyboard(FakeClock& clock) : clock_(clock) {}

  // Each byte is one key.
  ScriptedKeyboard& Type(std::string_view keys);
  // UTF-8 typed at a terminal: what code page 437 has is its byte; the rest
  // is the stand-in with the character, as while any character is taken
  // (the test says when it is).
  ScriptedKeyboard& TypeUtf8(std::string_view text);
  ScriptedKeyboard& Key(uint8_t code);
  // An extended key: 0, then the scan code.
  ScriptedKeyboard& Extended(uint8_t scanCode);
  // The keys scripted after this arrive `milliseconds` later on the fake clock.
  ScriptedKeyboard& Wait(int64_t milliseconds);

  bool KeyPressed() override;
  uint8_t ReadKey() override;
  bool WaitForKey(int milliseconds) override;
  WideChar TypedWide() const override { return lastWide_; }

  bool Empty() const { return keys_.empty(); }
  std::size_t Remaining() const { return keys_.size(); }

 private:
  struct ScriptedKey {
    uint8_t code;
    int64_t availableAt;  // fake clock milliseconds
    WideChar wide{};
  };
  int64_t ScriptTime() const;

  FakeClock& clock_;
  std::deque<ScriptedKey> keys_;
  int64_t pendingWait_ = 0;
  WideChar lastWide_;
};

}  // namespace tavik
