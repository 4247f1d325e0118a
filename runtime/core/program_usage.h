// What `tavik --help` prints: the command lines of the two modes and where
// the rest is told.
#pragma once

#include "platform/program_options.h"

namespace tavik::runtime {

// Holds the program's name and its whole usage text as one compile-time constant, which being
// inline is a single object however many sources include it. The quoted pieces after the first
// comma are joined by the compiler into one string, so each printed line needs its own \n, and a
// comma between two pieces would start another initializer. Nothing here ties the wording to
// behaviour: a changed key, default file or exit status must be changed in this text by hand.
// Continuation lines under M, H and --check are indented 13 blanks to meet the descriptions above
// them.
inline constexpr ProgramInfo kTavikProgram{
    "tavik",
    "Usage: tavik M\n"
    "       tavik H\n"
    "       tavik --check [FILE...]\n"
    "Menus and help screens for the terminal, read from menu files.\n"
    "\n"
    "  M          show the menus of MENU.MNU in the current directory;\n"
    "             Alt-X leaves them\n"
    "  H          start the help system of HELP.MNU: Alt-N (or the file's\n"
    "             HOTKEY) pops its menus up over the program in the terminal,\n"
    "             Alt-X in the pop-up removes it\n"
    "  --check    read the menu files as the runtime does and tell, one line\n"
    "             each (FILE:LINE: message), what it would ignore, cut or not\n"
    "             find; by default MENU.MNU, HELP.MNU and the menus they reach.\n"
    "             Exit status 0 when all is well (notes alone), 1 with\n"
    "             findings, 2 when a file cannot be read\n"
    "  -h, --help     show this text and end\n"
    "  -V, --version  show the version and end\n"
    "\n"
    "Only the first letter of the first word counts, in either case.\n"
    "The menu files are described in tavik-menu(5), the program in tavik(1);\n"
    "the editor for menu files is taviked(1).\n"};

}  // namespace tavik::runtime
