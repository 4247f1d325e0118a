// Checks a frame log (see platform/linux/frame_log.h): its bytes are fed to
// the screen oracle in order, and after each frame the terminal must show
// the screen the frame was meant to show, every cell and the cursor, apart
// from the cells where a child's output may still stand.
#pragma once

#include <string>

namespace tavik {

struct FrameCheck {
  int frames = 0;       // frames compared
  int wrongFrames = 0;  // of them, those that showed something else
  std::string failure;  // the first wrong frame: where it differs, and its bytes
};

FrameCheck CheckFrameLog(const std::string& path);

}  // namespace tavik
