// The frame log and its check: a frame that shows what it meant passes, one
// that leaves a blank in the wrong colour is told with its row and bytes,
// cells a child's output may still cover are not compared, and a record cut
// short by a killed program is left out.
#include "platform/linux/frame_log.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/linux/testing/frame_check.h"
#include "platform/linux/testing/temporary_drive.h"
#include "platform/testing/scoped_variable.h"

namespace tavik {
namespace {

std::string LogPath(const TemporaryDrive& drive) {
  return drive.Root() + "/frames." + std::to_string(getpid());
}

CellGrid GreyRow() {
  CellGrid grid;
  for (int row = 1; row <= 2; ++row)
    for (int column = 1; column <= 80; ++column) grid.At(row, column) = {' ', 0x70};
  grid.At(1, 1) = {'S', 0x70};
  grid.cursorVisible = false;
  return grid;
}

TEST(FrameLog, TheCheckFindsTheFrameThatShowsSomethingElse) {
  TemporaryDrive drive;
  ScopedVariable variable("TAVIK_FRAME_LOG", drive.Root().c_str());
  RenderOptions options;
  CellGrid grid = GreyRow();
  TerminalModel model;
  {
    auto log = FrameLog::FromEnvironment(options);
    ASSERT_TRUE(log);
    log->Size(80, 25);
    log->Bytes(RenderFrame(grid, model, options));
    log->Frame(grid, model);  // right
    grid.At(2, 5) = {'x', 0x1E};
    log->Bytes("\x1b[2;5H\x1b[93;44mx\x1b[37;40;7m\x1b[K");  // and an erase under reverse video
    log->Frame(grid, model);
  }
  FrameCheck check = CheckFrameLog(LogPath(drive));
  EXPECT_EQ(check.frames, 2);
  EXPECT_EQ(check.wrongFrames, 1);
  EXPECT_NE(check.failure.find("frame 2 on a 80x25 terminal"), std::string::npos) << check.failure;
  EXPECT_NE(check.failure.find("row 2: 75 cells differ, columns 6-80"), std::string::npos)
      << check.failure;
  EXPECT_NE(check.failure.find("\\e[2;5H\\e[93;44mx"), std::string::npos) << check.failure;

  // The same bytes where a child's output may still show are not the program's to check.
  std::ofstream(LogPath(drive), std::ios::trunc);  // a fresh log
  {
    auto log = FrameLog::FromEnvironment(options);
    TerminalModel fresh;
    CellGrid screen = GreyRow();
    log->Size(80, 25);
    log->Bytes(RenderFrame(screen, fresh, options));
    log->Bytes("\x1b[2;1Hchild output");
    log->Forget();
    AssumeShown(screen, fresh);
    log->Frame(screen, fresh);
    // Cut short, as a killed program leaves it.
    log->Bytes("\x1b[5;5H");
  }
  std::filesystem::resize_file(LogPath(drive), std::filesystem::file_size(LogPath(drive)) - 3);
  check = CheckFrameLog(LogPath(drive));
  EXPECT_EQ(check.frames, 1);
  EXPECT_EQ(check.wrongFrames, 0) << check.failure;
}

// The characters cells hold beside their bytes are logged with the frame:
// the check sees a wide character and a Polish letter as meant, and a frame
// that sent the stand-in instead as wrong.
TEST(FrameLog, KeepsTheCharactersBesideTheBytes) {
  TemporaryDrive drive;
  ScopedVariable variable("TAVIK_FRAME_LOG", drive.Root().c_str());
  RenderOptions options;
  CellGrid grid = GreyRow();
  grid.At(1, 3) = {'?', 0x70, WideChar::Of(WideChar::Kind::kWide, "\u65e5")};
  grid.At(1, 4) = {'?', 0x70, WideChar::SecondHalf()};
  grid.At(1, 5) = {'?', 0x70, WideChar::Of(WideChar::Kind::kNarrow, "\u0142")};
  TerminalModel model;
  {
    auto log = FrameLog::FromEnvironment(options);
    log->Size(80, 25);
    log->Bytes(RenderFrame(grid, model, options));
    log->Frame(grid, model);
    grid.At(2, 1) = {'?', 0x70, WideChar::Of(WideChar::Kind::kNarrow, "\u0436")};
    log->Bytes("\x1b[2;1H\x1b[30;47m?");  // the stand-in, not the letter
    log->Frame(grid, model);
  }
  std::vector<frame_log::Record> records = ReadFrameLog(LogPath(drive));
  ASSERT_EQ(records.size(), 6u);
  const auto& logged = std::get<frame_log::Frame>(records[3]).view;
  EXPECT_EQ(logged.At(1, 3).wide, grid.At(1, 3).wide);
  EXPECT_EQ(logged.At(1, 5).wide.Utf8(), "\u0142");
  FrameCheck check = CheckFrameLog(LogPath(drive));
  EXPECT_EQ(check.frames, 2);
  EXPECT_EQ(check.wrongFrames, 1) << check.failure;
  EXPECT_NE(check.failure.find("frame 2"), std::string::npos) << check.failure;
}

TEST(FrameLog, NothingIsLoggedUnlessAskedFor) {
  ScopedVariable variable("TAVIK_FRAME_LOG", nullptr);
  EXPECT_FALSE(FrameLog::FromEnvironment(RenderOptions{}));
}

}  // namespace
}  // namespace tavik
