// DOS names taken apart and matched: drives and directory parts, wildcards,
// the device names, the case of a-z, and the DOS error for an errno value.
// Pure logic; knows nothing of where the files are kept.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace tavik {

// A DOS name taken apart: its drive and the directory names below the drive's root.
struct DosPath {
  char drive = 'C';
  std::vector<std::string> parts;
};

// "C:\MENUS\..\HELP\A.HLP" or a name relative to the drive's current
// directory, with "\" or "/" between the parts; "." and ".." are resolved.
// `currentParts` holds each drive's current directory.
DosPath ParseDosName(std::string_view name, char currentDrive,
                     const std::map<char, std::vector<std::string>>& currentParts);

// True when the names are the same but for the case of a-z.
bool EqualIgnoringCase(std::string_view a, std::string_view b);

// A search mask ("*.MNU", "M???.*") against a name, ignoring the case of a-z:
// '*' any run, '?' any one character; as on DOS, "NAME.*" also finds NAME
// without an extension.
bool MaskMatches(std::string_view mask, std::string_view name);

// A search mask split into its directory ("C:\MENUS\", may be empty) and the
// pattern after it ("*.*" when none is given).
void SplitMask(std::string_view mask, std::string_view& directory, std::string_view& pattern);

// Whether a search for `requested` attributes finds an entry with these:
// ordinary files always, hidden, system and directory entries only when
// their bit is asked for.
bool SearchAdmits(uint8_t entryAttributes, uint8_t requested);

enum class DosDevice { kNone, kConsole, kPrinter, kNull };

// The device a name opens: CON, PRN or LPT1, NUL in any case, with or without
// a colon, as the last part of a path or the whole name.
DosDevice DeviceNamed(std::string_view name);

// The DOS error code for an errno value.
int DosErrorOf(int errnoValue);

}  // namespace tavik
