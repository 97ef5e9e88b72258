// The end screen's waiting loop, which rewrites the clock and redraws the whole sparkling border
// on every pass: CPU as % of one core and terminal bytes a second, on the real program in an
// 80 x 25 pseudo-terminal watched through the end-to-end harness, for three kinds of terminal.
// Usage: frame_figures [seconds of each measurement, default 10]
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "e2e/harness.h"

namespace {

using namespace myolex::e2e;
using Clock = std::chrono::steady_clock;

// Reads the program's output for a while, as a terminal would.
void PumpFor(Terminal& t, std::chrono::nanoseconds span) {
  const auto end = Clock::now() + span;
  for (auto now = Clock::now(); now < end; now = Clock::now()) {
    t.Pump(std::chrono::duration_cast<Millis>(end - now) + Millis{1});
  }
}

struct Figures {
  bool ok = false;
  double seconds = 0;
  double cpuPercent = 0;       // from /proc/<pid>/schedstat
  double cpuPercentTicks = 0;  // from /proc/<pid>/stat utime + stime
  double bytesPerSecond = 0;
};

bool Check(const ::testing::AssertionResult& r) {
  if (!r) std::fprintf(stderr, "%s\n", r.message());
  return static_cast<bool>(r);
}

// Starts myolex under term, goes from the main menu to the end screen and measures its loop.
Figures Measure(const char* term, double seconds) {
  Options o;
  o.term = term;
  Terminal t(o);
  Figures r;
  if (!Check(t.WaitForText("Choose one of the Above Selections Please", Millis{20000}))) return r;
  t.Type("e");
  if (!Check(t.WaitForText("Press Space Bar To Continue....", Millis{10000}))) return r;
  PumpFor(t, std::chrono::seconds(1));  // settle
  const long long ns0 = t.CpuNanos();
  const long ticks0 = t.CpuTicks();
  const std::size_t bytes0 = t.BytesWritten();
  const auto w0 = Clock::now();
  PumpFor(t, std::chrono::duration_cast<std::chrono::nanoseconds>(
                 std::chrono::duration<double>(seconds)));
  const long long ns1 = t.CpuNanos();
  const long ticks1 = t.CpuTicks();
  const std::size_t bytes1 = t.BytesWritten();
  const double wall = std::chrono::duration<double>(Clock::now() - w0).count();
  t.Type(" ");
  r.ok = t.WaitForExit() == ExitStatus::Code(0);
  r.seconds = wall;
  r.cpuPercent = 100.0 * static_cast<double>(ns1 - ns0) / (wall * 1e9);
  r.cpuPercentTicks = 100.0 * static_cast<double>(ticks1 - ticks0) /
                      static_cast<double>(sysconf(_SC_CLK_TCK)) / wall;
  r.bytesPerSecond = static_cast<double>(bytes1 - bytes0) / wall;
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
  struct Row {
    const char* term;
    const char* what;
  } rows[] = {
      {"xterm-256color", "16+ colours: clock + border"},
      {"xterm", "8 colours: clock + border"},
      {"xterm-mono", "monochrome: clock only"},
  };
  std::printf("End screen waiting loop, %.0f s a run (goal on colour: < 10%% CPU, < 150 KB/s)\n\n",
              seconds);
  std::printf("%-16s %-28s %9s %11s %12s\n", "TERM", "what", "CPU %", "CPU % tick", "KB/s");
  bool allOk = true;
  for (const Row& row : rows) {
    const Figures f = Measure(row.term, seconds);
    allOk = allOk && f.ok;
    std::printf("%-16s %-28s %9.2f %11.2f %12.2f%s\n", row.term, row.what, f.cpuPercent,
                f.cpuPercentTicks, f.bytesPerSecond / 1000.0, f.ok ? "" : "  (failed)");
  }
  return allOk ? 0 : 1;
}
