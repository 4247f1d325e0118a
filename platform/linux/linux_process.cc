// The end of a program on Linux.
#include "platform/linux/linux_process.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

namespace tavik {

namespace {

[[noreturn]] void EndProcess(int code, const std::string& report) {
  std::fflush(nullptr);
  if (!report.empty()) {
    std::string line = report + "\n";
    std::size_t done = 0;
    while (done < line.size()) {
      ssize_t wrote = write(2, line.data() + done, line.size() - done);
      if (wrote < 0 && errno == EINTR) continue;
      if (wrote <= 0) break;
      done += static_cast<std::size_t>(wrote);
    }
  }
  // The program's objects are gone; static ones are left alone, as on any end.
  _exit(code);
}

}  // namespace

void RunUntilEnd(const std::function<int()>& program) {
  int code = 0;
  try {
    code = program();
  } catch (const ProgramEnded& ended) {
    EndProcess(ended.code, ended.report);
  }
  EndProcess(code, {});
}

}  // namespace tavik
