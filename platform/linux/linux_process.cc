// The end of a program on Linux.
#include "platform/linux/linux_process.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace tavik {

void LinuxProcess::End(int code, const std::string& report) {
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
  // The exit chain has done all the program's tidying; static objects are
  // left alone, as the end may come from deep inside any operation.
  _exit(code);
}

}  // namespace tavik
