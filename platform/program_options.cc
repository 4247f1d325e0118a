// --help, --version and the refusal of unknown options.
#include "platform/program_options.h"

#include <cstdio>

namespace tavik {

// Turns the words of a command line into a CommandLine record and writes such a record out.
// Reading only fills in texts and an exit code; nothing reaches the streams until WriteAnswer is
// given the record.
std::string VersionLine(const ProgramInfo& program) {
  return std::string(program.name) + " " + TAVIK_VERSION + "\n";
}

CommandLine ReadCommandLine(int argc, const char* const* argv, const ProgramInfo& program) {
  CommandLine line;
  bool options = true;
  for (int i = 1; i < argc; ++i) {
    std::string_view word = argv[i];
    if (options && word == "--") {
      options = false;
      continue;
    }
    // The test for an empty word must come before word[0], which needs a character. An empty word
    // leaves firstWord empty, so a later word can still fill it.
    if (!options || word.empty() || word[0] != '-') {
      if (line.firstWord.empty()) line.firstWord = word;
      continue;
    }
    line.endsNow = true;
    if (word == "--help" || word == "-h") {
      line.standardOutput = program.usage;
    } else if (word == "--version" || word == "-V") {
      line.standardOutput = VersionLine(program);
    } else {
      std::string name(program.name);
      line.exitCode = 1;
      line.standardError = name + ": unknown option '" + std::string(word) + "'\nTry '" + name +
                           " --help' for more information.\n";
    }
    return line;
  }
  return line;
}

int WriteAnswer(const CommandLine& line) {
  std::fwrite(line.standardOutput.data(), 1, line.standardOutput.size(), stdout);
  // A help text that could not be written (a full disk, a closed pipe) is no success.
  bool written = std::fflush(stdout) == 0 && !std::ferror(stdout);
  std::fwrite(line.standardError.data(), 1, line.standardError.size(), stderr);
  std::fflush(stderr);
  // Buffered text may fail only at the flush, so the result is known here; a failure turns the 0
  // of --help into 1.
  return written ? line.exitCode : 1;
}

}  // namespace tavik
