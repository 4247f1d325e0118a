// The services of the PC that a program is given at start: its memory and
// screen, keyboard, clock, DOS files, directories and searches, the command
// interpreter and the way the program ends. Real ones on Linux
// (platform/linux), doubles in tests (platform/testing).
#pragma once

#include "platform/clock.h"
#include "platform/command_interpreter.h"
#include "platform/directories.h"
#include "platform/file_finder.h"
#include "platform/files.h"
#include "platform/keyboard.h"
#include "platform/pc_memory.h"
#include "platform/process.h"
#include "platform/text_screen.h"

namespace tavik {

struct Platform {
  PcMemory& memory;
  TextScreen& screen;
  Keyboard& keyboard;
  Clock& clock;
  Files& files;
  Directories& directories;
  FileFinder& finder;
  CommandInterpreter& interpreter;
  Process& process;
};

}  // namespace tavik
