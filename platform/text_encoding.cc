// UTF-8 follows the well-formed byte sequences of the Unicode standard: no
// overlong forms, no surrogates, nothing above U+10FFFF.
#include "platform/text_encoding.h"

#include "platform/cp437.h"

namespace tavik {

namespace {

constexpr char32_t kNoBreakSpace = 0xA0;

// Three bytes are the longest form here, enough for the glyphs of the code page: 0x2550 becomes E2
// 95 90.
void AppendCodePoint(char32_t c, std::string& out) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

}  // namespace

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | ((c >> 18) & 0x07));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

void EncodingDetector::Add(std::span<const uint8_t> bytes) {
  for (uint8_t byte : bytes) {
    if (Decided()) return;
    if (seen_ < kUtf8Bom.size()) {
      // A mismatch moves seen_ to the full length, so a mark further on in the file is not taken
      // for one.
      if (byte != static_cast<uint8_t>(kUtf8Bom[seen_]))
        seen_ = kUtf8Bom.size();
      else if (++seen_ == kUtf8Bom.size())
        bom_ = true;
    }
    // This comes before the Ctrl-Z test, so a 0x1A inside a character makes the text invalid
    // instead of ending it.
    if (pending_ > 0) {
      if (byte < low_ || byte > high_) {
        invalid_ = true;
        return;
      }
      --pending_;
      // Only the first continuation byte can have a narrower range, such as A0-BF after E0.
      low_ = 0x80;
      high_ = 0xBF;
      continue;
    }
    if (byte == 0x1A) {
      ended_ = true;
      return;
    }
    Utf8Lead lead = Utf8LeadOf(byte);
    if (lead.needed < 0) {
      invalid_ = true;
      return;
    }
    if (lead.needed > 0) {
      multiByte_ = true;
      pending_ = lead.needed;
      low_ = lead.low;
      high_ = lead.high;
    }
  }
}

TextEncoding EncodingDetector::Result() const {
  if (bom_) return TextEncoding::kUtf8WithBom;
  // A character cut off by the end of the file or by Ctrl-Z is not UTF-8.
  if (invalid_ || pending_ > 0 || !multiByte_) return TextEncoding::kCp437;
  return TextEncoding::kUtf8;
}

TextEncoding DetectEncoding(std::string_view bytes) {
  EncodingDetector detector;
  detector.Add(bytes);
  return detector.Result();
}

bool AppendCp437FromUtf8(std::string_view text, std::size_t limit, std::string& out) {
  std::size_t count = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    // Tested only while bytes remain, so a text of exactly `limit` characters returns false.
    if (count == limit) return true;
    ++count;
    uint8_t byte = static_cast<uint8_t>(text[i]);
    if (byte < 0x80) {
      out.push_back(static_cast<char>(byte));
      ++i;
      continue;
    }
    Utf8Lead lead = Utf8LeadOf(byte);
    ++i;
    if (lead.needed < 0) {
      out.push_back(static_cast<char>(kStandIn));
      continue;
    }
    // The mask keeps the lead byte's payload: for E2, needed is 2 and 0x3F >> 2 is 0x0F, leaving
    // 2.
    char32_t c = byte & (0x3F >> lead.needed);
    uint8_t low = lead.low, high = lead.high;
    int needed = lead.needed;
    // A broken sequence is one stand-in, up to the byte that broke it.
    while (needed > 0 && i < text.size()) {
      uint8_t next = static_cast<uint8_t>(text[i]);
      if (next < low || next > high) break;
      c = (c << 6) | (next & 0x3F);
      low = 0x80;
      high = 0xBF;
      --needed;
      ++i;
    }
    std::optional<uint8_t> glyph = needed == 0 ? Cp437FromCodePoint(c) : std::nullopt;
    out.push_back(static_cast<char>(glyph ? *glyph : kStandIn));
  }
  return false;
}

std::string Cp437FromUtf8(std::string_view text) {
  std::string out;
  // Each character written uses up at least one input byte, so this size suffices and also serves
  // as a limit that is never exceeded.
  out.reserve(text.size());
  AppendCp437FromUtf8(text, text.size(), out);
  return out;
}

void AppendUtf8FromCp437(std::string_view text, std::string& out) {
  for (char ch : text) {
    uint8_t byte = static_cast<uint8_t>(ch);
    if (byte < 0x80) {
      out.push_back(ch);
    } else {
      AppendCodePoint(byte == 0xFF ? kNoBreakSpace : Cp437CodePoint(byte), out);
    }
  }
}

std::string Utf8FromCp437(std::string_view text) {
  std::string out;
  // No byte grows to more than three.
  out.reserve(text.size() * 3);
  AppendUtf8FromCp437(text, out);
  return out;
}

}  // namespace tavik
