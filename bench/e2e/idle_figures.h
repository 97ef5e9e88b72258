// What the whole-program figures share: reading a program's output for a while, and measuring
// what it costs while it waits (CPU and terminal bytes), through the end-to-end harness.
#pragma once

#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdio>

#include "e2e/harness.h"

namespace myolex::bench {

using Clock = std::chrono::steady_clock;

// Reads the program's output for a while.
inline void PumpFor(e2e::Terminal& t, std::chrono::nanoseconds span) {
  auto end = Clock::now() + span;
  for (auto now = Clock::now(); now < end; now = Clock::now()) {
    t.Pump(std::chrono::duration_cast<e2e::Millis>(end - now) + e2e::Millis{1});
  }
}

struct Idle {
  double seconds = 0;
  double cpuPercent = 0;       // from /proc/<pid>/schedstat (nanoseconds)
  double cpuPercentTicks = 0;  // from /proc/<pid>/stat utime + stime (clock ticks)
  double bytesPerSecond = 0;
};

// Measures a running program over span, after settling for a second.
inline Idle MeasureIdle(e2e::Terminal& t, double seconds) {
  PumpFor(t, std::chrono::seconds(1));
  long long ns0 = t.CpuNanos();
  long ticks0 = t.CpuTicks();
  std::size_t bytes0 = t.BytesWritten();
  auto w0 = Clock::now();
  PumpFor(t, std::chrono::duration_cast<std::chrono::nanoseconds>(
                 std::chrono::duration<double>(seconds)));
  long long ns1 = t.CpuNanos();
  long ticks1 = t.CpuTicks();
  std::size_t bytes1 = t.BytesWritten();
  double wall = std::chrono::duration<double>(Clock::now() - w0).count();
  Idle r;
  r.seconds = wall;
  r.cpuPercent = 100.0 * static_cast<double>(ns1 - ns0) / (wall * 1e9);
  r.cpuPercentTicks = 100.0 * static_cast<double>(ticks1 - ticks0) /
                      static_cast<double>(sysconf(_SC_CLK_TCK)) / wall;
  r.bytesPerSecond = static_cast<double>(bytes1 - bytes0) / wall;
  return r;
}

inline bool Check(const ::testing::AssertionResult& r) {
  if (!r) std::fprintf(stderr, "%s\n", r.message());
  return static_cast<bool>(r);
}

}  // namespace myolex::bench
