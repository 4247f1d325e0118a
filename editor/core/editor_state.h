// The editor's one state record, created at start and kept for the whole run.
// Every editor operation takes it, and the platform it needs, by reference.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/files.h"
#include "platform/pc_memory.h"
#include "platform/text.h"
#include "platform/text_encoding.h"
#include "platform/wide_text.h"

namespace tavik::editor {

inline constexpr int kMaxLines = 638;      // lines in the buffer
inline constexpr int kLastEditLine = 635;  // the last line the cursor reaches
inline constexpr int kPageHeight = 24;     // text rows; row 25 is the status row
inline constexpr int kStatusRow = 25;
inline constexpr std::size_t kMaxLineLength = 79;
inline constexpr uint8_t kNormalAttribute = 0x07;
inline constexpr uint8_t kReverseAttribute = 0x70;

// A line of the text: its code page 437 columns and, beside them, the
// characters of a UTF-8 file that the code page lacks.
using Line = WideText<kMaxLineLength>;
using EditLine = WideText<80>;

// A one-shot choice handed to the find menu by a function key.
enum class FindChoice { kNone, kFind, kNext, kEraseToEnd };

// Where editing stands: the field the editing loop edits (the whole text, or
// an answer on the status row) and the line being edited in it. An answer
// asked in the middle of editing keeps it whole and puts it back.
struct EditingField {
  bool fullScreen = false;  // the text itself, not an answer
  int currentLine = 1;
  EditLine editLine;
  int column = 0;
  int fieldOrigin = 0;
  int fieldWidth = 79;
  // The text a wrap while typing carries to the next line, and where the
  // cursor stands in it.
  EditLine pendingText;
  int carryOffset = 0;
};

struct EditorState : EditingField {
  // Start-up and file selection.
  uint16_t videoSegment = 0;  // 0xB800, 0xB000, or 0 when none was found
  Text<62> startDirectory;
  // The whole start directory, for going back to it: a Linux path can be
  // longer than the 62 characters shown.
  std::string startPath;
  Text<80> commandLineName;
  bool commandLineTaken = false;
  Text<80> fileName;
  Text<14> statusName;
  Text<14> nameWithoutDrive;
  bool choosingFile = false;
  // A question waits for its answer (AskChoice): commands of the text keep still.
  bool askingChoice = false;
  // Where E1.HLP and E2.HLP are looked for after the current directory.
  std::string helpDirectory;

  // The text: lines 1..kMaxLines (index 0 is not used).
  std::array<Line, kMaxLines + 1> lines;
  FileHandle textFile = -1;
  bool textFileOpen = false;
  // The file read last ended its lines with LF alone, so saving keeps LF.
  bool lfLineEnds = false;
  // The file read last had lines longer than a line holds, cut in the
  // buffer: saving over it asks first. Empty when none were cut.
  Text<80> cutFileName;
  // How the file of that name stood on the disk when it was read or last
  // saved, so that a save over it can tell whether another program has
  // written it since. Empty when unknown.
  Text<80> stampedName;
  FileStamp fileStamp;
  // The file read last came in UTF-8 (with or without a byte order mark): it
  // is written back so. A file that did not exist is written in code page 437.
  TextEncoding fileEncoding = TextEncoding::kCp437;
  // Lines of a UTF-8 file whose columns cannot give back the file's bytes
  // (more combining marks on a character than a column holds), as the file
  // held them: line k of the buffer with origin n is keptLines[n - 1] while
  // it is unchanged, wherever it has moved.
  std::vector<std::string> keptLines;

  // Screen and status row.
  bool printerEcho = false;
  FileHandle echoChannel = -1;
  bool echoChannelOpen = false;
  std::unique_ptr<std::array<uint8_t, 4096>> screenSave;
  std::unique_ptr<std::array<WideChar, kScreenColumns * kScreenRows>> screenSaveWide;
  int savedCursorColumn = 1;
  int savedCursorRow = 1;

  // The editing loop (and the EditingField above).
  int16_t rightMargin = 79;
  bool insertMode = false;
  bool wrapMode = false;
  bool graphicsMode = false;
  uint8_t lastKey = 0;
  uint8_t lastTyped = ' ';
  bool literalNext = false;
  bool backspaceFlag = false;

  // Moves, paging and typing-time wrap.
  bool forwardLatch = false;
  bool backwardLatch = false;
  int lastRepaintLine = 0;
  bool repeatRequest = false;
  // The turn before moved up with the repeat (its code became the character
  // typed): the page check still counts it as a move up.
  bool repeatedUp = false;

  // Blocks.
  int16_t blockBegin = 0;
  int16_t blockEnd = 0;
  bool blockShown = false;
  bool blockDefined = false;

  // Find.
  Text<20> findText;
  FindChoice findRequest = FindChoice::kNone;

  // Printing.
  Text<80> printMargin;

  // Help files.
  FileHandle helpFile = -1;
  bool helpFileOpen = false;
};

}  // namespace tavik::editor
