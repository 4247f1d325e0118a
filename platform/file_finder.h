// DOS find first / find next over a mask such as "*.MNU", matched ignoring case.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tavik {

namespace attribute {
inline constexpr uint8_t kReadOnly = 0x01;
inline constexpr uint8_t kHidden = 0x02;  // names beginning with a dot
inline constexpr uint8_t kSystem = 0x04;
inline constexpr uint8_t kDirectory = 0x10;
inline constexpr uint8_t kArchive = 0x20;
}  // namespace attribute

struct FoundFile {
  std::string name;
  uint8_t attributes = 0;
  uint32_t size = 0;
};

class FileFinder {
 public:
  virtual ~FileFinder() = default;
  // As DOS: ordinary files always match; hidden, system and directory entries
  // only when their bit is in `attributes`. 0, or 18 when nothing (more) matches.
  virtual int FindFirst(std::string_view mask, uint8_t attributes, FoundFile& found) = 0;
  virtual int FindNext(FoundFile& found) = 0;
};

}  // namespace tavik
