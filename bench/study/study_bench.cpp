// The study history's figures: the time a judged answer's commit adds, start-up with a history
// of 100,000 answers, and the size on disk per 10,000 answers.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "study/memory.h"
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

// What a study run adds at start-up: open the history, read the memory of the bank's questions,
// build the schedule and order the questions.
void BM_StartWithHistory(benchmark::State& state) {
  Folder folder;
  Fill(folder.History(), static_cast<int>(state.range(0)));
  const auto questions = Questions();
  for (auto _ : state) {
    History history = History::Open(kBank, folder.History());
    const Schedule schedule = Schedule::FromMemory(history.Memory(), 1'900'000'000);
    benchmark::DoNotOptimize(schedule.Order(questions, 1));
    if (!history.Problem().empty()) state.SkipWithError(history.Problem().c_str());
  }
}
BENCHMARK(BM_StartWithHistory)->Arg(0)->Arg(100'000)->Unit(benchmark::kMillisecond);

// The FSRS schedule at start-up for a bank of Q questions and a history of N answers to them
// (Q, N as the arguments): the history made by SQL as a history of the box schema, which the
// first open upgrades by replaying every answer (upgrade_ms, once); then what each study run
// adds at start-up, as above.
void BM_ScheduleAtStart(benchmark::State& state) {
  const int questions = static_cast<int>(state.range(0));
  const int answers = static_cast<int>(state.range(1));
  Folder folder;
  std::filesystem::create_directories(folder.dir / "myolex");
  std::vector<std::pair<int, std::string>> bank;
  for (int n = 1; n <= questions; ++n) {
    bank.emplace_back(n, myolex::study::Sha256Hex(std::to_string(n))
                             .substr(0, myolex::study::kQuestionIdentityDigits));
  }
  sqlite3* db = nullptr;
  sqlite3_open(folder.History().c_str(), &db);
  sqlite3_exec(db,
               "CREATE TABLE banks(id INTEGER PRIMARY KEY, identity TEXT NOT NULL UNIQUE);"
               "CREATE TABLE runs(id INTEGER PRIMARY KEY, bank INTEGER NOT NULL, started INTEGER"
               " NOT NULL);"
               "CREATE TABLE answers(id INTEGER PRIMARY KEY, bank INTEGER NOT NULL, run INTEGER,"
               " time INTEGER NOT NULL, number INTEGER NOT NULL, question TEXT NOT NULL,"
               " choice INTEGER NOT NULL, right INTEGER NOT NULL, seconds REAL NOT NULL);"
               "CREATE TABLE boxes(question TEXT PRIMARY KEY, box INTEGER NOT NULL, last INTEGER"
               " NOT NULL) WITHOUT ROWID;"
               "PRAGMA user_version = 4; BEGIN;",
               nullptr, nullptr, nullptr);
  sqlite3_exec(db, ("INSERT INTO banks VALUES (1, '" + kBank + "')").c_str(), nullptr, nullptr,
               nullptr);
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db,
                     "INSERT INTO answers VALUES (NULL, 1, ?1 / 25 + 1, ?2, ?3, ?4, 1, ?5, 4.5)",
                     -1, &insert, nullptr);
  std::mt19937 random(28);
  for (int i = 0; i < answers; ++i) {
    // Each question's answers a few days apart, over some years, three in four right.
    const auto& [number, id] = bank[static_cast<std::size_t>(random() % questions)];
    sqlite3_bind_int(insert, 1, i);
    sqlite3_bind_int64(insert, 2, 1'700'000'000 + std::int64_t{i} * 150);
    sqlite3_bind_int(insert, 3, number);
    sqlite3_bind_text(insert, 4, id.c_str(), -1, SQLITE_STATIC);
    sqlite3_bind_int(insert, 5, random() % 4 != 0 ? 1 : 0);
    sqlite3_step(insert);
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  const auto start = std::chrono::steady_clock::now();
  {
    const History upgraded = History::Open(kBank, folder.History());
    if (!upgraded.Problem().empty()) state.SkipWithError(upgraded.Problem().c_str());
  }
  const std::chrono::duration<double, std::milli> upgrade =
      std::chrono::steady_clock::now() - start;
  state.counters["upgrade_ms"] = upgrade.count();
  for (auto _ : state) {
    History history = History::Open(kBank, folder.History());
    const Schedule schedule = Schedule::FromMemory(history.Memory(), 1'900'000'000);
    benchmark::DoNotOptimize(schedule.Order(bank, 1));
    if (!history.Problem().empty()) state.SkipWithError(history.Problem().c_str());
  }
}
BENCHMARK(BM_ScheduleAtStart)
    ->Args({1000, 0})
    ->Args({1000, 100'000})
    ->Args({9999, 1'000'000})
    ->Unit(benchmark::kMillisecond);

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
