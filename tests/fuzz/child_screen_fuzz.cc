// Help mode's model of a hosted program's screen fed hostile output. The
// input: the screen's size (two bytes), then the program's output, in which
// 0xFE N cuts the stream into a chunk there for the second model (N 0: also
// a resize to the size of the next two bytes, and a pop-up). Both models get
// the same bytes, one cut and one whole between the resizes; they must end
// with the same cells, cursor and modes; no pop-up's bytes may carry a
// sequence of more than 16 parameters, and an unguarded libvterm must take
// them. libFuzzer's timeout finds a model that hangs.
#include <vterm.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/linux/child_screen.h"
#include "platform/linux/screen_stream.h"
#include "platform/pc_memory.h"

namespace {

void RequireBounded(const std::string& bytes) {
  int most = tavik::MostParametersOf(bytes);
  if (most > tavik::kMostModelParameters) {
    std::fprintf(stderr, "a sequence of %d parameters\n", most);
    std::abort();
  }
}

// What a pop-up does with the model: video memory, the modes, a repaint of
// part of the screen and of all of it; each fed to a bare libvterm too.
void PopUp(const tavik::ChildScreen& model, uint8_t pattern) {
  tavik::PcMemory memory;
  tavik::InitPcMemory(memory, false);
  model.FillVideoMemory(memory);
  std::vector<uint8_t> touched(static_cast<std::size_t>(model.Columns() * model.Rows()));
  for (std::size_t i = 0; i < touched.size(); ++i) touched[i] = (i * 7 + pattern) % 5 == 0;
  std::string bytes = model.PopupModes() + model.Paint(touched, model.Columns()) + model.Restore();
  RequireBounded(bytes);
  VTerm* bare = vterm_new(model.Rows(), model.Columns());
  vterm_set_utf8(bare, 1);
  vterm_screen_reset(vterm_obtain_screen(bare), 1);
  vterm_input_write(bare, bytes.data(), bytes.size());
  vterm_free(bare);
}

int Size(uint8_t byte, int most) { return 1 + byte % most; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  int rows = Size(data[0], 60), columns = Size(data[1], 200);
  tavik::ChildScreen whole(rows, columns), cut(rows, columns);
  std::string all, chunk;
  auto compare = [&] {
    if (whole.Restore() != cut.Restore() || whole.MidSequence() != cut.MidSequence()) {
      std::fprintf(stderr, "the cut stream gave another screen\n");
      std::abort();
    }
  };
  for (std::size_t i = 2; i < size; ++i) {
    if (data[i] != 0xFE || i + 1 >= size) {
      all += static_cast<char>(data[i]);
      chunk += static_cast<char>(data[i]);
      continue;
    }
    cut.Feed(chunk);
    chunk.clear();
    if (data[++i] != 0 || i + 2 >= size) continue;
    whole.Feed(all);
    all.clear();
    compare();
    PopUp(whole, data[i + 1]);
    rows = Size(data[i + 1], 60);
    columns = Size(data[i + 2], 200);
    i += 2;
    whole.Resize(rows, columns);
    cut.Resize(rows, columns);
  }
  whole.Feed(all);
  cut.Feed(chunk);
  compare();
  PopUp(whole, 0);
  return 0;
}
