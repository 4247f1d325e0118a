// The options both programs answer before they take over the terminal:
// --help and --version print on standard output and end the program, and
// any other word that begins with "-" is refused on standard error. Knows
// nothing of menus, files or terminals.
#pragma once

#include <string>
#include <string_view>

namespace tavik {

// What a program says of itself.
struct ProgramInfo {
  std::string_view name;   // "tavik"
  std::string_view usage;  // the text of --help, ending in a line end
};

struct CommandLine {
  bool endsNow = false;  // an option was answered: the program ends at once
  int exitCode = 0;      // 0 after --help or --version, 1 after a refusal
  std::string standardOutput;
  std::string standardError;
  // The first word that is not an option; empty when there is none. A word
  // after "--" is never an option ("taviked -- -notes.txt").
  std::string firstWord;
};

// The version text that --version prints, "tavik 1.0".
std::string VersionLine(const ProgramInfo& program);

// Reads the words after the program name in order; the first option decides.
CommandLine ReadCommandLine(int argc, const char* const* argv, const ProgramInfo& program);

// Writes the texts of an answered command line to standard output and
// standard error; the exit code to end with.
int WriteAnswer(const CommandLine& line);

}  // namespace tavik
