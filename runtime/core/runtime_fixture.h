// For the runtime's logic tests: a test platform and a fresh state record in
// menu mode, with the menu file of the test written into drive C:.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "platform/testing/test_platform.h"
#include "runtime/core/runtime_state.h"

namespace tavik::runtime {

class RuntimeFixture : public ::testing::Test {
 protected:
  RuntimeFixture() {
    state.menuMode = true;
    state.currentMenu = "MENU.MNU";
    state.topMenu = "MENU.MNU";
    state.homeDirectory = "C:\\";
    state.callerDirectory = "C:\\";
    DateTime now = pc.clock.Now();
    state.nowTime = state.lastRunTime = now.hour * 100 + now.minute;
  }

  // A menu file: `screenRows` screen lines "row N", then the item lines.
  static std::string MenuFile(std::string_view itemLines, int screenRows = 24) {
    std::string file;
    for (int row = 1; row <= screenRows; ++row) file += "row " + std::to_string(row) + "\r\n";
    file += itemLines;
    return file;
  }

  // Runs `run`; true when it ended by asking for a key the script did not have.
  template <typename Run>
  static bool RunsOutOfKeys(Run run) {
    try {
      run();
    } catch (const ScriptedKeyboard::OutOfKeys&) {
      return true;
    }
    return false;
  }

  // Runs `run` and gives the exit code it ended the program with (-1: it returned).
  template <typename Run>
  static int ExitCodeOf(Run run) {
    try {
      run();
    } catch (const ProgramEnded& ended) {
      return ended.code;
    }
    return -1;
  }

  // The demo's files (demo/ of the source tree) written into drive C:.
  void WriteDemoFiles() {
    for (const auto& entry :
         std::filesystem::directory_iterator(std::string(TAVIK_TEST_SOURCE_DIR) + "/demo")) {
      std::ifstream in(entry.path(), std::ios::binary);
      std::ostringstream bytes;
      bytes << in.rdbuf();
      pc.WriteFile(entry.path().filename().string(), bytes.str());
    }
  }

  // Drops the keys the script still has.
  void DropKeys() {
    while (!pc.keyboard.Empty()) pc.keyboard.ReadKey();
  }

  std::string Row(int row) const { return ScreenRow(pc.memory, row); }

  TestPlatform pc;
  Platform& platform = pc.Services();
  RuntimeState state{platform};
};

}  // namespace tavik::runtime
