// Menu files written by the end-to-end tests: screen lines ended with CR LF,
// blank lines up to the 24th, then the item and settings lines.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace tavik::e2e {

// The lines, each ended with CR LF.
inline std::string Lines(std::initializer_list<std::string_view> lines) {
  std::string text;
  for (std::string_view line : lines) {
    text += line;
    text += "\r\n";
  }
  return text;
}

// A menu file: its screen lines, blank lines up to 24, then the item lines.
inline std::string MenuFile(std::initializer_list<std::string_view> screen,
                            std::string_view items) {
  std::string file = Lines(screen);
  for (std::size_t row = screen.size(); row < 24; ++row) file += "\r\n";
  return file + std::string(items);
}

// A menu file whose screen is one title line.
inline std::string MenuFile(std::string_view title, std::string_view items) {
  return MenuFile({title}, items);
}

}  // namespace tavik::e2e
