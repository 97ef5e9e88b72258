// Whole-program figures, measured in a pseudo-terminal through the end-to-end harness:
// (a) an idle prompt that rewrites its clock on every poll, against `dialog --pause`;
// (b) the time from a key to its echo on the emulated screen; (c) the bytes of a full repaint.
// Usage: e2e_figures [seconds of the idle measurement, default 10]
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "e2e/harness.h"
#include "e2e/idle_figures.h"

namespace {

using namespace myolex::e2e;
using namespace myolex::bench;

Options Program(const char* path, std::vector<std::string> args = {}) {
  Options o;
  o.program = path;
  o.args = std::move(args);
  o.copyBank = false;
  return o;
}

struct Latency {
  int keys = 0;
  double median = 0, p90 = 0, max = 0;  // milliseconds
};

Latency MeasureKeys(int keys) {
  Terminal t(Program(MYOLEX_BENCH_KEY_ECHO));
  Latency out;
  if (!Check(t.WaitForTextAt(1, 1, "ready"))) return out;
  std::mt19937 random(7);
  std::uniform_int_distribution<int> gap(5, 200);  // ms between keys: inside and past a frame
  std::vector<double> ms;
  for (int i = 1; i <= keys; ++i) {
    PumpFor(t, Millis{gap(random)});
    char want[16];
    std::snprintf(want, sizeof want, "#%04d", i);
    auto sent = Clock::now();
    t.Type(std::string(1, static_cast<char>('a' + i % 16)));
    if (!Check(t.WaitForTextAt(12, 30, want))) return out;
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
  }
  t.Type("q");
  t.WaitForExit();
  std::sort(ms.begin(), ms.end());
  out.keys = keys;
  out.median = ms[ms.size() / 2];
  out.p90 = ms[ms.size() * 9 / 10];
  out.max = ms.back();
  return out;
}

struct Repaint {
  std::size_t first = 0;   // start-up: terminal set-up and the first full paint
  std::size_t grown = 0;   // repaint after a resize to 100 x 30
  std::size_t shrunk = 0;  // repaint after the resize back to 80 x 25
};

Repaint MeasureRepaint(const char* pattern) {
  Terminal t(Program(MYOLEX_BENCH_REPAINT, {pattern}));
  Repaint r;
  auto painted = [&](int row, int col) {
    return t.WaitUntil([&] { return t.Cell(row, col).text != " "; }, "the last cell painted");
  };
  if (!Check(painted(25, 80)) || !t.WaitForQuiet(Millis{300})) return r;
  r.first = t.BytesWritten();
  t.Resize(30, 100);
  if (!Check(painted(27, 90)) || !t.WaitForQuiet(Millis{300})) return r;
  r.grown = t.BytesWritten() - r.first;
  std::size_t before = t.BytesWritten();
  t.Resize(25, 80);
  if (!Check(painted(25, 80)) || !t.WaitForQuiet(Millis{300})) return r;
  r.shrunk = t.BytesWritten() - before;
  t.Type("q");
  t.WaitForExit();
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
  if (seconds <= 0) seconds = 10.0;

  // (a) ours, then dialog (its 8-second countdown allows a 6-second window after settling).
  Idle ours, peer;
  {
    Terminal t(Program(MYOLEX_BENCH_CLOCK_PROMPT));
    if (!Check(t.WaitForTextAt(25, 61, "Time:"))) return 1;
    ours = MeasureIdle(t, seconds);
    t.Type("x");
    t.WaitForExit();
  }
  {
    Terminal t(Program("/usr/bin/dialog", {"--pause", "x", "10", "40", "8"}));
    if (!Check(t.WaitForText("x"))) return 1;
    peer = MeasureIdle(t, std::min(seconds, 6.0));
  }
  Latency keys = MeasureKeys(100);
  Repaint bands = MeasureRepaint("bands");
  Repaint cells = MeasureRepaint("cells");

  std::printf("Whole-program figures (80 x 25 pty, TERM=xterm-256color, libvterm)\n\n");
  std::printf("%-44s %12s %12s %8s %12s\n", "figure", "ours", "dialog", "ratio", "goal");
  std::printf("%-44s %11.3f%% %11.3f%% %8.2f %12s\n",
              "(a) idle prompt CPU, % of a core (schedstat)", ours.cpuPercent, peer.cpuPercent,
              ours.cpuPercent / peer.cpuPercent, "<= 0.1%");
  std::printf("%-44s %11.3f%% %11.3f%% %8s %12s\n", "(a) idle prompt CPU, % of a core (stat ticks)",
              ours.cpuPercentTicks, peer.cpuPercentTicks, "", "");
  std::printf("%-44s %12.1f %12.1f %8.2f %12s\n", "(a) idle prompt output, bytes/s",
              ours.bytesPerSecond, peer.bytesPerSecond, ours.bytesPerSecond / peer.bytesPerSecond,
              "<= 25");
  std::printf("%-44s %12.1f %12.1f %8s %12s\n", "(a) measured over, s", ours.seconds, peer.seconds,
              "", "");
  std::printf("%-44s %12.2f %12s %8s %12s\n", "(b) key to screen, median ms", keys.median, "", "",
              "<= 35");
  std::printf("%-44s %12.2f %12s %8s %12s\n", "(b) key to screen, 90th percentile ms", keys.p90, "",
              "", "");
  std::printf("%-44s %12.2f %12s %8s %12s\n", "(b) key to screen, worst ms", keys.max, "", "", "");
  std::printf("%-44s %12d %12s %8s %12s\n", "(b) keys sent", keys.keys, "", "", "");
  std::printf("%-44s %12zu %12s %8s %12s\n", "(c) full repaint, 8-cell colour bands, bytes",
              bands.grown, "", "", "< 10240");
  std::printf("%-44s %12zu %12s %8s %12s\n", "(c)   same, back to 80 x 25, bytes", bands.shrunk, "",
              "", "");
  std::printf("%-44s %12zu %12s %8s %12s\n", "(c)   same, start-up and first paint, bytes",
              bands.first, "", "", "");
  std::printf("%-44s %12zu %12s %8s %12s\n", "(c) full repaint, colours in every cell, bytes",
              cells.grown, "", "", "");
  return 0;
}
