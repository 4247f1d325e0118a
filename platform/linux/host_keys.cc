// Whole keys from the terminal's input, and the PC key each one is.
#include "platform/linux/host_keys.h"

#include <array>
#include <string_view>

#include "platform/pc_memory.h"

namespace tavik {

namespace {

constexpr char kEsc = '\x1b';
constexpr std::string_view kPasteStart = "\x1b[200~";
constexpr std::string_view kPasteEnd = "\x1b[201~";

std::size_t Utf8Length(uint8_t lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 1;
}

// Make codes of the US keyboard for the printable characters from the blank
// on, and whether Shift gives the character.
struct Printable {
  uint8_t make;
  bool shifted;
};
constexpr std::array<Printable, 95> kPrintable = {{
    {0x39, false}, {0x02, true},  {0x28, true},  {0x04, true},  {0x05, true},  {0x06, true},
    {0x08, true},  {0x28, false}, {0x0A, true},  {0x0B, true},  {0x09, true},  {0x0D, true},
    {0x33, false}, {0x0C, false}, {0x34, false}, {0x35, false}, {0x0B, false}, {0x02, false},
    {0x03, false}, {0x04, false}, {0x05, false}, {0x06, false}, {0x07, false}, {0x08, false},
    {0x09, false}, {0x0A, false}, {0x27, true},  {0x27, false}, {0x33, true},  {0x0D, false},
    {0x34, true},  {0x35, true},  {0x03, true},  {0x1E, true},  {0x30, true},  {0x2E, true},
    {0x20, true},  {0x12, true},  {0x21, true},  {0x22, true},  {0x23, true},  {0x17, true},
    {0x24, true},  {0x25, true},  {0x26, true},  {0x32, true},  {0x31, true},  {0x18, true},
    {0x19, true},  {0x10, true},  {0x13, true},  {0x1F, true},  {0x14, true},  {0x16, true},
    {0x2F, true},  {0x11, true},  {0x2D, true},  {0x15, true},  {0x2C, true},  {0x1A, false},
    {0x2B, false}, {0x1B, false}, {0x07, true},  {0x0C, true},  {0x29, false}, {0x1E, false},
    {0x30, false}, {0x2E, false}, {0x20, false}, {0x12, false}, {0x21, false}, {0x22, false},
    {0x23, false}, {0x17, false}, {0x24, false}, {0x25, false}, {0x26, false}, {0x32, false},
    {0x31, false}, {0x18, false}, {0x19, false}, {0x10, false}, {0x13, false}, {0x1F, false},
    {0x14, false}, {0x16, false}, {0x2F, false}, {0x11, false}, {0x2D, false}, {0x15, false},
    {0x2C, false}, {0x1A, true},  {0x2B, true},  {0x1B, true},  {0x29, true},
}};

}  // namespace

uint8_t MakeCodeOf(const PcKey& key) {
  uint8_t c = key.character;
  if (c == 0) {
    uint8_t scan = key.scanCode;
    // The BIOS gives Shift, Ctrl and Alt with a function key, Ctrl with a
    // cursor key and Alt with a digit codes of their own; the key is the same.
    if (scan >= 0x54 && scan <= 0x5D) return static_cast<uint8_t>(scan - 0x54 + 0x3B);
    if (scan >= 0x5E && scan <= 0x67) return static_cast<uint8_t>(scan - 0x5E + 0x3B);
    if (scan >= 0x68 && scan <= 0x71) return static_cast<uint8_t>(scan - 0x68 + 0x3B);
    if (scan >= 0x78 && scan <= 0x81) return static_cast<uint8_t>(scan - 0x78 + 0x02);
    if (scan == 0x85 || scan == 0x87 || scan == 0x89 || scan == 0x8B) return 0x57;  // F11
    if (scan == 0x86 || scan == 0x88 || scan == 0x8A || scan == 0x8C) return 0x58;  // F12
    switch (scan) {
      case 0x73:
        return 0x4B;  // Ctrl-Left
      case 0x74:
        return 0x4D;  // Ctrl-Right
      case 0x75:
        return 0x4F;  // Ctrl-End
      case 0x76:
        return 0x51;  // Ctrl-PgDn
      case 0x77:
        return 0x47;  // Ctrl-Home
      case 0x84:
        return 0x49;  // Ctrl-PgUp
      case 0x8D:
        return 0x48;  // Ctrl-Up
      case 0x91:
        return 0x50;  // Ctrl-Down
      default:
        return scan <= 0x58 ? scan : 0;
    }
  }
  switch (c) {
    case 8:
    case 127:
      return 0x0E;
    case 9:
      return 0x0F;
    case 13:
    case 10:
      return 0x1C;
    case 27:
      return 0x01;
    default:
      break;
  }
  if (c >= 1 && c <= 26) return kPrintable[static_cast<std::size_t>('a' + c - 1 - ' ')].make;
  if (c >= ' ' && c < 127) return kPrintable[static_cast<std::size_t>(c - ' ')].make;
  return 0;
}

namespace {

uint8_t ShiftOf(const PcKey& key) {
  uint8_t shift = key.shiftState;
  uint8_t c = key.character;
  if (c >= 1 && c <= 26 && c != 8 && c != 9 && c != 10 && c != 13) shift |= kShiftCtrl;
  if (c >= ' ' && c < 127 && kPrintable[static_cast<std::size_t>(c - ' ')].shifted) {
    shift |= kShiftLeft;
  }
  return shift;
}

}  // namespace

void HostKeys::Add(std::string_view bytes) { held_.append(bytes); }

// How many bytes the first key of held_ has; `complete` false when more
// bytes may still belong to it.
std::size_t HostKeys::UnitLength(bool& complete) const {
  complete = true;
  uint8_t first = static_cast<uint8_t>(held_[0]);
  if (first != static_cast<uint8_t>(kEsc)) {
    std::size_t length = Utf8Length(first);
    if (held_.size() < length) complete = false;
    return length;
  }
  if (held_.size() < 2) return 1;  // an Esc that ended its read
  char second = held_[1];
  if (second == '[' || second == 'O') {
    // X10 mouse reports carry three raw bytes after "ESC [ M".
    if (second == '[' && held_.size() >= 3 && held_[2] == 'M') {
      if (held_.size() < 6) complete = false;
      return 6;
    }
    if (second == 'O') {  // SS3: one byte more
      if (held_.size() < 3) complete = false;
      return 3;
    }
    for (std::size_t i = 2; i < held_.size(); ++i) {
      uint8_t c = static_cast<uint8_t>(held_[i]);
      if (c >= 0x40 && c <= 0x7E) return i + 1;
    }
    complete = false;
    return held_.size();
  }
  if (second == kEsc) return 1;  // Esc, then whatever the second one begins
  std::size_t length = 1 + Utf8Length(static_cast<uint8_t>(second));
  if (held_.size() < length) complete = false;
  return length;
}

std::optional<HostKey> HostKeys::Next(int quietMs) {
  if (held_.empty()) return std::nullopt;
  HostKey key;
  if (pasting_) {
    // The paste goes on whole up to and including its end mark.
    std::size_t end = held_.find(kPasteEnd);
    std::size_t take = end == std::string::npos ? held_.size() : end + kPasteEnd.size();
    if (end == std::string::npos) {
      // Keep back what may be the start of the end mark.
      std::size_t keep = 0;
      for (std::size_t n = kPasteEnd.size() - 1; n > 0; --n) {
        if (held_.size() >= n && held_.compare(held_.size() - n, n, kPasteEnd.substr(0, n)) == 0) {
          keep = n;
          break;
        }
      }
      take = held_.size() - keep;
      if (take == 0) return std::nullopt;
    } else {
      pasting_ = false;
    }
    key.bytes = held_.substr(0, take);
    key.pasted = true;
    held_.erase(0, take);
    return key;
  }
  if (held_.starts_with(kPasteStart)) {
    pasting_ = true;
    key.bytes = std::string(kPasteStart);
    key.pasted = true;
    held_.erase(0, kPasteStart.size());
    return key;
  }
  bool complete = true;
  std::size_t length = UnitLength(complete);
  if (!complete && quietMs < kEscapeTimeoutMs) return std::nullopt;
  if (length > held_.size()) length = held_.size();
  key.bytes = held_.substr(0, length);
  held_.erase(0, length);
  KeyDecoder decoder;
  for (char c : key.bytes) decoder.Add(static_cast<uint8_t>(c));
  decoder.Timeout(kEscapeTimeoutMs);
  if (auto decoded = decoder.NextKey()) {
    key.makeCode = MakeCodeOf(*decoded);
    key.shiftState = ShiftOf(*decoded);
  }
  return key;
}

std::string HostKeys::TakeRest() {
  std::string rest;
  rest.swap(held_);
  pasting_ = false;
  return rest;
}

}  // namespace tavik
