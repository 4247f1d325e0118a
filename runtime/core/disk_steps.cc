// The runtime's small disk steps.
#include "runtime/core/disk_steps.h"

#include "platform/dos_error.h"

namespace tavik::runtime {

// The shared slot holds one file, so a file still open is closed first, even when the new open
// then fails. Handle and flag are set after a successful open, so a false return leaves the slot
// closed.
bool OpenTextFile(RuntimeState& state, Platform& platform, std::string_view name,
                  std::optional<TextEncoding> encoding) {
  if (state.textFile.open) CloseTextFileQuietly(state, platform);
  FileHandle handle = -1;
  if (platform.files.Open(name, OpenMode::kRead, handle) != dos::kOk) return false;
  state.textFile.handle = handle;
  state.textFile.open = true;
  if (encoding) {
    state.textFile.reader.Attach(handle, *encoding);
  } else {
    state.textFile.reader.Attach(handle);
  }
  return true;
}

void CloseTextFile(RuntimeState& state, Platform& platform) {
  if (!state.textFile.open) return;
  // The flag drops before the close, so once an error is reported nothing finds the slot open and
  // closes the same handle again.
  state.textFile.open = false;
  state.textFile.reader.Detach();
  int error = platform.files.Close(state.textFile.handle);
  if (error != dos::kOk) platform.process.RuntimeError(error, "CloseTextFile");
}

void CloseTextFileQuietly(RuntimeState& state, Platform& platform) {
  if (!state.textFile.open) return;
  state.textFile.open = false;
  state.textFile.reader.Detach();
  platform.files.Close(state.textFile.handle);
}

int ChangeToDirectory(Platform& platform, std::string_view directory) {
  if (directory.empty()) return dos::kOk;
  // For "C:\MENUS" the letter gives disk 2, and the whole text then goes to ChangeDirectory; "c:"
  // stops once the disk is selected. "1:" is refused before the disk is touched.
  if (directory.size() >= 2 && directory[1] == ':') {
    uint8_t letter = UpperCase(static_cast<uint8_t>(directory[0]));
    if (letter < 'A' || letter > 'Z') return dos::kInvalidDrive;
    int error = platform.directories.SelectDisk(letter - 'A');
    if (error != dos::kOk || directory.size() == 2) return error;
  }
  return platform.directories.ChangeDirectory(directory);
}

void ChangeToDirectoryOrEnd(Platform& platform, std::string_view directory, const char* operation) {
  int error = ChangeToDirectory(platform, directory);
  if (error != dos::kOk) platform.process.RuntimeError(error, operation);
}

}  // namespace tavik::runtime
