// The editor's top level: start-up with display detection, then one file
// after another until Esc at an empty file prompt.
#include "editor/core/editor_start.h"

#include <string>

#include "editor/commands/help_screen.h"
#include "editor/core/edit_loop.h"
#include "editor/core/editor_keys.h"
#include "editor/core/editor_screen.h"
#include "editor/core/editor_text.h"
#include "editor/core/moves.h"
#include "editor/core/text_buffer.h"
#include "platform/text.h"

namespace tavik::editor {

namespace {

uint16_t DetectVideoSegment(const PcMemory& memory) {
  uint16_t egaInfo = memory.BiosWord(kBiosEgaInfo);
  if (egaInfo != 0 && (memory.Bios(kBiosEgaInfo) & 0x08) == 0) {
    uint8_t mode = memory.Bios(kBiosVideoMode);
    return (mode == 0 || mode == 2 || mode == 5 || mode == 7) ? kMonochromeSegment : kColourSegment;
  }
  switch (memory.BiosWord(kBiosEquipment) & 0x30) {
    case 0x30:
      return kMonochromeSegment;
    case 0x20:
    case 0x10:
      return kColourSegment;
    default:
      return 0;
  }
}

// Letters, digits and the few signs a DOS name may hold; "/" separates
// directories here as well as "\". The code page's accented and Greek
// letters count as letters: they find the file whose name on Linux has the
// same glyphs (café.txt).
bool IsNameCharacter(uint8_t c) {
  static constexpr std::string_view kSigns = "@!#$%():.-_\\/";
  bool pageLetter = (c >= 0x80 && c <= 0xA5) || (c >= 0xE0 && c <= 0xEB);
  return IsLetterOrDigit(c) || pageLetter ||
         kSigns.find(static_cast<char>(c)) != std::string_view::npos;
}

// Changes drive and directory of a name such as "C:\MENUS"; 0 or the DOS error.
int ChangeToDirectory(Platform& platform, std::string_view directory) {
  if (directory.size() >= 2 && directory[1] == ':') {
    int error =
        platform.directories.SelectDisk(UpperCase(static_cast<uint8_t>(directory[0])) - 'A');
    if (error != 0) return error;
  }
  return platform.directories.ChangeDirectory(directory);
}

void ResetForNextFile(EditorState& state, Platform& platform) {
  platform.screen.SetWindow(1, 1, kScreenColumns, kScreenRows);
  state.fullScreen = false;
  state.fileName.Clear();
  state.printerEcho = false;
  OpenEchoChannel(state, platform);
  state.blockBegin = state.blockEnd = 0;
  state.blockShown = state.blockDefined = false;
  state.findText.Clear();
  state.findRequest = FindChoice::kNone;
  NormalVideo(state, platform);
  platform.screen.ClearWindow();
}

// The steps of choosing a file: the prompt, the name asked (again after an
// empty or refused one), the file read, and the editing and saving of it.
// A missing path goes on to the next file; Esc at an empty prompt leaves.
enum class FileStep { kPromptStart, kAskName, kLoad, kEdit, kNextFile, kLeave };

FileStep AskFileName(EditorState& state, Platform& platform, std::string& answer) {
  TextScreen& screen = platform.screen;
  int error = ChangeToDirectory(platform, state.startPath);
  if (error != 0) platform.process.RuntimeError(error, "ChooseFile change to start directory");
  state.choosingFile = true;
  if (state.commandLineTaken) state.commandLineName.Clear();
  state.commandLineTaken = true;
  state.graphicsMode = false;
  if (state.commandLineName.Empty()) {
    ShowHelpScreen(state, platform);
    answer = AskAnswer(state, platform, "File to edit (ESC=exit): ", 26, 60);
    if (state.lastKey == key::kEsc && answer.empty()) return FileStep::kLeave;
  } else {
    answer = state.commandLineName.Str();
  }

  for (char c : answer) {
    if (!IsNameCharacter(static_cast<uint8_t>(c))) {
      screen.WriteChar(7);
      ShowStatus(state, platform, "Invalid file name entered");
      platform.clock.Delay(3000);
      answer.clear();
      break;
    }
  }

  std::size_t slash = answer.find_last_of("\\/");
  if (slash != std::string::npos) {
    std::string directory;
    if (slash == 0) {
      directory = "\\";
    } else if (answer[slash - 1] == ':') {
      directory = answer.substr(0, 2) + "\\";
    } else {
      directory = answer.substr(0, slash);
    }
    answer = answer.substr(slash + 1, 14);
    state.statusName = Text<14>::Cut(answer);
    if (ChangeToDirectory(platform, directory) != 0) {
      screen.WriteChar(7);
      ShowStatus(state, platform, "no such path ");
      platform.clock.Delay(1000);
      if (state.textFileOpen) platform.files.Close(state.textFile);
      state.textFileOpen = false;
      return FileStep::kNextFile;
    }
  } else {
    state.statusName.Clear();
  }
  return answer.empty() ? FileStep::kAskName : FileStep::kLoad;
}

FileStep LoadFile(EditorState& state, Platform& platform, const std::string& answer) {
  state.fileName = Text<80>::Cut(UpperCaseText(answer));
  // the status row has room for 14 characters of a name; the name itself is kept whole
  if (state.statusName.Empty()) state.statusName = Text<14>::Cut(state.fileName);
  std::string_view name = state.fileName.View();
  state.nameWithoutDrive =
      Text<14>::Cut(name.size() >= 2 && name[1] == ':' ? name.substr(2, 12) : name);

  LoadOutcome loaded = LoadText(state, platform);
  state.choosingFile = false;
  if (loaded != LoadOutcome::kReady) {
    state.fileName.Clear();
    return FileStep::kPromptStart;
  }
  return FileStep::kEdit;
}

FileStep EditAndSave(EditorState& state, Platform& platform) {
  ShowStatusLine(state, platform);
  EditText(state, platform);
  // A save that was refused goes back to editing, from the top of the text.
  while (state.lastKey == key::kSave && SaveText(state, platform) == SaveOutcome::kRefused) {
    DrawLines(state, platform, 1);
    EditText(state, platform);
  }
  if (state.textFileOpen) platform.files.Close(state.textFile);
  state.textFileOpen = false;
  return FileStep::kNextFile;
}

}  // namespace

void StartEditor(EditorState& state, Platform& platform, std::string_view commandLineWord) {
  state.startPath = platform.directories.CurrentDirectoryText();
  // the start directory keeps its first 62 characters: a longer Linux path is cut
  state.startDirectory = Text<62>::Cut(state.startPath);
  state.videoSegment = DetectVideoSegment(platform.memory);
  state.insertMode = false;
  state.graphicsMode = false;
  state.rightMargin = 79;
  state.commandLineTaken = false;
  // only the first 80 characters of a name on the command line are kept
  state.commandLineName = Text<80>::Cut(commandLineWord.substr(0, commandLineWord.find(' ')));
  NormalVideo(state, platform);
}

int RunEditor(EditorState& state, Platform& platform) {
  for (;;) {
    ResetForNextFile(state, platform);
    if (ChooseFile(state, platform)) break;
  }
  NormalVideo(state, platform);
  platform.screen.ClearWindow();
  return 0;
}

bool ChooseFile(EditorState& state, Platform& platform) {
  std::string answer;
  FileStep step = FileStep::kPromptStart;
  for (;;) {
    switch (step) {
      case FileStep::kPromptStart:
        state.wrapMode = false;
        platform.screen.SetWindow(1, 1, kScreenColumns, kScreenRows);
        step = FileStep::kAskName;
        break;
      case FileStep::kAskName:
        step = AskFileName(state, platform, answer);
        break;
      case FileStep::kLoad:
        step = LoadFile(state, platform, answer);
        break;
      case FileStep::kEdit:
        step = EditAndSave(state, platform);
        break;
      case FileStep::kNextFile:
        return false;
      case FileStep::kLeave:
        return true;
    }
  }
}

void EditText(EditorState& state, Platform& platform) {
  ShowStatusLine(state, platform);
  state.fullScreen = true;
  platform.screen.GotoXY(1, 1);
  state.fieldWidth = state.rightMargin;
  EditLoop(state, platform);
  state.fullScreen = false;
}

}  // namespace tavik::editor
