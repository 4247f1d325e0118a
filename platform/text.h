// Texts of the PC character set with a fixed greatest length: a string is
// stored only through Text::Cut, which says it may cut. Also the text helpers
// both programs share.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

namespace tavik {

// A byte string of code page 437 characters holding at most N of them.
// Positions are 0-based; At() gives a byte as the unsigned value it is.
template <std::size_t N>
class Text {
 public:
  static constexpr std::size_t kCapacity = N;

  Text() = default;
  // A string becomes a Text only through Cut, so a call site shows that what
  // passes N characters is lost; a literal that fits, or a Text no longer than
  // N, is stored whole and needs no call.
  static Text Cut(std::string_view text) {
    Text cut;
    cut.Assign(text);
    return cut;
  }
  template <std::size_t L, typename = std::enable_if_t<(L <= N + 1)>>
  Text(const char (&literal)[L]) {  // NOLINT: a literal that fits loses nothing
    Assign(literal);
  }
  template <std::size_t M, typename = std::enable_if_t<(M <= N)>>
  Text(const Text<M>& other) {  // NOLINT: a Text no longer than N loses nothing
    Assign(other.View());
  }

  void Clear() { length_ = 0; }
  void Append(std::string_view text) {
    for (char c : text) {
      if (length_ >= N) return;
      bytes_[length_++] = c;
    }
  }
  void Append(uint8_t c) {
    if (length_ < N) bytes_[length_++] = static_cast<char>(c);
  }
  // Inserts at position `at` (0-based); what passes the greatest length is lost.
  void Insert(std::size_t at, std::string_view text) {
    if (at > length_) at = length_;
    std::string joined(View().substr(0, at));
    joined.append(text);
    joined.append(View().substr(at));
    Assign(joined);
  }
  void Insert(std::size_t at, uint8_t c) {
    char ch = static_cast<char>(c);
    Insert(at, std::string_view(&ch, 1));
  }
  // Removes up to `count` characters from position `at` (0-based).
  void Erase(std::size_t at, std::size_t count = std::string_view::npos) {
    if (at >= length_) return;
    std::size_t end =
        (count == std::string_view::npos || count > length_ - at) ? length_ : at + count;
    for (std::size_t i = end; i < length_; ++i) bytes_[at + i - end] = bytes_[i];
    length_ -= end - at;
  }
  void Truncate(std::size_t length) {
    if (length < length_) length_ = length;
  }
  void RemoveLast() {
    if (length_ > 0) --length_;
  }

  std::size_t Length() const { return length_; }
  bool Empty() const { return length_ == 0; }
  uint8_t At(std::size_t i) const { return static_cast<uint8_t>(bytes_[i]); }
  void Set(std::size_t i, uint8_t c) { bytes_[i] = static_cast<char>(c); }
  uint8_t Last() const { return length_ ? At(length_ - 1) : 0; }
  std::string_view View() const { return std::string_view(bytes_.data(), length_); }
  operator std::string_view() const { return View(); }  // NOLINT
  std::string Str() const { return std::string(View()); }

  friend bool operator==(const Text& a, const Text& b) { return a.View() == b.View(); }
  friend bool operator==(const Text& a, std::string_view b) { return a.View() == b; }
  friend bool operator==(const Text& a, const char* b) { return a.View() == std::string_view(b); }

 private:
  void Assign(std::string_view text) {
    length_ = text.size() < N ? text.size() : N;
    for (std::size_t i = 0; i < length_; ++i) bytes_[i] = text[i];
  }

  std::array<char, N> bytes_{};
  std::size_t length_ = 0;
};

// The text cut to `cut` characters with every letter a-z turned into A-Z;
// every other byte, codes 128-255 included, stays.
std::string UpperCaseText(std::string_view text, std::size_t cut);

// Cuts the text to `cut` characters, then drops leading and then trailing
// characters that are not digits while at least two characters are left:
// '(05)' gives '05', '9P' gives '9', 'a1b2c' gives '1b2', 'X' stays 'X'.
std::string TrimToDigits(std::string_view text, std::size_t cut);

// The number of a text: leading blanks skipped, an optional sign, then decimal
// digits or "$" and hexadecimal digits. Anything else (a trailing blank
// included) or an empty text gives 0. Callers keep the low bits they need.
int32_t NumberOfText(std::string_view text);

// Decimal text of a number, without leading blanks or zeros.
std::string DecimalText(long value);

inline bool IsDigit(uint8_t c) { return c >= '0' && c <= '9'; }
inline bool IsLetterOrDigit(uint8_t c) {
  return IsDigit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
inline uint8_t UpperCase(uint8_t c) {
  return (c >= 'a' && c <= 'z') ? static_cast<uint8_t>(c - 32) : c;
}

}  // namespace tavik
