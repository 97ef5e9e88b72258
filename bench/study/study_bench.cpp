// The study history's figures: the time a judged answer's commit adds, start-up with a history
// of 100,000 answers, and the size on disk per 10,000 answers.
#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "study/study.h"
#include "support/temp_dir.h"

namespace {

using myolex::study::AnswerRecord;
using myolex::study::History;
using myolex::study::Schedule;

constexpr int kQuestions = 350;  // about the bundled bank's size
const std::string kBank(64, 'b');

// A fresh folder for one benchmark, removed at its end.
struct Folder {
  std::string History() const { return dir / "myolex/history.db"; }
  myolex::testing::TempDir dir;
};

AnswerRecord Answer(int i) {
  return {.unixTime = 1'800'000'000 + i * 7,
          .number = 1 + i % kQuestions,
          .questionId = myolex::study::Sha256Hex(std::to_string(1 + i % kQuestions))
                            .substr(0, myolex::study::kQuestionIdentityDigits),
          .choice = 1 + i % 5,
          .right = i % 3 != 0,
          .seconds = 4.5};
}

long long FileSize(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 ? st.st_size : 0;
}

// One judged answer kept: its own transaction, committed, in a history of 10,000 answers.
void BM_RecordAnswer(benchmark::State& state) {
  Folder folder;
  History history = History::Open(kBank, folder.History());
  int i = 0;
  for (; i < 10'000; ++i) history.Record(Answer(i));
  std::vector<double> times;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    history.Record(Answer(i++));
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    state.SetIterationTime(took.count());
    times.push_back(took.count());
  }
  std::sort(times.begin(), times.end());
  state.counters["median_us"] = times[times.size() / 2] * 1e6;
  state.counters["p99_us"] = times[times.size() * 99 / 100] * 1e6;
  if (!history.Problem().empty()) state.SkipWithError(history.Problem().c_str());
}
BENCHMARK(BM_RecordAnswer)->UseManualTime()->Iterations(2000)->Unit(benchmark::kMicrosecond);

// Fills a history with n answers of one bank in runs of 25, kept one by one as study runs
// keep them.
void Fill(const std::string& path, int n) {
  for (int i = 0; i < n;) {
    History history = History::Open(kBank, path);
    for (int end = std::min(n, i + 25); i < end; ++i) history.Record(Answer(i));
  }
}

// The questions of the bank, with their identities.
std::vector<std::pair<int, std::string>> Questions() {
  std::vector<std::pair<int, std::string>> questions;
  for (int n = 1; n <= kQuestions; ++n) questions.emplace_back(n, Answer(n - 1).questionId);
  return questions;
}

// What a study run adds at start-up: open the history, read the bank's boxes, build the
// schedule and order the questions.
void BM_StartWithHistory(benchmark::State& state) {
  Folder folder;
  Fill(folder.History(), static_cast<int>(state.range(0)));
  const auto questions = Questions();
  for (auto _ : state) {
    History history = History::Open(kBank, folder.History());
    const Schedule schedule = Schedule::FromBoxes(history.Boxes(), 1'900'000'000);
    benchmark::DoNotOptimize(schedule.Order(questions, 1));
    if (!history.Problem().empty()) state.SkipWithError(history.Problem().c_str());
  }
}
BENCHMARK(BM_StartWithHistory)->Arg(0)->Arg(100'000)->Unit(benchmark::kMillisecond);

// The same from every answer (History::Answers(), as the summary at the end reads them).
void BM_StartFromAnswers(benchmark::State& state) {
  Folder folder;
  Fill(folder.History(), 100'000);
  const auto questions = Questions();
  for (auto _ : state) {
    History history = History::Open(kBank, folder.History());
    const Schedule schedule(history.Answers(), 1'900'000'000);
    benchmark::DoNotOptimize(schedule.Order(questions, 1));
  }
}
BENCHMARK(BM_StartFromAnswers)->Unit(benchmark::kMillisecond);

// The size on disk of a history of 10,000 answers in 400 runs (file and log, after the last
// program has closed it, which writes the log back).
void BM_SizePer10000(benchmark::State& state) {
  for (auto _ : state) {
    Folder folder;
    Fill(folder.History(), 10'000);
    state.counters["file_KiB"] = FileSize(folder.History()) / 1024.0;
    state.counters["wal_KiB"] = FileSize(folder.History() + "-wal") / 1024.0;
  }
}
BENCHMARK(BM_SizePer10000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
