// The terminal device: the terminal's description says how to take it over and give it back,
// the line settings are the device's own; the device decodes the input itself, and the painter
// writes the screen, one write a frame.
#include "console/terminal/terminal.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <cwchar>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

#include "console/exit.h"
#include "console/keys/input.h"
#include "console/keys/keymap.h"
#include "console/wallclock.h"
#include "glyphs.h"
#include "painter.h"
#include "terminfo.h"

namespace myolex {
namespace {

constexpr Nanos kSecond = 1'000'000'000;
// How long the rest of a key sequence (or of a character) may lag behind its start.
constexpr int kSequenceGapMillis = 25;
// How long the terminal, once seen without input, is not looked at again for it: what arrives
// meanwhile wakes the next wait at once, so no key is lost or late, and the calls to take input
// that follow a wait or one another closely cost no system call.
constexpr Nanos kQuietNanos = 2'000'000;
// Button-motion reporting, which the terminal description does not switch on by itself.
constexpr std::string_view kMotionOn = "\x1b[?1002h";
constexpr std::string_view kMotionOff = "\x1b[?1002l";

// The signals that end the program: the terminal is restored, then the signal is raised again
// with its default action so that the program ends with the signal's usual status.
constexpr int kEndingSignals[] = {SIGINT,  SIGTERM, SIGHUP, SIGQUIT, SIGSEGV,
                                  SIGABRT, SIGBUS,  SIGFPE, SIGILL};
// The signals that only wake the device: a resize, Ctrl+Z, a continue after a stop.
constexpr int kWakingSignals[] = {SIGWINCH, SIGTSTP, SIGCONT};

// What the signal handlers need. This is the one piece of process-wide state of the device:
// a handler takes no argument, so it cannot reach the TerminalBackend. Invariant: armed is
// true only while a TerminalBackend holds the terminal; restore is a fixed string built
// before arming, so that a handler only calls write, tcsetattr and raise.
struct SignalLink {
  volatile std::sig_atomic_t armed = 0;
  volatile std::sig_atomic_t inUse = 0;
  volatile std::sig_atomic_t ending = 0;  // the ending signal being handled
  int inFd = 0;
  int outFd = 1;
  int wakeRead = -1;
  int wakeWrite = -1;
  volatile std::sig_atomic_t woken = 0;  // a waking signal wrote to the pipe since it was read
  char restore[1024] = {};
  std::size_t restoreLength = 0;
  termios saved{};
  bool haveSaved = false;
};
SignalLink signalLink;

// Ends the program by the signal whose restore could not be written in time.
void OnRestoreTimeout(int) {
  std::signal(signalLink.ending, SIG_DFL);
  raise(signalLink.ending);
}

// Restores the terminal as far as a signal handler can, then ends by the signal.
void OnEndingSignal(int sig) {
  if (signalLink.armed) {
    signalLink.armed = 0;
    // The line settings first: they take effect at once, however full the terminal is.
    if (signalLink.haveSaved) tcsetattr(signalLink.inFd, TCSANOW, &signalLink.saved);
    // A terminal that has stopped reading would hold the write up for ever: after two
    // seconds the alarm ends the program by the signal all the same.
    signalLink.ending = sig;
    struct sigaction action {};
    action.sa_handler = OnRestoreTimeout;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_NODEFER;
    sigaction(SIGALRM, &action, nullptr);
    alarm(2);
    // Bytes already written cannot be taken back; CAN (in the restore string) ends any
    // control sequence the program was in the middle of.
    std::size_t done = 0;
    while (done < signalLink.restoreLength) {
      const ssize_t n =
          write(signalLink.outFd, signalLink.restore + done, signalLink.restoreLength - done);
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
  }
  // The handler was installed with SA_RESETHAND | SA_NODEFER: the default action now applies.
  std::signal(sig, SIG_DFL);
  raise(sig);
}

// Tells the device which waking signal came, through the wake pipe.
void OnWakingSignal(int sig) {
  const int saved = errno;
  const char code = sig == SIGWINCH ? 'W' : sig == SIGTSTP ? 'Z' : 'C';
  signalLink.woken = 1;  // before the write: a reader that clears it then finds the code
  if (signalLink.wakeWrite >= 0) {
    [[maybe_unused]] const ssize_t n = write(signalLink.wakeWrite, &code, 1);
  }
  errno = saved;
}

Nanos MonotonicNow() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<Nanos>(ts.tv_sec) * kSecond + ts.tv_nsec;
}

// A capability string without its padding delays ("$<5>", "$<2*/>"): output goes out in one
// write, and no terminal this runs on needs them.
std::string WithoutPadding(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '$' && i + 1 < s.size() && s[i + 1] == '<') {
      const std::size_t end = s.find('>', i + 2);
      if (end != std::string_view::npos &&
          s.substr(i + 2, end - i - 2).find_first_not_of("0123456789.*/") ==
              std::string_view::npos) {
        i = end;
        continue;
      }
    }
    out += s[i];
  }
  return out;
}

// A parameterised capability expanded with its arguments, without padding.
std::string Expand(const std::string& cap, int a, int b = 0) {
  if (cap.empty()) return "";
  return WithoutPadding(ExpandParameters(cap, {a, b}));
}

// The key capabilities of a terminal description that stand for PC keys, with the names the key
// map knows their keys by (PcKeyForName), in the order curses numbers them (a sequence two of
// them share is the first one's, as it was under curses).
struct KeyCapability {
  char cap[6];  // arrays, not pointers: the table needs no relocation in the program
  char name[14];
};
constexpr KeyCapability kKeyCapabilities[] = {
    {"kcud1", "KEY_DOWN"},  {"kcuu1", "KEY_UP"},       {"kcub1", "KEY_LEFT"},
    {"kcuf1", "KEY_RIGHT"}, {"khome", "KEY_HOME"},     {"kbs", "KEY_BACKSPACE"},
    {"kdch1", "KEY_DC"},    {"kich1", "KEY_IC"},       {"kind", "KEY_SF"},
    {"kri", "KEY_SR"},      {"knp", "KEY_NPAGE"},      {"kpp", "KEY_PPAGE"},
    {"kent", "KEY_ENTER"},  {"ka1", "KEY_A1"},         {"ka3", "KEY_A3"},
    {"kb2", "KEY_B2"},      {"kc1", "KEY_C1"},         {"kc3", "KEY_C3"},
    {"kcbt", "KEY_BTAB"},   {"kend", "KEY_END"},       {"kfnd", "KEY_FIND"},
    {"kslt", "KEY_SELECT"}, {"kDC", "KEY_SDC"},        {"kEND", "KEY_SEND"},
    {"kHOM", "KEY_SHOME"},  {"kIC", "KEY_SIC"},        {"kLFT", "KEY_SLEFT"},
    {"kNXT", "KEY_SNEXT"},  {"kPRV", "KEY_SPREVIOUS"}, {"kRIT", "KEY_SRIGHT"},
};
// The extended names of the modified cursor and editing keys: these bases with a modifier digit.
constexpr char kModifiedKeyBases[][5] = {"kUP",  "kDN",  "kLFT", "kRIT", "kHOM",
                                         "kEND", "kPRV", "kNXT", "kIC",  "kDC"};

// Waits on the terminal and the wake pipe; poll's answer. A terminal that has gone away (its
// other side closed) ends the program as its hang-up signal would, rather than waking every wait
// at once.
int PollOrHangUp(pollfd (&fds)[2], int timeout) {
  const int ready = poll(fds, 2, timeout);
  if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) raise(SIGHUP);
  return ready;
}

std::string NoticeText(int cols, int rows, bool utf8) {
  const std::string times = utf8 ? "\u00d7" : "x";
  return "Myolex needs a terminal of at least 80 " + times + " 25; this one is " +
         std::to_string(cols) + " " + times + " " + std::to_string(rows) + ".";
}

}  // namespace

bool Utf8Locale() {
  std::setlocale(LC_CTYPE, "");
  return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
}

struct TerminalBackend::Impl {
  std::optional<TermInfo> info;
  termios programMode{};  // the line settings while the program holds the terminal
  bool haveProgramMode = false;
  bool active = false;
  bool utf8 = false;
  bool mouse = false;
  int colours = 0;
  std::optional<Painter> painter;
  std::string mouseOn;   // what the terminal description sends to start mouse reports
  std::string mouseOff;  // and to end them

  TextBuffer grid{};
  CursorShape cursor{};
  bool haveGrid = false;
  bool repaint = false;  // the screen must be drawn again in full at the next chance
  std::string frame;     // the bytes of the frame being presented, kept for the next one

  std::optional<KeyDecoder> decoder;
  InputQueue input;
  // What the last look at the terminal's input saw: bytes waiting (readable), or none at
  // quietAt (monotonic); ReadInput does not look again within kQuietNanos of that.
  bool readable = false;
  Nanos quietAt = -kQuietNanos;
  std::uint64_t bytes = 0;

  struct sigaction oldActions[NSIG] = {};

  Impl();
  void InstallSignals();
  void RemoveSignals();
  std::map<std::string, std::string> TerminalKeys() const;
  // The terminal's strings: a capability, and one without its padding.
  std::string Cap(std::string_view name) const { return info->String(name); }
  std::string Plain(std::string_view name) const { return WithoutPadding(info->String(name)); }
  // What takes the screen, the keypad and the mouse over, and what gives them back.
  std::string TakeOverString() const;
  std::string GiveBackString() const;
  TermStrings Strings() const;
  void BuildRestoreString();
  void Write(std::string_view out);
  std::pair<int, int> TerminalSize() const;
  void Service();
  void Settle();
  // Waits up to timeout milliseconds (-1: no limit) for input or a waking signal.
  void WaitOnTerminal(int timeout);
  void Resize();
  void Suspend();
  void TakeBack();
  // Reads and decodes the input that has arrived (kept, or dropped); unless always is set, not
  // when the terminal was seen without input within kQuietNanos.
  void ReadInput(bool keep, bool always = false);
  void HandleMouse(MouseEvent event);
  void Restore();
};

TerminalBackend::Impl::Impl() {
  if (signalLink.inUse) throw FatalError("the terminal is already in use", ExitStatus::kFault);
  utf8 = Utf8Locale();
  signalLink.inFd = STDIN_FILENO;
  signalLink.outFd = STDOUT_FILENO;
  signalLink.haveSaved = tcgetattr(STDIN_FILENO, &signalLink.saved) == 0;
  int wake[2];
#if defined(__APPLE__)  // macOS has no pipe2: the same flags set one by one
  const bool piped = pipe(wake) == 0;
  for (int i = 0; piped && i < 2; ++i) {
    fcntl(wake[i], F_SETFD, FD_CLOEXEC);
    fcntl(wake[i], F_SETFL, fcntl(wake[i], F_GETFL) | O_NONBLOCK);
  }
  if (!piped) throw FatalError("cannot make a pipe", ExitStatus::kFault);
#else
  if (pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0)
    throw FatalError("cannot make a pipe", ExitStatus::kFault);
#endif
  signalLink.wakeRead = wake[0];
  signalLink.wakeWrite = wake[1];
  signalLink.inUse = 1;
  InstallSignals();

  const char* term = std::getenv("TERM");
  if (term == nullptr || term[0] == '\0') {
    RemoveSignals();
    throw FatalError("the terminal type is not set (TERM)", ExitStatus::kFault);
  }
  info = TermInfo::Load(term);
  // A generic type ("gn") or a hard-copy terminal ("hc") cannot hold a screen.
  if (!info || info->Flag("gn") || info->Flag("hc")) {
    RemoveSignals();
    throw FatalError(std::string("cannot use the terminal type \"") + term + "\"",
                     ExitStatus::kFault);
  }
  if (Cap("cup").empty()) {
    RemoveSignals();
    throw FatalError("the terminal cannot move its cursor", ExitStatus::kFault);
  }

  // Keys arrive at once, unechoed and untranslated (Enter as CR); Ctrl+S, Ctrl+Q, Ctrl+V and
  // Ctrl+O are keys here; Ctrl+C, Ctrl+Z and Ctrl+\ stay signals, which flush no input.
  if (signalLink.haveSaved) {
    programMode = signalLink.saved;
    programMode.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON | IXOFF);
    programMode.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | IEXTEN);
    programMode.c_lflag |= ISIG | NOFLSH;
    // The painter sends no newline or tab, so the kernel need not look at each byte it writes.
    programMode.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    programMode.c_cc[VMIN] = 1;
    programMode.c_cc[VTIME] = 0;
    haveProgramMode = tcsetattr(STDIN_FILENO, TCSANOW, &programMode) == 0;
  }
  active = true;
  // The terminal reports the mouse where its description has a mouse key, as xterm does.
  mouse = !Cap("kmous").empty() || std::string_view(term).find("xterm") != std::string_view::npos;
  const std::string xm = Cap("XM");
  mouseOn = xm.empty() ? std::string("\x1b[?1000h") : Expand(xm, 1);
  mouseOff = xm.empty() ? std::string("\x1b[?1000l") : Expand(xm, 0);
  decoder.emplace(utf8, TerminalKeys());

  const char* noColor = std::getenv("NO_COLOR");
  const bool colourRefused = noColor != nullptr && noColor[0] != '\0';
  const int terminalColours = info->Number("colors");
  const bool canSet = (!Cap("setaf").empty() && !Cap("setab").empty()) ||
                      (!Cap("setf").empty() && !Cap("setb").empty());
  colours = (!colourRefused && canSet && terminalColours >= 8) ? terminalColours : 0;

  Write(TakeOverString());

  GlyphTable glyphs;
  if (utf8) {
    glyphs = Utf8Glyphs();
  } else {
    glyphs = NarrowGlyphs(Cap("acsc"), [](char32_t u) -> std::optional<std::string> {
      char buf[MB_LEN_MAX];
      std::mbstate_t state{};
      const std::size_t n = std::wcrtomb(buf, static_cast<wchar_t>(u), &state);
      if (n == static_cast<std::size_t>(-1) || n == 0) return std::nullopt;
      return std::string(buf, n);
    });
  }
  painter.emplace(Strings(), glyphs);
  const auto [rows, cols] = TerminalSize();
  painter->Resize(rows, cols);
  BuildRestoreString();
  signalLink.armed = 1;
}

void TerminalBackend::Impl::InstallSignals() {
  for (int sig : kEndingSignals) {
    struct sigaction action {};
    action.sa_handler = OnEndingSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND | SA_NODEFER;
    sigaction(sig, &action, &oldActions[sig]);
  }
  for (int sig : kWakingSignals) {
    struct sigaction action {};
    action.sa_handler = OnWakingSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(sig, &action, &oldActions[sig]);
  }
}

void TerminalBackend::Impl::RemoveSignals() {
  signalLink.armed = 0;
  for (int sig : kEndingSignals) sigaction(sig, &oldActions[sig], nullptr);
  for (int sig : kWakingSignals) sigaction(sig, &oldActions[sig], nullptr);
  close(signalLink.wakeRead);
  close(signalLink.wakeWrite);
  signalLink.wakeRead = signalLink.wakeWrite = -1;
  signalLink.inUse = 0;
}

std::map<std::string, std::string> TerminalBackend::Impl::TerminalKeys() const {
  // Every key sequence of the terminal description (and of its extended names, such as the
  // modified cursor keys "kLFT5") that stands for a PC key; the mouse's own is not a key. A
  // sequence two capabilities share is the first one's.
  std::map<std::string, std::string> keys;
  auto add = [&](std::string_view cap, std::string_view name) {
    const std::string seq = Cap(cap);
    if (seq.size() < 2 || seq[0] != '\x1b') return;
    if (const std::string pc = PcKeyForName(name); !pc.empty()) keys.emplace(seq, pc);
  };
  for (const KeyCapability& key : kKeyCapabilities) add(key.cap, key.name);
  for (int n = 1; n <= 63; ++n) {
    char cap[8];
    char name[16];
    std::snprintf(cap, sizeof cap, "kf%d", n);
    std::snprintf(name, sizeof name, "KEY_F(%d)", n);
    add(cap, name);
  }
  for (const char* base : kModifiedKeyBases) {
    for (const char digit : std::string_view("23456")) {
      const std::string name = base + std::string(1, digit);
      add(name, name);
    }
  }
  // kUP and kDN (Shift+Up, Shift+Down) are extended names without a digit.
  add("kUP", "kUP");
  add("kDN", "kDN");
  return keys;
}

TermStrings TerminalBackend::Impl::Strings() const {
  TermStrings s;
  s.clear = Plain("clear");
  s.sgr0 = Plain("sgr0");
  s.bold = Plain("bold");
  s.dim = Plain("dim");
  s.blink = Plain("blink");
  s.reverse = Plain("rev");
  s.hideCursor = Plain("civis");
  s.showCursor = Plain("cnorm");
  if (!utf8) {
    s.lineSetOn = Plain("smacs");
    s.lineSetOff = Plain("rmacs");
  }
  const std::string cup = Cap("cup");
  s.moveTo = [cup](int row, int col) { return Expand(cup, row, col); };
  if (const std::string cuf = Cap("cuf"); !cuf.empty()) {
    s.right = [cuf](int n) { return Expand(cuf, n); };
  }
  // A one-cell move that is a control sequence (a blank or a printable byte would draw).
  if (std::string cuf1 = Plain("cuf1"); cuf1.size() > 1 && cuf1[0] == '\x1b') {
    s.rightOne = std::move(cuf1);
  }
  if (colours > 0) {
    const std::string setaf = Cap("setaf");
    const std::string setab = Cap("setab");
    if (!setaf.empty() && !setab.empty()) {
      s.foreground = [setaf](int c) { return Expand(setaf, c); };
      s.background = [setab](int c) { return Expand(setab, c); };
    } else {
      // The older colour strings number colours in the PC's order.
      const std::string setf = Cap("setf");
      const std::string setb = Cap("setb");
      s.foreground = [setf](int c) { return Expand(setf, TerminalColour(c & 7) | (c & 8)); };
      s.background = [setb](int c) { return Expand(setb, TerminalColour(c & 7)); };
    }
  }
  s.colours = colours;
  // Terminals that take the standard codes get them combined into one sequence a change.
  const auto blinkOk = s.blink.empty() || s.blink == "\x1b[5m";
  const auto dimOk = s.dim.empty() || s.dim == "\x1b[2m";
  s.ansiAttributes = s.bold == "\x1b[1m" && s.reverse == "\x1b[7m" && blinkOk && dimOk &&
                     (colours == 0 || (Expand(Cap("setaf"), 1) == "\x1b[31m" &&
                                       Expand(Cap("setab"), 1) == "\x1b[41m" &&
                                       (colours < 16 || Expand(Cap("setaf"), 9) == "\x1b[91m")));
  s.lastCellScrolls = info->Flag("am") && !info->Flag("xenl");
  s.backgroundErase = info->Flag("bce");
  return s;
}

void TerminalBackend::Impl::BuildRestoreString() {
  std::string s = "\x18";  // CAN: ends a control sequence cut off by the signal
  if (mouse) {
    s += kMotionOff;
    s += mouseOff;
  }
  s += Plain("rmacs") + Plain("sgr0") + Plain("cnorm") + Plain("rmkx") + Plain("rmcup");
  const std::size_t n = std::min(s.size(), sizeof signalLink.restore);
  std::memcpy(signalLink.restore, s.data(), n);
  signalLink.restoreLength = n;
}

std::string TerminalBackend::Impl::TakeOverString() const {
  // The alternate screen; then whatever an earlier program may have left set is put right: the
  // scrolling region the whole screen, normal attributes, insert mode off and automatic margins
  // on, so that each cell drawn lands where it is drawn; the keypad's own sequences, the line
  // set, the mouse reports, and a cleared screen.
  std::string s = Plain("smcup");
  if (const std::string csr = Cap("csr"); !csr.empty())
    s += Expand(csr, 0, TerminalSize().first - 1);
  s += Plain("sgr0") + Plain("rmir") + Plain("smam") + Plain("smkx") + Plain("enacs");
  if (mouse) {
    s += mouseOn;
    s += kMotionOn;
  }
  s += Plain("clear");
  return s;
}

std::string TerminalBackend::Impl::GiveBackString() const {
  // Normal attributes and the cursor shown (the painter's own finish comes first), the cursor
  // to the bottom line, where the shell goes on below the last screen of a terminal without an
  // alternate screen; then the keypad, the mouse and the screen given back.
  std::string s;
  if (mouse) {
    s += kMotionOff;
    s += mouseOff;
  }
  if (painter) s += Expand(Cap("cup"), painter->Rows() - 1, 0);
  s += Plain("rmkx") + Plain("rmcup");
  return s;
}

void TerminalBackend::Impl::Write(std::string_view out) {
  std::size_t done = 0;
  while (done < out.size()) {
    const ssize_t n = write(STDOUT_FILENO, out.data() + done, out.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      bytes += static_cast<std::uint64_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd p{STDOUT_FILENO, POLLOUT, 0};
      poll(&p, 1, 100);
    } else {
      return;  // the terminal is gone; the hang-up signal ends the program
    }
  }
}

std::pair<int, int> TerminalBackend::Impl::TerminalSize() const {
  winsize ws{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
    return {ws.ws_row, ws.ws_col};
  }
  const int rows = info->Number("lines");
  const int cols = info->Number("cols");
  return {rows > 0 ? rows : 24, cols > 0 ? cols : 80};
}

void TerminalBackend::Impl::Service() {
  // The pipe is read only when a signal wrote to it: most calls cost no system call.
  if (!signalLink.woken) return;
  signalLink.woken = 0;
  char codes[64];
  for (;;) {
    const ssize_t n = read(signalLink.wakeRead, codes, sizeof codes);
    if (n <= 0) break;
    bool resize = false;
    bool suspend = false;
    bool resumed = false;
    for (ssize_t k = 0; k < n; ++k) {
      resize |= codes[k] == 'W';
      suspend |= codes[k] == 'Z';
      resumed |= codes[k] == 'C';
    }
    if (suspend) Suspend();
    if (resumed) TakeBack();
    if (resize || suspend || resumed) Resize();
  }
}

void TerminalBackend::Impl::Resize() {
  const auto [rows, cols] = TerminalSize();
  painter->Resize(rows, cols);
  repaint = true;
}

void TerminalBackend::Impl::Suspend() {
  std::string out;
  painter->Finish(out);
  out += GiveBackString();
  Write(out);
  signalLink.armed = 0;
  if (signalLink.haveSaved) tcsetattr(STDIN_FILENO, TCSADRAIN, &signalLink.saved);
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  struct sigaction mine {};
  sigaction(SIGTSTP, &action, &mine);
  raise(SIGTSTP);  // stops here until continued
  sigaction(SIGTSTP, &mine, nullptr);
  if (haveProgramMode) tcsetattr(STDIN_FILENO, TCSADRAIN, &programMode);
  Write(TakeOverString());
  signalLink.armed = 1;
  painter->Invalidate();
  repaint = true;
}

void TerminalBackend::Impl::TakeBack() {
  // A stop by a signal from outside gives the program no chance to hand the terminal over,
  // and the shell puts its own line modes back meanwhile: on every continue the program's
  // modes return (after Ctrl+Z once more, which does no harm).
  if (haveProgramMode) tcsetattr(STDIN_FILENO, TCSADRAIN, &programMode);
  std::string out = Plain("smkx") + Plain("enacs");
  if (mouse) {
    out += mouseOn;
    out += kMotionOn;
  }
  Write(out);
}

void TerminalBackend::Impl::Settle() {
  if (!painter->Fits()) {
    // Too small: show the notice and wait, the program's state untouched, until it fits.
    // Keys typed meanwhile are not meant for the screen the user cannot see: they go.
    while (!painter->Fits()) {
      std::string out;
      painter->PaintNotice(NoticeText(painter->Cols(), painter->Rows(), utf8), out);
      Write(out);
      // Every resize (and a return from suspension) asks for a repaint: the notice again.
      repaint = false;
      while (!painter->Fits() && !repaint) {
        WaitOnTerminal(-1);
        ReadInput(false);
        Service();
      }
    }
    repaint = true;
  }
  if (repaint && haveGrid) {
    repaint = false;
    std::string out;
    painter->Invalidate();
    painter->Paint(grid, cursor, out);
    Write(out);
  }
}

void TerminalBackend::Impl::WaitOnTerminal(int timeout) {
  pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {signalLink.wakeRead, POLLIN, 0}};
  const int ready = PollOrHangUp(fds, timeout);
  if (ready < 0) return;  // a signal: nothing was seen
  if (fds[0].revents & POLLIN) {
    readable = true;
  } else {
    quietAt = MonotonicNow();
  }
}

void TerminalBackend::Impl::ReadInput(bool keep, bool always) {
  if (!always && !readable && !decoder->Pending() && MonotonicNow() - quietAt < kQuietNanos) {
    return;  // seen without input a moment ago
  }
  std::vector<DecodedInput> decoded;
  char bytes[4096];
  for (;;) {
    if (readable) {
      readable = false;  // a wait saw the bytes: they are read without asking again
    } else {
      // A sequence cut off at the end of what has arrived gets a moment for its rest: a
      // terminal sends one key in one write, a user types Esc and the next key apart.
      pollfd p{STDIN_FILENO, POLLIN, 0};
      const int ready = poll(&p, 1, decoder->Pending() ? kSequenceGapMillis : 0);
      if (ready < 0 && errno == EINTR) continue;
      if (ready == 0) quietAt = MonotonicNow();
      if (ready <= 0 || !(p.revents & POLLIN)) break;
    }
    const ssize_t n = read(STDIN_FILENO, bytes, sizeof bytes);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    decoder->Feed(std::string_view(bytes, static_cast<std::size_t>(n)), decoded);
  }
  decoder->Flush(decoded);
  if (!keep) return;
  for (DecodedInput& item : decoded) {
    if (item.mouse) {
      HandleMouse(*item.mouse);
    } else {
      input.PushKey(std::move(item.key));
    }
  }
}

void TerminalBackend::Impl::HandleMouse(MouseEvent event) {
  if (!mouse) return;
  // Terminal cells to grid cells; outside the grid a report is held at its edge.
  event.row = std::clamp(event.row - painter->Top(), 1, kScreenRows);
  event.col = std::clamp(event.col - painter->Left(), 1, kScreenCols);
  input.PushMouse(event);
}

void TerminalBackend::Impl::Restore() {
  if (!active) return;
  active = false;
  signalLink.armed = 0;
  std::string out;
  if (painter) painter->Finish(out);
  out += GiveBackString();
  Write(out);
  if (signalLink.haveSaved) tcsetattr(STDIN_FILENO, TCSADRAIN, &signalLink.saved);
  RemoveSignals();
}

TerminalBackend::TerminalBackend() : impl_(std::make_unique<Impl>()) {}

TerminalBackend::~TerminalBackend() {
  Restore();
}

void TerminalBackend::Restore() {
  impl_->Restore();
}

std::uint64_t TerminalBackend::BytesWritten() const {
  return impl_->bytes;
}

void TerminalBackend::Present(const TextBuffer& grid, const CursorShape& cursor) {
  Impl& d = *impl_;
  if (!d.active) return;
  d.grid = grid;
  d.cursor = cursor;
  d.haveGrid = true;
  d.Service();
  if (!d.painter->Fits() || d.repaint) {
    d.Settle();
    return;
  }
  d.frame.clear();
  d.painter->Paint(grid, cursor, d.frame);
  if (!d.frame.empty()) d.Write(d.frame);
}

void TerminalBackend::WaitForInput(Nanos deadline) {
  Impl& d = *impl_;
  if (!d.active) return;
  for (;;) {
    d.Service();
    d.Settle();
    d.ReadInput(true);
    if (d.input.WakeNow()) return;
    const Nanos now = Monotonic();
    if (now >= deadline) return;
    int timeout = -1;
    if (deadline != kForever) {
      const Nanos ms = (deadline - now + 999'999) / 1'000'000;
      timeout = ms > INT_MAX ? INT_MAX : static_cast<int>(ms);
    }
    d.WaitOnTerminal(timeout);
  }
}

std::string TerminalBackend::TakeKey() {
  Impl& d = *impl_;
  if (!d.active) return "";
  d.Service();
  d.Settle();
  d.ReadInput(true);
  return d.input.TakeKey();
}

MouseReport TerminalBackend::TakeMouse() {
  Impl& d = *impl_;
  if (!d.active) return d.input.MouseState();
  d.Service();
  d.Settle();
  d.ReadInput(true);
  return d.input.TakeMouse();
}

void TerminalBackend::ForgetMouse() {
  Impl& d = *impl_;
  // Every click made until now, however lately, is forgotten: the terminal is looked at.
  if (d.active) d.ReadInput(true, true);
  d.input.ForgetMouse();
}

bool TerminalBackend::HasMouse() const {
  return impl_->mouse;
}

bool TerminalBackend::HasColour() const {
  return impl_->colours > 0;
}

Nanos TerminalBackend::Monotonic() {
  return MonotonicNow();
}

LocalTime TerminalBackend::WallClock() {
  return SystemWallClock();
}

}  // namespace myolex
