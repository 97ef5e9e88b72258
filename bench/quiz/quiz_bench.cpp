// Drawing questions from a range of 1,000 numbers that holds 3 questions (#7, #420, #999):
// the seeks sent to the store and the time per drawn question.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "console/console.h"
#include "console/headless.h"
#include "mouse/mouse.h"
#include "quiz/bank/store.h"
#include "quiz/quiz.h"
#include "window/window.h"

namespace myolex {
namespace {

// Writes a question table holding the given numbers; returns its path.
std::string WriteSparseBank() {
  const std::string path =
      (std::filesystem::temp_directory_path() / ("quiz_bench_" + std::to_string(getpid()) + ".dat"))
          .string();
  std::filesystem::remove(path);
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  sqlite3_exec(db,
               MYOLEX_BANK_TABLE_SQL MYOLEX_BANK_INDEX_SQL
               "INSERT INTO AnatDat VALUES ('#7', 'Seven?', '*a', 'b', 'c', 'd', 'e');"
               "INSERT INTO AnatDat VALUES ('#420', 'Four twenty?', 'a', '*b', 'c', 'd', 'e');"
               "INSERT INTO AnatDat VALUES ('#999', 'Nine nine nine?', 'a', 'b', '*c', 'd', 'e');",
               nullptr, nullptr, nullptr);
  sqlite3_close(db);
  return path;
}

struct Rig {
  Rig() : path(WriteSparseBank()) {
    store.Open(path, "AnatDat");
    store.SelectIndex("Q");
    quiz.Preset(TestRange(1, 1000));
  }
  ~Rig() { std::filesystem::remove(path); }
  std::string path;
  HeadlessBackend device;
  Console console{device};
  Mouse mouse{console};
  WindowSystem windows{console, mouse};
  QuestionStore store;
  Quiz quiz{console, mouse, windows, store, path};
};

// The first question of a test: the missing numbers are not known yet.
void BM_FirstDrawOfATest(benchmark::State& state) {
  Rig rig;
  std::int64_t draws = 0;
  for (auto _ : state) {
    rig.quiz.Preset(TestRange(1, 1000));  // as at a test start: a new range
    benchmark::DoNotOptimize(rig.quiz.DrawQuestion());
    ++draws;
  }
  state.counters["seeks_per_draw"] =
      static_cast<double>(rig.store.SeekCount()) / static_cast<double>(draws);
}
BENCHMARK(BM_FirstDrawOfATest)->Unit(benchmark::kMicrosecond);

// Later questions of the same test: numbers found missing are not sought again.
void BM_LaterDrawsOfATest(benchmark::State& state) {
  Rig rig;
  for (int i = 0; i < 50; ++i) rig.quiz.DrawQuestion();
  const std::int64_t before = rig.store.SeekCount();
  std::int64_t draws = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(rig.quiz.DrawQuestion());
    ++draws;
  }
  state.counters["seeks_per_draw"] =
      static_cast<double>(rig.store.SeekCount() - before) / static_cast<double>(draws);
}
BENCHMARK(BM_LaterDrawsOfATest)->Unit(benchmark::kMicrosecond);

// A whole test of 100 questions from the start: all seeks, first and later draws together.
void BM_HundredQuestionTest(benchmark::State& state) {
  Rig rig;
  std::int64_t seeks = 0;
  for (auto _ : state) {
    rig.quiz.Preset(TestRange(1, 1000));
    const std::int64_t before = rig.store.SeekCount();
    for (int i = 0; i < 100; ++i) benchmark::DoNotOptimize(rig.quiz.DrawQuestion());
    seeks += rig.store.SeekCount() - before;
  }
  state.counters["seeks_per_draw"] =
      static_cast<double>(seeks) / static_cast<double>(state.iterations() * 100);
}
BENCHMARK(BM_HundredQuestionTest)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace myolex
