// Drawing questions from a range of 1,000 numbers that holds 3 questions (#7, #420, #999):
// the seeks sent to the store and the time per drawn question.
#include <benchmark/benchmark.h>

#include <string>

#include "support/bank_files.h"
#include "support/quiz_stack.h"

namespace myolex {
namespace {

// A bank of three questions in a range of 1,000 numbers.
struct SparseBank {
  testing::TempBank bank{{
      {"#7", "Seven?", "*a", "b", "c", "d", "e"},
      {"#420", "Four twenty?", "a", "*b", "c", "d", "e"},
      {"#999", "Nine nine nine?", "a", "b", "*c", "d", "e"},
  }};
};

// The quiz over the sparse bank, opened, with the range 1..1000.
struct Rig : SparseBank, testing::QuizStack<> {
  Rig() : QuizStack(bank.path()) {
    store.Open(bankPath, "AnatDat");
    store.SelectIndex("Q");
    quiz.Preset(TestRange(1, 1000));
  }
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
