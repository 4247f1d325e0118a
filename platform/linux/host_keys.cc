// Whole keys from the terminal's input, and the PC key each one is.
#include "platform/linux/host_keys.h"

#include <array>
#include <string_view>

#include "platform/pc_memory.h"

namespace tavik {

namespace {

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

void HostKeys::Add(std::string_view bytes) { unread_.append(bytes); }

// The bytes fed since the last key make a key once the decoder has one, or
// have been read whole as no key (a paste's mark, a character the PC lacks,
// a terminal's report) once it holds nothing more.
std::optional<HostKey> HostKeys::TakeUnit() {
  if (unit_.empty()) return std::nullopt;
  HostKey key;
  if (auto decoded = decoder_.NextKey()) {
    if (!unitPasted_) {
      key.makeCode = MakeCodeOf(*decoded);
      key.shiftState = ShiftOf(*decoded);
    }
    while (decoder_.NextKey()) {
    }
  } else if (decoder_.Pending()) {
    return std::nullopt;
  }
  key.bytes = std::move(unit_);
  key.pasted = unitPasted_;
  unit_.clear();
  unitPasted_ = false;
  return key;
}

std::optional<HostKey> HostKeys::Next(int quietMs) {
  while (true) {
    if (auto key = TakeUnit()) return key;
    if (unread_.empty()) break;
    bool pasting = decoder_.Pasting();
    uint8_t byte = static_cast<uint8_t>(unread_.front());
    unread_.erase(0, 1);
    decoder_.Add(byte);
    unit_ += static_cast<char>(byte);
    unitPasted_ = unitPasted_ || pasting || decoder_.Pasting();
    if (unread_.empty()) decoder_.EndOfRead();
  }
  if (decoder_.Pending() && quietMs >= kEscapeTimeoutMs) {
    decoder_.Timeout(quietMs);
    return TakeUnit();
  }
  return std::nullopt;
}

std::string HostKeys::TakeRest() {
  // What the decoder holds of a sequence begun goes too, as its bytes.
  std::string rest = std::move(unit_) + std::move(unread_);
  unit_.clear();
  unread_.clear();
  unitPasted_ = false;
  decoder_ = KeyDecoder{};
  return rest;
}

}  // namespace tavik
