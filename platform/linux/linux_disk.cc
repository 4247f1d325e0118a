// DOS drives, directories, files, devices and searches on the Linux file system.
#include "platform/linux/linux_disk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <functional>
#include <vector>

#include "platform/dos_error.h"
#include "platform/dos_names.h"
#include "platform/linux/locale_text.h"
#include "platform/text.h"
#include "platform/text_encoding.h"

namespace tavik {

namespace {

enum class Kind { kFile, kConsole, kPrinter, kNull };

struct OpenFile {
  Kind kind = Kind::kFile;
  int fd = -1;
  bool replacement = false;
  // A replacement written over the old file itself: what is written is kept
  // until the close, which reserves the space before it touches the file.
  bool inPlace = false;
  std::string temporaryPath;
  std::string targetPath;
  std::string directoryPath;
  std::string printed;         // for the printer, or the text of an in-place replacement
  bool printedIsText = false;  // code page 437 text, printed in the locale's characters
};

std::string JoinPath(const std::string& root, const std::vector<std::string>& parts,
                     std::size_t count) {
  std::string path = root;
  for (std::size_t i = 0; i < count && i < parts.size(); ++i) {
    if (path.empty() || path.back() != '/') path += '/';
    path += parts[i];
  }
  return path.empty() ? "/" : path;
}

bool IsDirectory(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// A file without any write permission is read-only, as a search reports it,
// for every user (the superuser included) as on DOS.
bool IsReadOnlyFile(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode) && (info.st_mode & 0222) == 0;
}

// Opens a regular file without ever waiting: a FIFO, a device or a socket
// could block the open or feed reads that never end, so anything but a
// regular file is refused as a file that may not be opened. Returns 0 or an
// errno value.
int OpenRegularFile(const std::string& path, int flags, int& fd) {
  fd = open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) return errno == ENXIO ? EACCES : errno;  // ENXIO: a FIFO nobody reads
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    fd = -1;
    return EACCES;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return 0;
}

// Writes the whole text over an open file from its start, but only once the
// disk has given the space for all of it: the old file stays whole when it
// cannot. Returns 0 or an errno value.
int WriteInPlace(int fd, std::string_view text) {
  if (!text.empty()) {
    if (int error = posix_fallocate(fd, 0, static_cast<off_t>(text.size())); error != 0)
      return error;
  }
  std::size_t done = 0;
  while (done < text.size()) {
    ssize_t wrote = pwrite(fd, text.data() + done, text.size() - done, static_cast<off_t>(done));
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote < 0) return errno;
    done += static_cast<std::size_t>(wrote);
  }
  if (ftruncate(fd, static_cast<off_t>(text.size())) != 0) return errno;
  return fsync(fd) != 0 ? errno : 0;
}

// A rename is on the disk only once its directory is: synced after every
// replacement. A directory that cannot be synced has still been changed.
void SyncDirectory(const std::string& directory) {
  int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

}  // namespace

struct LinuxDisk::State {
  std::map<char, std::string> roots;
  std::map<char, std::vector<std::string>> currentParts;
  char currentDrive = 'C';
  Printer* printer = nullptr;
  TextScreen* console = nullptr;
  std::map<FileHandle, OpenFile> open;
  FileHandle nextHandle = 5;
  std::vector<FoundFile> found;
  std::size_t foundNext = 0;
  std::function<void()> longWorkStep;
  LocaleText locale = LocaleText::OfEnvironment();

  // A name of the file system as the PC shows it: in code page 437 when it
  // has each of its glyphs, else its bytes as they are.
  std::string PcName(std::string_view name) const {
    for (char c : name)
      if (static_cast<uint8_t>(c) >= 0x80) return locale.ToCp437(name).value_or(std::string(name));
    return std::string(name);
  }

  // Parses a DOS name; false when its drive is not mapped.
  bool Parse(std::string_view name, DosPath& path) {
    path = ParseDosName(name, currentDrive, currentParts);
    return roots.count(path.drive) != 0;
  }

  // Finds the entries of a path ignoring case where they do not exist exactly;
  // parts that do not exist stay as given.
  std::string Resolve(DosPath& path) {
    std::string current = roots[path.drive];
    for (std::size_t i = 0; i < path.parts.size(); ++i) {
      std::string exact = JoinPath(current, {path.parts[i]}, 1);
      struct stat info;
      if (lstat(exact.c_str(), &info) != 0) {
        // Of several entries that differ only in case, the first in byte
        // order is taken, so that the same name always finds the same file.
        // A name typed in code page 437 ("CAF\x82.TXT") also finds the entry
        // whose name in the locale's characters has the same glyphs.
        std::string match;
        if (DIR* dir = opendir(current.c_str())) {
          while (dirent* entry = readdir(dir)) {
            if (EqualIgnoringCase(PcName(entry->d_name), path.parts[i]) &&
                (match.empty() || match > entry->d_name))
              match = entry->d_name;
          }
          closedir(dir);
        }
        if (!match.empty()) {
          path.parts[i] = match;
        } else if (DetectEncoding(path.parts[i]) == TextEncoding::kCp437) {
          // A new name is made in the locale's characters. One that is UTF-8
          // already (a word of the command line the code page has no glyphs
          // for) stays as it is.
          path.parts[i] = locale.FromCp437(path.parts[i]);
        }
      }
      current = JoinPath(current, {path.parts[i]}, 1);
    }
    return current;
  }

  // The error for a path that cannot be opened: 3 when its directory is missing.
  int MissingError(const DosPath& path, int errnoValue) {
    if (errnoValue == ENOENT && path.parts.size() > 1 &&
        !IsDirectory(JoinPath(roots[path.drive], path.parts, path.parts.size() - 1)))
      return dos::kPathNotFound;
    return DosErrorOf(errnoValue);
  }

  FileHandle Add(OpenFile file) {
    FileHandle handle = nextHandle++;
    open[handle] = std::move(file);
    return handle;
  }

  bool OpenDevice(std::string_view name, FileHandle& handle, OpenMode mode = OpenMode::kWrite) {
    DosDevice device = DeviceNamed(name);
    if (device == DosDevice::kNone) return false;
    OpenFile file;
    file.kind = device == DosDevice::kConsole   ? Kind::kConsole
                : device == DosDevice::kPrinter ? Kind::kPrinter
                                                : Kind::kNull;
    file.printedIsText = mode == OpenMode::kWriteText;
    handle = Add(std::move(file));
    return true;
  }
};

LinuxDisk::LinuxDisk(std::map<char, std::string> drives, Printer& printer, TextScreen* console)
    : state_(std::make_unique<State>()) {
  std::string workingDirectory;
  if (char* here = getcwd(nullptr, 0)) {
    workingDirectory = here;
    std::free(here);
  }
  for (auto& [letter, root] : drives) {
    // A relative mapping is taken from where the program started.
    std::string path = root.empty() || root[0] == '/' ? root : workingDirectory + "/" + root;
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    state_->roots[static_cast<char>(UpperCase(static_cast<uint8_t>(letter)))] = path;
  }
  if (!state_->roots.count('C')) state_->roots['C'] = "/";
  state_->printer = &printer;
  state_->console = console;
}

LinuxDisk::~LinuxDisk() {
  for (auto& [handle, file] : state_->open) {
    if (file.fd >= 0) close(file.fd);
    if (file.replacement && !file.inPlace) unlink(file.temporaryPath.c_str());
  }
}

std::map<char, std::string> LinuxDisk::DrivesFromEnvironment() {
  std::map<char, std::string> drives;
  drives['C'] = "/";
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    std::string name = std::string("TAVIK_DRIVE_") + letter;
    if (const char* value = std::getenv(name.c_str()); value && *value) drives[letter] = value;
  }
  return drives;
}

bool LinuxDisk::DosPathOf(const std::string& linuxPath, char& drive,
                          std::vector<std::string>& parts) {
  char resolved[PATH_MAX];
  if (!realpath(linuxPath.c_str(), resolved)) return false;
  std::string path = resolved;
  char bestDrive = 0;
  std::size_t bestLength = 0;
  for (auto& [letter, root] : state_->roots) {
    char rootResolved[PATH_MAX];
    std::string rootPath = realpath(root.c_str(), rootResolved) ? rootResolved : root;
    bool inside = rootPath == "/" || path == rootPath ||
                  (path.size() > rootPath.size() &&
                   path.compare(0, rootPath.size(), rootPath) == 0 && path[rootPath.size()] == '/');
    std::size_t length = rootPath == "/" ? 0 : rootPath.size();
    // The deepest mapping wins; of equal ones, C: does.
    if (inside &&
        (bestDrive == 0 || length > bestLength || (length == bestLength && letter == 'C'))) {
      bestDrive = letter;
      bestLength = length;
    }
  }
  if (!bestDrive) return false;
  parts.clear();
  std::size_t start = bestLength;
  while (start < path.size()) {
    while (start < path.size() && path[start] == '/') ++start;
    std::size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    if (end > start) parts.push_back(path.substr(start, end - start));
    start = end;
  }
  drive = bestDrive;
  return true;
}

bool LinuxDisk::SetCurrentFromLinuxPath(const std::string& linuxPath) {
  char drive = 0;
  std::vector<std::string> parts;
  if (!DosPathOf(linuxPath, drive, parts)) return false;
  state_->currentDrive = drive;
  state_->currentParts[drive] = parts;
  return true;
}

std::string LinuxDisk::DosNameOf(const std::string& linuxPath) {
  char drive = 0;
  std::vector<std::string> parts;
  if (!DosPathOf(linuxPath, drive, parts)) return {};
  std::string name = std::string(1, drive) + ":\\";
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) name += '\\';
    name += state_->PcName(parts[i]);
  }
  return name;
}

std::string LinuxDisk::CurrentLinuxDirectory() {
  char drive = state_->currentDrive;
  return JoinPath(state_->roots[drive], state_->currentParts[drive],
                  state_->currentParts[drive].size());
}

std::string LinuxDisk::PcNameOf(std::string_view localeName) const {
  return state_->PcName(localeName);
}

std::string LinuxDisk::LocaleNameOf(std::string_view pcText) const {
  return state_->locale.FromCp437(pcText);
}

std::string LinuxDisk::LinuxPathOf(std::string_view dosName) {
  DosPath path;
  if (!state_->Parse(dosName, path)) return {};
  return state_->Resolve(path);
}

int LinuxDisk::Open(std::string_view name, OpenMode mode, FileHandle& handle) {
  if (state_->OpenDevice(name, handle, mode)) return dos::kOk;
  DosPath path;
  if (!state_->Parse(name, path)) return dos::kInvalidDrive;
  if (path.parts.empty()) return dos::kAccessDenied;
  std::string linuxPath = state_->Resolve(path);
  if (mode != OpenMode::kRead && IsReadOnlyFile(linuxPath)) return dos::kAccessDenied;
  int flags = mode == OpenMode::kRead ? O_RDONLY : mode == OpenMode::kReadWrite ? O_RDWR : O_WRONLY;
  int fd = -1;
  if (int error = OpenRegularFile(linuxPath, flags, fd); error != 0)
    return state_->MissingError(path, error);
  OpenFile file;
  file.fd = fd;
  handle = state_->Add(std::move(file));
  return dos::kOk;
}

int LinuxDisk::Create(std::string_view name, FileHandle& handle) {
  if (state_->OpenDevice(name, handle)) return dos::kOk;
  DosPath path;
  if (!state_->Parse(name, path)) return dos::kInvalidDrive;
  if (path.parts.empty()) return dos::kAccessDenied;
  std::string linuxPath = state_->Resolve(path);
  if (IsReadOnlyFile(linuxPath)) return dos::kAccessDenied;
  int fd = -1;
  if (int error = OpenRegularFile(linuxPath, O_WRONLY | O_CREAT, fd); error != 0)
    return state_->MissingError(path, error);
  // Emptied only once it is known to be a file.
  if (ftruncate(fd, 0) != 0) {
    int error = errno;
    close(fd);
    return DosErrorOf(error);
  }
  OpenFile file;
  file.fd = fd;
  handle = state_->Add(std::move(file));
  return dos::kOk;
}

int LinuxDisk::CreateReplacement(std::string_view name, FileHandle& handle) {
  if (state_->OpenDevice(name, handle)) return dos::kOk;
  DosPath path;
  if (!state_->Parse(name, path)) return dos::kInvalidDrive;
  if (path.parts.empty()) return dos::kAccessDenied;
  std::string target = state_->Resolve(path);
  std::string directory = JoinPath(state_->roots[path.drive], path.parts, path.parts.size() - 1);
  if (!IsDirectory(directory)) return dos::kPathNotFound;
  struct stat info;
  // Saving through a symbolic link replaces the file it points to, not the link.
  if (lstat(target.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
    char resolved[PATH_MAX];
    if (realpath(target.c_str(), resolved)) {
      target = resolved;
      std::size_t slash = target.find_last_of('/');
      directory = slash == 0 ? "/" : target.substr(0, slash);
    }
  }
  bool exists = stat(target.c_str(), &info) == 0;
  // The rename would replace a file the user may not write; refuse it as an
  // open for writing would be refused.
  if (exists &&
      (!S_ISREG(info.st_mode) || (info.st_mode & 0222) == 0 || access(target.c_str(), W_OK) != 0))
    return dos::kAccessDenied;
  // What is written in place is kept until the close, which reserves the
  // space before it touches the file.
  auto openInPlace = [&] {
    OpenFile file;
    if (int error = OpenRegularFile(target, O_WRONLY, file.fd); error != 0)
      return DosErrorOf(error);
    file.replacement = true;
    file.inPlace = true;
    file.targetPath = target;
    handle = state_->Add(std::move(file));
    return dos::kOk;
  };
  // A file with other names (hard links) is written in place, so that every
  // name goes on showing the one file.
  if (exists && info.st_nlink > 1) return openInPlace();
  std::string base = target.substr(target.find_last_of('/') + 1).substr(0, 200);
  std::string temporary =
      directory + (directory.back() == '/' ? "" : "/") + "." + base + ".tavik-XXXXXX";
  int fd = mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) {
    // No new name can be made beside the file (a directory the user may not
    // write, or a disk too full for one more entry): the file is written in
    // place, once the space for the new text is reserved.
    int error = errno;
    if (!exists || (error != EACCES && error != EPERM && error != ENOSPC && error != EDQUOT))
      return DosErrorOf(error);
    return openInPlace();
  }
  if (exists) {
    // An owner or a group the user may not give the new file (a file of
    // another user that others may write) stays by writing the file in place.
    if (fchown(fd, info.st_uid, info.st_gid) != 0) {
      close(fd);
      unlink(temporary.c_str());
      return openInPlace();
    }
    fchmod(fd, info.st_mode & 07777);
  } else {
    mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
  }
  OpenFile file;
  file.fd = fd;
  file.replacement = true;
  file.temporaryPath = temporary;
  file.targetPath = target;
  file.directoryPath = directory;
  handle = state_->Add(std::move(file));
  return dos::kOk;
}

void LinuxDisk::AbandonOpenReplacements() {
  std::vector<FileHandle> replacements;
  for (auto& [handle, file] : state_->open)
    if (file.replacement) replacements.push_back(handle);
  for (FileHandle handle : replacements) AbandonReplacement(handle);
}

void LinuxDisk::AbandonReplacement(FileHandle handle) {
  auto it = state_->open.find(handle);
  if (it == state_->open.end()) return;
  if (it->second.fd >= 0) close(it->second.fd);
  if (it->second.replacement && !it->second.inPlace) unlink(it->second.temporaryPath.c_str());
  state_->open.erase(it);
}

void LinuxDisk::SetLongWorkStep(std::function<void()> step) {
  state_->longWorkStep = std::move(step);
}

int LinuxDisk::Read(FileHandle handle, std::span<uint8_t> buffer, std::size_t& count) {
  count = 0;
  // Before the handle is looked up: the step may end the program.
  if (state_->longWorkStep) state_->longWorkStep();
  auto it = state_->open.find(handle);
  if (it == state_->open.end()) return dos::kInvalidHandle;
  if (it->second.kind != Kind::kFile) return dos::kOk;
  for (;;) {
    ssize_t got = read(it->second.fd, buffer.data(), buffer.size());
    if (got >= 0) {
      count = static_cast<std::size_t>(got);
      return dos::kOk;
    }
    if (errno == EBADF) return dos::kAccessDenied;  // opened for writing only
    if (errno != EINTR) return DosErrorOf(errno);
  }
}

int LinuxDisk::Write(FileHandle handle, std::span<const uint8_t> data) {
  if (state_->longWorkStep) state_->longWorkStep();
  auto it = state_->open.find(handle);
  if (it == state_->open.end()) return dos::kInvalidHandle;
  OpenFile& file = it->second;
  switch (file.kind) {
    case Kind::kConsole:
      if (state_->console)
        state_->console->Write(
            std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
      return dos::kOk;
    case Kind::kPrinter:
      file.printed.append(reinterpret_cast<const char*>(data.data()), data.size());
      return dos::kOk;
    case Kind::kNull:
      return dos::kOk;
    case Kind::kFile:
      break;
  }
  if (file.inPlace) {
    file.printed.append(reinterpret_cast<const char*>(data.data()), data.size());
    return dos::kOk;
  }
  std::size_t done = 0;
  while (done < data.size()) {
    ssize_t wrote = write(file.fd, data.data() + done, data.size() - done);
    if (wrote < 0) {
      if (errno == EINTR) continue;
      // A handle opened for reading only refuses writes as DOS does.
      return errno == EBADF ? dos::kAccessDenied : DosErrorOf(errno);
    }
    done += static_cast<std::size_t>(wrote);
  }
  return dos::kOk;
}

int LinuxDisk::Seek(FileHandle handle, int64_t offset, SeekFrom from, int64_t& position) {
  auto it = state_->open.find(handle);
  if (it == state_->open.end()) return dos::kInvalidHandle;
  if (it->second.kind != Kind::kFile) {
    position = 0;
    return dos::kOk;
  }
  int whence = from == SeekFrom::kStart     ? SEEK_SET
               : from == SeekFrom::kCurrent ? SEEK_CUR
                                            : SEEK_END;
  off_t result = lseek(it->second.fd, static_cast<off_t>(offset), whence);
  if (result < 0) return DosErrorOf(errno);
  position = result;
  return dos::kOk;
}

int LinuxDisk::Close(FileHandle handle) {
  auto it = state_->open.find(handle);
  if (it == state_->open.end()) return dos::kInvalidHandle;
  OpenFile file = std::move(it->second);
  state_->open.erase(it);
  if (file.kind == Kind::kPrinter) {
    // A print command or a spooler reads text in the system's characters;
    // control texts sent to the device stay the bytes written.
    if (file.printedIsText) file.printed = state_->locale.FromCp437(file.printed);
    if (!file.printed.empty()) state_->printer->Print(file.printed);
    return dos::kOk;
  }
  if (file.kind != Kind::kFile) return dos::kOk;
  int error = 0;
  if (file.inPlace) {
    error = WriteInPlace(file.fd, file.printed);
    if (close(file.fd) != 0 && error == 0) error = errno;
    return DosErrorOf(error);
  }
  if (file.replacement && fsync(file.fd) != 0) error = errno;
  if (close(file.fd) != 0 && error == 0) error = errno;
  if (file.replacement) {
    if (error == 0 && rename(file.temporaryPath.c_str(), file.targetPath.c_str()) != 0)
      error = errno;
    if (error != 0)
      unlink(file.temporaryPath.c_str());
    else
      SyncDirectory(file.directoryPath);
  }
  return DosErrorOf(error);
}

int LinuxDisk::Delete(std::string_view name) {
  DosPath path;
  if (!state_->Parse(name, path)) return dos::kInvalidDrive;
  if (path.parts.empty()) return dos::kAccessDenied;
  std::string linuxPath = state_->Resolve(path);
  if (IsDirectory(linuxPath)) return dos::kAccessDenied;
  if (unlink(linuxPath.c_str()) != 0) return state_->MissingError(path, errno);
  return dos::kOk;
}

int LinuxDisk::StampOf(std::string_view name, FileStamp& stamp) {
  stamp = {};
  if (DeviceNamed(name) != DosDevice::kNone) return dos::kInvalidFunction;
  DosPath path;
  if (!state_->Parse(name, path)) return dos::kInvalidDrive;
  if (path.parts.empty()) return dos::kAccessDenied;
  std::string linuxPath = state_->Resolve(path);
  struct stat info;
  // The file a link names, as a save writes that file.
  if (stat(linuxPath.c_str(), &info) != 0) return state_->MissingError(path, errno);
  stamp.volume = static_cast<uint64_t>(info.st_dev);
  stamp.file = static_cast<uint64_t>(info.st_ino);
  stamp.size = static_cast<int64_t>(info.st_size);
  stamp.written = static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
  return dos::kOk;
}

int LinuxDisk::CurrentDrive() { return state_->currentDrive - 'A'; }

int LinuxDisk::SelectDisk(int drive) {
  char letter = static_cast<char>('A' + drive);
  if (drive < 0 || drive > 25 || !state_->roots.count(letter)) return dos::kInvalidDrive;
  state_->currentDrive = letter;
  return dos::kOk;
}

int LinuxDisk::ChangeDirectory(std::string_view path) {
  DosPath parsed;
  if (!state_->Parse(path, parsed)) return dos::kInvalidDrive;
  std::string linuxPath = state_->Resolve(parsed);
  if (!IsDirectory(linuxPath)) return dos::kPathNotFound;
  state_->currentParts[parsed.drive] = parsed.parts;
  return dos::kOk;
}

int LinuxDisk::GetCurrentDirectory(int drive, std::string& path) {
  char letter = drive == 0 ? state_->currentDrive : static_cast<char>('A' + drive - 1);
  if (!state_->roots.count(letter)) return dos::kInvalidDrive;
  path.clear();
  for (const std::string& part : state_->currentParts[letter]) {
    if (!path.empty()) path += '\\';
    path += state_->PcName(part);
  }
  return dos::kOk;
}

int LinuxDisk::FindFirst(std::string_view mask, uint8_t attributes, FoundFile& found) {
  state_->found.clear();
  state_->foundNext = 0;
  std::string_view directoryPart, pattern;
  SplitMask(mask, directoryPart, pattern);
  std::string directoryName(directoryPart);
  if (directoryName.empty()) directoryName = ".";
  DosPath path;
  if (!state_->Parse(directoryName, path)) return dos::kInvalidDrive;
  std::string directory = state_->Resolve(path);
  DIR* dir = opendir(directory.c_str());
  if (!dir) return dos::kPathNotFound;
  while (dirent* entry = readdir(dir)) {
    std::string entryName = entry->d_name;
    if (entryName == "." || entryName == "..") continue;
    std::string name = state_->PcName(entryName);
    if (!MaskMatches(pattern, name)) continue;
    struct stat info;
    std::string full = JoinPath(directory, {entryName}, 1);
    if (stat(full.c_str(), &info) != 0) continue;
    uint8_t fileAttributes = 0;
    if (S_ISDIR(info.st_mode)) fileAttributes |= attribute::kDirectory;
    if (name[0] == '.') fileAttributes |= attribute::kHidden;
    if ((info.st_mode & 0222) == 0) fileAttributes |= attribute::kReadOnly;
    if (!SearchAdmits(fileAttributes, attributes)) continue;
    FoundFile file;
    file.name = name;
    file.attributes = fileAttributes;
    file.size = static_cast<uint32_t>(std::min<off_t>(info.st_size, UINT32_MAX));
    state_->found.push_back(std::move(file));
  }
  closedir(dir);
  // Linux lists a directory in no useful order; names come sorted.
  std::sort(state_->found.begin(), state_->found.end(),
            [](const FoundFile& a, const FoundFile& b) { return a.name < b.name; });
  return FindNext(found);
}

int LinuxDisk::FindNext(FoundFile& found) {
  if (state_->foundNext >= state_->found.size()) return dos::kNoMoreFiles;
  found = state_->found[state_->foundNext++];
  return dos::kOk;
}

}  // namespace tavik
