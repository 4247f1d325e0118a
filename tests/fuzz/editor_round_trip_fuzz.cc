// The editor's load and save: a file is loaded and saved, and the file that
// save wrote is loaded and saved again. The second save must write the same
// bytes as the first: what a save writes, a load reads back whole. And the
// first save changes no line it read whole but for the blanks it ends with:
// each line it wrote is the file's own line, or that line without some of
// its trailing blanks, in the same place.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "editor/core/editor_state.h"
#include "editor/core/text_buffer.h"
#include "platform/testing/test_platform.h"
#include "platform/text_reader.h"

namespace {

// Loads TEXT.MNU and saves it under its name; false when no text was loaded.
// Enter answers the questions of the load (too big, long lines), Y those of
// the save ("Save as", and writing cut lines over the file).
bool LoadAndSave(tavik::TestPlatform& pc) {
  auto state = std::make_unique<tavik::editor::EditorState>();
  state->fileName = "TEXT.MNU";
  state->nameWithoutDrive = "TEXT.MNU";
  state->statusName = "TEXT.MNU";
  tavik::Platform& platform = pc.Services();
  pc.keyboard.Type("\r\r");
  state->choosingFile = true;
  if (tavik::editor::LoadText(*state, platform) != tavik::editor::LoadOutcome::kReady) return false;
  state->choosingFile = false;
  while (!pc.keyboard.Empty()) pc.keyboard.ReadKey();
  pc.keyboard.Type("YY");
  if (tavik::editor::SaveText(*state, platform) != tavik::editor::SaveOutcome::kSaved) std::abort();
  while (!pc.keyboard.Empty()) pc.keyboard.ReadKey();
  return true;
}

struct ReadLine {
  std::string raw;
  bool whole;
};

// The lines of a file as the editor's reader splits them, as the file holds them.
std::vector<ReadLine> LinesOf(tavik::TestPlatform& pc, std::string_view name) {
  std::vector<ReadLine> lines;
  tavik::FileHandle handle = -1;
  if (pc.disk->Open(name, tavik::OpenMode::kRead, handle) != 0) return lines;
  tavik::TextReader reader(*pc.disk, pc.process);
  reader.Attach(handle);
  while (!reader.AtEnd() && lines.size() < 638) {
    reader.ReadLineView(tavik::editor::kMaxLineLength);
    lines.push_back({std::string(reader.RawLine()), !reader.LineWasCut()});
  }
  pc.disk->Close(handle);
  return lines;
}

// Each line the save wrote is the one read there, or it without some of the
// blanks it ended with.
bool KeepsItsLines(const std::vector<ReadLine>& before, const std::vector<ReadLine>& after) {
  if (after.size() > before.size()) return false;
  for (std::size_t i = 0; i < after.size(); ++i) {
    if (!before[i].whole) continue;
    const std::string& was = before[i].raw;
    const std::string& is = after[i].raw;
    if (was.compare(0, is.size(), is) != 0) return false;
    if (was.find_first_not_of(' ', is.size()) != std::string::npos) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  tavik::TestPlatform pc;
  pc.WriteFile("TEXT.MNU", std::string_view(reinterpret_cast<const char*>(data), size));
  try {
    std::vector<ReadLine> read = LinesOf(pc, "TEXT.MNU");
    if (!LoadAndSave(pc) || !pc.FileExists("TEXT.MNU")) return 0;  // an empty text is deleted
    std::string first = pc.ReadFile("TEXT.MNU");
    if (!KeepsItsLines(read, LinesOf(pc, "TEXT.MNU"))) std::abort();
    if (!LoadAndSave(pc)) std::abort();
    if (pc.ReadFile("TEXT.MNU") != first) std::abort();
  } catch (const tavik::ScriptedKeyboard::OutOfKeys&) {
    std::abort();  // a question this target does not know
  }
  return 0;
}
