// Runs terminal_probe (and dialog, for comparison) in an 80 x 25 pseudo-terminal with
// TERM=xterm-256color and prints what they cost: terminal bytes a second and CPU of an idle
// clock prompt, and the bytes of full repaints of a screen of coloured box characters.
//   terminal_figures [seconds]     (the idle window, 10 s by default)
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// A program in a pseudo-terminal; everything it writes is read and counted.
class Pty {
 public:
  Pty(const std::vector<std::string>& argv, int rows, int cols) {
    winsize ws{};
    ws.ws_row = static_cast<unsigned short>(rows);
    ws.ws_col = static_cast<unsigned short>(cols);
    pid_ = forkpty(&fd_, nullptr, nullptr, &ws);
    if (pid_ < 0) {
      std::perror("forkpty");
      std::exit(1);
    }
    if (pid_ == 0) {
      setenv("TERM", "xterm-256color", 1);
      unsetenv("NO_COLOR");
      std::vector<char*> args;
      for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
      args.push_back(nullptr);
      execvp(args[0], args.data());
      _exit(127);
    }
  }
  ~Pty() {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    close(fd_);
  }
  // Reads output for the given time; returns the bytes read.
  long Drain(double seconds) {
    const auto end = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                        std::chrono::duration<double>(seconds));
    long got = 0;
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
      if (left.count() <= 0) return got;
      got += ReadFor(static_cast<int>(left.count()));
    }
  }
  // Reads output until none has come for quiet seconds; returns the bytes read.
  long UntilQuiet(double quiet) {
    long got = 0;
    for (;;) {
      const long n = ReadFor(static_cast<int>(quiet * 1000));
      if (n == 0) return got;
      got += n;
    }
  }
  void Type(const std::string& bytes) {
    [[maybe_unused]] auto n = write(fd_, bytes.data(), bytes.size());
  }
  void Resize(int rows, int cols) {
    winsize ws{};
    ws.ws_row = static_cast<unsigned short>(rows);
    ws.ws_col = static_cast<unsigned short>(cols);
    ioctl(fd_, TIOCSWINSZ, &ws);
  }
  // CPU time of the program so far in nanoseconds (from /proc/<pid>/schedstat).
  long long CpuNanos() const {
    std::ifstream f("/proc/" + std::to_string(pid_) + "/schedstat");
    long long ns = 0;
    f >> ns;
    return ns;
  }

 private:
  long ReadFor(int ms) {
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, ms) <= 0) return 0;
    char buf[65536];
    const ssize_t n = read(fd_, buf, sizeof buf);
    return n > 0 ? n : 0;
  }
  pid_t pid_ = -1;
  int fd_ = -1;
};

struct Idle {
  double bytesPerSecond;
  double cpuPercent;
};

Idle MeasureIdle(const std::vector<std::string>& argv, double warmUp, double window) {
  Pty pty(argv, 25, 80);
  pty.Drain(warmUp);
  const long long cpu0 = pty.CpuNanos();
  const long bytes = pty.Drain(window);
  const long long cpu1 = pty.CpuNanos();
  return {bytes / window, 100.0 * static_cast<double>(cpu1 - cpu0) / (window * 1e9)};
}

}  // namespace

int main(int argc, char** argv) {
  const double window = argc > 1 ? std::atof(argv[1]) : 10.0;
  const std::string probe = MYOLEX_TERMINAL_PROBE;

  const Idle ours = MeasureIdle({probe, "clock"}, 1.5, window);
  // dialog's countdown runs 8 s: a window of 6 s inside it.
  const Idle dialog = MeasureIdle({"dialog", "--pause", "x", "10", "40", "8"}, 1.0, 6.0);

  Pty boxes({probe, "boxes"}, 25, 80);
  const long first = boxes.UntilQuiet(0.5);
  boxes.Type("x");
  const long changed = boxes.UntilQuiet(0.5);
  boxes.Resize(30, 100);
  const long resized = boxes.UntilQuiet(0.5);
  boxes.Resize(25, 80);
  const long back = boxes.UntilQuiet(0.5);

  std::printf("%-58s %10s\n", "figure", "value");
  std::printf("%-58s %10.1f\n", "idle clock prompt, terminal bytes a second (goal <= 25)",
              ours.bytesPerSecond);
  std::printf("%-58s %9.3f%%\n", "idle clock prompt, CPU of one core (goal <= 0.1%)",
              ours.cpuPercent);
  std::printf("%-58s %10.1f\n", "dialog --pause, terminal bytes a second", dialog.bytesPerSecond);
  std::printf("%-58s %9.3f%%\n", "dialog --pause, CPU of one core", dialog.cpuPercent);
  std::printf("%-58s %10ld\n", "box screen, start-up and first paint, bytes", first);
  std::printf("%-58s %10ld\n", "box screen, every cell changed, bytes (goal < 10240)", changed);
  std::printf("%-58s %10ld\n", "box screen, repaint after resize to 100 x 30, bytes", resized);
  std::printf("%-58s %10ld\n", "box screen, repaint after resize back to 80 x 25, bytes", back);
  return 0;
}
