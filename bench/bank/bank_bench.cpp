// Figures of the question store and the bank tool on 9,999 full-width questions.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "bank/csv.h"
#include "bank/store.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// A text of exactly width characters, numbered so that no two rows are alike.
std::string Text(const std::string& lead, int n, std::size_t width) {
  std::string text = lead + " " + std::to_string(n) + " ";
  while (text.size() < width) text += "lorem ipsum dolor sit amet ";
  text.resize(width);
  if (text.back() == ' ') text.back() = 'x';  // GIFT, like a spreadsheet, trims a text's ends
  return text;
}

// The CSV of 9,999 questions with every column at its full width.
std::string LargestBank() {
  std::string csv = "QNUM,QUEST,AN1,AN2,AN3,AN4,AN5\n";
  for (int n = 1; n <= 9999; ++n) {
    csv += "#" + std::to_string(n) + "," + Text("Question", n, 255);
    for (int a = 1; a <= 5; ++a) {
      csv += "," + Text(a == 1 + n % 5 ? "*Answer" : "Answer", n, 150);
    }
    csv += "\n";
  }
  return csv;
}

int RunBuild(const fs::path& csv, const fs::path& out) {
  const std::string command =
      "'" MYOLEX_BANK_TOOL "' build '" + csv.string() + "' -o '" + out.string() + "' >/dev/null";
  const int raw = std::system(command.c_str());
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

// Real time and peak resident memory of one run of a shell command.
struct Run {
  double seconds = 0;
  long peakKb = 0;
  bool ok = false;
};
Run Timed(const std::string& command) {
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  Run r;
  r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  r.peakKb = usage.ru_maxrss;  // of the shell's child: the one process sh execs
  r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return r;
}

// myolex-bank build beside sqlite3's own CSV import into the same table and index, taking turns
// (medians of 9), with each one's peak resident memory and the CSV's size.
void CompareWithSqliteImport(const fs::path& dir, const fs::path& csv) {
  const fs::path script = dir / "import.sql";
  std::ofstream(script) << "CREATE TABLE AnatDat (QNUM CHAR(5), QUEST CHAR(255), AN1 CHAR(150), "
                           "AN2 CHAR(150), AN3 CHAR(150), AN4 CHAR(150), AN5 CHAR(150));\n"
                           ".import --csv --skip 1 '"
                        << csv.string()
                        << "' AnatDat\n"
                           "CREATE UNIQUE INDEX Q ON AnatDat (QNUM);\n";
  const fs::path imported = dir / "Imported.dat";
  std::vector<Run> ours, theirs;
  for (int k = 0; k < 9; ++k) {
    ours.push_back(Timed("exec '" MYOLEX_BANK_TOOL "' build '" + csv.string() + "' -o '" +
                         (dir / "Built.dat").string() + "' >/dev/null"));
    fs::remove(imported);
    theirs.push_back(Timed("exec sqlite3 '" + imported.string() + "' < '" + script.string() + "'"));
  }
  auto median = [](std::vector<Run> runs) {
    std::sort(runs.begin(), runs.end(),
              [](const Run& a, const Run& b) { return a.seconds < b.seconds; });
    Run m = runs[runs.size() / 2];
    for (const Run& r : runs) m.peakKb = std::max(m.peakKb, r.peakKb);
    m.ok = std::all_of(runs.begin(), runs.end(), [](const Run& r) { return r.ok; });
    return m;
  };
  const Run a = median(ours);
  const Run b = median(theirs);
  const double csvKb = static_cast<double>(fs::file_size(csv)) / 1024.0;
  std::printf("Build of the 9,999-question bank, %.0f KiB of CSV (medians of 9, taking turns):\n",
              csvKb);
  std::printf("  myolex-bank build        %7.1f ms  peak %7ld KiB (%.2f x the CSV)%s\n",
              a.seconds * 1e3, a.peakKb, static_cast<double>(a.peakKb) / csvKb,
              a.ok ? "" : "  (failed)");
  std::printf("  sqlite3 .import --csv    %7.1f ms  peak %7ld KiB (%.2f x the CSV)%s\n",
              b.seconds * 1e3, b.peakKb, static_cast<double>(b.peakKb) / csvKb,
              b.ok ? "" : "  (failed: is Debian's sqlite3 installed?)");
  std::printf("  sqlite3 / myolex-bank    %7.2f x time\n\n",
              a.seconds > 0 ? b.seconds / a.seconds : 0);
  std::fflush(stdout);
}

// myolex-bank build of the same bank from CSV, GIFT and Moodle XML (the last two exported from
// the bank by the tool), taking turns (medians of 5): time and peak resident memory, and each
// format's against the CSV build's.
void CompareFormats(const fs::path& dir, const fs::path& csv, const fs::path& db) {
  struct Format {
    const char* name;
    fs::path file;
    std::vector<Run> runs;
  };
  std::vector<Format> formats = {{"CSV", csv, {}},
                                 {"GIFT", dir / "questions.gift", {}},
                                 {"Moodle XML", dir / "questions.xml", {}}};
  for (const auto& [to, file] : {std::pair{"gift", formats[1].file}, {"moodle", formats[2].file}}) {
    const std::string command = "'" MYOLEX_BANK_TOOL "' export '" + db.string() + "' --to=" + to +
                                " -o '" + file.string() + "'";
    if (std::system(command.c_str()) != 0)
      std::cerr << "bank_bench: export --to=" << to << " failed\n";
  }
  for (int k = 0; k < 5; ++k) {
    for (Format& f : formats) {
      f.runs.push_back(Timed("exec '" MYOLEX_BANK_TOOL "' build '" + f.file.string() + "' -o '" +
                             (dir / "Formats.dat").string() + "' >/dev/null"));
    }
  }
  std::printf("Build of the 9,999-question bank by format (medians of 5, taking turns):\n");
  std::vector<Run> medians;
  for (Format& f : formats) {
    std::sort(f.runs.begin(), f.runs.end(),
              [](const Run& a, const Run& b) { return a.seconds < b.seconds; });
    Run m = f.runs[f.runs.size() / 2];
    for (const Run& r : f.runs) m.peakKb = std::max(m.peakKb, r.peakKb);
    m.ok = std::all_of(f.runs.begin(), f.runs.end(), [](const Run& r) { return r.ok; });
    medians.push_back(m);
    std::printf(
        "  %-10s %7.0f KiB  %7.1f ms  peak %7ld KiB   %.2f x time, %.2f x memory of CSV%s\n",
        f.name, static_cast<double>(fs::file_size(f.file)) / 1024.0, m.seconds * 1e3, m.peakKb,
        medians[0].seconds > 0 ? m.seconds / medians[0].seconds : 0,
        medians[0].peakKb > 0 ? static_cast<double>(m.peakKb) / medians[0].peakKb : 0,
        m.ok ? "" : "  (failed)");
  }
  std::printf("\n");
  std::fflush(stdout);
}

// myolex-bank build of the whole bank, the process included (real time).
void BuildBank(benchmark::State& state, fs::path csv, fs::path out) {
  for (auto _ : state) {
    if (RunBuild(csv, out) != 0) state.SkipWithError("myolex-bank build failed");
  }
}

// Reading a bank in which one stray quote opens the last answer of #1: that field then holds the
// rest of the file, and each of its ten thousand line breaks is found as a fault.
void ReadStrayQuote(benchmark::State& state, std::string csv) {
  const std::size_t firstRow = csv.find('\n') + 1;
  const std::size_t an5 = csv.rfind(',', csv.find('\n', firstRow)) + 1;
  csv.insert(an5, "\"");
  for (auto _ : state) {
    const myolex::CsvCheck bank = myolex::ParseBankCsv(csv);
    if (bank.faults.empty()) state.SkipWithError("the stray quote went unnoticed");
    benchmark::DoNotOptimize(bank.faults.data());
  }
}

// Open and record count, as the quiz does at start-up and at the main menu.
void OpenAndCount(benchmark::State& state, std::string path) {
  for (auto _ : state) {
    myolex::QuestionStore store;
    store.Open(path, "AnatDat");
    benchmark::DoNotOptimize(store.RecordCount());
  }
}

// One draw of the quiz: a seek for a random number, then the retrieval of the record. The
// counter "SQLite KiB" is the most memory SQLite held meanwhile (open, count and every draw).
void SeekAndRetrieve(benchmark::State& state, std::string path) {
  const sqlite3_int64 base = sqlite3_memory_used();
  sqlite3_memory_highwater(1);
  myolex::QuestionStore store;
  store.Open(path, "AnatDat");
  store.SelectIndex("Q");
  store.MoveFirst();
  myolex::QuestionRecord record;
  std::mt19937 random(1);
  std::uniform_int_distribution<int> number(1, 9999);
  for (auto _ : state) {
    store.SeekEqual("#" + std::to_string(number(random)));
    if (!store.EndOfTable()) store.Retrieve(record);
    benchmark::DoNotOptimize(record.question.data());
  }
  state.counters["SQLite KiB"] = static_cast<double>(sqlite3_memory_highwater(0) - base) / 1024.0;
}

}  // namespace

int main(int argc, char** argv) {
  const myolex::testing::TempDir temp;
  const fs::path& dir = temp.path();
  const fs::path csv = dir / "questions.csv";
  const fs::path db = dir / "Anatomy.dat";
  std::ofstream(csv, std::ios::binary) << LargestBank();
  if (RunBuild(csv, db) != 0) {
    std::cerr << "bank_bench: myolex-bank build failed\n";
    return 1;
  }
  std::cerr << "bank_bench: " << fs::file_size(db) / 1024 << " KiB database of 9,999 questions\n";
  CompareWithSqliteImport(dir, csv);
  CompareFormats(dir, csv, db);

  benchmark::RegisterBenchmark("myolex-bank build (9,999 questions)", BuildBank, csv,
                               dir / "Built.dat")
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime()
      ->Iterations(5);
  benchmark::RegisterBenchmark("ParseBankCsv, one stray quote (9,999 questions)", ReadStrayQuote,
                               LargestBank())
      ->Unit(benchmark::kMillisecond)
      ->Iterations(3);
  benchmark::RegisterBenchmark("QuestionStore open + count (9,999)", OpenAndCount, db.string())
      ->Unit(benchmark::kMillisecond)
      ->Repetitions(5)
      ->ReportAggregatesOnly(true);
  benchmark::RegisterBenchmark("QuestionStore seek + retrieve (9,999)", SeekAndRetrieve,
                               db.string())
      ->Unit(benchmark::kMicrosecond)
      ->Repetitions(9)
      ->ReportAggregatesOnly(true);

  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
