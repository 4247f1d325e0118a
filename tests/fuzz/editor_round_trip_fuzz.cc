// The editor's load and save: a file is loaded and saved, and the file that
// save wrote is loaded and saved again. The second save must write the same
// bytes as the first: what a save writes, a load reads back whole.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "editor/core/editor_state.h"
#include "editor/core/text_buffer.h"
#include "platform/testing/test_platform.h"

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  tavik::TestPlatform pc;
  pc.WriteFile("TEXT.MNU", std::string_view(reinterpret_cast<const char*>(data), size));
  try {
    if (!LoadAndSave(pc) || !pc.FileExists("TEXT.MNU")) return 0;  // an empty text is deleted
    std::string first = pc.ReadFile("TEXT.MNU");
    if (!LoadAndSave(pc)) std::abort();
    if (pc.ReadFile("TEXT.MNU") != first) std::abort();
  } catch (const tavik::ScriptedKeyboard::OutOfKeys&) {
    std::abort();  // a question this target does not know
  }
  return 0;
}
