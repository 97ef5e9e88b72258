// The figures side by side: the window system's yes/no dialog (myolex_bench_yesno) against
// `dialog --yesno` and `whiptail --yesno` of the same size (9 x 60), each in an 80 x 25
// pseudo-terminal (TERM=xterm-256color, LANG=C.UTF-8) seen through the end-to-end harness, all
// in one run on one machine; then the quiz itself (the real myolex) at its two waiting prompts,
// its wake-ups and system calls there, its peak memory at the main menu and after a
// 100-question test on the bundled bank and on one of 9,999 questions, and its binary's size.
// Usage: compare_figures [seconds of the idle measurement, default 10] [runs, default 10]
//        [the myolex program to measure, default this build's (for a figure of another build)]
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/harness.h"
#include "support/landmarks.h"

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
  // (Waiting until it stops running raced with its end: a wait fails once the program ends.)
  if (!t.WaitForExit()) {
    std::fprintf(stderr, "no end after Enter\n%s\n", t.Dump().c_str());
    return r;
  }
  r.closeMs = MillisSince(enter);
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

// The proportional set size in kilobytes (the program's share of every page it maps).
long PssKb(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/smaps_rollup");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("Pss:", 0) == 0) return std::atol(line.c_str() + 4);
  }
  return -1;
}

struct Idle {
  double cpuPercent = 0;
  double bytesPerSecond = 0;
  double wakeupsPerSecond = 0;  // voluntary context switches: each wait that slept
};

// Measures the programs side by side while they wait, reading their output all along.
std::vector<Idle> MeasureIdle(std::vector<Terminal*> ts, double seconds) {
  std::vector<long long> ns0;
  std::vector<std::size_t> bytes0;
  std::vector<long> switches0;
  for (Terminal* t : ts) {
    t->Pump();
    ns0.push_back(t->CpuNanos());
    bytes0.push_back(t->BytesWritten());
    switches0.push_back(StatusKb(t->pid(), "voluntary_ctxt_switches"));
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
    r.wakeupsPerSecond =
        static_cast<double>(StatusKb(ts[i]->pid(), "voluntary_ctxt_switches") - switches0[i]) /
        wall;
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

// System calls a second of a waiting program, counted by `strace -c -f` attached for the given
// seconds (the program's output read meanwhile); -1 without strace.
double SyscallsPerSecond(Terminal& t, double seconds) {
  if (access("/usr/bin/strace", X_OK) != 0) return -1;
  const TempDir dir;
  const std::string reportPath = dir / "strace-report";
  const char* const report = reportPath.c_str();
  const pid_t tracer = fork();
  if (tracer == 0) {
    const int quiet = open("/dev/null", O_WRONLY);  // not its "attached" and "detached"
    if (quiet >= 0) dup2(quiet, STDERR_FILENO);
    const std::string pid = std::to_string(t.pid());
    execl("/usr/bin/strace", "strace", "-c", "-f", "-o", report, "-p", pid.c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  // strace counts from the moment it is attached; a moment to attach, then the window.
  const auto until = [&](double s) {
    const auto end = Clock::now() +
                     std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(s));
    while (Clock::now() < end) t.Pump(Millis{20});
  };
  until(0.5);
  const auto start = Clock::now();
  until(seconds);
  kill(tracer, SIGINT);
  waitpid(tracer, nullptr, 0);
  const double wall = std::chrono::duration<double>(Clock::now() - start).count();
  std::ifstream in(report);
  std::string line;
  long calls = 0;
  while (std::getline(in, line)) {
    // "100.00    0.000353          17        20           total": calls is the fourth field.
    if (line.find("total") == std::string::npos) continue;
    std::istringstream fields(line);
    std::string pct, secs, usecs;
    fields >> pct >> secs >> usecs >> calls;
  }
  return static_cast<double>(calls) / wall;
}

// The 9,999-question bank with every column at its full width (as bench/bank builds it).
std::string LargestBankCsv() {
  auto text = [](const std::string& lead, int n, std::size_t width) {
    std::string t = lead + " " + std::to_string(n) + " ";
    while (t.size() < width) t += "lorem ipsum dolor sit amet ";
    t.resize(width);
    return t;
  };
  std::string csv = "QNUM,QUEST,AN1,AN2,AN3,AN4,AN5\n";
  for (int n = 1; n <= 9999; ++n) {
    csv += "#" + std::to_string(n) + "," + text("Question", n, 255);
    for (int a = 1; a <= 5; ++a) csv += "," + text(a == 1 + n % 5 ? "*Answer" : "Answer", n, 150);
    csv += "\n";
  }
  return csv;
}

// Peak resident memory (VmHWM) and proportional set size, in kilobytes.
struct Memory {
  double peakKb = 0;
  double pssKb = 0;
};

Memory MemoryOf(pid_t pid) {
  return {static_cast<double>(StatusKb(pid, "VmHWM")), static_cast<double>(PssKb(pid))};
}

// The real quiz on a bank: its memory at the main menu, then after a test of `questions`
// questions (each answered, a repeat notice closed where one comes) and Esc to the end screen.
bool QuizMemory(const Options& options, int questions, Memory& menu, Memory& tested) {
  using myolex::testing::kAnswerPrompt;
  using myolex::testing::kAreaDialog;
  using myolex::testing::kMenuPrompt;
  using myolex::testing::kRepeatNotice;
  constexpr Millis kWait{20000};
  Terminal t(options);
  if (!Check(t.WaitForText(kMenuPrompt, kWait))) return false;
  t.WaitForQuiet(Millis{300});
  menu = MemoryOf(t.pid());
  t.Type("c");
  if (!Check(t.WaitForText(kAreaDialog, kWait))) return false;
  t.Type(kEnter);
  for (int q = 0; q < questions; ++q) {
    if (!Check(t.WaitUntil(
            [&] {
              return t.Find(kRepeatNotice) || t.Row(23).find(kAnswerPrompt) != std::string::npos;
            },
            "a question or the repeat notice", kWait))) {
      return false;
    }
    if (t.Find(kRepeatNotice)) {
      t.Type(kEnter);
      if (!Check(t.WaitForNoText(kRepeatNotice, kWait)) ||
          !Check(t.WaitForTextAt(23, 25, kAnswerPrompt, kWait))) {
        return false;
      }
    }
    t.Type(std::string(1, static_cast<char>('1' + q % 5)));
    if (!Check(t.WaitForText("SCORE:", kWait))) return false;
    t.Type(q + 1 < questions ? " " : "\x1b");
    if (q + 1 < questions && !Check(t.WaitForNoText("SCORE:", kWait))) return false;
  }
  if (!Check(t.WaitForText(myolex::testing::kEndPrompt, kWait))) return false;
  tested = MemoryOf(t.pid());
  t.Type(" ");
  t.WaitForExit(kWait);
  return true;
}

// The size of a file in bytes; of a stripped copy where strip is set.
double FileBytes(const std::string& path, bool strip) {
  std::string file = path;
  const TempDir dir;
  if (strip) {
    file = dir / "stripped";
    const std::string command = "strip -o '" + file + "' '" + path + "'";
    if (std::system(command.c_str()) != 0) return -1;
  }
  std::ifstream in(file, std::ios::binary | std::ios::ate);
  return in ? static_cast<double>(in.tellg()) : -1;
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
  Options quiz;
  if (argc > 3) quiz.program = argv[3];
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
  Terminal menu(quiz);
  Terminal question(quiz);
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

  // (3) The real program beside the two: wake-ups and system calls while it waits, memory on
  // two banks, and the binary's size.
  const double syscallsQuestion = SyscallsPerSecond(question, seconds);
  const double syscallsMenu = SyscallsPerSecond(menu, seconds);
  std::vector<double> syscallsOthers;
  for (std::size_t i = 1; i < cs.size(); ++i) {
    syscallsOthers.push_back(SyscallsPerSecond(*open[i], seconds));
  }
  std::vector<Memory> others;
  for (std::size_t i = 1; i < cs.size(); ++i) others.push_back(MemoryOf(open[i]->pid()));

  std::printf("\n%-44s %10s %10s %10s %10s %10s\n", "the real myolex (80 x 25, xterm-256color)",
              "myolex", cs[1].name, cs[2].name, "dialog/my", "whipt./my");
  auto real = [&](const char* what, double mine, double dialog, double whiptail,
                  const char* format) {
    Row(what, {mine, dialog, whiptail}, format);
  };
  real("waiting, wake-ups a second: question (clock)", q.wakeupsPerSecond, idle[1].wakeupsPerSecond,
       idle[2].wakeupsPerSecond, "%.2f");
  real("waiting, wake-ups a second: main menu", m.wakeupsPerSecond, idle[1].wakeupsPerSecond,
       idle[2].wakeupsPerSecond, "%.2f");
  real("waiting, system calls a second: question", syscallsQuestion, syscallsOthers[0],
       syscallsOthers[1], "%.2f");
  real("waiting, system calls a second: main menu", syscallsMenu, syscallsOthers[0],
       syscallsOthers[1], "%.2f");

  myolex::e2e::TempDir big;
  const std::filesystem::path csv = big.Write("big.csv", LargestBankCsv());
  const std::string build = "'" MYOLEX_BANK_TOOL "' build '" + csv.string() + "' -o '" +
                            (big.path() / "Anatomy.dat").string() + "' >/dev/null";
  if (std::system(build.c_str()) != 0) {
    std::fprintf(stderr, "myolex-bank build of the 9,999 questions failed\n");
    return 1;
  }
  std::filesystem::remove(csv);
  Options bundled = quiz;
  Options large = quiz;
  large.cwd = big.path();
  large.copyBank = false;
  struct Bank {
    const char* menuRow;
    const char* testRow;
    const char* pssRow;
    const Options* options;
  };
  const Bank banks[] = {
      {"peak resident KB, bundled bank: main menu", "peak resident KB, bundled: 100 questions",
       "proportional set KB, bundled: 100 questions", &bundled},
      {"peak resident KB, 9,999 questions: main menu", "peak resident KB, 9,999: 100 questions",
       "proportional set KB, 9,999: 100 questions", &large},
  };
  for (const Bank& b : banks) {
    Memory atMenu;
    Memory afterTest;
    if (!QuizMemory(*b.options, 100, atMenu, afterTest)) return 1;
    real(b.menuRow, atMenu.peakKb, others[0].peakKb, others[1].peakKb, "%.0f");
    real(b.testRow, afterTest.peakKb, others[0].peakKb, others[1].peakKb, "%.0f");
    real(b.pssRow, afterTest.pssKb, others[0].pssKb, others[1].pssKb, "%.0f");
  }
  real("binary, bytes (myolex stripped)", FileBytes(quiz.program.string(), true),
       FileBytes(cs[1].options.program.string(), false),
       FileBytes(cs[2].options.program.string(), false), "%.0f");
  return 0;
}
