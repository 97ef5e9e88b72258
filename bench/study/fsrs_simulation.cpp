// Reviews needed: a simulated student over 365 days, scheduled by FSRS against the old Leitner
// boxes (due after 0, 1, 3, 7 and 15 days).
//
// The student's memory of each question follows the FSRS-6 model with its default parameters,
// with a difficulty (1-10) of its own drawn at random for each question: a review recalls the
// question with the chance the forgetting curve gives after the days since its last review,
// and then the memory changes as the model says for that outcome (Good or Again). A question
// met for the first time is answered right by a guess or a hunch, with the chance
// 0.2 + 0.6 (10 - D) / 9; seeing the right answer then starts its memory.
//
// Day 0: every question is asked once (as a first quiz over the bank). Each later day at noon
// UTC: every question the schedule says is due is asked once. The scheduler sees only the
// answers, never the student's difficulty.
//
//   fsrs_simulation [QUESTIONS [SEEDS]]   (1,000 questions and 10 seeds unless told)
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "study/fsrs.h"

namespace {
using myolex::study::Fsrs;
using myolex::study::MemoryState;
using myolex::study::Rating;

constexpr int kDays = 365;
constexpr std::int64_t kStart = 1'798'761'600;  // 2027-01-01T00:00:00Z
constexpr std::array<int, 5> kBoxDays = {0, 1, 3, 7, 15};

std::int64_t Noon(int day) {
  return kStart + day * Fsrs::kDay + Fsrs::kDay / 2;
}

struct Outcome {
  long reviews = 0;
  long recalled = 0;
  long first = 0;  // of the reviews, first answers (the whole bank, on day 0)
  long firstRecalled = 0;
  double retentionAtEnd = 0;  // the student's mean chance of recall on the last day
};

// The student: one true memory per question.
class Student {
 public:
  Student(int questions, std::uint64_t seed) : random_(seed), memory_(questions) {
    std::uniform_real_distribution<double> difficulty(1, 10);
    for (auto& m : memory_) m.difficulty = difficulty(random_);
  }
  // Whether the student recalls the question now; the memory then changes by the outcome.
  bool Answer(int q, std::int64_t now) {
    MemoryState& m = memory_[q];
    std::uniform_real_distribution<double> chance(0, 1);
    if (m.reviews == 0) {
      const bool right = chance(random_) < 0.2 + 0.6 * (10 - m.difficulty) / 9;
      const double difficulty = m.difficulty;
      m = model_.Review(m, right ? Rating::kGood : Rating::kAgain, now);
      m.difficulty = difficulty;
      return right;
    }
    const bool right = chance(random_) < model_.Retrievability(m, now);
    m = model_.Review(m, right ? Rating::kGood : Rating::kAgain, now);
    return right;
  }
  double MeanRetention(std::int64_t now) const {
    double sum = 0;
    for (const auto& m : memory_) sum += model_.Retrievability(m, now);
    return sum / static_cast<double>(memory_.size());
  }

 private:
  Fsrs model_;
  std::mt19937_64 random_;
  std::vector<MemoryState> memory_;
};

void Count(Outcome& out, bool first, bool right) {
  ++out.reviews;
  out.recalled += right ? 1 : 0;
  out.first += first ? 1 : 0;
  out.firstRecalled += first && right ? 1 : 0;
}

Outcome WithFsrs(int questions, std::uint64_t seed, double retention) {
  Student student(questions, seed);
  const Fsrs fsrs(retention);
  std::vector<MemoryState> state(questions);
  Outcome out;
  for (int day = 0; day < kDays; ++day) {
    const std::int64_t now = Noon(day);
    for (int q = 0; q < questions; ++q) {
      if (state[q].reviews > 0 && Fsrs::Day(state[q].due) > Fsrs::Day(now)) continue;
      const bool right = student.Answer(q, now);
      Count(out, state[q].reviews == 0, right);
      state[q] = fsrs.Review(state[q], right ? Rating::kGood : Rating::kAgain, now);
    }
  }
  out.retentionAtEnd = student.MeanRetention(Noon(kDays - 1));
  return out;
}

Outcome WithBoxes(int questions, std::uint64_t seed) {
  Student student(questions, seed);
  std::vector<int> box(questions, 1);
  std::vector<std::int64_t> last(questions, -1);
  Outcome out;
  for (int day = 0; day < kDays; ++day) {
    const std::int64_t now = Noon(day);
    for (int q = 0; q < questions; ++q) {
      if (last[q] >= 0 && last[q] + kBoxDays[box[q] - 1] * Fsrs::kDay > now) continue;
      const bool right = student.Answer(q, now);
      Count(out, last[q] < 0, right);
      box[q] = right ? std::min(box[q] + 1, 5) : 1;
      last[q] = now;
    }
  }
  out.retentionAtEnd = student.MeanRetention(Noon(kDays - 1));
  return out;
}

void Print(const char* name, const std::vector<Outcome>& runs) {
  double reviews = 0, recalled = 0, later = 0, end = 0;
  long fewest = runs[0].reviews, most = runs[0].reviews;
  for (const Outcome& o : runs) {
    reviews += static_cast<double>(o.reviews);
    recalled += static_cast<double>(o.recalled) / static_cast<double>(o.reviews);
    later += static_cast<double>(o.recalled - o.firstRecalled) /
             static_cast<double>(o.reviews - o.first);
    end += o.retentionAtEnd;
    fewest = std::min(fewest, o.reviews);
    most = std::max(most, o.reviews);
  }
  const auto n = static_cast<double>(runs.size());
  std::printf("| %s | %.0f (%ld-%ld) | %.1f %% | %.1f %% | %.1f %% |\n", name, reviews / n, fewest,
              most, 100 * recalled / n, 100 * later / n, 100 * end / n);
}
}  // namespace

int main(int argc, char** argv) {
  const int questions = argc > 1 ? std::atoi(argv[1]) : 1000;
  const int seeds = argc > 2 ? std::atoi(argv[2]) : 10;
  if (questions < 1 || seeds < 1) {
    std::fprintf(stderr, "usage: fsrs_simulation [QUESTIONS [SEEDS]]\n");
    return 2;
  }
  std::printf("%d questions, %d days, mean of %d students (fewest-most reviews)\n\n", questions,
              kDays, seeds);
  std::printf(
      "| schedule | reviews asked | share recalled | recalled, first answers left out |"
      " mean retention on day 365 |\n");
  std::printf("|---|---|---|---|---|\n");
  std::vector<Outcome> boxes;
  for (int s = 0; s < seeds; ++s) boxes.push_back(WithBoxes(questions, 1 + s));
  Print("Leitner boxes (0, 1, 3, 7, 15 days)", boxes);
  for (const double retention : {0.90, 0.80, 0.97}) {
    std::vector<Outcome> runs;
    for (int s = 0; s < seeds; ++s) runs.push_back(WithFsrs(questions, 1 + s, retention));
    const std::string name = "FSRS, retention " + std::to_string(retention).substr(0, 4);
    Print(name.c_str(), runs);
  }
  return 0;
}
