// FSRS-6, the long-term scheduler. Every expression keeps the order of operations of the
// reference implementation, so that the same doubles come out of it.
#include "study/fsrs.h"

#include <algorithm>
#include <cmath>

namespace myolex::study {
namespace {
constexpr auto& w = Fsrs::kDefaultParameters;
constexpr double kMinStability = 0.001;
constexpr double kMaxStability = 36500;
constexpr double kDecay = -w[20];

// Rounds half up, as JavaScript's Math.round does (-2.5 to -2).
double RoundHalfUp(double x) {
  // The fraction is compared because floor(x + 0.5) would turn 0.49999999999999994 into 1.
  const double down = std::floor(x);
  return x - down >= 0.5 ? down + 1 : down;
}
double Round8(double x) {
  constexpr double kFactor = 1e8;
  return RoundHalfUp(x * kFactor) / kFactor;
}
double Clamp(double value, double low, double high) {
  return std::min(std::max(value, low), high);
}

// The factor that makes the chance of recall 90% after `stability` days.
double CurveFactor() {
  // Solves (1 + factor)^kDecay = 0.9, the curve at elapsed = stability, for the factor.
  return Round8(std::exp(std::pow(kDecay, -1.0) * std::log(0.9)) - 1);
}

double InitialStability(Rating g) {
  return std::max(w[static_cast<int>(g) - 1], 0.1);
}
// Not clamped here: Review clamps a first difficulty to 1-10, while NextDifficulty uses the raw
// value for kEasy.
double InitialDifficulty(Rating g) {
  return Round8(w[4] - std::exp((static_cast<int>(g) - 1) * w[5]) + 1);
}
double NextDifficulty(double d, Rating g) {
  // Good (3) gives no shift, Again twice that of Hard, Easy the opposite of Hard. The factor (10 -
  // d) / 9 shrinks the shift from full at d = 1 to none at d = 10, and the result is then blended
  // with Easy's first difficulty by the weight w[7].
  const double delta = -w[6] * (static_cast<int>(g) - 3);
  const double next = d + Round8(delta * (10 - d) / 9);
  return Clamp(Round8(w[7] * InitialDifficulty(Rating::kEasy) + (1 - w[7]) * next), 1, 10);
}
double RecallStability(double d, double s, double r, Rating g) {
  const double hardPenalty = g == Rating::kHard ? w[15] : 1;
  const double easyBonus = g == Rating::kEasy ? w[16] : 1;
  // With r = 1, a review on the same day, exp(0) - 1 is 0 and the stability stays as it was.
  return Round8(Clamp(s * (1 + std::exp(w[8]) * (11 - d) * std::pow(s, -w[9]) *
                                   (std::exp((1 - r) * w[10]) - 1) * hardPenalty * easyBonus),
                      kMinStability, kMaxStability));
}
double ForgetStability(double d, double s, double r) {
  const double after = Round8(
      Clamp(w[11] * std::pow(d, -w[12]) * (std::pow(s + 1, w[13]) - 1) * std::exp((1 - r) * w[14]),
            kMinStability, kMaxStability));
  // Without short-term steps a lapse never raises the stability.
  return Clamp(Round8(s), kMinStability, after);
}
}  // namespace

// Inverts the forgetting curve: stability times the modifier is the number of days until recall
// falls to retention_. At 0.9 the modifier is 1. It reads the clamped retention_, which must
// therefore be initialized first.
Fsrs::Fsrs(double retention)
    : retention_(Clamp(retention, kMinRetention, kMaxRetention)),
      intervalModifier_(Round8((std::pow(retention_, 1 / kDecay) - 1) / CurveFactor())) {}

std::int64_t Fsrs::Day(std::int64_t unixTime) {
  // Rounds down before 1970 as well: -1 gives day -1, where plain division would give 0.
  return unixTime >= 0 ? unixTime / kDay : -((-unixTime + kDay - 1) / kDay);
}

double Fsrs::ForgettingCurve(double elapsedDays, double stability) {
  return Round8(std::pow(1 + CurveFactor() * elapsedDays / stability, kDecay));
}

int Fsrs::IntervalDays(double stability) const {
  // The cap is applied while the value is still a double, so the cast to int stays in range.
  return static_cast<int>(std::min(std::max(1.0, RoundHalfUp(stability * intervalModifier_)),
                                   static_cast<double>(kMaximumInterval)));
}

double Fsrs::Retrievability(const MemoryState& state, std::int64_t unixTime) const {
  if (state.reviews == 0) return 0;
  // Counts day boundaries crossed, not full days passed; a clock set back counts as 0 days.
  const auto elapsed = std::max<std::int64_t>(Day(unixTime) - Day(state.lastReview), 0);
  return ForgettingCurve(static_cast<double>(elapsed), state.stability);
}

MemoryState Fsrs::Review(const MemoryState& state, Rating rating, std::int64_t unixTime) const {
  const bool first = state.reviews == 0;
  // A clock set back never moves lastReview backwards, which also keeps the elapsed days from
  // being negative.
  const std::int64_t now = first ? unixTime : std::max(unixTime, state.lastReview);
  // The stability each rating would give: the intervals of all four are ordered.
  std::array<double, 4> stability{};
  double difficulty = 0;
  if (first) {
    for (int g = 1; g <= 4; ++g) stability[g - 1] = InitialStability(static_cast<Rating>(g));
    difficulty = Clamp(InitialDifficulty(rating), 1, 10);
  } else {
    const double d = state.difficulty;
    const double s = state.stability;
    const double r = ForgettingCurve(static_cast<double>(Day(now) - Day(state.lastReview)), s);
    stability[0] = ForgetStability(d, s, r);
    for (int g = 2; g <= 4; ++g)
      stability[g - 1] = RecallStability(d, s, r, static_cast<Rating>(g));
    difficulty = NextDifficulty(d, rating);
  }
  // Again takes no more than Hard, then each better rating gets at least one day more than the one
  // before. Raw intervals of 5, 3, 3 and 10 days become 3, 4, 5 and 10.
  const int again = std::min(IntervalDays(stability[0]), IntervalDays(stability[1]));
  const int hard = std::max(IntervalDays(stability[1]), again + 1);
  const int good = std::max(IntervalDays(stability[2]), hard + 1);
  const int easy = std::max(IntervalDays(stability[3]), good + 1);
  const std::array<int, 4> interval = {again, hard, good, easy};

  const int g = static_cast<int>(rating);
  MemoryState next;
  next.stability = stability[g - 1];
  next.difficulty = difficulty;
  next.lastReview = now;
  next.due = now + std::int64_t{interval[g - 1]} * kDay;
  next.reviews = state.reviews + 1;
  // A first review rated Again is no lapse, so lapses stay below reviews.
  next.lapses = state.lapses + (!first && rating == Rating::kAgain ? 1 : 0);
  return next;
}

}  // namespace myolex::study
