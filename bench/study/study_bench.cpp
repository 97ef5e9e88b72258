// The study history's figures: the time a judged answer's commit adds, start-up with a history
// of 100,000 answers, and the size on disk per 10,000 answers.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "quiz/study/study.h"

namespace {

namespace fs = std::filesystem;
using myolex::study::AnswerRecord;
using myolex::study::History;
using myolex::study::Schedule;

constexpr int kQuestions = 350;  // about the bundled bank's size
const std::string kBank(64, 'b');

// A fresh folder for one benchmark, removed at its end.
class Folder {
 public:
  Folder() {
    std::string pattern = (fs::temp_directory_path() / "myolex-study-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~Folder() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  std::string History() const { return path_ + "/myolex/history.db"; }
  std::string path_;
};

AnswerRecord Answer(int i) {
  return {.unixTime = 1'800'000'000 + i * 7,
          .number = 1 + i % kQuestions,
          .questionId = myolex::study::Sha256Hex(std::to_string(1 + i % kQuestions)).substr(0, 32),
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

// Fills a history with n answers of one bank in runs of 25, as many study runs would.
void Fill(const std::string& path, int n) {
  {
    History history = History::Open(kBank, path);
    history.Record(Answer(0));
  }
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt* run = nullptr;
  sqlite3_stmt* answer = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO runs(bank, started) VALUES (1, ?1)", -1, &run, nullptr);
  sqlite3_prepare_v2(db,
                     "INSERT INTO answers(bank, run, time, number, question, choice, right,"
                     " seconds) VALUES (1, ?1, ?2, ?3, ?4, ?5, ?6, ?7)",
                     -1, &answer, nullptr);
  sqlite3_int64 runId = 0;
  for (int i = 1; i < n; ++i) {
    const AnswerRecord a = Answer(i);
    if (i % 25 == 1) {
      sqlite3_bind_int64(run, 1, a.unixTime);
      sqlite3_step(run);
      sqlite3_reset(run);
      runId = sqlite3_last_insert_rowid(db);
    }
    sqlite3_bind_int64(answer, 1, runId);
    sqlite3_bind_int64(answer, 2, a.unixTime);
    sqlite3_bind_int(answer, 3, a.number);
    sqlite3_bind_text(answer, 4, a.questionId.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(answer, 5, a.choice);
    sqlite3_bind_int(answer, 6, a.right);
    sqlite3_bind_double(answer, 7, a.seconds);
    sqlite3_step(answer);
    sqlite3_reset(answer);
  }
  sqlite3_finalize(run);
  sqlite3_finalize(answer);
  sqlite3_exec(db, "COMMIT; PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
  sqlite3_close(db);
}

// What a study run adds at start-up: open the history, read the bank's answers, build the
// schedule and order the questions.
void BM_StartWithHistory(benchmark::State& state) {
  Folder folder;
  Fill(folder.History(), static_cast<int>(state.range(0)));
  std::vector<std::pair<int, std::string>> questions;
  for (int n = 1; n <= kQuestions; ++n) questions.emplace_back(n, Answer(n - 1).questionId);
  for (auto _ : state) {
    History history = History::Open(kBank, folder.History());
    const std::vector<AnswerRecord> answers = history.Answers();
    const Schedule schedule(answers, 1'900'000'000);
    benchmark::DoNotOptimize(schedule.Order(questions, 1));
    if (answers.size() != static_cast<std::size_t>(state.range(0))) {
      state.SkipWithError("the history was not read whole");
    }
  }
}
BENCHMARK(BM_StartWithHistory)->Arg(1)->Arg(100'000)->Unit(benchmark::kMillisecond);

// The size on disk of a history of 10,000 answers kept one by one (file and log, after the
// log has been written back).
void BM_SizePer10000(benchmark::State& state) {
  for (auto _ : state) {
    Folder folder;
    {
      History history = History::Open(kBank, folder.History());
      for (int i = 0; i < 10'000; ++i) history.Record(Answer(i));
    }
    state.counters["file_KiB"] = FileSize(folder.History()) / 1024.0;
    state.counters["wal_KiB"] = FileSize(folder.History() + "-wal") / 1024.0;
  }
}
BENCHMARK(BM_SizePer10000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
