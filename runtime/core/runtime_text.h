// The runtime's cuts of the shared text helpers: UpperCaseText keeps 79
// characters, TrimToDigits 8.
#pragma once

#include <string>
#include <string_view>

namespace tavik::runtime {

inline constexpr std::size_t kMaxLineLength = 79;

std::string UpperCaseText(std::string_view text);
std::string TrimToDigits(std::string_view text);

}  // namespace tavik::runtime
