// Thin wiring for `taviked`: the real platform in, the command line's first
// word, the exit code out. A lost terminal or a fatal error keeps the text in
// a ".SAV" copy.
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "editor/core/editor_start.h"
#include "editor/core/editor_state.h"
#include "editor/core/text_buffer.h"
#include "platform/linux/linux_disk.h"
#include "platform/linux/linux_platform.h"

namespace {

namespace fs = std::filesystem;

// The DOS name of a Linux directory: the drive that holds it most deeply,
// then its path with backslashes ("/usr/share/tavik" is C:\usr\share\tavik).
std::string DosNameOf(const std::string& linuxDirectory) {
  std::error_code ignored;
  fs::path wanted = fs::weakly_canonical(linuxDirectory, ignored);
  std::string best;
  std::size_t bestLength = 0;
  for (const auto& [letter, root] : tavik::LinuxDisk::DrivesFromEnvironment()) {
    fs::path base = fs::weakly_canonical(root, ignored);
    fs::path rest = wanted.lexically_relative(base);
    if (rest.empty() || *rest.begin() == "..") continue;
    if (base.string().size() < bestLength) continue;
    bestLength = base.string().size();
    best = std::string(1, letter) + ":\\";
    if (rest != ".") {
      std::string tail = rest.string();
      for (char& c : tail)
        if (c == '/') c = '\\';
      best += tail;
    }
  }
  return best;
}

// Where E1.HLP and E2.HLP are found when the current directory has none: the
// TAVIK_HELP_DIR setting, the installed data directory, or, run from the
// build tree, the demo folder of the checkout.
std::string HelpDirectory() {
  if (const char* setting = std::getenv("TAVIK_HELP_DIR"); setting && *setting)
    return DosNameOf(setting);
  std::error_code ignored;
  std::string installed = TAVIK_DATA_DIR;
#ifdef TAVIK_SOURCE_DEMO_DIR
  if (!fs::exists(fs::path(installed) / "E1.HLP", ignored) &&
      fs::exists(fs::path(TAVIK_SOURCE_DEMO_DIR) / "E1.HLP", ignored))
    return DosNameOf(TAVIK_SOURCE_DEMO_DIR);
#endif
  return DosNameOf(installed);
}

}  // namespace

int main(int argc, char** argv) {
  tavik::LinuxPlatform linuxPlatform;
  if (!linuxPlatform.Start()) return 1;
  tavik::Platform& platform = linuxPlatform.Services();

  auto state = std::make_unique<tavik::editor::EditorState>();
  state->helpDirectory = HelpDirectory();
  tavik::editor::EditorState& editor = *state;
  tavik::editor::KeepTextOnFatalError(editor, platform);
  linuxPlatform.TerminalFrontEnd().SetHangupHandler([&editor, &platform](int signal) {
    tavik::editor::SaveRescueCopy(editor, platform);
    platform.process.Exit(128 + signal);
  });

  tavik::editor::StartEditor(editor, platform, argc > 1 ? argv[1] : "");
  int code = tavik::editor::RunEditor(editor, platform);
  platform.process.Exit(code);
}
