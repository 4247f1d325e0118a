// Running items and DOS commands, and sending device texts.
#include "runtime/exec/run_item.h"

#include <optional>
#include <vector>

#include "platform/dos_error.h"
#include "runtime/core/disk_steps.h"
#include "runtime/core/menu_loader.h"
#include "runtime/core/prompt_line.h"
#include "runtime/core/runtime_text.h"
#include "runtime/exec/input_line.h"
#include "runtime/exec/usage_log.h"

namespace tavik::runtime {

namespace {

// The parameter reaches the program as separate words, never as shell text,
// so nothing typed at the prompt can run a second command.
std::vector<std::string> WordsOf(std::string_view answer) {
  // Any run of blanks separates two words and makes no empty one: "A: *.*   x;rm" gives "A:",
  // "*.*" and "x;rm".
  std::vector<std::string> words;
  std::size_t at = 0;
  while (at < answer.size()) {
    while (at < answer.size() && answer[at] == ' ') ++at;
    std::size_t end = at;
    while (end < answer.size() && answer[end] != ' ') ++end;
    // Trailing blanks leave at and end both at the size, where there is no word to add.
    if (end > at) words.emplace_back(answer.substr(at, end - at));
    at = end;
  }
  return words;
}

bool NeedsPause(std::string_view command) {
  std::size_t n = command.size();
  // A dot fourth from the end counts as an extension, so "WP.EXE" and "tar xf all.tgz" do not
  // pause, while "DIR" does. The length test comes first to keep n - 4 from wrapping below zero.
  if (n >= 4 && (command[n - 4] == '.' || command[n - 1] == ')')) return false;
  return true;
}

}  // namespace

std::string InterpreterPath(const RuntimeState& state) {
  return std::string(1, static_cast<char>(state.commandDisk)) + ":\\COMMAND.COM";
}

int EnterItemDirectory(RuntimeState& state, Platform& platform, std::string& command) {
  uint8_t homeDrive =
      state.homeDirectory.empty() ? 'C' : static_cast<uint8_t>(state.homeDirectory[0]);
  std::optional<std::string> directory = SplitItemDirectory(command, homeDrive);
  return directory ? ChangeToDirectory(platform, *directory) : dos::kOk;
}

void RunItem(RuntimeState& state, Platform& platform) {
  TextScreen& screen = platform.screen;
  // A directory that cannot be made current is reported like a run DOS
  // refuses: one bad item must not end the whole menu system.
  int error = ChangeToDirectory(platform, state.callerDirectory);
  // The leading ">" is dropped; an empty item is taken from 0, as substr(1) would throw on it.
  std::string command(state.selectedCommand.View().substr(state.selectedCommand.Empty() ? 0 : 1));
  // This has to follow the change to callerDirectory, because an item such as "UTIL\LIST.COM" is
  // found relative to it.
  if (error == dos::kOk) error = EnterItemDirectory(state, platform, command);
  screen.NormalCursor();
  UseMenuWindow(state, platform);
  std::string parameter;
  if (error == dos::kOk && !command.empty() && command.back() == '?') {
    ShowPrompt(state, platform, " Parameter: ");
    parameter = InputLine(state, platform);
    // The blank takes the place of "?", so "ARC ?" runs as "ARC  " and the answer follows as
    // separate words.
    command.back() = ' ';
  }
  screen.ClearWindow();
  if (error == dos::kOk) {
    if (state.userLog) LogUsage(state, platform, "EXEC: " + command + parameter);
    error =
        platform.interpreter.Execute({InterpreterPath(state), "/C " + command, WordsOf(parameter)});
  }
  if (error != dos::kOk) {
    screen.Write("Error " + DecimalText(error));
    screen.WriteLine();
  }
  screen.HideCursor();
  // After an error the pause is always made, so that the message can be read.
  if (error != dos::kOk || NeedsPause(command)) {
    screen.WriteLine();
    PressAnyKey(state, platform);
    UseMenuWindow(state, platform);
  }
  // No path returns earlier, so a refused run comes home too.
  ChangeToDirectoryOrEnd(platform, state.homeDirectory, "RunItem");
  state.redrawMenu = true;
}

void SendToDevice(RuntimeState& state, Platform& platform) {
  std::optional<DeviceText> device = SplitDeviceText(state.selectedText);
  if (!device) return;
  std::string target(device->target);
  FileHandle handle = -1;
  if (platform.files.Create(target, handle) != dos::kOk) return;
  for (char c : device->sent) {
    if (c == '<') {
      platform.files.Write(handle, "\r\n");
    } else if (c == '~') {
      platform.clock.Delay(1000);
    } else {
      platform.files.Write(handle, std::string_view(&c, 1));
    }
  }
  platform.files.Close(handle);
}

void AskDosCommand(RuntimeState& state, Platform& platform) {
  TextScreen& screen = platform.screen;
  screen.NormalCursor();
  UseMenuWindow(state, platform);
  ShowPrompt(state, platform, " DOS command: ");
  // The command runs as typed; its checks look at it upper-cased.
  std::string command = InputLine(state, platform);
  std::string upper = UpperCaseText(command);
  if (!command.empty()) {
    screen.ClearWindow();
    if (state.userLog) LogUsage(state, platform, "DOS command: " + command);
    platform.interpreter.Execute({InterpreterPath(state), "/C " + command, {}});
    screen.WriteLine();
    // "D:" and "cd\games" both match here; the way back to callerDirectory is marked by the bell,
    // character 7.
    if (upper.back() == ':' || upper.rfind("CD\\", 0) == 0) {
      ChangeToDirectoryOrEnd(platform, state.callerDirectory, "AskDosCommand");
      screen.WriteChar(7);
    }
    PressAnyKey(state, platform);
    // Set after the pause, which has put its own key into keyCode. An empty answer skips all this
    // and keeps the Enter or Esc from InputLine.
    state.keyCode = kKeyEnter;
  }
  screen.HideCursor();
  state.redrawMenu = true;
}

}  // namespace tavik::runtime
