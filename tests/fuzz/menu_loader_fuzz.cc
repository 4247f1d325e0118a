// The runtime from start-up on: the input is a menu file, then a NUL byte,
// then the keys typed at it (a few hundred at most; 0 and a scan code make an
// extended key). The menu file is also the sub-menu SUB.MNU, beside a help
// screen. Any end of the program is fine; a crash, a sanitizer report or a
// run that never asks for its next key is a fault.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/testing/test_platform.h"
#include "runtime/core/runtime_state.h"
#include "runtime/core/startup.h"

namespace {

constexpr std::size_t kMostKeys = 400;

std::string HelpScreen() {
  std::string text;
  for (int n = 1; n <= 40; ++n) text += "help line " + std::to_string(n) + "\r\n";
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::size_t split = input.find('\0');
  std::string_view menu = input.substr(0, split);
  std::string_view keys =
      split == std::string_view::npos ? std::string_view() : input.substr(split + 1, kMostKeys);

  tavik::TestPlatform pc;
  pc.WriteFile("MENU.MNU", menu);
  pc.WriteFile("SUB.MNU", menu);
  pc.WriteFile("HELP.HLP", HelpScreen());
  pc.keyboard.Type(keys);
  tavik::Platform& platform = pc.Services();
  tavik::runtime::RuntimeState state{platform};
  try {
    tavik::runtime::StartTavik(state, platform, "M");
  } catch (const tavik::ScriptedKeyboard::OutOfKeys&) {
  } catch (const tavik::ProgramEnded&) {
  }
  return 0;
}
