// What `taviked --help` prints.
#pragma once

#include "platform/program_options.h"

namespace tavik::editor {

// Pairs the program's name with its help text as one compile-time constant; the adjacent literals
// join into a single string, so each line needs its own "\n", and a changed option or key must be
// edited here by hand.
inline constexpr ProgramInfo kTavikedProgram{
    "taviked",
    "Usage: taviked [FILE]\n"
    "The full-screen editor for menu files and help screens.\n"
    "\n"
    "  FILE           the file to edit first; without it the editor asks for a\n"
    "                 name and F1 shows its help screen with the menu files here\n"
    "  -h, --help     show this text and end\n"
    "  -V, --version  show the version and end\n"
    "  --             the next word is a file name, even if it begins with '-'\n"
    "\n"
    "In the editor F1 shows the keys, F6 saves and leaves the file, Esc leaves\n"
    "it without saving. The editor is described in taviked(1), the menu files\n"
    "in tavik-menu(5).\n"};

}  // namespace tavik::editor
