// The key decoder fed terminal bytes and the passing of time. The input is
// the bytes as they arrive; 0xFF N is N milliseconds of quiet (0xFF 0xFF the
// byte 0xFF itself). Once the Esc timeout has passed, nothing may still be
// held, and every key must be one the PC can have.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/key_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  tavik::KeyDecoder decoder;
  auto check = [](const tavik::PcKey& key) {
    // An extended key has its scan code; a character has none.
    if (key.character == 0 && key.scanCode == 0) std::abort();
    if (key.character != 0 && key.scanCode != 0) std::abort();
  };
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0xFF && i + 1 < size && data[i + 1] != 0xFF) {
      decoder.Timeout(data[++i]);
    } else {
      if (data[i] == 0xFF && i + 1 < size) ++i;
      decoder.Add(data[i]);
    }
    int left = decoder.MillisecondsUntilTimeout();
    if (left < 0 || left > tavik::kEscapeTimeoutMs) std::abort();
    while (auto key = decoder.NextKey()) check(*key);
  }
  decoder.Timeout(tavik::kEscapeTimeoutMs);
  while (auto key = decoder.NextKey()) check(*key);
  if (decoder.Pending()) std::abort();
  return 0;
}
