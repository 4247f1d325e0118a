// The real platform wired from the environment (without starting the terminal).
#include "platform/linux/linux_platform.h"

#include <gtest/gtest.h>

#include "platform/linux/testing/temporary_drive.h"
#include "platform/testing/scoped_variable.h"

namespace tavik {
namespace {

// Builds the platform with NO_COLOR set, empty and absent, and checks that video mode, drive D and
// printer follow the environment. The variables are set before each platform is built, because its
// constructor reads them. All three rounds share one temporary directory, so the printer file
// grows by a page each time.
TEST(LinuxPlatform, SettingsReachTheServices) {
  TemporaryDrive scratch;  // only for its temporary directory
  scratch.MakeDirectory("Drive D/Menus");
  struct Case {
    const char* noColour;
    int mode;
    uint16_t segment;
  } cases[] = {{"1", 7, kMonochromeSegment}, {"", 3, kColourSegment}, {nullptr, 3, kColourSegment}};
  for (const Case& c : cases) {
    ScopedVariable noColour("NO_COLOR", c.noColour);
    ScopedVariable drive("TAVIK_DRIVE_D", (scratch.Root() + "/Drive D").c_str());
    // Set but empty, so that the page goes to the file even where lp is installed.
    ScopedVariable printer("TAVIK_PRINTER", "");
    ScopedVariable printerFile("TAVIK_PRINTER_FILE", (scratch.Root() + "/out.txt").c_str());
    LinuxPlatform real;
    Platform& services = real.Services();
    EXPECT_EQ(services.screen.VideoMode(), c.mode);
    EXPECT_EQ(services.memory.videoSegment, c.segment);

    EXPECT_EQ(services.directories.ChangeDirectory("d:\\menus"), 0);
    // Drives count from 0 for A, so 3 selects D.
    EXPECT_EQ(services.directories.SelectDisk(3), 0);
    EXPECT_EQ(services.directories.CurrentDirectoryText(), "D:\\Menus");

    FileHandle handle = -1;
    ASSERT_EQ(services.files.Open("LPT1", OpenMode::kWrite, handle), 0);
    EXPECT_EQ(services.files.Write(handle, "page\r\n"), 0);
    EXPECT_EQ(services.files.Close(handle), 0);
  }
  EXPECT_EQ(scratch.ReadFile("out.txt"), "page\r\npage\r\npage\r\n");
}

}  // namespace
}  // namespace tavik
