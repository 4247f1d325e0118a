// A text of code page 437 columns that keeps, beside each, the character a
// column stands for where the code page lacks it (platform/wide_char.h): an
// editor line of a UTF-8 file. It has Text's operations; each moves the
// characters with their columns, and a wide character is never left in half
// (an edit that splits one takes the whole character, a cut drops it).
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/text.h"
#include "platform/wide_char.h"

namespace tavik {

template <std::size_t N>
class WideText {
 public:
  static constexpr std::size_t kCapacity = N;

  WideText() = default;
  WideText(const WideText& other) { CopyFrom(other); }
  WideText& operator=(const WideText& other) {
    if (this != &other) CopyFrom(other);
    return *this;
  }
  template <std::size_t M, typename = std::enable_if_t<(M <= N)>>
  WideText(const WideText<M>& other) {  // NOLINT: a text no longer than N loses nothing
    Assign(other.View(), other.Wide());
    origin = other.origin;
  }
  template <std::size_t L, typename = std::enable_if_t<(L <= N + 1)>>
  WideText(const char (&literal)[L]) {  // NOLINT: a literal that fits loses nothing
    Assign(literal, {});
  }
  // Stores at most N columns of `text` (and `wide`, empty or beside each).
  static WideText Cut(std::string_view text, std::span<const WideChar> wide = {}) {
    WideText cut;
    cut.Assign(text, wide);
    return cut;
  }
  template <std::size_t M>
  static WideText Cut(const WideText<M>& other) {
    WideText cut = Cut(other.View(), other.Wide());
    if (other.Length() <= N) cut.origin = other.origin;
    return cut;
  }

  // Columns `at`.. (at most `count`), with their characters.
  WideText Sub(std::size_t at, std::size_t count = std::string_view::npos) const {
    if (at > length_) at = length_;
    count = std::min(count, length_ - at);
    return Cut(View().substr(at, count), hasWide_ ? Wide().subspan(at, count) : Wide());
  }

  void Clear() {
    length_ = 0;
    hasWide_ = false;
    origin = 0;
  }
  void Append(std::string_view text) { Insert(length_, text); }
  void Append(uint8_t c) {
    if (length_ >= N) return;
    origin = 0;
    bytes_[length_] = static_cast<char>(c);
    wide_[length_++] = {};
  }
  template <std::size_t M>
  void Append(const WideText<M>& other) {
    Insert(length_, other.View(), other.Wide());
  }
  // Inserts at position `at`; what passes the greatest length is lost. An
  // insert between the halves of a wide character goes before it.
  void Insert(std::size_t at, std::string_view text, std::span<const WideChar> wide = {}) {
    origin = 0;
    if (at > length_) at = length_;
    if (at > 0 && at < length_ && IsSecondHalf(at)) --at;
    std::string bytes(View().substr(0, at));
    bytes.append(text);
    bytes.append(View().substr(at));
    std::array<WideChar, N> joined{};
    bool any = hasWide_ || !wide.empty();
    if (any) {
      std::size_t k = 0;
      for (std::size_t i = 0; i < at && k < N; ++i) joined[k++] = WideAt(i);
      for (std::size_t i = 0; i < text.size() && k < N; ++i)
        joined[k++] = i < wide.size() ? wide[i] : WideChar{};
      for (std::size_t i = at; i < length_ && k < N; ++i) joined[k++] = WideAt(i);
    }
    Assign(bytes, any ? std::span<const WideChar>(joined.data(), std::min(bytes.size(), N))
                      : std::span<const WideChar>());
  }
  void Insert(std::size_t at, uint8_t c) {
    char ch = static_cast<char>(c);
    Insert(at, std::string_view(&ch, 1));
  }
  // Removes up to `count` columns from `at`, and the other half of a wide
  // character cut in two.
  void Erase(std::size_t at, std::size_t count = std::string_view::npos) {
    if (at >= length_) return;
    origin = 0;
    std::size_t end =
        (count == std::string_view::npos || count > length_ - at) ? length_ : at + count;
    if (IsSecondHalf(at) && at > 0) --at;
    if (end < length_ && IsSecondHalf(end)) ++end;
    for (std::size_t i = end; i < length_; ++i) {
      bytes_[at + i - end] = bytes_[i];
      wide_[at + i - end] = wide_[i];
    }
    length_ -= end - at;
  }
  void Truncate(std::size_t length) {
    if (length >= length_) return;
    origin = 0;
    length_ = length;
    DropCutHalf();
  }
  void RemoveLast() {
    if (length_ > 0) Erase(length_ - 1, 1);
  }
  // The column gets `c`, a character of its own no more (the user typed it);
  // the other half of a wide character it was part of goes.
  void Set(std::size_t i, uint8_t c) {
    origin = 0;
    if (IsSecondHalf(i) && i > 0) {
      RemoveColumn(i);
      --i;
    } else if (IsWide(i) && IsSecondHalf(i + 1)) {
      RemoveColumn(i + 1);
    }
    bytes_[i] = static_cast<char>(c);
    wide_[i] = {};
  }

  std::size_t Length() const { return length_; }
  bool Empty() const { return length_ == 0; }
  uint8_t At(std::size_t i) const { return static_cast<uint8_t>(bytes_[i]); }
  uint8_t Last() const { return length_ ? At(length_ - 1) : 0; }
  std::string_view View() const { return std::string_view(bytes_.data(), length_); }
  operator std::string_view() const { return View(); }  // NOLINT
  std::string Str() const { return std::string(View()); }
  // Beside each column, its character where it has one; empty when none has.
  std::span<const WideChar> Wide() const {
    if (!hasWide_) return {};
    return std::span<const WideChar>(wide_.data(), length_);
  }
  const WideChar& WideAt(std::size_t i) const {
    static const WideChar kNone{};
    return hasWide_ ? wide_[i] : kNone;
  }
  bool IsSecondHalf(std::size_t i) const {
    return hasWide_ && i < length_ && wide_[i].kind == WideChar::Kind::kSecondHalf;
  }
  bool IsWide(std::size_t i) const {
    return hasWide_ && i < length_ && wide_[i].kind == WideChar::Kind::kWide;
  }

  friend bool operator==(const WideText& a, const WideText& b) {
    if (a.View() != b.View()) return false;
    if (!a.hasWide_ && !b.hasWide_) return true;
    for (std::size_t i = 0; i < a.length_; ++i)
      if (!(a.WideAt(i) == b.WideAt(i))) return false;
    return true;
  }
  friend bool operator==(const WideText& a, std::string_view b) {
    return a.View() == b && a.Wide().empty();
  }
  friend bool operator==(const WideText& a, const char* b) { return a == std::string_view(b); }

  // Which line of the file this is, unchanged since it was read (0: none, or
  // changed): a line whose columns cannot give back the file's bytes is
  // written from those. Every change of the text clears it; a copy keeps it.
  uint32_t origin = 0;

 private:
  void CopyFrom(const WideText& other) {
    length_ = other.length_;
    std::copy_n(other.bytes_.begin(), length_, bytes_.begin());
    hasWide_ = other.hasWide_;
    if (hasWide_) std::copy_n(other.wide_.begin(), length_, wide_.begin());
    origin = other.origin;
  }
  void Assign(std::string_view text, std::span<const WideChar> wide) {
    length_ = text.size() < N ? text.size() : N;
    std::copy_n(text.begin(), length_, bytes_.begin());
    hasWide_ = false;
    for (std::size_t i = 0; i < length_; ++i) {
      wide_[i] = i < wide.size() ? wide[i] : WideChar{};
      if (!wide_[i].Empty()) hasWide_ = true;
    }
    DropCutHalf();
  }
  void RemoveColumn(std::size_t at) {
    for (std::size_t i = at + 1; i < length_; ++i) {
      bytes_[i - 1] = bytes_[i];
      wide_[i - 1] = wide_[i];
    }
    --length_;
  }
  // A wide character whose second half was cut off goes whole.
  void DropCutHalf() {
    if (hasWide_ && length_ > 0 && wide_[length_ - 1].kind == WideChar::Kind::kWide) --length_;
  }

  std::array<char, N> bytes_{};
  std::array<WideChar, N> wide_{};
  std::size_t length_ = 0;
  bool hasWide_ = false;
};

}  // namespace tavik
