// The FSRS schedule: each question's memory from its answers, and the order of a study draw.
#include <algorithm>
#include <cstdint>
#include <random>
#include <tuple>

#include "study/memory.h"

namespace myolex::study {

Schedule::Schedule(const std::vector<AnswerRecord>& answers, std::int64_t now, const Fsrs& fsrs)
    : now_(now), fsrs_(fsrs) {
  for (const AnswerRecord& a : answers) {
    MemoryState& s = states_[a.questionId];
    s = fsrs_.Review(s, a.right ? Rating::kGood : Rating::kAgain, a.unixTime);
  }
}

Schedule Schedule::FromMemory(const std::vector<QuestionMemory>& memory, std::int64_t now,
                              const Fsrs& fsrs) {
  Schedule schedule(now, fsrs);
  for (const QuestionMemory& m : memory) schedule.states_[m.questionId] = m.state;
  return schedule;
}

const MemoryState& Schedule::Memory(const std::string& questionId) const {
  static const MemoryState kNever;
  const auto it = states_.find(questionId);
  return it == states_.end() ? kNever : it->second;
}

bool Schedule::Due(const std::string& questionId) const {
  const MemoryState& s = Memory(questionId);
  return s.reviews > 0 && Fsrs::Day(s.due) <= Fsrs::Day(now_);
}

std::vector<int> Schedule::Order(const std::vector<std::pair<int, std::string>>& numbersAndIds,
                                 std::uint64_t seed) const {
  // Each question's place: its group (0 due, 1 never answered, 2 not yet due), then its key
  // within the group (the chance of recall now, or when it is due), then a tie-breaker from the
  // seed.
  struct Place {
    int group;
    double key;
    std::uint64_t tie;
    int number;
  };
  std::mt19937_64 random(seed);
  std::vector<Place> places;
  places.reserve(numbersAndIds.size());
  for (const auto& [number, id] : numbersAndIds) {
    const MemoryState& s = Memory(id);
    Place place{1, 0, random(), number};
    if (Due(id)) {
      place.group = 0;
      place.key = fsrs_.Retrievability(s, now_);
    } else if (s.reviews > 0) {
      place.group = 2;
      place.key = static_cast<double>(s.due);
    }
    places.push_back(place);
  }
  std::sort(places.begin(), places.end(), [](const Place& a, const Place& b) {
    return std::tie(a.group, a.key, a.tie, a.number) < std::tie(b.group, b.key, b.tie, b.number);
  });
  std::vector<int> order;
  order.reserve(places.size());
  for (const Place& p : places) order.push_back(p.number);
  return order;
}

}  // namespace myolex::study
