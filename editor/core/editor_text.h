// The editor's cuts of the shared text helpers: UpperCaseText keeps 80
// characters, TrimToDigits 12.
#pragma once

#include <string>
#include <string_view>

namespace tavik::editor {

std::string UpperCaseText(std::string_view text);
std::string TrimToDigits(std::string_view text);

}  // namespace tavik::editor
