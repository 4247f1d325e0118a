// The text buffer: reading a file into it and saving it.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

#include "editor/core/editor_state.h"
#include "platform/platform.h"
#include "platform/text_reader.h"

namespace tavik::editor {

enum class LoadOutcome {
  kReady,      // the text is in the buffer (or a new file was made), ready for editing
  kDeclined,   // the user said no to a question about the file (the screen is cleared)
  kNotOpened,  // a missing file's question was left with Enter, Esc or F6
};
// Reads `fileName` into the buffer, asking about a file too big, long lines
// or a missing file.
LoadOutcome LoadText(EditorState& state, Platform& platform);
enum class SaveOutcome {
  kSaved,
  kNotSaved,  // the user gave no name to save under
  kRefused,   // the file was not written (it could not be, or the user said no to
              // losing characters); it is as it was, and so is the text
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
// Lines as they are written to a file of the text (the text itself, a block
// written from it): in the encoding and with the line ends the file came in.
class LineWriter {
 public:
  explicit LineWriter(const EditorState& state) : state_(state) {}
  // What goes before the first line: the byte order mark the file had.
  std::string_view Start() const;
  // Appends one line of the buffer and its line end.
  void Append(const Line& line, std::string& out);

 private:
  const EditorState& state_;
};
// True when an edit of this line would change more than the user sees: it
// is a line of the file whose columns cannot give back its bytes (more
// combining marks on a character than a column holds), unchanged.
bool KeptAsTheFileHasIt(const EditorState& state, uint32_t origin);
// The user agreed to edit such a line: it is written as shown from now on.
void ForgetKeptLine(EditorState& state, EditLine& line);

// Keeps the line just read as its file has it, when its columns would not
// write it back the same.
void KeepLineAsTheFileHasIt(EditorState& state, Line& line, const TextReader& reader);

// A file that could not be written, said on the status row with the bell
// ("-- the disk is full" when it is) for three seconds and then until a key,
// which only takes the message away; nothing is ended.
void SayCannotBeWritten(EditorState& state, Platform& platform, std::string_view name, int error);
// The highest line number from `from` to kMaxLines that is not empty; 0 when none.
int LastTextLine(const EditorState& state, int from = 1);

}  // namespace tavik::editor
