// A small program on the terminal front end, for the end-to-end tests: it
// draws a known screen (all 256 glyphs, the colours) and shows every PC key
// it reads. Keys with a job: b bell, h cursor on/off, r runs a child program
// (R one that prints below the screen too), w writes every cell again with
// what it holds, d a one-second delay, a crashes, ~ ends. With
// TERMTEST_NORMAL_SCREEN=1 it draws on the normal screen, not the alternate one.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/linux/linux_clock.h"
#include "platform/linux/terminal.h"
#include "platform/pc_memory.h"
#include "platform/text_screen.h"

namespace {

using tavik::TextScreen;

constexpr int kKeyRow = 20;
constexpr int kHistoryRow = 21;

std::string Hex(uint8_t byte) {
  char text[3];
  std::snprintf(text, sizeof text, "%02X", byte);
  return text;
}

void DrawScreen(TextScreen& screen) {
  screen.SetAttribute(0x07);
  screen.ClearWindow();
  screen.WriteDirect(1, 1, "termtest: keys are shown below; ~ ends", 0x0F);
  // The 256 characters, 32 to a row, each row labelled with its first code.
  for (int row = 0; row < 8; ++row) {
    screen.WriteDirect(3 + row, 1, Hex(static_cast<uint8_t>(row * 32)) + ":", 0x07);
    std::string glyphs;
    for (int i = 0; i < 32; ++i) glyphs.push_back(static_cast<char>(row * 32 + i));
    screen.WriteDirect(3 + row, 5, glyphs, 0x07);
  }
  // The 16 foregrounds on black, the 8 backgrounds, and the top bit.
  screen.WriteDirect(12, 1, "fg:", 0x07);
  for (int colour = 0; colour < 16; ++colour) {
    screen.WriteDirect(12, 5 + colour, std::string(1, "0123456789ABCDEF"[colour]),
                       static_cast<uint8_t>(colour));
  }
  screen.WriteDirect(13, 1, "bg:", 0x07);
  for (int colour = 0; colour < 16; ++colour) {
    screen.WriteDirect(13, 5 + colour, std::string(1, "0123456789ABCDEF"[colour]),
                       static_cast<uint8_t>(((colour & 7) << 4) | (colour & 8 ? 0x80 : 0) | 0x0F));
  }
  screen.WriteDirect(14, 1, "Yellow on blue", 0x1E);
  screen.WriteDirect(14, 20, "Black on grey", 0x70);
  screen.WriteDirect(14, 40, "White on red, top bit", 0xCF);
  screen.WriteDirect(kKeyRow, 1, "No key yet", 0x07);
  screen.GotoXY(1, 23);
}

void RunChild(tavik::Terminal& terminal, const char* command) {
  terminal.Suspend();
  pid_t pid = fork();
  if (pid == 0) {
    execl("/bin/sh", "sh", "-c", command, static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  if (pid > 0) waitpid(pid, &status, 0);
  terminal.Resume();
}

}  // namespace

int main() {
  tavik::PcMemory memory;
  tavik::TerminalOptions options = tavik::Terminal::OptionsFromEnvironment();
  tavik::InitPcMemory(memory, options.monochrome);
  TextScreen screen(memory);
  screen.Start();
  const char* normalScreen = std::getenv("TERMTEST_NORMAL_SCREEN");
  options.alternateScreen = normalScreen == nullptr || std::string(normalScreen) != "1";
  tavik::Terminal terminal(memory, options);
  tavik::LinuxClock clock(terminal);
  if (!terminal.Start()) {
    std::fprintf(stderr, "termtest: %s\n", terminal.StartRefusal().c_str());
    return 1;
  }
  DrawScreen(screen);

  int count = 0;
  std::string history;
  while (true) {
    uint8_t key = terminal.ReadKey();
    std::string shown = Hex(key);
    if (key == 0) {
      shown += ' ';
      shown += Hex(terminal.ReadKey());
    }
    ++count;
    std::string line = "Key " + std::to_string(count) + ": " + shown;
    line.resize(40, ' ');
    screen.WriteDirect(kKeyRow, 1, line, 0x07);
    history += ' ';
    history += shown;
    if (history.size() > 79) history.erase(0, history.size() - 79);
    std::string historyLine = history;
    historyLine.resize(80, ' ');
    screen.WriteDirect(kHistoryRow, 1, historyLine, 0x07);

    if (key == '~') break;
    if (key == 'b') screen.Bell();
    if (key == 'h') {
      if (memory.CursorHidden()) {
        screen.NormalCursor();
      } else {
        screen.HideCursor();
      }
    }
    if (key == 'r') RunChild(terminal, "echo child output");
    if (key == 'R')
      RunChild(terminal, "printf 'child output\\n\\n\\n\\n\\n\\nbelow the screen\\n'");
    if (key == 'w') {
      // As a program that draws its screen again: every cell gets what it holds.
      std::array<uint8_t, 4000> cells{};
      screen.SaveRectangle(1, 1, 80, 25, cells);
      screen.ClearWindow();
      screen.RestoreRectangle(1, 1, 80, 25, cells);
    }
    if (key == 'd') {
      screen.WriteDirect(kKeyRow + 2, 1, "Waiting a second", 0x07);
      clock.Delay(1000);
      screen.WriteDirect(kKeyRow + 2, 1, "Delay done      ", 0x07);
    }
    if (key == 'a') std::abort();
  }
  terminal.Restore();
  return 0;
}
