// The Leitner schedule: a box per question from its answers, and the order of a study draw.
#include <algorithm>
#include <cstdint>
#include <random>
#include <tuple>

#include "study/study.h"

namespace myolex::study {
namespace {
constexpr std::int64_t kDay = 24 * 60 * 60;
}  // namespace

Schedule::Schedule(const std::vector<AnswerRecord>& answers, std::int64_t now) : now_(now) {
  for (const AnswerRecord& a : answers) {
    State& s = states_[a.questionId];
    s.box = a.right ? std::min(s.box + 1, kBoxes) : 1;
    s.last = std::max(s.last, a.unixTime);
  }
}

Schedule Schedule::FromBoxes(const std::vector<QuestionBox>& boxes, std::int64_t now) {
  Schedule schedule(now);
  for (const QuestionBox& b : boxes) {
    schedule.states_[b.questionId] = {std::clamp(b.box, 1, kBoxes), b.last};
  }
  return schedule;
}

int Schedule::Box(const std::string& questionId) const {
  const auto it = states_.find(questionId);
  return it == states_.end() ? 1 : it->second.box;
}

bool Schedule::Due(const std::string& questionId) const {
  const auto it = states_.find(questionId);
  return it == states_.end() || DueTime(it->second) <= now_;
}

std::int64_t Schedule::DueTime(const State& s) {
  return s.last + kDueDays[s.box - 1] * kDay;
}

std::vector<int> Schedule::Order(const std::vector<std::pair<int, std::string>>& numbersAndIds,
                                 std::uint64_t seed) const {
  // Each question's place: its group (0 missed, 1 unseen or due, 2 not yet due), then its time
  // within the group (last seen, or when due), then a tie-breaker from the seed.
  struct Place {
    int group;
    std::int64_t when;
    std::uint64_t tie;
    int number;
  };
  std::mt19937_64 random(seed);
  std::vector<Place> places;
  places.reserve(numbersAndIds.size());
  for (const auto& [number, id] : numbersAndIds) {
    const auto it = states_.find(id);
    Place place{1, INT64_MIN, random(), number};
    if (it != states_.end()) {
      const State& s = it->second;
      const std::int64_t due = DueTime(s);
      if (s.box == 1) {
        place = {0, s.last, place.tie, number};
      } else if (due <= now_) {
        place = {1, s.last, place.tie, number};
      } else {
        place = {2, due, place.tie, number};
      }
    }
    places.push_back(place);
  }
  std::sort(places.begin(), places.end(), [](const Place& a, const Place& b) {
    return std::tie(a.group, a.when, a.tie, a.number) < std::tie(b.group, b.when, b.tie, b.number);
  });
  std::vector<int> order;
  order.reserve(places.size());
  for (const Place& p : places) order.push_back(p.number);
  return order;
}

}  // namespace myolex::study
