// The text helpers both programs share.
#include "platform/text.h"

namespace tavik {

// Converts between PC texts and upper-case, trimmed or numeric forms, byte by byte and without
// regard to locale. Bad numbers give 0 and not an error.
std::string UpperCaseText(std::string_view text, std::size_t cut) {
  std::string result(text.substr(0, cut));
  for (char& c : result) c = static_cast<char>(UpperCase(static_cast<uint8_t>(c)));
  return result;
}

std::string TrimToDigits(std::string_view text, std::size_t cut) {
  std::string s(text.substr(0, cut));
  while (s.size() >= 2 && !IsDigit(static_cast<uint8_t>(s.front()))) s.erase(0, 1);
  while (s.size() >= 2 && !IsDigit(static_cast<uint8_t>(s.back()))) s.pop_back();
  return s;
}

int32_t NumberOfText(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  int base = 10;
  if (i < text.size() && text[i] == '$') {
    base = 16;
    ++i;
  }
  // A sign or "$" with no digits after it ends here.
  if (i >= text.size()) return 0;
  int64_t value = 0;
  for (; i < text.size(); ++i) {
    uint8_t c = static_cast<uint8_t>(text[i]);
    int digit;
    if (IsDigit(c)) {
      digit = c - '0';
    } else if (base == 16 && UpperCase(c) >= 'A' && UpperCase(c) <= 'F') {
      digit = UpperCase(c) - 'A' + 10;
    } else {
      // One wrong character discards the digits already read: "12 " gives 0, not 12.
      return 0;
    }
    // Keep the low 32 bits as a PC's wrapping arithmetic would.
    value = static_cast<int64_t>(static_cast<uint32_t>(value * base + digit));
  }
  // Reads the low 32 bits as signed: "$FFFFFFFF" gives -1, and "4294967297" has already wrapped to
  // 1.
  int32_t result = static_cast<int32_t>(static_cast<uint32_t>(value));
  return negative ? -result : result;
}

std::string DecimalText(long value) { return std::to_string(value); }

}  // namespace tavik
