// The printer: documents through a real print command, into the printer file
// when there is none or it fails, and the settings that choose between them.
#include "platform/linux/linux_printer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>

#include "platform/linux/testing/temporary_drive.h"
#include "platform/testing/scoped_variable.h"

namespace tavik {
namespace {

const std::string kDocument = "Line one\r\n\xB3\xC4\xDA\x0C\r\nend";

TEST(LinuxPrinter, CommandGetsEachDocumentWholeOnItsInput) {
  TemporaryDrive test;
  const std::string spool = test.Root() + "/spool.txt";
  LinuxPrinter printer(
      {"cat >> '" + spool + "'; echo noise; echo noise >&2", test.Root() + "/file.txt"});
  printer.Print(kDocument);
  printer.Print("second");
  EXPECT_EQ(test.ReadFile("spool.txt"), kDocument + "second");
  EXPECT_FALSE(test.FileExists("file.txt"));
}

TEST(LinuxPrinter, FileTakesWhatNoCommandTakes) {
  TemporaryDrive test;
  const std::string file = test.Root() + "/LPT1.TXT";
  struct Case {
    const char* command;
    std::string document;
  } cases[] = {
      {"", kDocument},
      {"exit 1", kDocument},
      {"no-such-print-command-here", kDocument},
      // a command that stops reading a long document neither ends the program nor loses it
      {"head -c 10 >/dev/null", std::string(1 << 20, 'x')},
  };
  for (const Case& c : cases) {
    LinuxPrinter printer({c.command, file});
    printer.Print(c.document);
    EXPECT_TRUE(test.ReadFile("LPT1.TXT") == c.document) << c.command;
    std::remove(file.c_str());
  }
  // Documents are added to what the file holds.
  test.WriteFile("LPT1.TXT", "earlier\r\n");
  LinuxPrinter printer({"", file});
  printer.Print(kDocument);
  printer.Print("more");
  EXPECT_EQ(test.ReadFile("LPT1.TXT"), "earlier\r\n" + kDocument + "more");
  // A file that cannot be written loses the document, and nothing else happens.
  LinuxPrinter nowhere({"", test.Root() + "/no/such/dir/out.txt"});
  nowhere.Print(kDocument);
}

TEST(LinuxPrinter, SettingsComeFromTheEnvironment) {
  TemporaryDrive test;
  test.WriteFile("bin/lp", "#!/bin/sh\n");
  chmod((test.Root() + "/bin/lp").c_str(), 0755);
  const std::string withLp = test.Root() + "/bin";
  const std::string withoutLp = test.Root() + "/none";
  struct Case {
    const char* printer;
    const char* file;
    std::string path;
    std::string command;
    std::string filePath;
  } cases[] = {
      {nullptr, nullptr, withLp, "lp", "/home/me/LPT1.TXT"},
      {nullptr, nullptr, withoutLp, "", "/home/me/LPT1.TXT"},
      {"", "/tmp/x/out.txt", withLp, "", "/tmp/x/out.txt"},  // set but empty: the file
      {"lpr -P office", "", withLp, "lpr -P office", "/home/me/LPT1.TXT"},
  };
  ScopedVariable home("HOME", "/home/me");
  for (const Case& c : cases) {
    ScopedVariable printer("TAVIK_PRINTER", c.printer);
    ScopedVariable file("TAVIK_PRINTER_FILE", c.file);
    ScopedVariable path("PATH", c.path.c_str());
    PrinterSettings settings = LinuxPrinter::SettingsFromEnvironment();
    EXPECT_EQ(settings.command, c.command) << c.path;
    EXPECT_EQ(settings.file, c.filePath) << c.path;
  }
}

}  // namespace
}  // namespace tavik
