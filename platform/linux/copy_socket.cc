// The copy chain's socket: where it lives, how a copy answers on it, and how
// another program asks.
#include "platform/linux/copy_socket.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>

namespace tavik {

namespace {

// Both forms of answer begin with this tag, so ParseAnswer checks the tag first and only then
// tells " NONE" from a record.
constexpr std::string_view kAnswerTag = "TAVIK-COPY 1";
constexpr std::string_view kNoCopy = "TAVIK-COPY 1 NONE\n";
constexpr int kAnswerWaitMs = 1000;
constexpr std::size_t kLongestAnswer = 4096;
constexpr std::size_t kLongestName = 255;

// Why `path` is no directory only this user can enter, owned by this user;
// empty when it is one.
std::string NotPrivate(const std::string& path) {
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0) return "cannot be looked at";
  if (S_ISLNK(info.st_mode)) return "is a symbolic link";
  if (!S_ISDIR(info.st_mode)) return "is not a directory";
  if (info.st_uid != geteuid()) return "belongs to another user";
  if ((info.st_mode & 077) != 0) return "may be entered by other users";
  return {};
}

bool PrivateDirectory(const std::string& path) { return NotPrivate(path).empty(); }

// The directory made for this process's socket alone, removed with it.
std::string& DirectoryOfItsOwn() {
  static std::string directory;
  return directory;
}

bool FitsSocketAddress(const std::string& path) {
  // The strict comparison leaves one byte of sun_path for the closing NUL. AddressOf would cut a
  // longer path without a word, so callers check here first.
  return !path.empty() && path.size() < sizeof(sockaddr_un{}.sun_path);
}

sockaddr_un AddressOf(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // string::copy writes no NUL; the zeroed structure supplies it.
  path.copy(address.sun_path, sizeof address.sun_path - 1);
  return address;
}

std::string AnswerText(const std::optional<CopyAnswer>& answer) {
  if (!answer) return std::string(kNoCopy);
  std::string text(kAnswerTag);
  // Numbers go out in decimal: version 0x0400 with service 1000:0010, name HELP and no predecessor
  // becomes "TAVIK-COPY 1 1024 4096 16", then "HELP", then an empty line.
  text += " " + std::to_string(answer->version) + " " + std::to_string(answer->service.segment) +
          " " + std::to_string(answer->service.offset) + "\n";
  text += answer->name.substr(0, kLongestName) + "\n" + answer->previousSocket + "\n";
  return text;
}

// Splits off the text before the next line end; false when there is none.
bool TakeLine(std::string_view& text, std::string_view& line) {
  std::size_t end = text.find('\n');
  if (end == std::string_view::npos) return false;
  line = text.substr(0, end);
  text.remove_prefix(end + 1);
  return true;
}

std::optional<CopyAnswer> ParseAnswer(std::string_view text) {
  std::string_view header, name, previous;
  if (!TakeLine(text, header) || !header.starts_with(kAnswerTag)) return std::nullopt;
  header.remove_prefix(kAnswerTag.size());
  if (header == " NONE") return std::nullopt;
  // Exactly three ended lines are accepted, so an answer cut off midway or followed by more bytes
  // is refused. An empty third line is valid and means no predecessor.
  if (!TakeLine(text, name) || !TakeLine(text, previous) || !text.empty()) return std::nullopt;
  if (name.size() > kLongestName || previous.find('\0') != std::string_view::npos)
    return std::nullopt;
  unsigned long numbers[3];
  std::string fields(header);
  const char* at = fields.c_str();
  // The header is now like " 1024 4096 16". strtoul skips the blank and leaves `end` after the
  // digits, where the next round starts. errno is cleared because it is what tells an overflow;
  // the 0xFFFF limit keeps the casts below lossless.
  for (unsigned long& number : numbers) {
    char* end = nullptr;
    errno = 0;
    number = std::strtoul(at, &end, 10);
    if (end == at || errno != 0 || number > 0xFFFF) return std::nullopt;
    at = end;
  }
  if (*at != '\0') return std::nullopt;
  CopyAnswer answer;
  answer.version = static_cast<uint16_t>(numbers[0]);
  answer.service = {static_cast<uint16_t>(numbers[1]), static_cast<uint16_t>(numbers[2])};
  answer.name = std::string(name);
  answer.previousSocket = std::string(previous);
  return answer;
}

}  // namespace

std::string NewCopySocketPath(std::string& warning, const std::string& temporary) {
  warning.clear();
  std::string name = "/tavik-" + std::to_string(getpid()) + ".sock";
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime != nullptr && *runtime == '/' && PrivateDirectory(runtime)) {
    std::string path = runtime + name;
    if (FitsSocketAddress(path)) return path;
  }
  std::string directory = temporary + "/tavik-" + std::to_string(geteuid());
  if (mkdir(directory.c_str(), 0700) != 0 && errno != EEXIST) return {};
  if (std::string reason = NotPrivate(directory); !reason.empty()) {
    // Whoever made that name cannot switch this copy's socket off: it goes
    // in a directory of its own, and the user is told.
    std::string own = directory + "-XXXXXX";
    if (mkdtemp(own.data()) == nullptr) {
      warning = directory + " " + reason + ": copies of tavik cannot find this one";
      return {};
    }
    DirectoryOfItsOwn() = own;
    warning = directory + " " + reason + ": the copy socket is in " + own + " instead";
    directory = own;
  }
  std::string path = directory + name;
  return FitsSocketAddress(path) ? path : std::string();
}

std::optional<CopyAnswer> AskCopy(const std::string& path) {
  if (!FitsSocketAddress(path)) return std::nullopt;
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return std::nullopt;
  sockaddr_un address = AddressOf(path);
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return std::nullopt;
  }
  // Only a copy of this user's own is believed: a socket another user put
  // where the variable points answers nothing.
  struct ucred credentials {};
  socklen_t length = sizeof credentials;
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 ||
      credentials.uid != geteuid()) {
    close(fd);
    return std::nullopt;
  }
  std::string text;
  char buffer[512];
  // The answer carries no length: the peer closing the connection ends it. A timeout ends the loop
  // too, and ParseAnswer then decides whether the text is whole. The last read may pass the limit,
  // which is refused after the loop.
  while (text.size() <= kLongestAnswer) {
    struct pollfd in = {fd, POLLIN, 0};
    if (poll(&in, 1, kAnswerWaitMs) <= 0) break;
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  close(fd);
  if (text.size() > kLongestAnswer) return std::nullopt;
  return ParseAnswer(text);
}

CopySocket::~CopySocket() { Close(); }

bool CopySocket::Listen(const std::string& path) {
  // Dropping the former socket first means a failed Listen leaves the object not listening.
  Close();
  if (!FitsSocketAddress(path)) return false;
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return false;
  sockaddr_un address = AddressOf(path);
  // bind refuses a path that already exists, even when nobody listens there.
  unlink(path.c_str());  // a socket a copy of this process number left behind
  // Only this user may connect; the peer check below holds in any case.
  mode_t mask = umask(0177);
  // The mask makes the file's mode 0777 & ~0177 = 0600 from its creation. It belongs to the whole
  // process, so it is restored before the result is looked at.
  int bound = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  umask(mask);
  if (bound != 0 || listen(fd, 8) != 0) {
    close(fd);
    return false;
  }
  // Set only after listen succeeds, so Close never unlinks a path this object does not serve.
  fd_ = fd;
  path_ = path;
  return true;
}

void CopySocket::Serve(const std::function<std::optional<CopyAnswer>()>& answer) {
  if (fd_ < 0) return;
  while (true) {
    // fd_ is non-blocking, so an empty queue makes accept4 fail and ends the loop. The accepted
    // socket does not inherit that, hence MSG_DONTWAIT on the send.
    int peer = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (peer < 0) return;
    struct ucred credentials {};
    socklen_t length = sizeof credentials;
    bool sameUser = getsockopt(peer, SOL_SOCKET, SO_PEERCRED, &credentials, &length) == 0 &&
                    credentials.uid == geteuid();
    if (sameUser) {
      std::string text = AnswerText(answer());
      // A short answer fits the socket's buffer: this never waits.
      ssize_t written = send(peer, text.data(), text.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
      (void)written;
    }
    // This close marks the end of the answer for AskCopy. A refused peer reads nothing, which
    // ParseAnswer rejects.
    close(peer);
  }
}

void CopySocket::Close() {
  if (fd_ < 0) return;
  close(fd_);
  unlink(path_.c_str());
  std::string& own = DirectoryOfItsOwn();
  if (!own.empty() && path_.starts_with(own + "/")) {
    rmdir(own.c_str());
    own.clear();
  }
  fd_ = -1;
  path_.clear();
}

}  // namespace tavik
