// A printer for tests that keeps every document.
#pragma once

#include <string>
#include <vector>

#include "platform/printer.h"

namespace tavik {

class RecordingPrinter : public Printer {
 public:
  void Print(std::string_view document) override { documents_.emplace_back(document); }
  const std::vector<std::string>& Documents() const { return documents_; }

 private:
  std::vector<std::string> documents_;
};

}  // namespace tavik
