// The DOS view of the Linux file system: names, drives, current directories,
// errors, searches, devices and saving without loss.
#include "platform/linux/linux_disk.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <set>

#include "platform/dos_error.h"
#include "platform/linux/testing/small_filesystem.h"
#include "platform/linux/testing/temporary_drive.h"
#include "platform/testing/screen_dump.h"

namespace tavik {
namespace {

namespace fs = std::filesystem;

class LinuxDiskTest : public ::testing::Test {
 protected:
  LinuxDisk& Disk() { return *test.disk; }

  // Writes a whole file through the DOS services.
  int WriteThrough(std::string_view name, std::string_view bytes, bool replacement = false) {
    FileHandle handle = -1;
    int error = replacement ? Disk().CreateReplacement(name, handle) : Disk().Create(name, handle);
    if (error != 0) return error;
    EXPECT_EQ(Disk().Write(handle, bytes), 0);
    return Disk().Close(handle);
  }

  TemporaryDrive test;
};

// Names are code page 437 to the programs and UTF-8 on the disk: a typed
// name finds the file whose name has the same glyphs, a new name is made in
// UTF-8, and searches and directories list names in the code page.
TEST_F(LinuxDiskTest, NamesWithAccentsMeetTheirUtf8Entries) {
  test.WriteFile("caf\u00e9.txt", "coffee");
  test.WriteFile("Men\u00fcs/\u4e2d.txt", "");
  const std::string root = test.Root();
  struct Case {
    const char* dosName;
    std::string linuxPath;
  } cases[] = {
      {"caf\x82.txt", root + "/caf\u00e9.txt"},
      {"CAF\x82.TXT", root + "/caf\u00e9.txt"},
      {"caf\u00e9.txt", root + "/caf\u00e9.txt"},  // the Linux name itself
      {"MEN\x81S\\\u4e2d.TXT", root + "/Men\u00fcs/\u4e2d.txt"},
      {"NEU\x81.TXT", root + "/NEU\u00fc.TXT"},  // a new name; the case of a-z only counts
      {"Men\x81s\\Neu\x82", root + "/Men\u00fcs/Neu\u00e9"},
  };
  for (const Case& c : cases) EXPECT_EQ(Disk().LinuxPathOf(c.dosName), c.linuxPath) << c.dosName;

  FileHandle handle = -1;
  ASSERT_EQ(Disk().Open("CAF\x82.TXT", OpenMode::kRead, handle), 0);
  Disk().Close(handle);
  ASSERT_EQ(WriteThrough("R\x82SUM\x82.TXT", "new"), 0);
  EXPECT_EQ(test.ReadFile("R\u00e9SUM\u00e9.TXT"), "new");

  FoundFile found;
  std::vector<std::string> names;
  for (int error = Disk().FindFirst("*.TXT", 0, found); error == 0; error = Disk().FindNext(found))
    names.push_back(found.name);
  EXPECT_EQ(names, (std::vector<std::string>{"R\x82SUM\x82.TXT", "caf\x82.txt"}));
  names.clear();
  for (int error = Disk().FindFirst("MEN\x81S\\*.*", 0, found); error == 0;
       error = Disk().FindNext(found))
    names.push_back(found.name);
  EXPECT_EQ(names, (std::vector<std::string>{"\u4e2d.txt"}));  // no glyphs for it: as it is
  ASSERT_EQ(Disk().ChangeDirectory("men\x81s"), 0);
  std::string current;
  ASSERT_EQ(Disk().GetCurrentDirectory(0, current), 0);
  EXPECT_EQ(current, "Men\x81s");
  EXPECT_EQ(Disk().PcNameOf("caf\u00e9.txt"), "caf\x82.txt");
}

TEST_F(LinuxDiskTest, DosNamesFindLinuxEntries) {
  test.WriteFile("Menus/Main.MNU", "");
  test.WriteFile("DOCS/read.me", "");
  const std::string root = test.Root();
  struct Case {
    const char* dosName;
    std::string linuxPath;
  } cases[] = {
      {"C:\\MENUS\\MAIN.MNU", root + "/Menus/Main.MNU"},
      {"c:/menus/main.mnu", root + "/Menus/Main.MNU"},
      {"\\Menus/MAIN.mnu", root + "/Menus/Main.MNU"},
      {"menus\\main.mnu", root + "/Menus/Main.MNU"},
      {"C:MENUS\\.\\MAIN.MNU", root + "/Menus/Main.MNU"},
      // ".." stops at the drive's root: a name never leaves its drive
      {"MENUS\\..\\..\\..\\docs\\READ.ME", root + "/DOCS/read.me"},
      {"\\..\\..", root},
      // names that do not exist are taken as given below the entries that do
      {"menus\\New.Txt", root + "/Menus/New.Txt"},
      {"NOPE\\X", root + "/NOPE/X"},
      {"Z:\\MAIN.MNU", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Disk().LinuxPathOf(c.dosName), c.linuxPath) << c.dosName;
}

TEST_F(LinuxDiskTest, EachDriveKeepsItsOwnCurrentDirectory) {
  test.MakeDirectory("c/Menus");
  test.WriteFile("d/Work/Plan.txt", "plan");
  RecordingPrinter printer;
  LinuxDisk disk({{'C', test.Root() + "/c"}, {'d', test.Root() + "/d/"}}, printer, nullptr);
  ASSERT_TRUE(disk.SetCurrentFromLinuxPath(test.Root() + "/c"));

  EXPECT_EQ(disk.ChangeDirectory("menus"), 0);
  EXPECT_EQ(disk.ChangeDirectory("D:\\WORK"), 0);  // D: changes, C: stays current
  EXPECT_EQ(disk.CurrentDirectoryText(), "C:\\Menus");
  std::string path;
  EXPECT_EQ(disk.GetCurrentDirectory(4, path), 0);
  EXPECT_EQ(path, "Work");  // in its real case

  // A name on D: without a leading backslash starts from D:'s current directory.
  FileHandle handle = -1;
  ASSERT_EQ(disk.Open("D:plan.TXT", OpenMode::kRead, handle), 0);
  EXPECT_EQ(disk.Close(handle), 0);

  EXPECT_EQ(disk.SelectDisk(3), 0);
  EXPECT_EQ(disk.CurrentDrive(), 3);
  EXPECT_EQ(disk.CurrentDirectoryText(), "D:\\Work");
  EXPECT_EQ(disk.CurrentLinuxDirectory(), test.Root() + "/d/Work");
  ASSERT_EQ(disk.Open("PLAN.TXT", OpenMode::kRead, handle), 0);
  EXPECT_EQ(disk.Close(handle), 0);
  EXPECT_EQ(disk.GetCurrentDirectory(3, path), 0);
  EXPECT_EQ(path, "Menus");

  EXPECT_EQ(disk.ChangeDirectory("\\"), 0);
  EXPECT_EQ(disk.CurrentDirectoryText(), "D:\\");
  EXPECT_EQ(disk.ChangeDirectory(".."), 0);  // ".." at the root stays there
  EXPECT_EQ(disk.CurrentDirectoryText(), "D:\\");

  // Refusals leave everything as it was.
  EXPECT_EQ(disk.SelectDisk(5), dos::kInvalidDrive);
  EXPECT_EQ(disk.ChangeDirectory("NOWHERE"), dos::kPathNotFound);
  EXPECT_EQ(disk.ChangeDirectory("C:\\MENUS\\NOWHERE"), dos::kPathNotFound);
  EXPECT_EQ(disk.ChangeDirectory("E:\\"), dos::kInvalidDrive);
  EXPECT_EQ(disk.GetCurrentDirectory(5, path), dos::kInvalidDrive);
  EXPECT_EQ(disk.CurrentDirectoryText(), "D:\\");
  EXPECT_EQ(disk.GetCurrentDirectory(3, path), 0);
  EXPECT_EQ(path, "Menus");
}

TEST_F(LinuxDiskTest, StartingDirectoryBelongsToTheDeepestDrive) {
  test.MakeDirectory("d/Deep/Er");
  RecordingPrinter printer;
  LinuxDisk disk({{'C', "/"}, {'D', test.Root() + "/d"}, {'E', "/"}}, printer, nullptr);
  ASSERT_TRUE(disk.SetCurrentFromLinuxPath(test.Root() + "/d/Deep/Er"));
  EXPECT_EQ(disk.CurrentDirectoryText(), "D:\\Deep\\Er");
  ASSERT_TRUE(disk.SetCurrentFromLinuxPath(test.Root()));  // C: and E: both hold it: C: wins
  EXPECT_EQ(disk.CurrentDrive(), 2);
  // The same rule names a directory without making it current.
  EXPECT_EQ(disk.DosNameOf(test.Root() + "/d/Deep"), "D:\\Deep");
  EXPECT_EQ(disk.DosNameOf("/"), "C:\\");
  EXPECT_EQ(disk.DosNameOf(test.Root() + "/missing"), "");
  EXPECT_EQ(disk.CurrentDrive(), 2);
}

TEST_F(LinuxDiskTest, ANameInAnotherCaseReplacesThatFile) {
  test.WriteFile("Notes.Txt", "old");
  test.WriteFile("Saved.Txt", "old");
  EXPECT_EQ(WriteThrough("NOTES.TXT", "new"), 0);
  EXPECT_EQ(WriteThrough("saved.txt", "new", true), 0);
  EXPECT_EQ(WriteThrough("Fresh.TXT", "made"), 0);
  EXPECT_EQ(test.Entries(), (std::set<std::string>{"Notes.Txt", "Saved.Txt", "Fresh.TXT"}));
  EXPECT_EQ(test.ReadFile("Notes.Txt"), "new");
  EXPECT_EQ(test.ReadFile("Saved.Txt"), "new");
  EXPECT_EQ(test.ReadFile("Fresh.TXT"), "made");
  EXPECT_EQ(Disk().Delete("fresh.txt"), 0);
  EXPECT_FALSE(test.FileExists("Fresh.TXT"));
}

TEST_F(LinuxDiskTest, FailuresGiveTheirDosErrors) {
  test.WriteFile("FILE.TXT", "x");
  test.MakeDirectory("DIR");
  FileHandle handle = -1;
  struct Case {
    const char* name;
    int error;
  } opens[] = {
      {"MISSING.TXT", dos::kFileNotFound},  {"NODIR\\FILE.TXT", dos::kPathNotFound},
      {"FILE.TXT\\X", dos::kPathNotFound},  {"DIR", dos::kAccessDenied},
      {"Q:\\FILE.TXT", dos::kInvalidDrive}, {"C:\\", dos::kAccessDenied},
  };
  for (const Case& c : opens)
    EXPECT_EQ(Disk().Open(c.name, OpenMode::kRead, handle), c.error) << c.name;
  EXPECT_EQ(Disk().Create("NODIR\\NEW.TXT", handle), dos::kPathNotFound);
  EXPECT_EQ(Disk().Create("DIR", handle), dos::kAccessDenied);
  EXPECT_EQ(Disk().CreateReplacement("NODIR\\NEW.TXT", handle), dos::kPathNotFound);
  EXPECT_EQ(Disk().Delete("MISSING.TXT"), dos::kFileNotFound);
  EXPECT_EQ(Disk().Delete("DIR"), dos::kAccessDenied);

  ASSERT_EQ(Disk().Open("FILE.TXT", OpenMode::kRead, handle), 0);
  EXPECT_EQ(Disk().Write(handle, "y"), dos::kAccessDenied);
  EXPECT_EQ(Disk().Close(handle), 0);
  EXPECT_EQ(Disk().Close(handle), dos::kInvalidHandle);
  std::size_t count = 0;
  uint8_t byte[1];
  EXPECT_EQ(Disk().Read(handle, byte, count), dos::kInvalidHandle);
  EXPECT_EQ(test.ReadFile("FILE.TXT"), "x");
}

TEST_F(LinuxDiskTest, ReadsWritesAndSeeks) {
  test.WriteFile("DATA.BIN", "0123456789");
  FileHandle handle = -1;
  ASSERT_EQ(Disk().Open("data.bin", OpenMode::kReadWrite, handle), 0);
  int64_t position = 0;
  EXPECT_EQ(Disk().Seek(handle, -3, SeekFrom::kEnd, position), 0);
  EXPECT_EQ(position, 7);
  EXPECT_EQ(Disk().Write(handle, "\xB3\xC4"), 0);
  EXPECT_EQ(Disk().Seek(handle, 5, SeekFrom::kStart, position), 0);
  std::array<uint8_t, 16> buffer{};
  std::size_t count = 0;
  EXPECT_EQ(Disk().Read(handle, buffer, count), 0);
  EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + static_cast<long>(count)),
            "56\xB3\xC4"
            "9");
  EXPECT_EQ(Disk().Read(handle, buffer, count), 0);
  EXPECT_EQ(count, 0u);  // the end of the file
  EXPECT_EQ(Disk().Close(handle), 0);
}

TEST_F(LinuxDiskTest, FindMatchesMasksIgnoringCaseWithDosAttributes) {
  test.WriteFile("Menu.MNU", "12345");
  test.WriteFile("help.mnu", "");
  test.WriteFile("LOCKED.MNU", "");
  test.WriteFile("README", "");
  test.WriteFile(".hidden.mnu", "");
  test.WriteFile("Sub.mnu/INNER.MNU", "");
  chmod((test.Root() + "/LOCKED.MNU").c_str(), 0444);

  auto find = [&](std::string_view mask, uint8_t attributes) {
    std::vector<std::string> found;
    FoundFile file;
    for (int error = Disk().FindFirst(mask, attributes, file); error == 0;
         error = Disk().FindNext(file)) {
      found.push_back(file.name + ":" + std::to_string(file.attributes));
    }
    return found;
  };
  using Names = std::vector<std::string>;
  const uint8_t all = attribute::kHidden | attribute::kSystem | attribute::kDirectory;
  struct Case {
    const char* mask;
    uint8_t attributes;
    Names found;
  } cases[] = {
      {"*.MNU", 0, Names{"LOCKED.MNU:1", "Menu.MNU:0", "help.mnu:0"}},
      {"*.mnu", all,
       Names{".hidden.mnu:2", "LOCKED.MNU:1", "Menu.MNU:0", "Sub.mnu:16", "help.mnu:0"}},
      {"*.*", attribute::kDirectory,
       Names{"LOCKED.MNU:1", "Menu.MNU:0", "README:0", "Sub.mnu:16", "help.mnu:0"}},
      {"m???.mnu", 0, Names{"Menu.MNU:0"}},
      {"readme.*", 0, Names{"README:0"}},  // NAME.* finds a name without extension
      {"C:\\SUB.MNU\\*.MNU", 0, Names{"INNER.MNU:0"}},
      {"sub.mnu/", 0, Names{"INNER.MNU:0"}},
      {"*.TXT", all, Names{}},
  };
  for (const Case& c : cases) EXPECT_EQ(find(c.mask, c.attributes), c.found) << c.mask;

  FoundFile file;
  ASSERT_EQ(Disk().FindFirst("MENU.MNU", 0, file), 0);
  EXPECT_EQ(file.size, 5u);
  EXPECT_EQ(Disk().FindNext(file), dos::kNoMoreFiles);
  EXPECT_EQ(Disk().FindFirst("*.TXT", 0, file), dos::kNoMoreFiles);
  EXPECT_EQ(Disk().FindFirst("NODIR\\*.*", 0, file), dos::kPathNotFound);
  EXPECT_EQ(Disk().FindFirst("Q:*.*", 0, file), dos::kInvalidDrive);
}

TEST_F(LinuxDiskTest, DevicesAreTheScreenThePrinterAndNothing) {
  test.screen.GotoXY(5, 3);
  FileHandle con = -1, lpt = -1, prn = -1, nul = -1;
  // Opening a device never fails, in any mode, on any drive or directory.
  ASSERT_EQ(Disk().Open("con", OpenMode::kWrite, con), 0);
  ASSERT_EQ(Disk().Create("LPT1:", lpt), 0);
  ASSERT_EQ(Disk().Open("C:\\NODIR\\PRN", OpenMode::kReadWrite, prn), 0);
  ASSERT_EQ(Disk().CreateReplacement("nul", nul), 0);

  EXPECT_EQ(Disk().Write(con, "Hi\r\nthere"), 0);
  EXPECT_EQ(ScreenRow(test.memory, 3), "    Hi");
  EXPECT_EQ(ScreenRow(test.memory, 4), "there");

  EXPECT_EQ(Disk().Write(lpt, "one "), 0);
  EXPECT_EQ(Disk().Write(prn, "other"), 0);
  EXPECT_EQ(Disk().Write(lpt, "document\f"), 0);
  EXPECT_TRUE(test.printer.Documents().empty());  // handed on only when closed
  EXPECT_EQ(Disk().Close(lpt), 0);
  EXPECT_EQ(Disk().Close(prn), 0);
  EXPECT_EQ(test.printer.Documents(), (std::vector<std::string>{"one document\f", "other"}));

  EXPECT_EQ(Disk().Write(nul, "gone"), 0);
  std::size_t count = 1;
  uint8_t byte[1];
  EXPECT_EQ(Disk().Read(nul, byte, count), 0);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(Disk().Close(nul), 0);
  EXPECT_EQ(Disk().Close(con), 0);
  EXPECT_TRUE(test.Entries().empty());  // no file was made for any device
}

TEST_F(LinuxDiskTest, ReplacementKeepsTheOldFileUntilItIsClosed) {
  test.WriteFile("SAVE.TXT", "old text");
  chmod((test.Root() + "/SAVE.TXT").c_str(), 0640);
  FileHandle handle = -1;
  ASSERT_EQ(Disk().CreateReplacement("save.txt", handle), 0);
  EXPECT_EQ(Disk().Write(handle, "new"), 0);
  EXPECT_EQ(test.ReadFile("SAVE.TXT"), "old text");
  EXPECT_EQ(Disk().Close(handle), 0);
  EXPECT_EQ(test.ReadFile("SAVE.TXT"), "new");
  struct stat info;
  ASSERT_EQ(stat((test.Root() + "/SAVE.TXT").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);

  // An abandoned replacement leaves the old file and no trace of itself.
  ASSERT_EQ(Disk().CreateReplacement("SAVE.TXT", handle), 0);
  EXPECT_EQ(Disk().Write(handle, "lost"), 0);
  Disk().AbandonReplacement(handle);
  EXPECT_EQ(test.ReadFile("SAVE.TXT"), "new");
  EXPECT_EQ(test.Entries(), std::set<std::string>{"SAVE.TXT"});

  // Nor do replacements still open when the program ends.
  FileHandle second = -1;
  ASSERT_EQ(Disk().CreateReplacement("SAVE.TXT", handle), 0);
  ASSERT_EQ(Disk().CreateReplacement("NEW.TXT", second), 0);
  EXPECT_EQ(Disk().Write(handle, "lost"), 0);
  Disk().AbandonOpenReplacements();
  EXPECT_EQ(Disk().Close(handle), dos::kInvalidHandle);
  EXPECT_EQ(test.ReadFile("SAVE.TXT"), "new");
  EXPECT_EQ(test.Entries(), std::set<std::string>{"SAVE.TXT"});

  // A replacement left open when the disk goes leaves no trace either.
  {
    RecordingPrinter printer;
    LinuxDisk other({{'C', test.Root()}}, printer, nullptr);
    ASSERT_EQ(other.CreateReplacement("C:\\SAVE.TXT", handle), 0);
  }
  EXPECT_EQ(test.Entries(), std::set<std::string>{"SAVE.TXT"});
}

TEST_F(LinuxDiskTest, ReplacementThroughALinkReplacesTheFileItNames) {
  test.WriteFile("real/TARGET.TXT", "old");
  ASSERT_EQ(symlink("real/TARGET.TXT", (test.Root() + "/LINK.TXT").c_str()), 0);
  EXPECT_EQ(WriteThrough("link.txt", "new", true), 0);
  EXPECT_TRUE(fs::is_symlink(fs::path(test.Root()) / "LINK.TXT"));
  EXPECT_EQ(test.ReadFile("real/TARGET.TXT"), "new");
  EXPECT_EQ(test.Entries("real"), std::set<std::string>{"TARGET.TXT"});
}

// A save keeps what makes the file the one it is: every name of a file with
// hard links shows the new text, and a file of another owner, or of a group
// the saving user is not in, keeps its owner and group (the file is then
// written in place, as the new file could not be given them).
TEST_F(LinuxDiskTest, ReplacementKeepsHardLinksOwnerAndGroup) {
  const std::string root = test.Root();
  test.WriteFile("SHARED.TXT", "old");
  ASSERT_EQ(link((root + "/SHARED.TXT").c_str(), (root + "/OTHER.TXT").c_str()), 0);
  EXPECT_EQ(WriteThrough("shared.txt", "new text", true), 0);
  EXPECT_EQ(test.ReadFile("OTHER.TXT"), "new text");
  EXPECT_EQ(test.Entries(), (std::set<std::string>{"OTHER.TXT", "SHARED.TXT"}));

  if (geteuid() != 0) GTEST_SKIP() << "needs root to make files of other owners";
  constexpr uid_t kOwner = 64001, kSaver = 64002;
  constexpr gid_t kGroup = 64001, kSaverGroup = 64002;
  ASSERT_EQ(chmod(root.c_str(), 0777), 0);
  struct OwnerCase {
    const char* name;
    uid_t owner;
    gid_t group;
  } cases[] = {
      {"THEIRS.TXT", kOwner, kGroup},     // another user's file, others may write it
      {"MINE.TXT", kSaver, kGroup},       // the saver's own, of a group the saver is not in
      {"OURS.TXT", kSaver, kSaverGroup},  // the saver's own: replaced as usual
  };
  for (const OwnerCase& c : cases) {
    std::string path = root + "/" + c.name;
    test.WriteFile(c.name, "old");
    ASSERT_EQ(chown(path.c_str(), c.owner, c.group), 0);
    ASSERT_EQ(chmod(path.c_str(), 0666), 0);
    struct stat before {};
    ASSERT_EQ(stat(path.c_str(), &before), 0);
    pid_t child = fork();
    if (child == 0) {
      if (setgroups(0, nullptr) != 0 || setgid(kSaverGroup) != 0 || setuid(kSaver) != 0) _exit(100);
      RecordingPrinter printer;
      LinuxDisk disk({{'C', root}}, printer, nullptr);
      FileHandle handle = -1;
      int error = disk.CreateReplacement(std::string("C:\\") + c.name, handle);
      if (error == 0 && (error = disk.Write(handle, "saved")) == 0) error = disk.Close(handle);
      _exit(error);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.name << " " << status;
    struct stat after {};
    ASSERT_EQ(stat(path.c_str(), &after), 0);
    EXPECT_EQ(test.ReadFile(c.name), "saved") << c.name;
    EXPECT_EQ(after.st_uid, c.owner) << c.name;
    EXPECT_EQ(after.st_gid, c.group) << c.name;
    EXPECT_EQ(after.st_mode & 07777, 0666u) << c.name;
  }
  EXPECT_EQ(test.Entries().size(), 5u) << "no temporary file is left";
}

// A stamp tells whether a file is as it was: untouched it stays, written
// over in place or replaced by another file it changes.
TEST_F(LinuxDiskTest, AStampChangesWithEveryWriteOfTheFile) {
  test.WriteFile("DOC.TXT", "first");
  FileStamp read, again;
  ASSERT_EQ(Disk().StampOf("doc.txt", read), 0);
  ASSERT_EQ(Disk().StampOf("DOC.TXT", again), 0);
  EXPECT_EQ(read, again);
  EXPECT_EQ(read.size, 5);
  // Another file of the same size put in its place; then a write in place of
  // the same length, which only moves its time.
  test.WriteFile("NEW.TXT", "other");
  ASSERT_EQ(rename((test.Root() + "/NEW.TXT").c_str(), (test.Root() + "/DOC.TXT").c_str()), 0);
  ASSERT_EQ(Disk().StampOf("DOC.TXT", again), 0);
  EXPECT_NE(read, again);
  read = again;
  struct timespec later[2] = {{0, UTIME_OMIT}, {again.written / 1000000000 + 1, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, (test.Root() + "/DOC.TXT").c_str(), later, 0), 0);
  ASSERT_EQ(Disk().StampOf("DOC.TXT", again), 0);
  EXPECT_NE(read, again);
  EXPECT_EQ(Disk().StampOf("GONE.TXT", again), dos::kFileNotFound);
  EXPECT_EQ(Disk().StampOf("CON", again), dos::kInvalidFunction);
}

TEST_F(LinuxDiskTest, AReadOnlyFileIsNeverWritten) {
  test.WriteFile("LOCKED.TXT", "keep");
  chmod((test.Root() + "/LOCKED.TXT").c_str(), 0444);
  FileHandle handle = -1;
  EXPECT_EQ(Disk().CreateReplacement("locked.txt", handle), dos::kAccessDenied);
  EXPECT_EQ(Disk().Create("LOCKED.TXT", handle), dos::kAccessDenied);
  EXPECT_EQ(Disk().Open("LOCKED.TXT", OpenMode::kWrite, handle), dos::kAccessDenied);
  EXPECT_EQ(Disk().Open("LOCKED.TXT", OpenMode::kReadWrite, handle), dos::kAccessDenied);
  EXPECT_EQ(test.ReadFile("LOCKED.TXT"), "keep");
  ASSERT_EQ(Disk().Open("LOCKED.TXT", OpenMode::kRead, handle), 0);
  EXPECT_EQ(Disk().Close(handle), 0);
}

TEST_F(LinuxDiskTest, OnlyRegularFilesAreOpened) {
  const std::string root = test.Root();
  ASSERT_EQ(symlink("/dev/zero", (root + "/ZERO.HLP").c_str()), 0);
  ASSERT_EQ(mkfifo((root + "/PIPE.HLP").c_str(), 0644), 0);
  // Each would hang: /dev/zero's reads never end, a FIFO's open waits for a writer.
  for (const char* name : {"zero.hlp", "PIPE.HLP"}) {
    FileHandle handle = -1;
    EXPECT_EQ(Disk().Open(name, OpenMode::kRead, handle), dos::kAccessDenied) << name;
    EXPECT_EQ(Disk().Open(name, OpenMode::kWrite, handle), dos::kAccessDenied) << name;
    EXPECT_EQ(Disk().Create(name, handle), dos::kAccessDenied) << name;
    EXPECT_EQ(Disk().CreateReplacement(name, handle), dos::kAccessDenied) << name;
  }
  EXPECT_TRUE(fs::is_fifo(root + "/PIPE.HLP"));
  EXPECT_EQ(fs::read_symlink(root + "/ZERO.HLP"), "/dev/zero");
  EXPECT_EQ(test.Entries(), (std::set<std::string>{"PIPE.HLP", "ZERO.HLP"}));
  FileHandle nul = -1;
  ASSERT_EQ(Disk().Open("NUL", OpenMode::kRead, nul), 0);
  EXPECT_EQ(Disk().Close(nul), 0);
}

TEST_F(LinuxDiskTest, ReadingAndWritingCallTheLongWorkStep) {
  test.WriteFile("BIG.TXT", std::string(3000, 'x'));
  int steps = 0;
  Disk().SetLongWorkStep([&steps] { ++steps; });
  FileHandle handle = -1;
  ASSERT_EQ(Disk().Open("BIG.TXT", OpenMode::kRead, handle), 0);
  uint8_t buffer[512];
  std::size_t count = 1;
  while (count > 0) ASSERT_EQ(Disk().Read(handle, buffer, count), 0);
  EXPECT_EQ(steps, 7);  // six parts and the end
  EXPECT_EQ(Disk().Close(handle), 0);
  EXPECT_EQ(WriteThrough("OUT.TXT", "x"), 0);
  EXPECT_EQ(steps, 8);
}

// The save that must not cut the old file: a disk of four pages and four
// entries, the old file on two of them, the rest filled.
TEST_F(LinuxDiskTest, AFullDiskLeavesTheOldFileWhole) {
  SmallFilesystem small(test.Root() + "/SMALL", "size=16k,nr_inodes=4");
  if (!small.Mounted()) GTEST_SKIP() << small.Reason();
  std::string old;
  for (int i = 0; old.size() < 4106; ++i) old += "old line " + std::to_string(i) + "\r\n";
  old.resize(4106);
  test.WriteFile("SMALL/OLD.TXT", old);
  ASSERT_TRUE(FillFilesystem(test.Root() + "/SMALL/FILL"));
  auto save = [this](std::string_view text) {
    FileHandle handle = -1;
    int error = Disk().CreateReplacement("SMALL\\OLD.TXT", handle);
    if (error != 0) return error;
    if ((error = Disk().Write(handle, text)) != 0) {
      Disk().AbandonReplacement(handle);
      return error;
    }
    return Disk().Close(handle);
  };
  // A replacement can be made beside it, but its text finds no room.
  EXPECT_EQ(save(std::string(5000, 'n')), dos::kDiskFull);
  EXPECT_EQ(test.ReadFile("SMALL/OLD.TXT"), old);
  EXPECT_EQ(test.Entries("SMALL"), (std::set<std::string>{"FILL", "OLD.TXT"}));

  // With no entry left the file is written in place, and only when the
  // space for the whole new text could be reserved first.
  test.WriteFile("SMALL/LAST", "");
  EXPECT_EQ(save(std::string(9000, 'n')), dos::kDiskFull);
  EXPECT_EQ(test.ReadFile("SMALL/OLD.TXT"), old);
  std::string fits(8000, 'f');
  EXPECT_EQ(save(fits), 0);
  EXPECT_EQ(test.ReadFile("SMALL/OLD.TXT"), fits);
  EXPECT_EQ(save("short\r\n"), 0);
  EXPECT_EQ(test.ReadFile("SMALL/OLD.TXT"), "short\r\n");
  EXPECT_EQ(test.Entries("SMALL"), (std::set<std::string>{"FILL", "LAST", "OLD.TXT"}));
}

// The save of the fault: a directory the user may not write, so the file is
// written in place, on a full disk. Run as a user other than root, who may
// write the file but not its directory.
TEST_F(LinuxDiskTest, WrittenInPlaceOnlyWhenTheSpaceIsReserved) {
  SmallFilesystem small(test.Root() + "/SMALL", "size=16k,mode=0755");
  if (!small.Mounted()) GTEST_SKIP() << small.Reason();
  const std::string old(4106, 'o');
  test.WriteFile("SMALL/OLD.TXT", old);
  ASSERT_EQ(chmod((test.Root() + "/SMALL/OLD.TXT").c_str(), 0666), 0);
  ASSERT_EQ(chmod(test.Root().c_str(), 0755), 0);
  ASSERT_TRUE(FillFilesystem(test.Root() + "/SMALL/FILL"));
  // The exit code of a child that saves `text` as nobody: the DOS error, or 0.
  auto saveAsNobody = [this](const std::string& text) {
    pid_t child = fork();
    if (child == 0) {
      if (setgid(65534) != 0 || setuid(65534) != 0) _exit(100);
      RecordingPrinter printer;
      LinuxDisk disk({{'C', test.Root()}}, printer, nullptr);
      FileHandle handle = -1;
      int error = disk.CreateReplacement("C:\\SMALL\\OLD.TXT", handle);
      if (error == 0 && (error = disk.Write(handle, text)) == 0) error = disk.Close(handle);
      _exit(error);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  EXPECT_EQ(saveAsNobody(std::string(9000, 'n')), dos::kDiskFull);
  EXPECT_EQ(test.ReadFile("SMALL/OLD.TXT"), old);
  EXPECT_EQ(saveAsNobody(std::string(4200, 'f')), 0);
  EXPECT_EQ(test.ReadFile("SMALL/OLD.TXT"), std::string(4200, 'f'));
  EXPECT_EQ(test.Entries("SMALL"), (std::set<std::string>{"FILL", "OLD.TXT"}));
}

}  // namespace
}  // namespace tavik
