// The FSRS scheduler's edges; its arithmetic at large is checked against ts-fsrs (tests/fsrs).
#include "study/fsrs.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace myolex::study {
namespace {

constexpr std::int64_t kNoon = 1'798'804'800;  // 2027-01-01T12:00:00Z
constexpr std::int64_t kDay = Fsrs::kDay;

TEST(Fsrs, FirstReviewStartsTheMemoryFromTheRating) {
  const Fsrs fsrs;
  const MemoryState good = fsrs.Review({}, Rating::kGood, kNoon);
  EXPECT_DOUBLE_EQ(good.stability, 2.3065);
  EXPECT_DOUBLE_EQ(good.difficulty, 2.11810397);
  // A Good after a first review is due at least a day after what a Hard would give (2 days).
  EXPECT_EQ(good.due, kNoon + 3 * kDay);
  EXPECT_EQ(good.lastReview, kNoon);
  EXPECT_EQ(good.reviews, 1);
  EXPECT_EQ(good.lapses, 0);

  const MemoryState again = fsrs.Review({}, Rating::kAgain, kNoon);
  EXPECT_DOUBLE_EQ(again.stability, 0.212);
  EXPECT_DOUBLE_EQ(again.difficulty, 6.4133);
  EXPECT_EQ(again.due, kNoon + kDay);
  EXPECT_EQ(again.lapses, 0);  // a first answer wrong is no lapse

  const MemoryState lapse = fsrs.Review(good, Rating::kAgain, kNoon + 3 * kDay);
  EXPECT_EQ(lapse.lapses, 1);
  EXPECT_LT(lapse.stability, good.stability);
  EXPECT_GT(lapse.difficulty, good.difficulty);
}

TEST(Fsrs, RetrievabilityFallsToNinetyPercentAfterTheStability) {
  const Fsrs fsrs;
  MemoryState s = fsrs.Review({}, Rating::kGood, kNoon);
  s.stability = 10;
  EXPECT_EQ(fsrs.Retrievability({}, kNoon), 0);
  EXPECT_EQ(fsrs.Retrievability(s, kNoon + kDay / 3), 1);  // whole days: the same day is day 0
  EXPECT_NEAR(fsrs.Retrievability(s, kNoon + 10 * kDay), 0.9, 1e-8);
  EXPECT_LT(fsrs.Retrievability(s, kNoon + 11 * kDay), 0.9);
  EXPECT_EQ(fsrs.Retrievability(s, kNoon - 5 * kDay), 1);  // a clock set back
}

TEST(Fsrs, DesiredRetentionSetsTheIntervalWithinItsRange) {
  struct Case {
    double retention;
    double kept;
    int daysForStability10;
  };
  for (const Case& c : {Case{0.90, 0.90, 10}, Case{0.80, 0.80, 33}, Case{0.97, 0.97, 2},
                        Case{0.50, 0.70, 93}, Case{0.99, 0.97, 2}}) {
    const Fsrs fsrs(c.retention);
    EXPECT_EQ(fsrs.Retention(), c.kept) << c.retention;
    EXPECT_EQ(fsrs.IntervalDays(10), c.daysForStability10) << c.retention;
    // At the interval's end the chance of recall is about the retention kept.
    EXPECT_NEAR(Fsrs::ForgettingCurve(c.daysForStability10, 10), c.kept, 0.01) << c.retention;
  }
  const Fsrs fsrs;
  EXPECT_EQ(fsrs.IntervalDays(0.001), 1);
  EXPECT_EQ(fsrs.IntervalDays(2.5), 3);  // halves round up
  EXPECT_EQ(fsrs.IntervalDays(1e6), Fsrs::kMaximumInterval);
}

TEST(Fsrs, ReviewsAreCountedInUtcDays) {
  EXPECT_EQ(Fsrs::Day(0), 0);
  EXPECT_EQ(Fsrs::Day(kDay - 1), 0);
  EXPECT_EQ(Fsrs::Day(-1), -1);
  EXPECT_EQ(Fsrs::Day(-kDay), -1);
  const Fsrs fsrs;
  const MemoryState first = fsrs.Review({}, Rating::kGood, kNoon);
  // A review later the same day, and one timed before the last (a clock set back): both after 0
  // days, the second kept at the last review's time.
  const MemoryState sameDay = fsrs.Review(first, Rating::kGood, kNoon + 11 * 3600);
  const MemoryState earlier = fsrs.Review(first, Rating::kGood, kNoon - 3 * kDay);
  EXPECT_EQ(earlier.stability, sameDay.stability);
  EXPECT_EQ(earlier.lastReview, kNoon);
  EXPECT_EQ(earlier.due - earlier.lastReview, sameDay.due - sameDay.lastReview);
}

}  // namespace
}  // namespace myolex::study
