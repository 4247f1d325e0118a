// The in-memory disk answers as the Linux disk does where the logic tests
// lean on it: case-blind names, DOS errors, searches and replacements.
#include "platform/testing/memory_disk.h"

#include <gtest/gtest.h>

#include "platform/dos_error.h"
#include "platform/testing/recording_printer.h"

namespace tavik {
namespace {

// Runs a MemoryDisk through lookups, error codes, searches, replacements and printing, with a
// RecordingPrinter catching what goes to the printer. ReadThrough and Find turn handle and search
// calls into plain values that one assertion can compare. googletest builds a new fixture for each
// test, so files, the current directory and set failures do not carry over. Within a test the
// steps share one disk and their order matters.
class MemoryDiskTest : public ::testing::Test {
 protected:
  std::string ReadThrough(std::string_view name) {
    FileHandle handle = -1;
    // Every open error gives the same text, so the error codes are checked separately through
    // Open.
    if (disk.Open(name, OpenMode::kRead, handle) != 0) return "(none)";
    std::string bytes;
    // Four bytes force several reads: the ten bytes of "other case" need at least three, which
    // also tests that the position moves on.
    uint8_t buffer[4];
    std::size_t count = 0;
    while (disk.Read(handle, buffer, count) == 0 && count > 0)
      bytes.append(reinterpret_cast<const char*>(buffer), count);
    disk.Close(handle);
    return bytes;
  }
  std::vector<std::string> Find(std::string_view mask, uint8_t attributes) {
    std::vector<std::string> names;
    FoundFile found;
    // Any nonzero code ends the list, so a failed first search gives an empty one. Each entry is
    // the name and its decimal attributes, such as "Menus:16".
    for (int error = disk.FindFirst(mask, attributes, found); error == 0;
         error = disk.FindNext(found))
      names.push_back(found.name + ":" + std::to_string(found.attributes));
    return names;
  }

  RecordingPrinter printer;
  // Takes the printer by reference from the member above, so the printer must be declared first.
  MemoryDisk disk{printer, nullptr};
};

TEST_F(MemoryDiskTest, NamesErrorsAndSearches) {
  disk.WriteFile("Menus/Main.MNU", "main");
  // Differs from the name before only in case, yet both files exist side by side. 'M' (4Dh) sorts
  // before 'm' (6Dh).
  disk.WriteFile("Menus/main.mnu", "other case");
  disk.WriteFile("Menus/.hidden", "");
  disk.WriteFile("LOCKED.TXT", "keep");
  disk.SetReadOnly("LOCKED.TXT", true);

  EXPECT_EQ(ReadThrough("C:\\MENUS\\MAIN.MNU"), "main");   // the first in byte order of equal names
  EXPECT_EQ(ReadThrough("menus/main.mnu"), "other case");  // an exact name first
  FileHandle handle = -1;
  struct Case {
    const char* name;
    OpenMode mode;
    int error;
  } cases[] = {
      {"NONE.TXT", OpenMode::kRead, dos::kFileNotFound},
      {"NODIR\\NONE.TXT", OpenMode::kRead, dos::kPathNotFound},
      {"LOCKED.TXT", OpenMode::kWrite, dos::kAccessDenied},
      {"MENUS", OpenMode::kRead, dos::kAccessDenied},
      {"Q:X.TXT", OpenMode::kRead, dos::kInvalidDrive},
  };
  for (const Case& c : cases) EXPECT_EQ(disk.Open(c.name, c.mode, handle), c.error) << c.name;
  EXPECT_EQ(disk.Create("LOCKED.TXT", handle), dos::kAccessDenied);
  EXPECT_EQ(disk.Delete("MENUS"), dos::kAccessDenied);

  const uint8_t all = attribute::kHidden | attribute::kSystem | attribute::kDirectory;
  // With no attributes asked for, the read-only file (1) is still found, but the directory is left
  // out.
  EXPECT_EQ(Find("*.*", 0), (std::vector<std::string>{"LOCKED.TXT:1"}));
  EXPECT_EQ(Find("*.*", all), (std::vector<std::string>{"LOCKED.TXT:1", "Menus:16"}));
  EXPECT_EQ(Find("menus\\*.mnu", all), (std::vector<std::string>{"Main.MNU:0", "main.mnu:0"}));
  // The leading dot alone makes the file hidden (2), as nothing here sets that attribute.
  EXPECT_EQ(Find("MENUS\\*", all).front(), ".hidden:2");
  EXPECT_EQ(disk.ChangeDirectory("menus"), 0);
  std::string current;
  disk.GetCurrentDirectory(0, current);
  EXPECT_EQ(current, "Menus");  // in its real case
  // Resolved from Menus, the directory changed to above, so ".." is the root.
  EXPECT_EQ(ReadThrough("..\\LOCKED.TXT"), "keep");
}

TEST_F(MemoryDiskTest, AReplacementTakesThePlaceOnlyWhenClosedWell) {
  disk.WriteFile("SAVE.TXT", "old");
  FileHandle handle = -1;
  ASSERT_EQ(disk.CreateReplacement("save.txt", handle), 0);
  ASSERT_EQ(disk.Write(handle, "new text"), 0);
  // Until the close, readers still see the old bytes.
  EXPECT_EQ(disk.ReadFile("SAVE.TXT"), "old");
  ASSERT_EQ(disk.Close(handle), 0);
  EXPECT_EQ(disk.ReadFile("SAVE.TXT"), "new text");

  // The failure stays set for closes of this file until it is set again with code 0.
  disk.Fail(MemoryDisk::Call::kClose, dos::kDiskFull, "SAVE.TXT");
  ASSERT_EQ(disk.CreateReplacement("SAVE.TXT", handle), 0);
  ASSERT_EQ(disk.Write(handle, "lost"), 0);
  EXPECT_EQ(disk.Close(handle), dos::kDiskFull);
  EXPECT_EQ(disk.ReadFile("SAVE.TXT"), "new text");
  disk.Fail(MemoryDisk::Call::kClose, 0, "SAVE.TXT");

  ASSERT_EQ(disk.CreateReplacement("SAVE.TXT", handle), 0);
  // Abandoning also ends the handle, so the close below reports an invalid handle.
  disk.AbandonReplacement(handle);
  EXPECT_EQ(disk.ReadFile("SAVE.TXT"), "new text");
  EXPECT_EQ(disk.Close(handle), dos::kInvalidHandle);

  // Text for the printer reaches it in UTF-8; control texts as written.
  ASSERT_EQ(disk.Open("LPT1", OpenMode::kWriteText, handle), 0);
  disk.Write(handle, "\xC9\xCD\r\n");
  disk.Close(handle);
  ASSERT_EQ(disk.Create("PRN", handle), 0);
  // The ESC (1Bh) makes this a control text, so C9h arrives as that single byte and not as the
  // UTF-8 of U+2554.
  disk.Write(handle, "\x1B\xC9");
  disk.Close(handle);
  EXPECT_EQ(printer.Documents(), (std::vector<std::string>{"\u2554\u2550\r\n", "\x1B\xC9"}));
}

}  // namespace
}  // namespace tavik
