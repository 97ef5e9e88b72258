// The figures side by side: the window system's yes/no dialog (myolex_bench_yesno) against
// `dialog --yesno` and `whiptail --yesno` of the same size (9 x 60), each in an 80 x 25
// pseudo-terminal (TERM=xterm-256color, LANG=C.UTF-8) seen through the end-to-end harness, all
// in one run on one machine; then the quiz itself at its two waiting prompts.
// Usage: compare_figures [seconds of the idle measurement, default 10] [runs, default 10]
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/harness.h"

namespace {

using namespace myolex::e2e;
using Clock = std::chrono::steady_clock;

constexpr const char* kText = "Do you want to continue?";

double MillisSince(Clock::time_point t) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

double Percentile(std::vector<double> v, int p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, v.size() * static_cast<std::size_t>(p) / 100)];
}

bool Check(const ::testing::AssertionResult& r) {
  if (!r) std::fprintf(stderr, "%s\n", r.message());
  return static_cast<bool>(r);
}

struct Contender {
  const char* name;
  Options options;
};

std::vector<Contender> Contenders() {
  Options mine;
  mine.program = MYOLEX_BENCH_YESNO;
  mine.copyBank = false;
  auto other = [](const char* path) {
    Options o;
    o.program = path;
    o.args = {"--yesno", kText, "9", "60"};
    o.copyBank = false;
    return o;
  };
  return {{"myolex", mine},
          {"dialog", other("/usr/bin/dialog")},
          {"whiptail", other("/usr/bin/whiptail")}};
}

// The dialog is on the screen: its text and both buttons.
bool Shown(const Terminal& t) {
  return t.Find(kText) && t.Find("Yes") && t.Find("No");
}

// Every cell's text, colours and attributes, and the cursor: what a key can change.
std::string Picture(const Terminal& t) {
  std::string out;
  for (int r = 1; r <= t.rows(); ++r) {
    for (int c = 1; c <= t.cols(); ++c) {
      const CellInfo cell = t.Cell(r, c);
      out += cell.text;
      out += static_cast<char>(cell.fg + 2);
      out += static_cast<char>(cell.bg + 2);
      out += static_cast<char>(cell.bold | cell.blink << 1 | cell.reverse << 2);
    }
  }
  const auto [row, col] = t.CursorPosition();
  return out + std::to_string(row) + "," + std::to_string(col);
}

// One whole run: start, shown, Enter, ended.
struct Run {
  double showMs = 0;     // from the start to the dialog on the screen
  double closeMs = 0;    // from Enter to the program's end
  double showBytes = 0;  // written until the dialog stands still
  double closeBytes = 0;
  bool ok = false;
};

Run OneRun(const Options& options) {
  Run r;
  const auto start = Clock::now();
  Terminal t(options);
  if (!Check(t.WaitUntil([&] { return Shown(t); }, "the dialog"))) return r;
  r.showMs = MillisSince(start);
  t.WaitForQuiet(Millis{300});
  r.showBytes = static_cast<double>(t.BytesWritten());
  const auto enter = Clock::now();
  t.Type(kEnter);
  if (!Check(t.WaitUntil([&] { return !t.Running(); }, "the end"))) return r;
  r.closeMs = MillisSince(enter);
  t.WaitForExit();
  r.closeBytes = static_cast<double>(t.BytesWritten()) - r.showBytes;
  r.ok = true;
  return r;
}

// A value of /proc/<pid>/status in kilobytes (VmHWM: the peak resident set so far).
long StatusKb(pid_t pid, const std::string& key) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(key + ":", 0) == 0) return std::atol(line.c_str() + key.size() + 1);
  }
  return -1;
}

struct Idle {
  double cpuPercent = 0;
  double bytesPerSecond = 0;
};

// Measures the programs side by side while they wait, reading their output all along.
std::vector<Idle> MeasureIdle(std::vector<Terminal*> ts, double seconds) {
  std::vector<long long> ns0;
  std::vector<std::size_t> bytes0;
  for (Terminal* t : ts) {
    t->Pump();
    ns0.push_back(t->CpuNanos());
    bytes0.push_back(t->BytesWritten());
  }
  const auto start = Clock::now();
  const auto end =
      start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  while (Clock::now() < end) {
    for (Terminal* t : ts) t->Pump();
    std::this_thread::sleep_for(Millis{20});
  }
  for (Terminal* t : ts) t->Pump();
  const double wall = std::chrono::duration<double>(Clock::now() - start).count();
  std::vector<Idle> out;
  for (std::size_t i = 0; i < ts.size(); ++i) {
    Idle r;
    r.cpuPercent = 100.0 * static_cast<double>(ts[i]->CpuNanos() - ns0[i]) / (wall * 1e9);
    r.bytesPerSecond = static_cast<double>(ts[i]->BytesWritten() - bytes0[i]) / wall;
    out.push_back(r);
  }
  return out;
}

// Times from a Tab (which moves the focus to the other button) to the first change on the
// screen, at random gaps of 20-200 ms.
std::vector<double> MeasureKeys(Terminal& t, int keys) {
  std::mt19937 random(11);
  std::uniform_int_distribution<int> gap(20, 200);
  std::vector<double> ms;
  for (int i = 0; i < keys; ++i) {
    const auto pause = Clock::now() + Millis{gap(random)};
    while (Clock::now() < pause) t.Pump(Millis{5});
    const std::string before = Picture(t);
    const auto sent = Clock::now();
    t.Type(kTab);
    if (!Check(t.WaitUntil([&] { return Picture(t) != before; }, "the focus to move"))) break;
    ms.push_back(MillisSince(sent));
    t.WaitForQuiet(Millis{30});
  }
  return ms;
}

// One row of the table: a figure for each contender, then how many times myolex's each other
// figure is (above 1: myolex is lighter).
void Row(const char* what, const std::vector<double>& v, const char* format) {
  std::printf("%-44s", what);
  for (double x : v) {
    char cell[32];
    std::snprintf(cell, sizeof cell, format, x);
    std::printf(" %10s", cell);
  }
  for (std::size_t i = 1; i < v.size(); ++i) {
    if (v[0] > 0) {
      std::printf(" %9.2fx", v[i] / v[0]);
    } else {
      std::printf(" %10s", v[i] > 0 ? "inf" : "equal");
    }
  }
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
  const int runs = argc > 2 ? std::atoi(argv[2]) : 10;
  const std::vector<Contender> cs = Contenders();
  for (const Contender& c : cs) {
    if (access(c.options.program.c_str(), X_OK) != 0) {
      std::fprintf(stderr, "%s is missing: apt-get install dialog whiptail\n",
                   c.options.program.c_str());
      return 2;
    }
  }

  // (1) Open, show and close, run after run, the contenders taking turns.
  std::vector<std::vector<Run>> all(cs.size());
  for (int k = 0; k < runs; ++k) {
    for (std::size_t i = 0; i < cs.size(); ++i) {
      Run r = OneRun(cs[i].options);
      if (!r.ok) {
        std::fprintf(stderr, "%s: a run failed\n", cs[i].name);
        return 1;
      }
      all[i].push_back(r);
    }
  }
  auto median = [&](double Run::*field) {
    std::vector<double> out;
    for (const auto& rs : all) {
      std::vector<double> v;
      for (const Run& r : rs) v.push_back(r.*field);
      out.push_back(Median(v));
    }
    return out;
  };

  // (2) One of each left open: idle side by side, then keys, then the peak memory; the quiz
  // itself waits at its main menu and at a question (its clock running) meanwhile.
  std::vector<std::unique_ptr<Terminal>> open;
  for (const Contender& c : cs) open.push_back(std::make_unique<Terminal>(c.options));
  Terminal menu;
  Terminal question;
  for (auto& t : open) {
    if (!Check(t->WaitUntil([&] { return Shown(*t); }, "the dialog"))) return 1;
    t->WaitForQuiet(Millis{300});
  }
  constexpr const char* kMenuPrompt = "Choose one of the Above Selections Please";
  if (!Check(menu.WaitForText(kMenuPrompt, Millis{20000})) ||
      !Check(question.WaitForText(kMenuPrompt, Millis{20000}))) {
    return 1;
  }
  question.Type("c");
  if (!Check(question.WaitForText("Please Choose One of The Following Actions"))) return 1;
  question.Type(kEnter);
  if (!Check(question.WaitForTextAt(23, 25, "Which is the Correct Answer ?"))) return 1;
  question.WaitForQuiet(Millis{300});

  std::vector<Terminal*> idleSet;
  for (auto& t : open) idleSet.push_back(t.get());
  idleSet.push_back(&menu);
  idleSet.push_back(&question);
  const std::vector<Idle> idle = MeasureIdle(idleSet, seconds);

  std::vector<std::vector<double>> keys;
  for (auto& t : open) keys.push_back(MeasureKeys(*t, 50));
  std::vector<double> peak;
  for (auto& t : open) peak.push_back(static_cast<double>(StatusKb(t->pid(), "VmHWM")));

  std::printf("%-44s %10s %10s %10s %10s %10s\n", "figure (80 x 25, xterm-256color)", cs[0].name,
              cs[1].name, cs[2].name, "dialog/my", "whipt./my");
  std::vector<double> cpu, bps;
  for (std::size_t i = 0; i < cs.size(); ++i) {
    cpu.push_back(idle[i].cpuPercent);
    bps.push_back(idle[i].bytesPerSecond);
  }
  char idleName[64];
  std::snprintf(idleName, sizeof idleName, "idle at the dialog, CPU %% of a core (%.0f s)",
                seconds);
  Row(idleName, cpu, "%.4f");
  Row("idle at the dialog, bytes per second", bps, "%.2f");
  Row("open and show: start to drawn, ms (median)", median(&Run::showMs), "%.1f");
  Row("open and show: bytes", median(&Run::showBytes), "%.0f");
  Row("close: Enter to the end, ms (median)", median(&Run::closeMs), "%.1f");
  Row("close: bytes", median(&Run::closeBytes), "%.0f");
  std::vector<double> k50, k90, kmax;
  for (const auto& v : keys) {
    k50.push_back(Median(v));
    k90.push_back(Percentile(v, 90));
    kmax.push_back(v.empty() ? 0 : *std::max_element(v.begin(), v.end()));
  }
  Row("key to screen (Tab, 50 keys), median ms", k50, "%.2f");
  Row("key to screen, 90th percentile ms", k90, "%.2f");
  Row("key to screen, worst ms", kmax, "%.2f");
  Row("peak resident memory, KB (VmHWM)", peak, "%.0f");

  std::printf("\nthe quiz itself (myolex on the bundled bank):\n");
  const Idle& m = idle[cs.size()];
  const Idle& q = idle[cs.size() + 1];
  std::printf("  main menu:        CPU %.4f %% of a core, %.2f bytes per second, peak %ld KB\n",
              m.cpuPercent, m.bytesPerSecond, StatusKb(menu.pid(), "VmHWM"));
  std::printf("  question prompt:  CPU %.4f %% of a core, %.2f bytes per second, peak %ld KB\n",
              q.cpuPercent, q.bytesPerSecond, StatusKb(question.pid(), "VmHWM"));
  return 0;
}
