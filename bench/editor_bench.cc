// The editor's costs: loading and saving a full buffer of 638 lines, opening
// a file far longer than the buffer (the read that decides the encoding from
// the kept lines beside the old one that read the whole file), and the bytes
// the terminal is sent for each character typed (a frame goes out each time
// the editor waits for a key, as the real front end does).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "editor/core/edit_loop.h"
#include "editor/core/editor_start.h"
#include "editor/core/editor_state.h"
#include "editor/core/moves.h"
#include "editor/core/text_buffer.h"
#include "platform/renderer.h"
#include "platform/testing/test_platform.h"
#include "platform/text_reader.h"

namespace tavik::editor {
namespace {

std::string FullFile() {
  std::string text;
  for (int i = 1; i <= kMaxLines; ++i) {
    std::string line =
        "Line " + std::to_string(i) + " of the text, with some words to fill it up  ";
    text += line.substr(0, static_cast<std::size_t>(20 + i % 59));
    text += "\r\n";
  }
  return text;
}

void BM_LoadText638Lines(benchmark::State& run) {
  TestPlatform test;
  test.WriteFile("BIG.MNU", FullFile());
  auto state = std::make_unique<EditorState>();
  state->fileName = "BIG.MNU";
  for (auto _ : run) {
    test.keyboard.Key(13);  // a full buffer asks before it is edited
    benchmark::DoNotOptimize(LoadText(*state, test.Services()));
  }
}
BENCHMARK(BM_LoadText638Lines);

// 1.2 million lines of 79 characters, as the pager benchmark's file (96 MB).
const std::string& LongFile() {
  static const std::string text = [] {
    std::string line(79, 'x');
    std::string all;
    all.reserve(1200000 * 81);
    for (int i = 0; i < 1200000; ++i) all += line + "\r\n";
    return all;
  }();
  return text;
}

// The reading of LoadText: the encoding found (0: from the whole file, as
// before; 1: from the lines kept), then the 638 lines read.
void BM_OpenLongFileRead(benchmark::State& run) {
  TestPlatform test;
  test.WriteFile("LONG.TXT", LongFile());
  for (auto _ : run) {
    FileHandle handle = -1;
    test.disk->Open("LONG.TXT", OpenMode::kRead, handle);
    TextReader reader(*test.disk, test.process);
    if (run.range(0) == 0)
      reader.Attach(handle);
    else
      reader.AttachDecidingFrom(handle, kMaxLines);
    for (int n = 1; n <= kMaxLines && !reader.AtEnd(); ++n)
      benchmark::DoNotOptimize(reader.ReadLineView(kMaxLineLength + 1));
    test.disk->Close(handle);
  }
}
BENCHMARK(BM_OpenLongFileRead)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// LoadText itself on that file, its question answered.
void BM_LoadTextLongFile(benchmark::State& run) {
  TestPlatform test;
  test.WriteFile("LONG.TXT", LongFile());
  auto state = std::make_unique<EditorState>();
  state->fileName = "LONG.TXT";
  for (auto _ : run) {
    test.keyboard.Key(13);
    benchmark::DoNotOptimize(LoadText(*state, test.Services()));
  }
}
BENCHMARK(BM_LoadTextLongFile)->Unit(benchmark::kMillisecond);

void BM_SaveText638Lines(benchmark::State& run) {
  TestPlatform test;
  test.WriteFile("BIG.MNU", FullFile());
  auto state = std::make_unique<EditorState>();
  state->fileName = "BIG.MNU";
  state->nameWithoutDrive = "BIG.MNU";
  test.keyboard.Key(13);
  LoadText(*state, test.Services());
  for (auto _ : run) {
    test.keyboard.Type("Y");
    SaveText(*state, test.Services());
  }
}
BENCHMARK(BM_SaveText638Lines);

// A keyboard that sends a frame, as the terminal front end does, each time
// the editor waits for a key that has not come yet, and keeps their sizes.
class FramingKeyboard : public Keyboard {
 public:
  FramingKeyboard(PcMemory& memory, ScriptedKeyboard& keys) : memory_(memory), keys_(keys) {}
  bool KeyPressed() override { return keys_.KeyPressed(); }
  uint8_t ReadKey() override {
    if (!keys_.KeyPressed())
      frames.push_back(RenderFrame(GridOfScreen(memory_), model_, {}).size());
    return keys_.ReadKey();
  }
  bool WaitForKey(int milliseconds) override { return keys_.WaitForKey(milliseconds); }

  std::vector<std::size_t> frames;

 private:
  PcMemory& memory_;
  ScriptedKeyboard& keys_;
  TerminalModel model_;
};

// Typing new text (argument 0: at the end of empty lines) and inserting into
// existing text (1: before the text of a line, which moves the rest of it).
void BM_TerminalBytesPerTypedCharacter(benchmark::State& run) {
  bool inserting = run.range(0) == 1;
  TestPlatform test;
  FramingKeyboard keyboard(test.memory, test.keyboard);
  Platform platform{test.memory, test.screen, keyboard,          test.clock,  *test.disk,
                    *test.disk,  *test.disk,  *test.interpreter, test.process};
  auto state = std::make_unique<EditorState>();
  state->fileName = "MENU.MNU";
  state->insertMode = true;
  constexpr int kTyped = 40;
  std::size_t bytes = 0;
  std::size_t characters = 0;
  for (auto _ : run) {
    run.PauseTiming();
    for (int i = 1; i <= 30; ++i)
      state->lines[static_cast<std::size_t>(i)] =
          Line::Cut(inserting ? "some text already on the line" : "");
    test.screen.ClearWindow();
    DrawLines(*state, platform, 1);
    platform.screen.GotoXY(1, 1);
    state->fullScreen = true;
    state->fieldWidth = 79;
    keyboard.frames.clear();
    // Home first: the frame before it shows the new page; the typing is
    // counted from the frame after it on.
    test.keyboard.Wait(1).Extended(0x47);
    for (int i = 0; i < kTyped; ++i) test.keyboard.Wait(1).Key(static_cast<uint8_t>('a' + i % 26));
    run.ResumeTiming();
    try {
      EditLoop(*state, platform);
    } catch (const ScriptedKeyboard::OutOfKeys&) {
    }
    for (std::size_t i = 2; i < keyboard.frames.size(); ++i) bytes += keyboard.frames[i];
    characters += keyboard.frames.size() - 2;
  }
  run.counters["bytes_per_character"] =
      static_cast<double>(bytes) / static_cast<double>(characters);
}
BENCHMARK(BM_TerminalBytesPerTypedCharacter)->Arg(0)->Arg(1);

}  // namespace
}  // namespace tavik::editor
