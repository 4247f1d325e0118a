// DOS names: parsing, wildcards, devices and error codes.
#include "platform/dos_names.h"

#include <cerrno>

#include "platform/dos_error.h"
#include "platform/file_finder.h"
#include "platform/text.h"

namespace tavik {

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool IsLetter(uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Both sides are folded before comparing, so neither the mask nor the name has to be in upper case
// beforehand.
bool SameLetter(char a, char b) {
  return UpperCase(static_cast<uint8_t>(a)) == UpperCase(static_cast<uint8_t>(b));
}

// DOS wildcards, ignoring the case of a-z: '*' any run, '?' any one character.
bool Matches(std::string_view pattern, std::string_view name) {
  // One pass with a single fallback point: starP is the last '*' seen, starN where its run
  // currently ends. With "A*B" and "AxxBxB", B first matches at index 3, the pattern runs out with
  // "xB" left, and the run is stretched until B matches at index 5.
  std::size_t p = 0, n = 0, starP = std::string_view::npos, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || SameLetter(pattern[p], name[n]))) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      starP = p++;
      starN = n;
    } else if (starP != std::string_view::npos) {
      // The '*' takes in one more character and the pattern after it is tried again from there;
      // earlier stars never need another try.
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // Name used up: only trailing stars, which match an empty run, may remain in the pattern.
  return p == pattern.size();
}

DosDevice DeviceOfPart(std::string_view part) {
  std::string name = UpperCaseText(part, 16);
  // One trailing colon is dropped so that "LPT1:" compares as "LPT1". The rest must match whole,
  // so "CONFIG" is no device.
  if (!name.empty() && name.back() == ':') name.pop_back();
  if (name == "CON") return DosDevice::kConsole;
  if (name == "PRN" || name == "LPT1") return DosDevice::kPrinter;
  if (name == "NUL") return DosDevice::kNull;
  return DosDevice::kNone;
}

}  // namespace

DosPath ParseDosName(std::string_view name, char currentDrive,
                     const std::map<char, std::vector<std::string>>& currentParts) {
  DosPath path;
  path.drive = currentDrive;
  // The drive is taken off before the test for a leading separator, so "d:y" is relative to the
  // current directory of D.
  if (name.size() >= 2 && name[1] == ':' && IsLetter(static_cast<uint8_t>(name[0]))) {
    path.drive = static_cast<char>(UpperCase(static_cast<uint8_t>(name[0])));
    name.remove_prefix(2);
  }
  // A drive without an entry in currentParts starts at its root.
  if (name.empty() || !IsSeparator(name[0])) {
    auto current = currentParts.find(path.drive);
    if (current != currentParts.end()) path.parts = current->second;
  }
  std::size_t start = 0;
  // With <= an empty name still passes once, adding nothing; after the last part, start is size +
  // 1 and the loop ends.
  while (start <= name.size()) {
    std::size_t end = start;
    while (end < name.size() && !IsSeparator(name[end])) ++end;
    std::string part(name.substr(start, end - start));
    if (part == "..") {
      // At the root ".." is ignored, so "E:\..\.." leaves no parts.
      if (!path.parts.empty()) path.parts.pop_back();
    } else if (!part.empty() && part != ".") {
      path.parts.push_back(part);
    }
    start = end + 1;
  }
  return path;
}

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (!SameLetter(a[i], b[i])) return false;
  return true;
}

bool MaskMatches(std::string_view mask, std::string_view name) {
  // "*.*" has to be caught here, since Matches would demand a real dot in the name.
  if (mask == "*.*" || mask == "*") return true;
  if (Matches(mask, name)) return true;
  // The size test keeps a bare ".*" from shrinking to an empty pattern.
  if (mask.size() > 2 && mask.substr(mask.size() - 2) == ".*" &&
      name.find('.') == std::string_view::npos)
    return Matches(mask.substr(0, mask.size() - 2), name);
  return false;
}

void SplitMask(std::string_view mask, std::string_view& directory, std::string_view& pattern) {
  // Both results are views into the caller's mask, so its text must outlive them; only the default
  // "*.*" is a literal.
  directory = {};
  pattern = mask;
  std::size_t cut = mask.find_last_of("\\/:");
  if (cut != std::string_view::npos) {
    directory = mask.substr(0, cut + 1);
    pattern = mask.substr(cut + 1);
  }
  if (pattern.empty()) pattern = "*.*";
}

bool SearchAdmits(uint8_t entryAttributes, uint8_t requested) {
  uint8_t special =
      entryAttributes & (attribute::kHidden | attribute::kSystem | attribute::kDirectory);
  // Read-only and archive bits were masked off above and never exclude an entry. A hidden
  // directory (0x12) searched with 0x10 leaves 0x02 and is refused.
  return (special & ~requested) == 0;
}

DosDevice DeviceNamed(std::string_view name) {
  std::string_view last = name;
  std::size_t cut = last.find_last_of("\\/:");
  // A separator at the very end is not cut at, which keeps the colon of "PRN:" from leaving an
  // empty name.
  if (cut != std::string_view::npos && cut + 1 < last.size()) last.remove_prefix(cut + 1);
  DosDevice device = DeviceOfPart(last);
  return device != DosDevice::kNone ? device : DeviceOfPart(name);
}

int DosErrorOf(int errnoValue) {
  switch (errnoValue) {
    case 0:
      return dos::kOk;
    case ENOENT:
      return dos::kFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return dos::kPathNotFound;
    case EMFILE:
    case ENFILE:
      return dos::kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
    case EBUSY:
    case EEXIST:
    case ENOTEMPTY:
      return dos::kAccessDenied;
    case EBADF:
      return dos::kInvalidHandle;
    case ENOMEM:
      return dos::kNotEnoughMemory;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return dos::kDiskFull;
    case EXDEV:
      return dos::kNotSameDevice;
    case EIO:
      return dos::kReadFault;
    // Values not listed still give a nonzero error, so a failure cannot pass for kOk.
    default:
      return dos::kGeneralFailure;
  }
}

}  // namespace tavik
