// Running a program item or a typed DOS command through the command
// interpreter, and sending an item's text to a device.
#pragma once

#include <string>

#include "runtime/core/runtime_state.h"

namespace tavik::runtime {

// Runs the ">" item in selectedCommand (as written; selectedText holds it
// upper-cased) from callerDirectory or the item's own directory, asking first
// for a parameter when it ends in "?"; pauses afterwards unless the command
// ends in an extension or ")". The menu is drawn again afterwards.
void RunItem(RuntimeState& state, Platform& platform);

// Splits the command at its last backslash (not a final one): the part before
// is made current, the command keeps what follows. 0, or the DOS error code of
// a refused change.
int EnterItemDirectory(RuntimeState& state, Platform& platform, std::string& command);

// Sends the text before the last ">" of selectedText to the device or file
// named after it: "<" sends CR LF, "~" waits a second. Errors are ignored.
void SendToDevice(RuntimeState& state, Platform& platform);

// Alt-D: asks for one command and runs it as typed.
void AskDosCommand(RuntimeState& state, Platform& platform);

// The interpreter's path: the command disk and ":\COMMAND.COM".
std::string InterpreterPath(const RuntimeState& state);

}  // namespace tavik::runtime
