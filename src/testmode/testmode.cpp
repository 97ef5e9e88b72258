// The test mode's shared values: the order of the answers and the range of a test.
#include "testmode/testmode.h"

#include <algorithm>
#include <string>

namespace myolex {

AnswerOrder::AnswerOrder(const std::array<int, 5>& storedOfPlace) : AnswerOrder() {
  std::array<int, 5> sorted = storedOfPlace;
  std::sort(sorted.begin(), sorted.end());
  if (sorted == std::array<int, 5>{1, 2, 3, 4, 5}) stored_ = storedOfPlace;
}

int AnswerOrder::PlaceOf(int stored) const {
  for (int k = 0; k < 5; ++k) {
    if (stored_[static_cast<std::size_t>(k)] == stored) return k + 1;
  }
  return 0;
}

std::optional<int> QuestionNumberOf(std::string_view qnum) {
  const std::size_t end = qnum.find_last_not_of(' ');
  if (end == std::string_view::npos || qnum[0] != '#' || end == 0 || end > 7) return std::nullopt;
  int n = 0;
  for (std::size_t i = 1; i <= end; ++i) {
    if (qnum[i] < '0' || qnum[i] > '9') return std::nullopt;
    n = n * 10 + (qnum[i] - '0');
  }
  // The quiz seeks "#" and the number's digits: a number written otherwise is never drawn.
  if (qnum.substr(1, end) != std::to_string(n)) return std::nullopt;
  return n;
}

TestRange::TestRange(int low, int high)
    : low_(low), high_(high), seen_(static_cast<std::size_t>(std::max(0, high - low + 1))) {}

void TestRange::MarkMissing(int number) {
  seen_[Index(number)] = true;
  ++missingCount_;
}

void TestRange::ForgetMissing() {
  seen_.assign(seen_.size(), false);
  missingCount_ = 0;
}

}  // namespace myolex
