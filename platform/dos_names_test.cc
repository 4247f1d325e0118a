// DOS names taken apart, masks, devices and errno values.
#include "platform/dos_names.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace tavik {
namespace {

TEST(DosNames, PathsAreTakenApartFromTheCurrentDirectory) {
  // E has no entry here, so the "E:" case starts from the root, while "d:y" picks up X from D.
  const std::map<char, std::vector<std::string>> current = {{'C', {"MENUS", "Old"}}, {'D', {"X"}}};
  using Parts = std::vector<std::string>;
  struct Case {
    const char* name;
    char drive;
    Parts parts;
  } cases[] = {
      {"A.HLP", 'C', Parts{"MENUS", "Old", "A.HLP"}},
      {"..\\HELP/./A.HLP", 'C', Parts{"MENUS", "HELP", "A.HLP"}},
      {"\\A.HLP", 'C', Parts{"A.HLP"}},
      {"d:y", 'D', Parts{"X", "y"}},
      {"E:\\..\\..", 'E', Parts{}},
      {"", 'C', Parts{"MENUS", "Old"}},
  };
  for (const Case& c : cases) {
    // The current drive is C throughout; another drive in the result can only come from the name
    // itself.
    DosPath path = ParseDosName(c.name, 'C', current);
    EXPECT_EQ(path.drive, c.drive) << c.name;
    EXPECT_EQ(path.parts, c.parts) << c.name;
  }
}

TEST(DosNames, MasksAndDevices) {
  // The two "README.*" rows take different routes: "README.TXT" matches directly, "readme" only
  // once ".*" is dropped. "AxxBxB" needs the star to stretch past the first B.
  struct Case {
    const char* mask;
    const char* name;
    bool matches;
  } cases[] = {
      {"*.MNU", "menu.mnu", true},  {"M???.MNU", "Menu.MNU", true},   {"M???.MNU", "Me.MNU", false},
      {"README.*", "readme", true}, {"README.*", "README.TXT", true}, {"A*B", "AxxBxB", true},
      {"A*B", "AxxBx", false},      {"*", ".hidden", true},           {"\x82*", "\x82T", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MaskMatches(c.mask, c.name), c.matches) << c.mask << " " << c.name;

  EXPECT_EQ(DeviceNamed("con"), DosDevice::kConsole);
  EXPECT_EQ(DeviceNamed("LPT1:"), DosDevice::kPrinter);
  // The name alone decides; no directory is looked up.
  EXPECT_EQ(DeviceNamed("C:\\NODIR\\PRN"), DosDevice::kPrinter);
  // An extension makes it an ordinary file name here.
  EXPECT_EQ(DeviceNamed("NUL.TXT"), DosDevice::kNone);
  EXPECT_EQ(DeviceNamed("CONFIG"), DosDevice::kNone);
}

TEST(DosErrorOf, MapsErrnoValues) {
  // Expected codes are plain numbers, not the dos:: constants, so a changed constant fails the
  // test too. EPROTO stands for the values the switch does not list.
  struct Case {
    int errnoValue;
    int error;
  } cases[] = {
      {0, 0},      {ENOENT, 2},  {ENOTDIR, 3}, {ENAMETOOLONG, 3}, {EMFILE, 4}, {ENFILE, 4},
      {EACCES, 5}, {EPERM, 5},   {EROFS, 5},   {EISDIR, 5},       {EBADF, 6},  {ENOMEM, 8},
      {EXDEV, 17}, {ENOSPC, 39}, {EDQUOT, 39}, {EFBIG, 39},       {EIO, 30},   {EPROTO, 31},
  };
  for (const Case& c : cases) EXPECT_EQ(DosErrorOf(c.errnoValue), c.error) << c.errnoValue;
}

}  // namespace
}  // namespace tavik
