// Figures of the question store and the bank tool on 9,999 full-width questions.
#include <benchmark/benchmark.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <string>

#include "quiz/bank/csv.h"
#include "quiz/bank/store.h"

namespace {

namespace fs = std::filesystem;

// A text of exactly width characters, numbered so that no two rows are alike.
std::string Text(const std::string& lead, int n, std::size_t width) {
  std::string text = lead + " " + std::to_string(n) + " ";
  while (text.size() < width) text += "lorem ipsum dolor sit amet ";
  text.resize(width);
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

// One draw of the quiz: a seek for a random number, then the retrieval of the record.
void SeekAndRetrieve(benchmark::State& state, std::string path) {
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
}

}  // namespace

int main(int argc, char** argv) {
  std::string pattern = (fs::temp_directory_path() / "myolex-bench-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) return 1;
  const fs::path dir = pattern;
  const fs::path csv = dir / "questions.csv";
  const fs::path db = dir / "Anatomy.dat";
  std::ofstream(csv, std::ios::binary) << LargestBank();
  if (RunBuild(csv, db) != 0) {
    std::cerr << "bank_bench: myolex-bank build failed\n";
    return 1;
  }
  std::cerr << "bank_bench: " << fs::file_size(db) / 1024 << " KiB database of 9,999 questions\n";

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
  fs::remove_all(dir);
  return 0;
}
