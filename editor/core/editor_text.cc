// The editor's cuts of the shared text helpers.
#include "editor/core/editor_text.h"

#include "platform/text.h"

namespace tavik::editor {

std::string UpperCaseText(std::string_view text) { return tavik::UpperCaseText(text, 80); }
std::string TrimToDigits(std::string_view text) { return tavik::TrimToDigits(text, 12); }

}  // namespace tavik::editor
