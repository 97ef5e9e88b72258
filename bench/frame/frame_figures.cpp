// The end screen's waiting loop, which rewrites the clock and redraws the whole sparkling border
// on every pass: CPU as % of one core and terminal bytes a second, on the real program in an
// 80 x 25 pseudo-terminal watched through the end-to-end harness, for three kinds of terminal.
// Given a second myolex (an earlier build, say), it measures both in the same run, taking
// turns for a number of rounds, and prints the medians and their ratios (earlier / this build:
// above 1 means this build is lighter). On a shared machine one run of each varies by half.
// Usage: frame_figures [seconds of each measurement, default 10] [earlier myolex [rounds, 3]]
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/harness.h"
#include "e2e/idle_figures.h"
#include "support/landmarks.h"

namespace {

using namespace myolex::e2e;
using namespace myolex::bench;
using myolex::testing::kEndPrompt;
using myolex::testing::kMenuPrompt;
using myolex::testing::kStartTimeout;

struct Figures {
  bool ok = false;
  Idle idle;
};

// Starts program under term, goes from the main menu to the end screen and measures its loop.
Figures Measure(const std::filesystem::path& program, const char* term, double seconds) {
  Options o;
  o.program = program;
  o.term = term;
  Terminal t(o);
  Figures r;
  if (!Check(t.WaitForText(kMenuPrompt, kStartTimeout))) return r;
  t.Type("e");
  if (!Check(t.WaitForText(kEndPrompt, Millis{10000}))) return r;
  r.idle = MeasureIdle(t, seconds);
  t.Type(" ");
  r.ok = t.WaitForExit() == ExitStatus::Code(0);
  return r;
}

// The median of each figure over runs (ok only when every run was).
Figures Median(std::vector<Figures> runs) {
  Figures m;
  m.ok = std::all_of(runs.begin(), runs.end(), [](const Figures& f) { return f.ok; });
  const auto median = [&runs](double Idle::*field) {
    std::vector<double> v;
    for (const Figures& f : runs) v.push_back(f.idle.*field);
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
  };
  m.idle.seconds = median(&Idle::seconds);
  m.idle.cpuPercent = median(&Idle::cpuPercent);
  m.idle.cpuPercentTicks = median(&Idle::cpuPercentTicks);
  m.idle.bytesPerSecond = median(&Idle::bytesPerSecond);
  return m;
}

double Ratio(double earlier, double now) {
  return now > 0 ? earlier / now : 0;
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
  const char* earlier = argc > 2 ? argv[2] : nullptr;
  const int rounds = earlier == nullptr ? 1 : (argc > 3 ? std::max(1, std::atoi(argv[3])) : 3);
  struct Row {
    const char* term;
    const char* what;
  } rows[] = {
      {"xterm-256color", "16+ colours: clock + border"},
      {"xterm", "8 colours: clock + border"},
      {"xterm-mono", "monochrome: clock only"},
  };
  std::printf("End screen waiting loop, %.0f s a run", seconds);
  if (rounds > 1) std::printf(", medians of %d taking turns", rounds);
  std::printf(" (goal on colour: < 10%% CPU, < 150 KB/s)\n\n");
  std::printf("%-16s %-28s %-8s %9s %11s %12s\n", "TERM", "what", "build", "CPU %", "CPU % tick",
              "KB/s");
  bool allOk = true;
  for (const Row& row : rows) {
    std::vector<Figures> these, earliers;
    for (int k = 0; k < rounds; ++k) {
      these.push_back(Measure(MyolexPath(), row.term, seconds));
      if (earlier != nullptr) earliers.push_back(Measure(earlier, row.term, seconds));
    }
    const Figures f = Median(these);
    allOk = allOk && f.ok;
    std::printf("%-16s %-28s %-8s %9.3f %11.2f %12.2f%s\n", row.term, row.what, "this",
                f.idle.cpuPercent, f.idle.cpuPercentTicks, f.idle.bytesPerSecond / 1000.0,
                f.ok ? "" : "  (failed)");
    if (earlier == nullptr) continue;
    const Figures e = Median(earliers);
    std::printf("%-16s %-28s %-8s %9.3f %11.2f %12.2f%s\n", row.term, row.what, "earlier",
                e.idle.cpuPercent, e.idle.cpuPercentTicks, e.idle.bytesPerSecond / 1000.0,
                e.ok ? "" : "  (failed)");
    std::printf("%-16s %-28s %-8s %9.2f %11s %12.2f\n", row.term, "earlier / this", "ratio",
                Ratio(e.idle.cpuPercent, f.idle.cpuPercent), "",
                Ratio(e.idle.bytesPerSecond, f.idle.bytesPerSecond));
    std::fflush(stdout);
  }
  return allOk ? 0 : 1;
}
