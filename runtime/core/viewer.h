// The text viewer: a help screen or any text file shown a page at a time in
// the text area, scrolled, paged and searched for a word. It keeps only a
// count of lines, so going back reads the file again from its top.
#pragma once

#include "runtime/core/runtime_state.h"

namespace tavik::runtime {

// Shows the file named by selectedText (relative to the current directory);
// the caller has made the text area the window. Sets redrawMenu on return.
void ViewFile(RuntimeState& state, Platform& platform);

// keyCode kKeyFind asks for a word and searches; kKeyFindNext searches on.
void FindWord(RuntimeState& state, Platform& platform);

}  // namespace tavik::runtime
