// The renderer driven by the fuzzer's bytes as the programs drive it (the
// frame script: text, short lines on coloured rows, scrolled regions,
// recolouring, cursor moves, resizes), its frames decoded by the screen
// oracle: after every frame the terminal must show, every cell and the
// cursor, what the frame meant. The first byte picks the output profile and
// the terminal's first size; each later byte is one choice of the script.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "platform/testing/frame_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  static const std::vector<tavik::OutputProfile> profiles = tavik::OutputProfiles();
  static const std::vector<tavik::TerminalSize> sizes = tavik::TerminalSizes();
  const tavik::OutputProfile& profile = profiles[data[0] % profiles.size()];
  tavik::TerminalSize first = sizes[(data[0] / profiles.size()) % sizes.size()];
  std::size_t at = 1;
  bool ran = false;  // the bytes have run out: the steps stop
  auto pick = [&](int n) {
    if (at >= size) {
      ran = true;
      return 0;
    }
    return data[at++] % n;
  };
  tavik::FrameScript script(profile, first, pick);
  while (!ran) {
    std::string failure = script.Step();
    if (!failure.empty()) {
      std::fprintf(stderr, "%s\n", failure.c_str());
      std::abort();
    }
  }
  return 0;
}
