// Glyph tables through iconv, with a nearest-ASCII stand-in for what the
// character set cannot show.
#include "platform/linux/glyph_table.h"

#include <errno.h>
#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include <cctype>
#include <cstdlib>
#include <string_view>

#include "platform/cp437.h"

namespace tavik {
namespace {

// The nearest ASCII character of each glyph, where the character set lacks
// it: letters without their accents, frames of + - = |, blocks and shades as #.
constexpr std::string_view kControlAscii = " oo****.oOo**##*><|!PS_|^v><L-^v";
constexpr std::string_view kLettersAscii = "CueaaaaceeeiiiAAEaAooouuyOUcLYPfaiounNao?--%%!<>";
constexpr std::string_view kSymbolsAscii = "asGpSsutFOOd8fen=+><||/~o..vn2# ";
static_assert(kControlAscii.size() == 32 && kLettersAscii.size() == 48 &&
              kSymbolsAscii.size() == 32);

char NearestAscii(uint8_t byte) {
  if (byte < 0x20) return kControlAscii[byte];
  if (byte == 0x7F) return '^';
  if (byte < 0x80) return static_cast<char>(byte);
  if (byte < 0xB0) return kLettersAscii[byte - 0x80u];
  if (byte >= 0xE0) return kSymbolsAscii[byte - 0xE0u];
  if (byte <= 0xB2 || byte >= 0xDB) return '#';  // shades and blocks
  char32_t c = Cp437CodePoint(byte);
  if (c == U'\u2500') return '-';
  if (c == U'\u2550') return '=';
  if (c == U'\u2502' || c == U'\u2551') return '|';
  return '+';  // the corners and joints of the frames
}

// `utf8` in the character set, when it becomes a single byte there.
std::string SingleByte(iconv_t converter, std::string_view utf8) {
  if (converter == reinterpret_cast<iconv_t>(-1)) return {};
  iconv(converter, nullptr, nullptr, nullptr, nullptr);
  std::string in(utf8);
  char out[16];
  char* from = in.data();
  std::size_t fromLeft = in.size();
  char* to = out;
  std::size_t toLeft = sizeof out;
  if (iconv(converter, &from, &fromLeft, &to, &toLeft) == static_cast<std::size_t>(-1)) return {};
  if (iconv(converter, nullptr, nullptr, &to, &toLeft) == static_cast<std::size_t>(-1)) return {};
  std::size_t length = sizeof out - toLeft;
  if (length != 1 || out[0] == '?') return {};
  return std::string(out, 1);
}

bool IsUtf8(std::string_view charset) { return charset == "UTF-8" || charset == "utf8"; }

}  // namespace

std::shared_ptr<const GlyphTable> GlyphTableOf(const std::string& charset) {
  if (IsUtf8(charset)) return nullptr;
  auto table = std::make_shared<GlyphTable>();
  iconv_t exact = iconv_open(charset.c_str(), "UTF-8");
  for (int byte = 0; byte < 256; ++byte) {
    auto i = static_cast<std::size_t>(byte);
    std::string_view glyph = Cp437Glyph(static_cast<uint8_t>(byte));
    if (glyph.size() == 1) {
      (*table)[i] = std::string(glyph);
      continue;
    }
    std::string shown = SingleByte(exact, glyph);
    if (shown.empty()) shown = std::string(1, NearestAscii(static_cast<uint8_t>(byte)));
    (*table)[i] = shown;
  }
  if (exact != reinterpret_cast<iconv_t>(-1)) iconv_close(exact);
  return table;
}

// The character set of the environment's locale, read without changing the
// program's own; empty when it is UTF-8 or no locale is chosen.
std::string LocaleCharset() {
  // No locale set, or the plain C one, is a setting left out rather than a
  // character set chosen: the terminal is taken to be UTF-8, as it almost
  // always is.
  const char* name = nullptr;
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') {
      name = value;
      break;
    }
  }
  if (name == nullptr || std::string_view(name) == "C" || std::string_view(name) == "POSIX")
    return {};
  locale_t locale = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
  if (locale == static_cast<locale_t>(0)) return {};  // an unknown locale: UTF-8 as before
  std::string charset = nl_langinfo_l(CODESET, locale);
  freelocale(locale);
  return IsUtf8(charset) ? std::string() : charset;
}

std::shared_ptr<const GlyphTable> GlyphTableOfLocale() {
  std::string charset = LocaleCharset();
  return charset.empty() ? nullptr : GlyphTableOf(charset);
}

WideInLocale WideInLocaleOf(const std::string& charset) {
  if (IsUtf8(charset)) return nullptr;
  iconv_t opened = iconv_open(charset.c_str(), "UTF-8");
  if (opened == reinterpret_cast<iconv_t>(-1)) return nullptr;
  auto converter =
      std::shared_ptr<void>(opened, [](void* c) { iconv_close(static_cast<iconv_t>(c)); });
  return [converter](std::string_view utf8) {
    return SingleByte(static_cast<iconv_t>(converter.get()), utf8);
  };
}

WideInLocale WideInLocaleOfLocale() {
  std::string charset = LocaleCharset();
  return charset.empty() ? nullptr : WideInLocaleOf(charset);
}

std::shared_ptr<const GlyphTable> GlyphTableOfTerminal() {
  const char* setting = std::getenv("TAVIK_CHARSET");
  if (setting == nullptr || *setting == '\0') return GlyphTableOfLocale();
  std::string name;
  for (const char* c = setting; *c != '\0'; ++c)
    if (*c != '-' && *c != '_')
      name += static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
  return name == "UTF8" ? nullptr : GlyphTableOf(setting);
}

WideInLocale WideInLocaleOfTerminal() {
  const char* setting = std::getenv("TAVIK_CHARSET");
  if (setting == nullptr || *setting == '\0') return WideInLocaleOfLocale();
  return GlyphTableOfTerminal() ? WideInLocaleOf(setting) : nullptr;
}

std::shared_ptr<const GlyphTable> TypedTableOf(const std::string& charset) {
  if (IsUtf8(charset)) return nullptr;
  iconv_t converter = iconv_open("UTF-8", charset.c_str());
  if (converter == reinterpret_cast<iconv_t>(-1)) return nullptr;
  auto table = std::make_shared<GlyphTable>();
  for (int byte = 0; byte < 256; ++byte) {
    auto i = static_cast<std::size_t>(byte);
    if (byte < 0x80) {
      (*table)[i] = std::string(1, static_cast<char>(byte));
      continue;
    }
    iconv(converter, nullptr, nullptr, nullptr, nullptr);
    char in = static_cast<char>(byte);
    char out[8];
    char* from = &in;
    std::size_t fromLeft = 1;
    char* to = out;
    std::size_t toLeft = sizeof out;
    if (iconv(converter, &from, &fromLeft, &to, &toLeft) == static_cast<std::size_t>(-1)) {
      // A byte that begins a longer character: the set is not one of single bytes.
      if (errno == EINVAL) {
        iconv_close(converter);
        return nullptr;
      }
      continue;  // a byte the set does not use: dropped
    }
    (*table)[i] = std::string(out, sizeof out - toLeft);
  }
  iconv_close(converter);
  return table;
}

std::shared_ptr<const GlyphTable> TypedTableOfLocale() {
  std::string charset = LocaleCharset();
  return charset.empty() ? nullptr : TypedTableOf(charset);
}

}  // namespace tavik
