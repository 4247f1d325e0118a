// The runtime's small disk steps: the shared text file opened and closed, and
// a drive and directory made current from a text such as "C:\MENUS".
#pragma once

#include <optional>
#include <string_view>

#include "runtime/core/runtime_state.h"

namespace tavik::runtime {

// Opens a file for reading into the shared text file; false when it cannot be
// opened. A file opened again can say the encoding found the first time, so
// that it is not read through once more.
bool OpenTextFile(RuntimeState& state, Platform& platform, std::string_view name,
                  std::optional<TextEncoding> encoding = std::nullopt);
// Closes it; an error ends the program with the run-time error report.
void CloseTextFile(RuntimeState& state, Platform& platform);
// Closes it and drops any error.
void CloseTextFileQuietly(RuntimeState& state, Platform& platform);

// Makes the drive named in front (if any) current and changes its directory;
// a bare drive only selects the drive, an empty text changes nothing.
// 0, or the DOS error code.
int ChangeToDirectory(Platform& platform, std::string_view directory);
// The same, but a refusal ends the program with the run-time error report.
void ChangeToDirectoryOrEnd(Platform& platform, std::string_view directory, const char* operation);

}  // namespace tavik::runtime
