// The printer behind PRN and LPT1: what was written between opening and
// closing the device is handed on as one document.
#pragma once

#include <string_view>

namespace tavik {

class Printer {
 public:
  virtual ~Printer() = default;
  virtual void Print(std::string_view document) = 0;
};

}  // namespace tavik
