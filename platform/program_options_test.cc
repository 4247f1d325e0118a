// The options answered before a program starts: which words end it, on which
// stream, with which exit code, and which word the program gets otherwise.
#include "platform/program_options.h"

#include <gtest/gtest.h>

#include <vector>

namespace tavik {
namespace {

constexpr ProgramInfo kProgram{"prog", "Usage: prog X\n"};

CommandLine Read(std::vector<const char*> words) {
  words.insert(words.begin(), "prog");
  return ReadCommandLine(static_cast<int>(words.size()), words.data(), kProgram);
}

TEST(ProgramOptions, AnswersAndRefusals) {
  const std::string refusal =
      "prog: unknown option '-x'\nTry 'prog --help' for more information.\n";
  struct Case {
    std::vector<const char*> words;
    int exitCode;
    std::string out;
    std::string err;
  } cases[] = {
      {{"--help"}, 0, "Usage: prog X\n", ""},
      {{"-h"}, 0, "Usage: prog X\n", ""},
      {{"--version"}, 0, std::string("prog ") + TAVIK_VERSION + "\n", ""},
      {{"-V"}, 0, std::string("prog ") + TAVIK_VERSION + "\n", ""},
      {{"-x"}, 1, "", refusal},
      {{"M", "-x"}, 1, "", refusal},       // an option after the first word is still read
      {{"-x", "--help"}, 1, "", refusal},  // the first option decides
      {{"--help", "-x"}, 0, "Usage: prog X\n", ""},
      {{"--hel"}, 1, "", "prog: unknown option '--hel'\nTry 'prog --help' for more information.\n"},
      {{"-"}, 1, "", "prog: unknown option '-'\nTry 'prog --help' for more information.\n"},
  };
  for (const Case& c : cases) {
    CommandLine line = Read(c.words);
    SCOPED_TRACE(c.words.front());
    EXPECT_TRUE(line.endsNow);
    EXPECT_EQ(line.exitCode, c.exitCode);
    EXPECT_EQ(line.standardOutput, c.out);
    EXPECT_EQ(line.standardError, c.err);
  }
}

TEST(ProgramOptions, OtherCommandLinesGoToTheProgram) {
  struct Case {
    std::vector<const char*> words;
    std::string firstWord;
  } cases[] = {
      {{}, ""},
      {{"M"}, "M"},
      {{"help", "extra"}, "help"},
      {{"--", "-notes.txt"}, "-notes.txt"},  // after "--" nothing is an option
      {{"MENU.MNU", "--", "--help"}, "MENU.MNU"},
  };
  for (const Case& c : cases) {
    CommandLine line = Read(c.words);
    EXPECT_FALSE(line.endsNow) << c.firstWord;
    EXPECT_EQ(line.firstWord, c.firstWord);
    EXPECT_TRUE(line.standardOutput.empty() && line.standardError.empty());
  }
}

}  // namespace
}  // namespace tavik
