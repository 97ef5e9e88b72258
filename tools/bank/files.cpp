// Reading the input and writing outputs safely.
#include "files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "output.h"

namespace myolex::bank {

namespace {

std::string Reason(int error) {
  return std::strerror(error);
}

// The directory part of path ("." when it has none) and its file name.
std::pair<std::string, std::string> SplitPath(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return {".", path};
  return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

// Holds back SIGINT, SIGTERM, SIGHUP and SIGQUIT while it lives, so a temporary file is always
// removed or renamed before such a signal ends the tool; one that came meanwhile then acts.
// Never held across a call that can wait for another program (an open or a write of a FIFO).
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t set;
    sigemptyset(&set);
    for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&set, s);
    sigprocmask(SIG_BLOCK, &set, &before_);
  }
  ~SignalsHeld() { sigprocmask(SIG_SETMASK, &before_, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t before_;
};

// A new file beside target once Create() made it, removed unless Commit() renamed it onto the
// target. Invariant: fd_ >= 0 exactly while the file exists under path_ and is not yet renamed.
// Faults say why in their messages (strerror's words).
class TempFile {
 public:
  explicit TempFile(const std::string& target) : target_(target) {}
  ~TempFile() {
    if (fd_ < 0) return;
    close(fd_);
    unlink(path_.c_str());
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  Result<> Create() {
    const auto [dir, name] = SplitPath(target_);
    std::string pattern = dir + "/." + name + ".XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    fd_ = mkstemp(buf.data());
    if (fd_ < 0) return DataFault(Reason(errno));
    path_ = buf.data();
    return {};
  }
  int fd() const { return fd_; }
  const std::string& path() const { return path_; }

  // Flushes the file to disk and renames it onto the target.
  Result<> Commit() {
    if (fsync(fd_) != 0 || close(fd_) != 0) return DataFault(Reason(errno));
    fd_ = -1;
    if (rename(path_.c_str(), target_.c_str()) != 0) {
      const Fault fault = DataFault(Reason(errno));
      unlink(path_.c_str());
      return fault;
    }
    return {};
  }

 private:
  std::string target_;
  std::string path_;
  int fd_ = -1;
};

}  // namespace

Result<std::string> ReadInput(const std::string& path) {
  const bool standardInput = path == "-";
  const int fd = standardInput ? STDIN_FILENO : open(path.c_str(), O_RDONLY | O_NOCTTY);
  if (fd < 0) return DataFault("cannot be read (" + Reason(errno) + ")");
  const Fault tooLarge = DataFault(
      "is larger than any question bank (over 64 MiB; 9,999 questions take at most 31 MB)");
  Result<std::string> text = [&]() -> Result<std::string> {
    struct stat st {};
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
        static_cast<unsigned long long>(st.st_size) > kMaxInputBytes) {
      return tooLarge;
    }
    std::string bytes;
    // A file's text in one piece: growing it would hold the old and the new copy at once.
    if (S_ISREG(st.st_mode)) bytes.reserve(static_cast<std::size_t>(st.st_size) + 1);
    std::vector<char> chunk(1 << 16);
    for (;;) {
      const ssize_t n = read(fd, chunk.data(), chunk.size());
      if (n == 0) return bytes;
      if (n < 0) {
        if (errno == EINTR) continue;
        return DataFault(errno == EISDIR ? "is a directory, not a CSV file"
                                         : "cannot be read (" + Reason(errno) + ")");
      }
      bytes.append(chunk.data(), static_cast<std::size_t>(n));
      if (bytes.size() > kMaxInputBytes) return tooLarge;
    }
  }();
  if (!standardInput) close(fd);
  return text;
}

bool IsDatabaseInput(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return true;
  char head[512];
  const ssize_t n = read(fd, head, sizeof head);
  close(fd);
  if (n < 0) return true;
  const std::string_view bytes(head, static_cast<std::size_t>(n));
  if (bytes.empty()) {
    const bool csv = path.size() >= 4 && (path.substr(path.size() - 4) == ".csv" ||
                                          path.substr(path.size() - 4) == ".CSV");
    return !csv;
  }
  if (bytes.starts_with(std::string_view("SQLite format 3\0", 16))) return true;
  // Text, UTF-16 (a spreadsheet's "Unicode text") and a spreadsheet's own file are for the
  // bank's checks, which say what they are.
  if (bytes.starts_with("PK\x03\x04") || bytes.starts_with("\xD0\xCF\x11\xE0") ||
      bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) {
    return false;
  }
  const std::size_t nul = bytes.find('\0');
  if (nul == std::string_view::npos) return false;
  // UTF-16 without its mark: every other byte NUL.
  return !(bytes.size() >= 4 && (bytes[1] == '\0' || bytes[0] == '\0') &&
           (bytes[3] == '\0' || bytes[2] == '\0'));
}

Result<> OutputTarget::Plan(const std::string& path, const std::string& inputPath) {
  path_ = path;
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) {
    struct stat link {};
    if (errno == ENOENT && lstat(path.c_str(), &link) == 0) {
      return DataFault(path + ": is a link to no file; nothing written");
    }
    return {};  // a new file (a missing folder is reported when it is created)
  }
  struct stat input {};
  if (stat(inputPath == "-" ? "/dev/stdin" : inputPath.c_str(), &input) == 0 &&
      input.st_dev == st.st_dev && input.st_ino == st.st_ino) {
    return Fault{ToolStatus::kUsage, path + " is the input file itself; nothing written"};
  }
  if (S_ISDIR(st.st_mode)) {
    return DataFault(path + ": is a directory; nothing written");
  }
  if (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode)) {
    straight_ = true;
    return {};
  }
  if (!S_ISREG(st.st_mode)) {
    return DataFault(path + ": is neither a regular file nor a character device; nothing written");
  }
  if (access(path.c_str(), W_OK) != 0) {
    return DataFault(path + ": cannot be replaced (" + Reason(errno) + ")");
  }
  // Through links: the file they lead to is replaced, the links stay.
  if (char* real = realpath(path.c_str(), nullptr)) {
    path_ = real;
    std::free(real);
  }
  exists_ = true;
  old_ = st;
  return {};
}

Result<> OutputTarget::Write(std::string_view bytes) {
  if (straight_) return WriteStraight(bytes);
  return WriteBeside([&](int fd, const std::string&) { return WriteAll(fd, bytes); });
}

Result<> OutputTarget::WriteFile(const Filler& fill) {
  if (!straight_) {
    return WriteBeside([&](int, const std::string& path) { return fill(path); });
  }
  // A device or a FIFO is opened first, with no signal held, as the open may wait for a reader;
  // only then is the file made, where temporary files go, and its name is gone before a byte is
  // sent (the writes may wait too): a tool stopped while it waits leaves no file behind.
  const auto notWritten = [](const std::string& reason) {
    return DataFault("cannot be written (" + reason + ")");
  };
  const int fd = open(path_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return notWritten(Reason(errno));
  int made = -1;  // the finished file, open for reading, its name removed
  Result<> filled;
  {
    SignalsHeld held;
    const char* dir = std::getenv("TMPDIR");
    TempFile temp(std::string(dir != nullptr && *dir != '\0' ? dir : "/tmp") + "/myolex-bank");
    if (const Result<> created = temp.Create(); !created) {
      filled = DataFault("cannot be created (" + created.fault().message + ")");
    } else if (const Result<> wrote = fill(temp.path()); !wrote) {
      filled = notWritten(wrote.fault().message);
    } else if ((made = open(temp.path().c_str(), O_RDONLY | O_CLOEXEC)) < 0) {
      filled = notWritten(Reason(errno));
    }
  }  // the name is removed here, before the signals act again
  if (made < 0) {
    close(fd);
    return filled;
  }
  Result<> sent;
  std::vector<char> chunk(1 << 16);
  while (sent) {
    const ssize_t n = read(made, chunk.data(), chunk.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) sent = DataFault(Reason(errno));
    if (n <= 0) break;
    sent = WriteAll(fd, std::string_view(chunk.data(), static_cast<std::size_t>(n)));
  }
  close(made);
  if (close(fd) != 0 && sent) sent = DataFault(Reason(errno));
  if (!sent) return notWritten(sent.fault().message);
  return {};
}

Result<> OutputTarget::WriteStraight(std::string_view bytes) {
  const int fd = open(path_.c_str(), O_WRONLY | O_NOCTTY);
  if (fd < 0) return DataFault("cannot be written (" + Reason(errno) + ")");
  Result<> wrote = WriteAll(fd, bytes);
  if (close(fd) != 0 && wrote) wrote = DataFault(Reason(errno));
  if (!wrote) return DataFault("cannot be written (" + wrote.fault().message + ")");
  return {};
}

Result<> OutputTarget::WriteBeside(
    const std::function<Result<>(int fd, const std::string& path)>& fill) {
  SignalsHeld held;
  TempFile temp(path_);
  if (const Result<> created = temp.Create(); !created) {
    return DataFault("cannot be created (" + created.fault().message + ")");
  }
  if (exists_) {
    fchmod(temp.fd(), old_.st_mode & 07777);
    if (fchown(temp.fd(), old_.st_uid, old_.st_gid) != 0) {
      // Not ours to give away: keep our owner, and the group where we can.
      if (fchown(temp.fd(), static_cast<uid_t>(-1), old_.st_gid) != 0) {
        fchmod(temp.fd(), old_.st_mode & 0777);
      }
    }
  } else {
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(temp.fd(), 0666 & ~mask);
  }
  if (const Result<> wrote = fill(temp.fd(), temp.path()); !wrote) {
    return DataFault("cannot be written (" + wrote.fault().message + ")");
  }
  if (const Result<> committed = temp.Commit(); !committed) {
    return DataFault("cannot be written (" + committed.fault().message + ")");
  }
  return {};
}

}  // namespace myolex::bank
