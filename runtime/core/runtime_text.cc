// The runtime's cuts of the shared text helpers.
#include "runtime/core/runtime_text.h"

#include "platform/text.h"

namespace tavik::runtime {

std::string UpperCaseText(std::string_view text) { return tavik::UpperCaseText(text, 79); }
std::string TrimToDigits(std::string_view text) { return tavik::TrimToDigits(text, 8); }

}  // namespace tavik::runtime
