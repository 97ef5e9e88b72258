// The Free Spaced Repetition Scheduler, version 6 (FSRS-6), with its 21 published default
// parameters: a model of each question's memory (stability in days, difficulty 1-10) that says
// how likely the student is to recall it after a time, and when to ask it again so that the
// chance of recall is then the desired retention.
//
// The long-term scheduler: whole days (UTC days, a review's day being its Unix time divided by
// 86,400), no fuzz, no short-term learning steps. Several reviews on one day are reviews after
// 0 days. The arithmetic is that of the reference implementation (ts-fsrs 5): each step rounded
// to 8 decimals where it rounds, the same clamps, the same order of the intervals of the four
// ratings (an Again never later than a Hard, a Good at least a day after a Hard).
//
// A pure piece: no clock, no storage, nothing shared.
#pragma once

#include <array>
#include <cstdint>

namespace myolex::study {

// The rating of one review: a right answer is Good, a wrong one Again (Hard and Easy are kept
// for the model's intervals; the quiz never gives them).
enum class Rating { kAgain = 1, kHard = 2, kGood = 3, kEasy = 4 };

// One question's memory. reviews == 0: never reviewed (stability and difficulty are then 0).
struct MemoryState {
  double stability = 0;         // days for the chance of recall to fall to 90%
  double difficulty = 0;        // 1-10
  std::int64_t lastReview = 0;  // Unix time of the last review
  std::int64_t due = 0;         // Unix time it is due again
  int reviews = 0;
  int lapses = 0;  // Agains after the first review
};

class Fsrs {
 public:
  static constexpr double kDefaultRetention = 0.90;
  static constexpr double kMinRetention = 0.70;
  static constexpr double kMaxRetention = 0.97;
  static constexpr int kMaximumInterval = 36500;  // days
  static constexpr std::int64_t kDay = 24 * 60 * 60;
  // FSRS-6's default parameters w0-w20.
  static constexpr std::array<double, 21> kDefaultParameters = {
      0.212,  1.2931, 2.3065, 8.2956, 6.4133, 0.8334, 3.0194, 0.001,  1.8722, 0.1666, 0.796,
      1.4835, 0.0614, 0.2629, 1.6483, 0.6014, 1.8729, 0.5425, 0.0912, 0.0658, 0.1542};

  // retention: the desired chance of recall when a question comes due, kMinRetention to
  // kMaxRetention (a value outside is brought to the nearer end).
  explicit Fsrs(double retention = kDefaultRetention);

  double Retention() const { return retention_; }
  // The state after a review at unixTime (a time before the last review counts as its day).
  MemoryState Review(const MemoryState& state, Rating rating, std::int64_t unixTime) const;
  // The predicted chance of recall at unixTime, 0-1, after the whole days since the last review;
  // 0 for a question never reviewed.
  double Retrievability(const MemoryState& state, std::int64_t unixTime) const;
  // The days until a question of this stability is due (1 to kMaximumInterval): when its chance
  // of recall falls to the desired retention, rounded to the nearest day.
  int IntervalDays(double stability) const;

  // The forgetting curve: the chance of recall after elapsedDays at this stability.
  static double ForgettingCurve(double elapsedDays, double stability);
  // The UTC day of a Unix time.
  static std::int64_t Day(std::int64_t unixTime);

 private:
  double retention_;
  double intervalModifier_;  // days of interval per day of stability
};

}  // namespace myolex::study
