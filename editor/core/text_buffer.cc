// The text buffer: reading a file into it and saving it. The buffer has no
// line count and no change flag: the end of the text is its last non-empty
// line, and a save always writes the whole text.
#include "editor/core/text_buffer.h"

#include <array>
#include <memory>
#include <span>
#include <string>

#include "editor/commands/key_translation.h"
#include "editor/core/edit_loop.h"
#include "editor/core/editor_keys.h"
#include "editor/core/editor_screen.h"
#include "editor/core/editor_text.h"
#include "platform/dos_error.h"
#include "platform/text.h"
#include "platform/text_reader.h"

namespace tavik::editor {

namespace {

Line& BufferLine(EditorState& state, int number) {
  return state.lines[static_cast<std::size_t>(number)];
}

void Fatal(Platform& platform, int error, const char* operation) {
  if (error != 0) platform.process.RuntimeError(error, operation);
}

std::string_view WithoutTrailingBlanks(std::string_view line) {
  while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
  return line;
}

// The text as it is saved: trailing blanks go from every line except the
// first character, and except in a line that ends a run of empty lines.
// Trims the buffer itself, as the save does. `progress` shows the count.
std::string SavedText(EditorState& state, Platform* progress) {
  LineWriter writer(state);
  int last = LastTextLine(state);
  std::string text(writer.Start());
  text.reserve(static_cast<std::size_t>(last) * 40);
  for (int i = 1; i <= last; ++i) {
    if (progress) ShowStatus(state, *progress, "Wait..." + DecimalText(i));
    Line& line = BufferLine(state, i);
    if (!line.Empty()) {
      // Blanks taken off the end change no character: the line is still the
      // file's own. A blank that shows combining marks is a character.
      uint32_t origin = line.origin;
      while (line.Length() > 1 && line.Last() == ' ' &&
             line.WideAt(line.Length() - 1).kind == WideChar::Kind::kNone)
        line.RemoveLast();
      line.origin = origin;
      writer.Append(line, text);
      continue;
    }
    int j = i + 1;
    while (j < last && BufferLine(state, j).Empty()) ++j;
    for (int k = i; k <= j; ++k) writer.Append(BufferLine(state, k), text);
    i = j;
  }
  return text;
}

// Writes `text` so that the old file stays whole until the new one is
// complete; 0 or the DOS error of the step that failed.
int WriteReplacement(Platform& platform, std::string_view name, std::string_view text,
                     const char*& step) {
  FileHandle handle = -1;
  step = "create";
  int error = platform.files.CreateReplacement(name, handle);
  if (error != 0) return error;
  step = "write";
  error = platform.files.Write(handle, text);
  if (error != 0) {
    platform.files.AbandonReplacement(handle);
    return error;
  }
  step = "close";
  return platform.files.Close(handle);
}

// A file name is typed in letters, as in the other prompts for names.
std::string AskNewName(EditorState& state, Platform& platform) {
  bool graphics = state.graphicsMode;
  state.graphicsMode = false;
  std::string answer =
      AskAnswer(state, platform, "Name of file to which text is to be saved: ", 44, 14);
  state.graphicsMode = graphics;
  return answer;
}

// Lines longer than a line holds lose their ends when the text is saved:
// said before editing starts, with Esc to leave the file untouched. True
// when the user goes on to edit.
bool AskAboutLongLines(EditorState& state, Platform& platform, int count) {
  platform.screen.WriteChar(7);
  std::string lines = count == 1 ? "1 line is too long -- saving cuts it"
                                 : DecimalText(count) + " lines are too long -- saving cuts them";
  ShowStatus(state, platform, lines + " to 79: ENTER edits, ESC leaves it ");
  uint8_t answer = AskChoice(state, platform, {key::kEnter, key::kEsc});
  platform.screen.GotoXY(1, kStatusRow);
  platform.screen.ClearToEndOfLine();
  if (answer == key::kEsc) return false;
  state.cutFileName = state.fileName;
  return true;
}

// Notes how the file being edited stands on the disk now (just read, made or
// saved by the editor itself).
void NoteFileOnDisk(EditorState& state, Platform& platform) {
  state.stampedName.Clear();
  if (platform.files.StampOf(state.fileName.View(), state.fileStamp) == dos::kOk)
    state.stampedName = state.fileName;
}

// True when the file a save would write over is the one read, and another
// program has written it (or put another file in its place) since.
bool ChangedOnDisk(EditorState& state, Platform& platform) {
  if (state.stampedName.Empty() || state.fileName != state.stampedName) return false;
  FileStamp now;
  return platform.files.StampOf(state.fileName.View(), now) == dos::kOk && now != state.fileStamp;
}

bool IsDirectory(Platform& platform, std::string_view name) {
  FoundFile found;
  return platform.finder.FindFirst(name, attribute::kDirectory, found) == 0 &&
         (found.attributes & attribute::kDirectory) != 0;
}

}  // namespace

std::string_view LineWriter::Start() const {
  return state_.fileEncoding == TextEncoding::kUtf8WithBom ? kUtf8Bom : std::string_view();
}

void LineWriter::Append(const Line& line, std::string& out) {
  if (!IsUtf8(state_.fileEncoding)) {
    out += line.View();
  } else if (KeptAsTheFileHasIt(state_, line.origin)) {
    // The file's own bytes, with the blanks the line still ends with.
    std::string_view view = line.View();
    out += WithoutTrailingBlanks(state_.keptLines[line.origin - 1]);
    out.append(view.size() - WithoutTrailingBlanks(view).size(), ' ');
  } else {
    AppendUtf8OfColumns(line.View(), line.Wide(), out);
  }
  out += state_.lfLineEnds ? "\n" : "\r\n";
}

bool KeptAsTheFileHasIt(const EditorState& state, uint32_t origin) {
  return IsUtf8(state.fileEncoding) && origin != 0 && origin <= state.keptLines.size() &&
         !state.keptLines[origin - 1].empty();
}

void ForgetKeptLine(EditorState& state, EditLine& line) {
  if (!KeptAsTheFileHasIt(state, line.origin)) return;
  state.keptLines[line.origin - 1].clear();
  line.origin = 0;
}

namespace {

// Lines kept as the file had them that the text no longer holds unchanged:
// reached by a wrap, a refill or a join, or removed with a block, without
// the question an edit of them asks.
int ChangedKeptLines(const EditorState& state) {
  if (!IsUtf8(state.fileEncoding) || state.keptLines.empty()) return 0;
  std::vector<bool> present(state.keptLines.size(), false);
  for (const Line& line : state.lines)
    if (KeptAsTheFileHasIt(state, line.origin)) present[line.origin - 1] = true;
  int changed = 0;
  for (std::size_t i = 0; i < present.size(); ++i)
    if (!present[i] && !state.keptLines[i].empty()) ++changed;
  return changed;
}

}  // namespace

void KeepLineAsTheFileHasIt(EditorState& state, Line& line, const TextReader& reader) {
  if (!IsUtf8(reader.Encoding()) || reader.LineWasCut() || reader.LineExact()) return;
  state.keptLines.emplace_back(reader.RawLine());
  line.origin = static_cast<uint32_t>(state.keptLines.size());
}

void SayCannotBeWritten(EditorState& state, Platform& platform, std::string_view name, int error) {
  platform.screen.WriteChar(7);
  std::string message(name);
  message += " cannot be written ";
  if (error == dos::kDiskFull) message += "-- the disk is full ";
  ShowStatus(state, platform, message);
  // The refusal stands for three seconds whatever was typed ahead, then
  // until a key, which only takes it away: a key meant for what follows a
  // save is no edit of the text.
  platform.clock.Delay(3000);
  Keyboard& keyboard = platform.keyboard;
  if (keyboard.ReadKey() == 0 && keyboard.KeyPressed()) keyboard.ReadKey();
}

int LastTextLine(const EditorState& state, int from) {
  for (int i = kMaxLines; i >= from && i >= 1; --i)
    if (!state.lines[static_cast<std::size_t>(i)].Empty()) return i;
  return 0;
}

LoadOutcome LoadText(EditorState& state, Platform& platform) {
  TextScreen& screen = platform.screen;
  for (Line& line : state.lines) line.Clear();
  screen.ClearWindow();
  if (state.textFileOpen) platform.files.Close(state.textFile);
  state.textFileOpen = false;
  state.lfLineEnds = false;
  state.fileEncoding = TextEncoding::kCp437;
  state.keptLines.clear();

  LoadOutcome outcome = LoadOutcome::kReady;
  if (platform.files.Open(state.fileName.View(), OpenMode::kRead, state.textFile) == 0) {
    state.textFileOpen = true;
    // Lines end at CR LF, a lone CR, and also a lone LF: nearly every text
    // file here ends its lines with LF alone, and reading such a file as one
    // long line cut to 79 characters would lose it on the next save.
    TextReader reader(platform.files, platform.process);
    // The encoding is found from the lines the buffer keeps, which are all
    // a save writes: a long file is not read to its end for it.
    reader.AttachDecidingFrom(state.textFile, kMaxLines);
    int n = 1;
    int longLines = 0;
    while (!reader.AtEnd() && n <= kMaxLines) {
      if (n > kPageHeight) ShowStatus(state, platform, "Reading file line " + DecimalText(n));
      std::string_view read = reader.ReadLineView(kMaxLineLength + 1);
      if (read.size() > kMaxLineLength) ++longLines;
      Line& line = BufferLine(state, n);
      line = Line::Cut(read, reader.LineWide());  // cut, and counted above
      KeepLineAsTheFileHasIt(state, line, reader);
      if (n <= kPageHeight) WriteGlyphLine(platform, line);
      ++n;
    }
    state.lfLineEnds = reader.LinesEndedByLf() > reader.LinesEndedByCr();
    state.fileEncoding = reader.Encoding();
    platform.files.Close(state.textFile);
    state.textFileOpen = false;
    if (n > kMaxLines - 1) {
      screen.WriteChar(7);
      ShowStatus(state, platform,
                 "File is too big -- lines after " + DecimalText(kMaxLines) +
                     " are not kept: ENTER edits, ESC leaves it ");
      if (AskChoice(state, platform, {key::kEnter, key::kEsc}) == key::kEsc)
        outcome = LoadOutcome::kDeclined;
      screen.GotoXY(1, kStatusRow);
      screen.ClearToEndOfLine();
    }
    state.cutFileName.Clear();
    NoteFileOnDisk(state, platform);
    if (outcome == LoadOutcome::kReady && longLines > 0 &&
        !AskAboutLongLines(state, platform, longLines))
      outcome = LoadOutcome::kDeclined;
  } else if (IsDirectory(platform, state.fileName.View())) {
    // A directory is no file to open, nor to make: back to the prompt.
    screen.WriteChar(7);
    ShowStatus(state, platform,
               state.fileName.Str() + " is a directory -- give the name of a file in it ");
    platform.clock.Delay(3000);
    outcome = LoadOutcome::kDeclined;
  } else {
    ShowStatus(state, platform, "Cannot find " + state.fileName.Str() + " -- open it? ");
    uint8_t answer = AskChoice(state, platform, {'Y', 'N', key::kEnter, key::kSave, key::kEsc});
    outcome = answer == 'Y'   ? LoadOutcome::kReady
              : answer == 'N' ? LoadOutcome::kDeclined
                              : LoadOutcome::kNotOpened;
    if (outcome == LoadOutcome::kReady) {
      // A name that cannot be made (a device, a FIFO, a directory that may
      // not be written) is answered in words: back to the file prompt.
      FileHandle handle = -1;
      if (platform.files.Create(state.fileName.View(), handle) != 0) {
        SayCannotBeWritten(state, platform, state.fileName.Str(), 0);
        outcome = LoadOutcome::kDeclined;
      } else {
        Fatal(platform, platform.files.Close(handle), "LoadText close");
        NoteFileOnDisk(state, platform);
      }
    }
  }
  if (outcome == LoadOutcome::kDeclined) {
    screen.SetWindow(1, 1, kScreenColumns, kScreenRows);
    screen.ClearWindow();
  }
  state.forwardLatch = false;
  state.backwardLatch = false;
  return outcome;
}

namespace {

// Asks `question` of the name to save under; N asks for another name. False
// when that answer is empty (nothing is saved).
bool ConfirmSaveName(EditorState& state, Platform& platform, const std::string& question) {
  ShowStatus(state, platform, question);
  if (AskChoice(state, platform, {'Y', 'N'}) != 'N') return true;
  std::string answer = AskNewName(state, platform);
  if (answer.empty()) {
    state.lastKey = 'N';
    return false;
  }
  state.fileName = Text<80>::Cut(UpperCaseText(answer));
  return true;
}

}  // namespace

SaveOutcome SaveText(EditorState& state, Platform& platform) {
  if (state.nameWithoutDrive != "X--TALLY.XTF" &&
      !ConfirmSaveName(state, platform, "Save as " + state.fileName.Str() + "? ")) {
    return SaveOutcome::kNotSaved;
  }
  // Another program has written the file since it was read: no is no save,
  // and editing goes on.
  if (ChangedOnDisk(state, platform)) {
    ShowStatus(state, platform,
               state.fileName.Str() + " changed on disk since it was read -- save over it? ");
    if (AskChoice(state, platform, {'Y', 'N'}) == 'N') return SaveOutcome::kRefused;
  }
  if (!state.cutFileName.Empty() && state.fileName == state.cutFileName &&
      !ConfirmSaveName(state, platform,
                       "Long lines of " + state.fileName.Str() + " were cut -- save over it? ")) {
    return SaveOutcome::kNotSaved;
  }
  // Characters the code page lacks survive only in lines kept unchanged; the
  // user has said yes to each edit of such a line, but a wrap or a block may
  // have reached others unasked.
  if (int changed = ChangedKeptLines(state); changed > 0) {
    ShowStatus(state, platform,
               "Accents that cannot be kept in " + DecimalText(changed) +
                   (changed == 1 ? " changed line" : " changed lines") +
                   " will be lost -- save anyway? ");
    if (AskChoice(state, platform, {'Y', 'N'}) == 'N') return SaveOutcome::kRefused;
  }
  std::string text = SavedText(state, &platform);
  const char* step = "";
  // A failed save leaves the old file whole (a replacement is abandoned, a
  // file written in place is touched only once its space is reserved): it is
  // answered in words, and editing goes on with the text as it was.
  if (int error = WriteReplacement(platform, state.fileName.View(), text, step); error != 0) {
    SayCannotBeWritten(state, platform, state.fileName.Str(), error);
    return SaveOutcome::kRefused;
  }
  if (state.fileName == state.cutFileName) state.cutFileName.Clear();
  if (LastTextLine(state) == 0)
    Fatal(platform, platform.files.Delete(state.fileName.View()), "SaveText delete");
  NoteFileOnDisk(state, platform);
  std::string_view name = state.fileName.View();
  if (name.size() > 3 && name.substr(name.size() - 3) == "DAT") {
    std::string copy(name.substr(0, name.size() - 3));
    copy += "DUP";
    CopyFile(state, platform, name, copy);
  }
  return SaveOutcome::kSaved;
}

void CopyFile(EditorState&, Platform& platform, std::string_view source,
              std::string_view destination) {
  FileHandle from = -1;
  if (platform.files.Open(source, OpenMode::kRead, from) != 0) return;
  FileHandle to = -1;
  int error = platform.files.CreateReplacement(destination, to);
  if (error != 0) platform.process.RuntimeError(error, "CopyFile create");
  static constexpr std::size_t kCopyBuffer = 15600;
  auto buffer = std::make_unique<std::array<uint8_t, kCopyBuffer>>();
  for (;;) {
    std::size_t count = 0;
    error = platform.files.Read(from, *buffer, count);
    if (error == 0 && count > 0)
      error = platform.files.Write(to, std::span<const uint8_t>(buffer->data(), count));
    if (error != 0) {
      platform.files.AbandonReplacement(to);
      platform.process.RuntimeError(error, "CopyFile");
    }
    if (count == 0) break;
  }
  Fatal(platform, platform.files.Close(to), "CopyFile close");
  Fatal(platform, platform.files.Close(from), "CopyFile close");
}

void SaveRescueCopy(EditorState& state, Platform& platform) {
  if (state.fileName.Empty() || state.choosingFile) return;
  if (state.fullScreen) StoreLine(state);
  std::string text = SavedText(state, nullptr);
  std::string name(state.fileName.View());
  name += ".SAV";
  const char* step = "";
  if (WriteReplacement(platform, name, text, step) != 0)
    WriteReplacement(platform, "TAVIKED.SAV", text, step);
}

void KeepTextOnFatalError(EditorState& state, Platform& platform) {
  platform.process.AddExitStepFirst([&state, &platform] {
    if (platform.process.EndingWithError()) SaveRescueCopy(state, platform);
  });
}

}  // namespace tavik::editor
