// The text buffer: reading a file into it and saving it.
#pragma once

#include <string_view>

#include "editor/core/editor_state.h"
#include "platform/platform.h"

namespace tavik::editor {

// Reads `fileName`; returns 'Y' when the text is ready for editing.
uint8_t LoadText(EditorState& state, Platform& platform);
enum class SaveOutcome {
  kSaved,
  kNotSaved,  // the user gave no name to save under
  kRefused,   // the file could not be written; it is as it was, and so is the text
};
// The save command.
SaveOutcome SaveText(EditorState& state, Platform& platform);
void CopyFile(EditorState& state, Platform& platform, std::string_view source,
              std::string_view destination);
// After a lost terminal: writes the buffer as the save would, to the file's
// name with ".SAV" appended, in the current directory (the file's own). No
// question, no messages; a failure only leaves the copy unwritten.
// When the copy cannot be written under that name (a name typed after "Save
// as " N that names a missing directory), it goes to TAVIKED.SAV instead.
void SaveRescueCopy(EditorState& state, Platform& platform);
// Makes a run-time error that ends the editor while a file is open keep the
// text first, in the rescue copy: a failed save must not lose the work.
void KeepTextOnFatalError(EditorState& state, Platform& platform);
// The highest line number from `from` to kMaxLines that is not empty; 0 when none.
int LastTextLine(const EditorState& state, int from = 1);

}  // namespace tavik::editor
