// A DOS disk held in memory.
#include "platform/testing/memory_disk.h"

#include <algorithm>
#include <cstring>

#include "platform/dos_error.h"
#include "platform/text.h"
#include "platform/text_encoding.h"

namespace tavik {

// Keeps a set of drives as one ordered map from full path keys such as "C:\DOCS\NOTE.TXT" to
// shared entries, and answers DOS-style file calls from it with error codes. Calls that take a DOS
// name pass it through Resolve, which settles drive, directory and spelling, then KeyOf and Find
// reach the entry; the test helpers build their keys on C: directly through TestKey. Open files
// sit in a second map by handle and share their entry with the path map, so a change through one
// is seen through the other. Failures a test has planted are looked up by call and file name on
// the way. Printer output and replacement files take effect only at Close.
MemoryDisk::MemoryDisk(Printer& printer, TextScreen* console)
    : printer_(printer), console_(console) {
  AddDrive('C');
}

void MemoryDisk::AddDrive(char letter) {
  char drive = static_cast<char>(UpperCase(static_cast<uint8_t>(letter)));
  // The root's key is the bare "C:" with no backslash, and its presence is what makes a drive
  // exist for Resolve and SelectDisk.
  entries_[std::string(1, drive) + ":"] = std::make_shared<Entry>(Entry{true, false, {}});
  // The lookup alone creates an empty list of parts, which means the root; a drive that already
  // has a current directory keeps it.
  currentParts_[drive];
}

// Joins the drive and at most the first `count` parts: with DOCS and NOTE.TXT, a count of 0 gives
// "C:", 1 gives "C:\DOCS" and 2 gives "C:\DOCS\NOTE.TXT". Callers pass one less than the size to
// get the parent directory.
std::string MemoryDisk::KeyOf(char drive, const std::vector<std::string>& parts,
                              std::size_t count) {
  std::string key = std::string(1, drive) + ":";
  for (std::size_t i = 0; i < count && i < parts.size(); ++i) key += "\\" + parts[i];
  return key;
}

// "DOCS/NOTE.TXT" below C:'s root, exactly as written.
std::string MemoryDisk::TestKey(std::string_view path) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find_first_of("\\/", start);
    if (end == std::string_view::npos) end = path.size();
    // Empty pieces are dropped, so leading, doubled and trailing separators do not matter:
    // "/DOCS//NOTE.TXT" gives the same key as "DOCS/NOTE.TXT".
    if (end > start) parts.emplace_back(path.substr(start, end - start));
    start = end + 1;
  }
  return KeyOf('C', parts, parts.size());
}

std::shared_ptr<MemoryDisk::Entry> MemoryDisk::Find(const std::string& key) const {
  auto it = entries_.find(key);
  return it == entries_.end() ? nullptr : it->second;
}

void MemoryDisk::WriteFile(std::string_view path, std::string_view bytes) {
  std::string key = TestKey(path);
  // Each cut at a backslash is a parent: for "C:\A\B.TXT" the prefixes are "C:" and "C:\A".
  // Missing ones are made as directories, because the calls by DOS name expect a parent entry to
  // exist.
  for (std::size_t cut = key.find('\\'); cut != std::string::npos; cut = key.find('\\', cut + 1))
    if (!Find(key.substr(0, cut)))
      entries_[key.substr(0, cut)] = std::make_shared<Entry>(Entry{true, false, {}});
  // An entry already there is filled anew and not exchanged, so handles open on the file see the
  // new bytes.
  std::shared_ptr<Entry>& entry = entries_[key];
  if (!entry) entry = std::make_shared<Entry>();
  entry->bytes = std::string(bytes);
  Written(*entry);
}

std::string MemoryDisk::ReadFile(std::string_view path) const {
  std::shared_ptr<Entry> entry = Find(TestKey(path));
  return entry && !entry->directory ? entry->bytes : std::string();
}

bool MemoryDisk::Exists(std::string_view path) const { return Find(TestKey(path)) != nullptr; }

void MemoryDisk::MakeDirectory(std::string_view path) {
  // The added backslash makes the loop cut after the last part too, so the named directory itself
  // is made along with its parents.
  std::string key = TestKey(path) + "\\";
  for (std::size_t cut = key.find('\\'); cut != std::string::npos; cut = key.find('\\', cut + 1))
    if (!Find(key.substr(0, cut)))
      entries_[key.substr(0, cut)] = std::make_shared<Entry>(Entry{true, false, {}});
}

void MemoryDisk::SetReadOnly(std::string_view path, bool readOnly) {
  if (std::shared_ptr<Entry> entry = Find(TestKey(path))) entry->readOnly = readOnly;
}

void MemoryDisk::Fail(Call call, int code, std::string_view name) {
  // An earlier failure for the same call and name is removed first, so a pair has at most one
  // code, and a code of 0 simply takes the failure away.
  std::erase_if(failures_, [&](const Failure& failure) {
    return failure.call == call && EqualIgnoringCase(failure.name, name);
  });
  if (code != 0) failures_.push_back({call, code, std::string(name)});
}

int MemoryDisk::FailureOf(Call call, std::string_view name) const {
  // The first match in the order planted wins, and one with an empty name matches every file. With
  // an empty-name failure planted before one for A.TXT, A.TXT gets the code of the first.
  for (const Failure& failure : failures_)
    if (failure.call == call && (failure.name.empty() || EqualIgnoringCase(failure.name, name)))
      return failure.code;
  return dos::kOk;
}

// Fails only when the drive is missing. A part that is not found keeps the spelling it was given,
// so callers must still look up the entry, and Create can use that spelling for a new file.
bool MemoryDisk::Resolve(std::string_view name, DosPath& path) {
  path = ParseDosName(name, currentDrive_, currentParts_);
  if (!Find(KeyOf(path.drive, {}, 0))) return false;
  for (std::size_t i = 0; i < path.parts.size(); ++i) {
    // Built from the parts already corrected in earlier rounds: "docs\note.txt" becomes "DOCS"
    // first, and only then is "note.txt" sought below "C:\DOCS\".
    std::string directory = KeyOf(path.drive, path.parts, i);
    if (Find(directory + "\\" + path.parts[i])) continue;
    // Of several entries that differ only in case, the first in byte order
    // is taken, so that the same name always finds the same file.
    std::string prefix = directory + "\\";
    for (auto it = entries_.lower_bound(prefix);
         it != entries_.end() && it->first.starts_with(prefix); ++it) {
      std::string_view child = std::string_view(it->first).substr(prefix.size());
      // The prefix range also holds everything in deeper directories; a remaining backslash marks
      // those, and they are passed over.
      if (child.find('\\') == std::string_view::npos && EqualIgnoringCase(child, path.parts[i])) {
        path.parts[i] = std::string(child);
        break;
      }
    }
  }
  return true;
}

// Tells a missing file from a missing directory: for "C:\NONE\A.TXT" it is the path that is not
// found when NONE is absent or is a file. A single part lies in the root, so only the file can be
// missing.
int MemoryDisk::MissingError(const DosPath& path) const {
  if (path.parts.size() > 1) {
    std::shared_ptr<Entry> directory = Find(KeyOf(path.drive, path.parts, path.parts.size() - 1));
    if (!directory || !directory->directory) return dos::kPathNotFound;
  }
  return dos::kFileNotFound;
}

FileHandle MemoryDisk::Add(OpenFile file) {
  FileHandle handle = nextHandle_++;
  open_[handle] = std::move(file);
  return handle;
}

// Callers try this before Resolve, so a device name is taken as the device even where the disk has
// a file of that name.
bool MemoryDisk::OpenDevice(std::string_view name, FileHandle& handle, OpenMode mode) {
  DosDevice device = DeviceNamed(name);
  if (device == DosDevice::kNone) return false;
  OpenFile file;
  file.device = device;
  file.printedIsText = mode == OpenMode::kWriteText;
  handle = Add(std::move(file));
  return true;
}

int MemoryDisk::Open(std::string_view name, OpenMode mode, FileHandle& handle) {
  if (OpenDevice(name, handle, mode)) return dos::kOk;
  DosPath path;
  if (!Resolve(name, path)) return dos::kInvalidDrive;
  // No parts means the root itself, which cannot be opened as a file; this check also keeps the
  // back() calls below valid.
  if (path.parts.empty()) return dos::kAccessDenied;
  if (int error = FailureOf(Call::kOpen, path.parts.back()); error != dos::kOk) return error;
  std::shared_ptr<Entry> entry = Find(KeyOf(path.drive, path.parts, path.parts.size()));
  if (!entry) return MissingError(path);
  if (entry->directory || (mode != OpenMode::kRead && entry->readOnly)) return dos::kAccessDenied;
  OpenFile file;
  file.entry = entry;
  file.name = path.parts.back();
  file.readable = mode == OpenMode::kRead || mode == OpenMode::kReadWrite;
  file.writable = mode != OpenMode::kRead;
  handle = Add(std::move(file));
  return dos::kOk;
}

int MemoryDisk::Create(std::string_view name, FileHandle& handle) {
  if (OpenDevice(name, handle)) return dos::kOk;
  DosPath path;
  if (!Resolve(name, path)) return dos::kInvalidDrive;
  if (path.parts.empty()) return dos::kAccessDenied;
  // Checked before the entry is touched, so a planted failure leaves an existing file's contents
  // as they were.
  if (int error = FailureOf(Call::kCreate, path.parts.back()); error != dos::kOk) return error;
  std::string key = KeyOf(path.drive, path.parts, path.parts.size());
  std::shared_ptr<Entry> entry = Find(key);
  if (entry && (entry->directory || entry->readOnly)) return dos::kAccessDenied;
  if (!entry) {
    std::shared_ptr<Entry> directory = Find(KeyOf(path.drive, path.parts, path.parts.size() - 1));
    if (!directory || !directory->directory) return dos::kPathNotFound;
    entry = entries_[key] = std::make_shared<Entry>();
  }
  // The existing entry is emptied in place, so other handles open on the file see it become empty.
  entry->bytes.clear();
  Written(*entry);
  OpenFile file;
  file.entry = entry;
  file.name = path.parts.back();
  file.readable = false;
  handle = Add(std::move(file));
  return dos::kOk;
}

int MemoryDisk::CreateReplacement(std::string_view name, FileHandle& handle) {
  if (OpenDevice(name, handle)) return dos::kOk;
  DosPath path;
  if (!Resolve(name, path)) return dos::kInvalidDrive;
  if (path.parts.empty()) return dos::kAccessDenied;
  std::shared_ptr<Entry> directory = Find(KeyOf(path.drive, path.parts, path.parts.size() - 1));
  if (!directory || !directory->directory) return dos::kPathNotFound;
  std::string key = KeyOf(path.drive, path.parts, path.parts.size());
  std::shared_ptr<Entry> old = Find(key);
  if (old && (old->directory || old->readOnly)) return dos::kAccessDenied;
  if (int error = FailureOf(Call::kCreateReplacement, path.parts.back()); error != dos::kOk)
    return error;
  OpenFile file;
  // The new contents live in an entry of their own that only the handle holds. Until Close puts it
  // under the key in `replacing`, the name still finds the old file, or nothing.
  file.entry = std::make_shared<Entry>();
  file.name = path.parts.back();
  file.replacing = key;
  handle = Add(std::move(file));
  return dos::kOk;
}

// Dropping the handle frees the unseen new entry; the path map was never changed, so the old file
// stays.
void MemoryDisk::AbandonReplacement(FileHandle handle) { open_.erase(handle); }

int MemoryDisk::Read(FileHandle handle, std::span<uint8_t> buffer, std::size_t& count) {
  count = 0;
  // Before the handle is looked up: the step may end the program.
  if (longWorkStep_) longWorkStep_();
  auto it = open_.find(handle);
  if (it == open_.end()) return dos::kInvalidHandle;
  OpenFile& file = it->second;
  // Reading a device succeeds with a count of 0, the same answer as at the end of a file.
  if (file.device != DosDevice::kNone) return dos::kOk;
  if (!file.readable) return dos::kAccessDenied;
  if (int error = FailureOf(Call::kRead, file.name); error != dos::kOk) return error;
  const std::string& bytes = file.entry->bytes;
  // A Seek may have left the position beyond the end; the test keeps the subtraction below from
  // wrapping round.
  if (file.position < bytes.size()) {
    count = std::min(buffer.size(), bytes.size() - file.position);
    std::memcpy(buffer.data(), bytes.data() + file.position, count);
    file.position += count;
  }
  return dos::kOk;
}

int MemoryDisk::Write(FileHandle handle, std::span<const uint8_t> data) {
  if (longWorkStep_) longWorkStep_();
  auto it = open_.find(handle);
  if (it == open_.end()) return dos::kInvalidHandle;
  OpenFile& file = it->second;
  std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
  switch (file.device) {
    case DosDevice::kConsole:
      if (console_) console_->Write(text);
      return dos::kOk;
    case DosDevice::kPrinter:
      // Gathered until Close, so that everything written through one handle reaches the printer as
      // one piece.
      file.printed += text;
      return dos::kOk;
    case DosDevice::kNull:
      return dos::kOk;
    case DosDevice::kNone:
      break;
  }
  if (!file.writable) return dos::kAccessDenied;
  if (int error = FailureOf(Call::kWrite, file.name); error != dos::kOk) return error;
  std::string& bytes = file.entry->bytes;
  // After a Seek past the end the gap is filled with zero bytes, so that replace gets a valid
  // position.
  if (bytes.size() < file.position) bytes.resize(file.position);
  // Overwrites what lies under the text and appends the rest: "XYZ" at position 4 of "abcdef"
  // replaces two bytes and gives "abcdXYZ".
  bytes.replace(file.position, std::min(text.size(), bytes.size() - file.position), text);
  file.position += text.size();
  Written(*file.entry);
  return dos::kOk;
}

int MemoryDisk::Seek(FileHandle handle, int64_t offset, SeekFrom from, int64_t& position) {
  auto it = open_.find(handle);
  if (it == open_.end()) return dos::kInvalidHandle;
  OpenFile& file = it->second;
  if (file.device != DosDevice::kNone) {
    position = 0;
    return dos::kOk;
  }
  int64_t base = from == SeekFrom::kStart     ? 0
                 : from == SeekFrom::kCurrent ? static_cast<int64_t>(file.position)
                                              : static_cast<int64_t>(file.entry->bytes.size());
  if (base + offset < 0) return dos::kGeneralFailure;  // as Linux refuses a place before the start
  // A place past the end is accepted and the file does not grow yet; only a later Write extends
  // it. With 10 bytes, an offset of -3 from the end gives 7.
  file.position = static_cast<std::size_t>(base + offset);
  position = base + offset;
  return dos::kOk;
}

int MemoryDisk::Close(FileHandle handle) {
  auto it = open_.find(handle);
  if (it == open_.end()) return dos::kInvalidHandle;
  OpenFile file = std::move(it->second);
  // The handle is gone whatever follows, so after a planted close failure a second Close reports
  // an invalid handle.
  open_.erase(it);
  if (file.device == DosDevice::kPrinter && !file.printed.empty())
    printer_.Print(file.printedIsText ? Utf8FromCp437(file.printed) : file.printed);
  if (file.device != DosDevice::kNone) return dos::kOk;
  // Returning here skips the exchange below, so a replacement whose close fails is lost and the
  // old file remains. Bytes written to an ordinary file are in its entry already.
  if (int error = FailureOf(Call::kClose, file.name); error != dos::kOk) return error;
  if (!file.replacing.empty()) {
    Written(*file.entry);
    // The map now points to the new entry. Handles opened earlier on the old file still share the
    // old one and keep its contents.
    entries_[file.replacing] = file.entry;
  }
  return dos::kOk;
}

int MemoryDisk::StampOf(std::string_view name, FileStamp& stamp) {
  // Cleared first, so every error return leaves an empty stamp and not a value from an earlier
  // call.
  stamp = {};
  if (DeviceNamed(name) != DosDevice::kNone) return dos::kInvalidFunction;
  DosPath path;
  if (!Resolve(name, path)) return dos::kInvalidDrive;
  std::shared_ptr<Entry> entry = Find(KeyOf(path.drive, path.parts, path.parts.size()));
  if (!entry || entry->directory) return dos::kFileNotFound;
  stamp.size = static_cast<int64_t>(entry->bytes.size());
  stamp.written = static_cast<int64_t>(entry->writtenAt);
  return dos::kOk;
}

int MemoryDisk::Delete(std::string_view name) {
  DosPath path;
  if (!Resolve(name, path)) return dos::kInvalidDrive;
  if (path.parts.empty()) return dos::kAccessDenied;
  std::string key = KeyOf(path.drive, path.parts, path.parts.size());
  std::shared_ptr<Entry> entry = Find(key);
  if (!entry) return MissingError(path);
  if (entry->directory) return dos::kAccessDenied;
  if (int error = FailureOf(Call::kDelete, path.parts.back()); error != dos::kOk) return error;
  // Only the name goes: handles still open share the entry and can go on using its bytes.
  entries_.erase(key);
  return dos::kOk;
}

// Counts from 0 for A:, so C: is 2, as SelectDisk takes it; GetCurrentDirectory counts
// differently.
int MemoryDisk::CurrentDrive() { return currentDrive_ - 'A'; }

int MemoryDisk::SelectDisk(int drive) {
  char letter = static_cast<char>('A' + drive);
  if (drive < 0 || drive > 25 || !Find(KeyOf(letter, {}, 0))) return dos::kInvalidDrive;
  currentDrive_ = letter;
  return dos::kOk;
}

int MemoryDisk::ChangeDirectory(std::string_view name) {
  DosPath path;
  if (!Resolve(name, path)) return dos::kInvalidDrive;
  std::shared_ptr<Entry> entry = Find(KeyOf(path.drive, path.parts, path.parts.size()));
  if (!entry || !entry->directory) return dos::kPathNotFound;
  // Sets the directory of the drive named, which need not be the current one; the current drive
  // stays as it is. The parts kept have the spelling Resolve found on the disk.
  currentParts_[path.drive] = path.parts;
  return dos::kOk;
}

int MemoryDisk::GetCurrentDirectory(int drive, std::string& path) {
  // Here 0 means the current drive and 1 is A:, so C: is 3.
  char letter = drive == 0 ? currentDrive_ : static_cast<char>('A' + drive - 1);
  if (!Find(KeyOf(letter, {}, 0))) return dos::kInvalidDrive;
  path.clear();
  // The result has neither drive nor leading backslash, for example "DOCS\OLD", and is empty at
  // the root.
  for (const std::string& part : currentParts_[letter]) {
    if (!path.empty()) path += '\\';
    path += part;
  }
  return dos::kOk;
}

int MemoryDisk::FindFirst(std::string_view mask, uint8_t attributes, FoundFile& found) {
  // Emptied before anything can fail, so FindNext after a failed search finds no files left over
  // from the one before.
  found_.clear();
  foundNext_ = 0;
  std::string_view directoryPart, pattern;
  SplitMask(mask, directoryPart, pattern);
  DosPath path;
  if (!Resolve(directoryPart.empty() ? "." : directoryPart, path)) return dos::kInvalidDrive;
  std::string directory = KeyOf(path.drive, path.parts, path.parts.size());
  std::shared_ptr<Entry> folder = Find(directory);
  if (!folder || !folder->directory) return dos::kPathNotFound;
  // The backslash keeps the directory's own entry out of the range, and siblings too: "C:\DOC\"
  // does not match "C:\DOCS".
  std::string prefix = directory + "\\";
  // The map keeps names in byte order, as a search lists them.
  for (auto it = entries_.lower_bound(prefix);
       it != entries_.end() && it->first.starts_with(prefix); ++it) {
    std::string_view name = std::string_view(it->first).substr(prefix.size());
    if (name.find('\\') != std::string_view::npos || !MaskMatches(pattern, name)) continue;
    const Entry& entry = *it->second;
    uint8_t entryAttributes = 0;
    if (entry.directory) entryAttributes |= attribute::kDirectory;
    if (name[0] == '.') entryAttributes |= attribute::kHidden;
    if (entry.readOnly) entryAttributes |= attribute::kReadOnly;
    if (!SearchAdmits(entryAttributes, attributes)) continue;
    FoundFile file;
    file.name = std::string(name);
    file.attributes = entryAttributes;
    // The found size has 32 bits, so a larger file is reported as UINT32_MAX and does not wrap to
    // a small number.
    file.size = static_cast<uint32_t>(std::min<std::size_t>(entry.bytes.size(), UINT32_MAX));
    found_.push_back(std::move(file));
  }
  // The whole list was gathered above, so files made or deleted between calls do not change what
  // the search returns. With no match this gives kNoMoreFiles.
  return FindNext(found);
}

// There is one list and one place in it for the whole disk, so a new FindFirst ends the search
// before it. At the end `found` is left unchanged.
int MemoryDisk::FindNext(FoundFile& found) {
  if (foundNext_ >= found_.size()) return dos::kNoMoreFiles;
  found = found_[foundNext_++];
  return dos::kOk;
}

}  // namespace tavik
