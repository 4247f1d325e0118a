// A keyboard for tests that plays a script of keys.
#include "platform/testing/scripted_keyboard.h"

#include <algorithm>

#include "platform/text_encoding.h"

namespace tavik {

// The later of the last queued key's arrival and the present, plus the pending wait: with a key
// due at 500, the clock at 200 and Wait(100), the next key is due at 600.
int64_t ScriptedKeyboard::ScriptTime() const {
  int64_t last = keys_.empty() ? clock_.ElapsedMilliseconds() : keys_.back().availableAt;
  return std::max(last, clock_.ElapsedMilliseconds()) + pendingWait_;
}

ScriptedKeyboard& ScriptedKeyboard::Key(uint8_t code) {
  keys_.push_back({code, ScriptTime()});
  // Spent on this key alone; later keys inherit the delay through its arrival time.
  pendingWait_ = 0;
  return *this;
}

ScriptedKeyboard& ScriptedKeyboard::Type(std::string_view keys) {
  for (char c : keys) Key(static_cast<uint8_t>(c));
  return *this;
}

ScriptedKeyboard& ScriptedKeyboard::TypeUtf8(std::string_view text) {
  ColumnText columns = ColumnsOfUtf8(text, text.size());
  for (std::size_t i = 0; i < columns.Size(); ++i) {
    WideChar wide = columns.wide.empty() ? WideChar{} : columns.wide[i];
    if (wide.kind == WideChar::Kind::kSecondHalf) continue;  // typed as one key
    keys_.push_back({static_cast<uint8_t>(columns.bytes[i]), ScriptTime(), wide});
    pendingWait_ = 0;
  }
  return *this;
}

ScriptedKeyboard& ScriptedKeyboard::Extended(uint8_t scanCode) {
  Key(0);
  // Key(0) has already used up any pending wait, so the scan code copies its time and both bytes
  // arrive together.
  keys_.push_back({scanCode, keys_.back().availableAt});
  return *this;
}

ScriptedKeyboard& ScriptedKeyboard::Wait(int64_t milliseconds) {
  pendingWait_ += milliseconds;
  return *this;
}

bool ScriptedKeyboard::KeyPressed() {
  return !keys_.empty() && keys_.front().availableAt <= clock_.ElapsedMilliseconds();
}

uint8_t ScriptedKeyboard::ReadKey() {
  if (keys_.empty()) throw OutOfKeys();
  ScriptedKey key = keys_.front();
  keys_.pop_front();
  lastWide_ = key.wide;
  // A key not yet due moves the clock to its arrival instead of blocking.
  if (key.availableAt > clock_.ElapsedMilliseconds())
    clock_.Advance(key.availableAt - clock_.ElapsedMilliseconds());
  return key.code;
}

bool ScriptedKeyboard::WaitForKey(int milliseconds) {
  if (keys_.empty()) throw OutOfKeys();
  int64_t now = clock_.ElapsedMilliseconds();
  // With a key due in 300, a wait of 100 advances 100 and returns false; a wait of 500 advances
  // only 300 and returns true. An overdue key gives a negative wait, which leaves the clock alone.
  int64_t wait = std::min<int64_t>(milliseconds, keys_.front().availableAt - now);
  if (wait > 0) clock_.Advance(wait);
  return KeyPressed();
}

}  // namespace tavik
