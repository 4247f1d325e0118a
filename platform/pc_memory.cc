// Start values of the PC's memory.
#include "platform/pc_memory.h"

namespace tavik {

void InitPcMemory(PcMemory& memory, bool monochrome) {
  memory.biosData.fill(0);
  memory.wide.fill(WideChar{});
  for (int i = 0; i < kVideoBytes; i += 2) {
    memory.video[static_cast<std::size_t>(i)] = ' ';
    memory.video[static_cast<std::size_t>(i) + 1] = 0x07;
  }
  memory.videoSegment = monochrome ? kMonochromeSegment : kColourSegment;
  // Equipment bits 4-5: 0x30 monochrome, 0x20 colour 80x25.
  memory.SetBiosWord(kBiosEquipment, monochrome ? 0x0030 : 0x0020);
  memory.SetBios(kBiosVideoMode, monochrome ? 7 : 3);
  memory.SetBiosWord(kBiosColumns, 80);
  // An active VGA: information byte not zero, bit 3 clear.
  memory.SetBios(kBiosEgaInfo, 0x60);
  memory.SetBios(kBiosEgaInfo + 1, 0x09);
  memory.SetBios(kBiosCursorStart, monochrome ? 11 : 6);
  memory.SetBios(kBiosCursorEnd, monochrome ? 12 : 7);
  memory.bellCount = 0;
}

}  // namespace tavik
