// End-to-end harness: a program in a pseudo-terminal, watched through libvterm.
#include "e2e/harness.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace myolex::e2e {

namespace {

using Clock = std::chrono::steady_clock;

std::string Utf8(std::uint32_t u) {
  std::string out;
  if (u < 0x80) {
    out += static_cast<char>(u);
  } else if (u < 0x800) {
    out += static_cast<char>(0xC0 | (u >> 6));
    out += static_cast<char>(0x80 | (u & 0x3F));
  } else if (u < 0x10000) {
    out += static_cast<char>(0xE0 | (u >> 12));
    out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (u & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (u >> 18));
    out += static_cast<char>(0x80 | ((u >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (u & 0x3F));
  }
  return out;
}

// Number of code points in UTF-8 text (each is one cell on this screen).
int CodePoints(std::string_view s) {
  int n = 0;
  for (unsigned char c : s) {
    if ((c & 0xC0) != 0x80) ++n;
  }
  return n;
}

int ColourIndex(const VTermColor& c, bool foreground) {
  if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&c) : VTERM_COLOR_IS_DEFAULT_BG(&c)) return -1;
  if (VTERM_COLOR_IS_INDEXED(&c)) return c.indexed.idx;
  return -2;  // a direct RGB colour
}

std::string Escaped(std::string_view s) {
  std::string out;
  for (unsigned char c : s) {
    if (c == '\x1b') {
      out += "\\e";
    } else if (c < 0x20 || c == 0x7f) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02x", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

void OutputToChild(const char* s, std::size_t len, void* user) {
  int fd = *static_cast<int*>(user);
  // Answers to the program's queries: small; retry briefly while the pty is full.
  for (int tries = 0; len > 0 && fd >= 0 && tries < 50;) {
    ssize_t n = ::write(fd, s, len);
    if (n > 0) {
      s += n;
      len -= static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EAGAIN) {
      pollfd p{fd, POLLOUT, 0};
      ::poll(&p, 1, 10);
      ++tries;
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      return;
    }
  }
}

}  // namespace

std::filesystem::path MyolexPath() {
  return MYOLEX_E2E_BINARY;
}
std::filesystem::path BankPath() {
  return MYOLEX_E2E_BANK;
}

// ---------------------------------------------------------------- ExitStatus

std::ostream& operator<<(std::ostream& os, const ExitStatus& s) {
  if (s.signaled) {
    const char* name = ::sigabbrev_np(s.signal);
    return os << "killed by SIG" << (name ? name : "?") << " (" << s.signal << ")";
  }
  return os << "exit status " << s.code;
}

// ---------------------------------------------------------------- Terminal

Terminal::Terminal(Options options) : rows_(options.rows), cols_(options.cols) {
  if (options.cwd.empty()) {
    ownDir_.emplace();
    cwd_ = ownDir_->path();
    std::error_code ec;
    if (options.copyBank && std::filesystem::exists(BankPath(), ec)) ownDir_->CopyIn(BankPath());
  } else {
    cwd_ = options.cwd;
  }

  // Everything the child needs is built before the fork.
  std::vector<std::string> env;
  auto setEnv = [&env](const std::string& entry) {
    std::string name = entry.substr(0, entry.find('='));
    std::erase_if(
        env, [&](const std::string& e) { return e.compare(0, name.size() + 1, name + "=") == 0; });
    env.push_back(entry);
  };
  const char* path = std::getenv("PATH");
  setEnv(std::string("PATH=") + (path ? path : "/usr/local/bin:/usr/bin:/bin"));
  const char* home = std::getenv("HOME");
  setEnv(std::string("HOME=") + (home ? home : cwd_.string()));
  setEnv("LANG=C.UTF-8");
  setEnv("TERM=" + options.term);
  for (const char* pass : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
    if (const char* v = std::getenv(pass)) setEnv(std::string(pass) + "=" + v);
  }
  for (const auto& e : options.env) setEnv(e);

  std::vector<std::string> args{options.program.string()};
  args.insert(args.end(), options.args.begin(), options.args.end());
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string dir = cwd_.string();
  std::string program = options.program.string();

  // Pipes for redirected streams; their parent ends are read by Pump.
  int outPipe[2] = {-1, -1};
  int errPipe[2] = {-1, -1};
  int inPipe[2] = {-1, -1};
  if (options.stdoutTo == Stream::kPipe && ::pipe2(outPipe, O_CLOEXEC) != 0)
    throw std::runtime_error("pipe");
  if (options.stderrTo == Stream::kPipe && ::pipe2(errPipe, O_CLOEXEC) != 0)
    throw std::runtime_error("pipe");
  if (options.stdinTo == Stream::kPipe && ::pipe2(inPipe, O_CLOEXEC) != 0)
    throw std::runtime_error("pipe");

  winsize ws{};
  ws.ws_row = static_cast<unsigned short>(rows_);
  ws.ws_col = static_cast<unsigned short>(cols_);
  pid_ = ::forkpty(&master_, nullptr, nullptr, &ws);
  if (pid_ < 0) throw std::runtime_error("forkpty failed: " + std::string(std::strerror(errno)));
  if (pid_ == 0) {
    // The child: default signal handling, nothing blocked, streams as asked.
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int s = 1; s < NSIG; ++s) {
      if (s != SIGKILL && s != SIGSTOP) ::signal(s, SIG_DFL);
    }
    auto redirect = [](Stream how, int fd, int pipeEnd) {
      if (how == Stream::kNull) {
        int n = ::open("/dev/null", O_RDWR);
        ::dup2(n, fd);
        ::close(n);
      } else if (how == Stream::kPipe) {
        ::dup2(pipeEnd, fd);
      }
    };
    rlimit noCore{0, 0};  // a test that sends SIGQUIT leaves no core file behind
    ::setrlimit(RLIMIT_CORE, &noCore);
    redirect(options.stdinTo, 0, inPipe[0]);
    redirect(options.stdoutTo, 1, outPipe[1]);
    redirect(options.stderrTo, 2, errPipe[1]);
    if (::chdir(dir.c_str()) != 0) {
      std::perror("e2e harness: chdir");
      ::_exit(127);
    }
    ::execve(program.c_str(), argv.data(), envp.data());
    std::fprintf(stderr, "e2e harness: cannot run %s: %s\n", program.c_str(), std::strerror(errno));
    ::_exit(127);
  }

  for (int fd : {outPipe[1], errPipe[1], inPipe[0], inPipe[1]}) {
    if (fd >= 0) ::close(fd);
  }
  stdoutPipe_ = outPipe[0];
  stderrPipe_ = errPipe[0];
  ::fcntl(master_, F_SETFD, FD_CLOEXEC);
  ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);

  vt_ = vterm_new(rows_, cols_);
  vterm_set_utf8(vt_, 1);
  vterm_output_set_callback(vt_, &OutputToChild, &master_);
  screen_ = vterm_obtain_screen(vt_);
  vterm_screen_enable_altscreen(screen_, 1);
  vterm_screen_reset(screen_, 1);
}

namespace {

// The processes of session sid (the child is the leader of a session of its own), from /proc.
std::vector<pid_t> SessionMembers(pid_t sid) {
  std::vector<pid_t> members;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    // Read with read(): a process that ends meanwhile fails the read with ESRCH, which a
    // stream's buffer throws as an exception (it is then simply not a member).
    std::string all;
    const int fd = open((entry.path() / "stat").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    char buf[512];
    for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;)
      all.append(buf, static_cast<std::size_t>(n));
    ::close(fd);
    std::size_t close = all.rfind(')');
    if (close == std::string::npos) continue;
    // After the command name: state, ppid, pgrp, session.
    std::istringstream fields(all.substr(close + 2));
    std::string state;
    long ppid = 0, pgrp = 0, session = 0;
    if (fields >> state >> ppid >> pgrp >> session && session == sid) {
      members.push_back(static_cast<pid_t>(std::stol(name)));
    }
  }
  return members;
}

}  // namespace

Terminal::~Terminal() {
  if (pid_ > 0) {
    // Everything the program started in its session goes too (a job-control shell puts its
    // jobs in process groups of their own).
    for (pid_t p : SessionMembers(pid_)) {
      if (p != pid_) ::kill(p, SIGKILL);
    }
    if (!status_) {
      ::kill(-pid_, SIGKILL);
      ::kill(pid_, SIGKILL);
      int st = 0;
      while (::waitpid(pid_, &st, 0) < 0 && errno == EINTR) {
      }
    }
  }
  for (int fd : {master_, stdoutPipe_, stderrPipe_}) {
    if (fd >= 0) ::close(fd);
  }
  if (vt_) vterm_free(vt_);
}

void Terminal::Feed(const char* data, std::size_t n) {
  output_.append(data, n);
  TrackModes(data, n);
  vterm_input_write(vt_, data, n);
}

// Follows ESC [ ? Pm h / l (DEC private modes), ESC c (full reset) and ESC [ ! p (soft reset)
// through the byte stream; the parser state survives across reads.
void Terminal::TrackModes(const char* data, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    unsigned char c = static_cast<unsigned char>(data[i]);
    switch (escState_) {
      case 0:
        if (c == 0x1b) escState_ = 1;
        break;
      case 1:  // after ESC
        if (c == '[') {
          escState_ = 2;
          escParams_.clear();
        } else if (c == 'c') {
          modes_ = TerminalModes{};
          escState_ = 0;
        } else if (c != 0x1b) {
          escState_ = 0;
        }
        break;
      case 2:  // inside CSI
        if (c >= 0x20 && c <= 0x3f) {
          escParams_ += static_cast<char>(c);
        } else if (c >= 0x40 && c <= 0x7e) {
          if (!escParams_.empty() && escParams_[0] == '?' && (c == 'h' || c == 'l')) {
            std::stringstream ss(escParams_.substr(1));
            std::string item;
            while (std::getline(ss, item, ';')) {
              if (!item.empty()) SetMode(std::atoi(item.c_str()), c == 'h');
            }
          } else if (escParams_ == "!" && c == 'p') {
            modes_.cursorVisible = true;
            modes_.cursorKeysApp = false;
          }
          escState_ = 0;
        } else if (c == 0x1b) {
          escState_ = 1;
        } else if (c == 0x18 || c == 0x1a) {
          escState_ = 0;
        }
        break;
    }
  }
}

void Terminal::SetMode(int mode, bool on) {
  switch (mode) {
    case 1:
      modes_.cursorKeysApp = on;
      break;
    case 25:
      modes_.cursorVisible = on;
      break;
    case 47:
    case 1047:
    case 1049:
      modes_.altScreen = on;
      break;
    case 1000:
      modes_.mouseClick = on;
      break;
    case 1002:
      modes_.mouseDrag = on;
      break;
    case 1003:
      modes_.mouseMotion = on;
      break;
    case 1006:
      modes_.mouseSgr = on;
      break;
    default:
      break;
  }
}

void Terminal::ReadPipes() {
  for (auto [fd, text] : {std::pair{&stdoutPipe_, &stdout_}, std::pair{&stderrPipe_, &stderr_}}) {
    while (*fd >= 0) {
      pollfd p{*fd, POLLIN, 0};
      if (::poll(&p, 1, 0) <= 0) break;
      char buf[4096];
      ssize_t n = ::read(*fd, buf, sizeof buf);
      if (n > 0) {
        text->append(buf, static_cast<std::size_t>(n));
      } else if (n < 0 && errno == EINTR) {
        continue;
      } else {
        ::close(*fd);
        *fd = -1;
      }
    }
  }
}

void Terminal::Pump(Millis wait) {
  // The first poll may wait; the following rounds only take what is already there.
  int timeout = static_cast<int>(wait.count());
  for (int round = 0; round < 64; ++round) {
    pollfd fds[3];
    int n = 0;
    if (!masterEof_) fds[n++] = {master_, POLLIN, 0};
    if (stdoutPipe_ >= 0) fds[n++] = {stdoutPipe_, POLLIN, 0};
    if (stderrPipe_ >= 0) fds[n++] = {stderrPipe_, POLLIN, 0};
    if (n == 0) {
      if (round == 0 && timeout > 0) ::poll(nullptr, 0, timeout);
      return;
    }
    int ready = ::poll(fds, static_cast<nfds_t>(n), round == 0 ? timeout : 0);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return;
    if (!masterEof_ && fds[0].revents) {
      char buf[65536];
      ssize_t got = ::read(master_, buf, sizeof buf);
      if (got > 0) {
        Feed(buf, static_cast<std::size_t>(got));
      } else if (got == 0 || (errno != EAGAIN && errno != EINTR)) {
        masterEof_ = true;  // EIO: every holder of the slave side has closed it
      }
    }
    ReadPipes();
  }
}

bool Terminal::Reap(int flags) {
  if (status_) return true;
  int st = 0;
  pid_t r = ::waitpid(pid_, &st, flags);
  if (r != pid_) return false;
  if (WIFSIGNALED(st)) {
    status_ = ExitStatus::Signal(WTERMSIG(st));
  } else {
    status_ = ExitStatus::Code(WEXITSTATUS(st));
  }
  return true;
}

bool Terminal::Running() {
  Reap(WNOHANG);
  return !status_.has_value();
}

// Reads what the ended program left in the pty and pipes, for at most limit.
void Terminal::Drain(Millis limit) {
  auto deadline = Clock::now() + limit;
  while ((!masterEof_ || stdoutPipe_ >= 0 || stderrPipe_ >= 0) && Clock::now() < deadline) {
    Pump(Millis{10});
  }
  termios t{};
  if (master_ >= 0 && ::tcgetattr(master_, &t) == 0) lastLine_ = t;
}

std::optional<ExitStatus> Terminal::WaitForExit(Millis timeout) {
  auto deadline = Clock::now() + timeout;
  while (!Reap(WNOHANG)) {
    if (Clock::now() >= deadline) return std::nullopt;
    Pump(Millis{10});
  }
  Drain(Millis{1000});
  return status_;
}

::testing::AssertionResult Terminal::Failure(std::string_view what, Millis elapsed,
                                             Millis timeout) const {
  auto result = ::testing::AssertionFailure();
  result << "waited " << elapsed.count() << " ms (of " << timeout.count() << ") for " << what;
  if (status_) result << "; the program ended with " << *status_;
  result << "\n" << Dump();
  if (!stderr_.empty()) result << "its standard error:\n" << stderr_ << "\n";
  return result;
}

::testing::AssertionResult Terminal::WaitUntil(const std::function<bool()>& done,
                                               std::string_view what, Millis timeout) {
  auto start = Clock::now();
  auto deadline = start + timeout;
  for (;;) {
    Pump();
    if (done()) return ::testing::AssertionSuccess();
    auto now = Clock::now();
    if (now >= deadline) break;
    if (masterEof_ && Reap(WNOHANG)) break;  // nothing on screen can change any more
    auto left = std::chrono::duration_cast<Millis>(deadline - now);
    Pump(std::min(left, Millis{50}) + Millis{1});
    if (done()) return ::testing::AssertionSuccess();
  }
  return Failure(what, std::chrono::duration_cast<Millis>(Clock::now() - start), timeout);
}

::testing::AssertionResult Terminal::WaitForTextAt(int row, int col, std::string_view text,
                                                   Millis timeout) {
  int width = CodePoints(text);
  std::string what = "\"" + std::string(text) + "\" at row " + std::to_string(row) + ", column " +
                     std::to_string(col);
  return WaitUntil(
      [&] {
        if (row < 1 || row > rows_ || col < 1 || col + width - 1 > cols_) return false;
        std::string got;
        for (int c = col; c < col + width; ++c) got += Cell(row, c).text;
        return got == text;
      },
      what, timeout);
}

::testing::AssertionResult Terminal::WaitForText(std::string_view text, Millis timeout) {
  return WaitUntil(
      [&] {
        for (int r = 1; r <= rows_; ++r) {
          if (Row(r).find(text) != std::string::npos) return true;
        }
        return false;
      },
      "\"" + std::string(text) + "\" on the screen", timeout);
}

::testing::AssertionResult Terminal::WaitForNoText(std::string_view text, Millis timeout) {
  return WaitUntil(
      [&] {
        for (int r = 1; r <= rows_; ++r) {
          if (Row(r).find(text) != std::string::npos) return false;
        }
        return true;
      },
      "\"" + std::string(text) + "\" to leave the screen", timeout);
}

bool Terminal::WaitForQuiet(Millis quiet, Millis timeout) {
  auto deadline = Clock::now() + timeout;
  auto lastChange = Clock::now();
  for (;;) {
    std::size_t before = output_.size();
    auto now = Clock::now();
    auto until = std::min(deadline, lastChange + quiet);
    Pump(std::chrono::duration_cast<Millis>(until - now) + Millis{1});
    now = Clock::now();
    if (output_.size() != before) {
      lastChange = now;
    } else if (masterEof_ || now - lastChange >= quiet) {
      return true;
    }
    if (now >= deadline) return false;
  }
}

CellInfo Terminal::Cell(int row, int col) const {
  CellInfo info;
  VTermScreenCell cell{};
  VTermPos pos{row - 1, col - 1};
  if (row < 1 || row > rows_ || col < 1 || col > cols_ ||
      !vterm_screen_get_cell(screen_, pos, &cell)) {
    info.text = " ";
    return info;
  }
  if (cell.chars[0] == 0) {
    info.text = " ";
  } else if (cell.chars[0] != static_cast<std::uint32_t>(-1)) {  // -1: right half of a wide glyph
    for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i]; ++i)
      info.text += Utf8(cell.chars[i]);
  }
  info.fg = ColourIndex(cell.fg, true);
  info.bg = ColourIndex(cell.bg, false);
  info.bold = cell.attrs.bold;
  info.blink = cell.attrs.blink;
  info.reverse = cell.attrs.reverse;
  info.underline = cell.attrs.underline != 0;
  return info;
}

std::string Terminal::Row(int row) const {
  std::string out;
  for (int c = 1; c <= cols_; ++c) out += Cell(row, c).text;
  return out;
}

std::string Terminal::Rows(int row1, int row2) const {
  std::string out;
  for (int r = row1; r <= row2; ++r) out += Row(r) + "\n";
  return out;
}

std::string Terminal::ScreenRows(int row1, int row2) const {
  std::string out;
  for (int r = row1; r <= row2; ++r) {
    std::string line = Row(r);
    line.erase(line.find_last_not_of(' ') + 1);
    out += line + "\n";
  }
  return out;
}

int Terminal::PcAttribute(const CellInfo& cell) {
  // Terminal colour order to PC order: bits 0 and 2 trade places.
  auto pc = [](int x) { return ((x & 1) << 2) | (x & 2) | ((x & 4) >> 2); };
  int fore = cell.fg < 0 ? 7 : pc(cell.fg & 7) | (cell.fg & 8);
  if (cell.bold) fore |= 8;
  int back = cell.bg < 0 ? 0 : pc(cell.bg & 7);
  return (back << 4) | fore | (cell.blink ? 0x80 : 0);
}

std::string Terminal::AttributeRows(int row1, int row2) const {
  std::string out;
  for (int r = row1; r <= row2; ++r) {
    for (int c = 1; c <= cols_; ++c) {
      char hex[3];
      std::snprintf(hex, sizeof hex, "%02X", PcAttribute(Cell(r, c)) & 0xFF);
      out += hex;
    }
    out += "\n";
  }
  return out;
}

std::string Terminal::Rect(int row1, int col1, int row2, int col2) const {
  std::string out;
  for (int r = row1; r <= row2; ++r) {
    for (int c = col1; c <= col2; ++c) out += Cell(r, c).text;
    out += "\n";
  }
  return out;
}

std::optional<std::pair<int, int>> Terminal::Find(std::string_view text) const {
  for (int r = 1; r <= rows_; ++r) {
    std::vector<std::string> cells;
    for (int c = 1; c <= cols_; ++c) cells.push_back(Cell(r, c).text);
    for (int c = 0; c < cols_; ++c) {
      std::string got;
      for (int k = c; k < cols_ && got.size() < text.size(); ++k)
        got += cells[static_cast<std::size_t>(k)];
      if (got == text) return std::pair{r, c + 1};
    }
  }
  return std::nullopt;
}

std::pair<int, int> Terminal::CursorPosition() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return {pos.row + 1, pos.col + 1};
}

std::string Terminal::Dump() const {
  std::ostringstream os;
  std::string rule = "    +" + std::string(static_cast<std::size_t>(cols_), '-') + "+\n";
  os << "emulated screen " << cols_ << " x " << rows_ << ":\n" << rule;
  for (int r = 1; r <= rows_; ++r) {
    char num[16];
    std::snprintf(num, sizeof num, "%3d |", r);
    os << num << Row(r) << "|\n";
  }
  os << rule;
  auto [cr, cc] = CursorPosition();
  os << "cursor (" << cr << ", " << cc << ") " << (modes_.cursorVisible ? "shown" : "hidden")
     << ", alternate screen " << (modes_.altScreen ? "on" : "off") << ", mouse reporting "
     << (modes_.MouseReporting() ? "on" : "off") << ", " << output_.size() << " bytes written\n";
  std::size_t tail = std::min<std::size_t>(output_.size(), 160);
  os << "last output: " << Escaped(std::string_view(output_).substr(output_.size() - tail)) << "\n";
  return os.str();
}

termios Terminal::LineSettings() const {
  termios t{};
  if (!masterEof_ && master_ >= 0 && ::tcgetattr(master_, &t) == 0) return t;
  return lastLine_.value_or(t);
}

void Terminal::SetLineSettings(const termios& line) {
  if (master_ >= 0) ::tcsetattr(master_, TCSANOW, &line);
}

::testing::AssertionResult Terminal::TerminalRestored() const {
  std::vector<std::string> wrong;
  if (modes_.altScreen) wrong.push_back("still in the alternate screen");
  if (!modes_.cursorVisible) wrong.push_back("cursor still hidden");
  if (modes_.mouseClick) wrong.push_back("mouse reporting 1000 still on");
  if (modes_.mouseDrag) wrong.push_back("mouse reporting 1002 still on");
  if (modes_.mouseMotion) wrong.push_back("mouse reporting 1003 still on");
  termios t = LineSettings();
  if ((t.c_lflag & ICANON) == 0) wrong.push_back("line not back in canonical mode");
  if ((t.c_lflag & ECHO) == 0) wrong.push_back("echo still off");
  if (wrong.empty()) return ::testing::AssertionSuccess();
  auto result = ::testing::AssertionFailure() << "terminal not restored:";
  for (const auto& w : wrong) result << " " << w << ";";
  return result << "\n" << Dump();
}

// ---------------------------------------------------------------- input

void Terminal::Type(std::string_view bytes) {
  auto deadline = Clock::now() + kDefaultTimeout;
  while (!bytes.empty()) {
    ssize_t n = ::write(master_, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && errno == EIO) {
      return;  // the program has gone: like typing into a closed window
    } else if (n < 0 && errno == EAGAIN && Clock::now() < deadline) {
      Pump(Millis{10});  // the program is not reading; keep taking its output meanwhile
    } else {
      ADD_FAILURE() << "could not type " << bytes.size()
                    << " bytes: " << (n < 0 ? std::strerror(errno) : "pty full");
      return;
    }
  }
}

std::string Terminal::KeyBytes(Key key, int mods) const {
  const std::string csi = "\x1b[";
  std::string m = mods ? std::to_string(1 + mods) : "";
  // Keys of the form CSI n ~ (with modifiers CSI n ; m ~).
  auto tilde = [&](int n) { return csi + std::to_string(n) + (mods ? ";" + m : "") + "~"; };
  // Keys of the form SS3 x or CSI x (with modifiers CSI 1 ; m x).
  auto letter = [&](char x, bool ss3) {
    if (mods) return csi + "1;" + m + x;
    return (ss3 ? std::string("\x1bO") : csi) + x;
  };
  bool app = modes_.cursorKeysApp;
  switch (key) {
    case Key::kUp:
      return letter('A', app);
    case Key::kDown:
      return letter('B', app);
    case Key::kRight:
      return letter('C', app);
    case Key::kLeft:
      return letter('D', app);
    case Key::kHome:
      return letter('H', app);
    case Key::kEnd:
      return letter('F', app);
    case Key::kInsert:
      return tilde(2);
    case Key::kDelete:
      return tilde(3);
    case Key::kPageUp:
      return tilde(5);
    case Key::kPageDown:
      return tilde(6);
    case Key::kF1:
      return letter('P', true);
    case Key::kF2:
      return letter('Q', true);
    case Key::kF3:
      return letter('R', true);
    case Key::kF4:
      return letter('S', true);
    case Key::kF5:
      return tilde(15);
    case Key::kF6:
      return tilde(17);
    case Key::kF7:
      return tilde(18);
    case Key::kF8:
      return tilde(19);
    case Key::kF9:
      return tilde(20);
    case Key::kF10:
      return tilde(21);
    case Key::kF11:
      return tilde(23);
    case Key::kF12:
      return tilde(24);
  }
  return {};
}

void Terminal::Press(Key key, int mods) {
  Type(KeyBytes(key, mods));
}

std::string Terminal::MouseBytes(int code, int row, int col, bool release) const {
  if (modes_.mouseSgr) {
    return "\x1b[<" + std::to_string(code) + ";" + std::to_string(col) + ";" + std::to_string(row) +
           (release ? "m" : "M");
  }
  // X10 encoding: a release carries button bits 3; positions beyond 223 cannot be sent.
  int b = release ? (code & ~3) | 3 : code;
  std::string out = "\x1b[M";
  out += static_cast<char>(32 + b);
  out += static_cast<char>(32 + std::min(col, 223));
  out += static_cast<char>(32 + std::min(row, 223));
  return out;
}

bool Terminal::MousePress(int row, int col, Button button) {
  if (!modes_.MouseReporting()) return false;
  Type(MouseBytes(static_cast<int>(button), row, col, false));
  held_ = button;
  return true;
}

bool Terminal::MouseRelease(int row, int col, Button button) {
  if (!modes_.MouseReporting()) return false;
  Type(MouseBytes(static_cast<int>(button), row, col, true));
  held_.reset();
  return true;
}

bool Terminal::MouseMove(int row, int col, std::optional<Button> held) {
  bool reported = held ? (modes_.mouseDrag || modes_.mouseMotion) : modes_.mouseMotion;
  if (!reported) return false;
  Type(MouseBytes(32 + (held ? static_cast<int>(*held) : 3), row, col, false));
  return true;
}

bool Terminal::Click(int row, int col, Button button) {
  if (!MousePress(row, col, button)) return false;
  return MouseRelease(row, col, button);
}

// ---------------------------------------------------------------- process

void Terminal::Resize(int rows, int cols) {
  Pump();  // output written for the old size lands on the old screen
  rows_ = rows;
  cols_ = cols;
  vterm_set_size(vt_, rows, cols);
  winsize ws{};
  ws.ws_row = static_cast<unsigned short>(rows);
  ws.ws_col = static_cast<unsigned short>(cols);
  ::ioctl(master_, TIOCSWINSZ, &ws);
}

void Terminal::SendSignal(int sig) {
  if (!status_) ::kill(pid_, sig);
}

void Terminal::Hangup() {
  if (master_ >= 0) ::close(master_);
  master_ = -1;
  masterEof_ = true;
}

long Terminal::CpuTicks() const {
  std::ifstream in("/proc/" + std::to_string(pid_) + "/stat");
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::size_t close = all.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream fields(all.substr(close + 2));
  std::string f;
  long utime = 0;
  long stime = 0;
  // Fields after the command name start at field 3 (state); utime is 14, stime 15.
  for (int i = 3; i <= 15 && fields >> f; ++i) {
    if (i == 14) utime = std::atol(f.c_str());
    if (i == 15) stime = std::atol(f.c_str());
  }
  return utime + stime;
}

long long Terminal::CpuNanos() const {
  std::ifstream in("/proc/" + std::to_string(pid_) + "/schedstat");
  long long ns = -1;
  in >> ns;
  return in ? ns : -1;
}

}  // namespace myolex::e2e
