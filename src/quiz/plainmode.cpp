// The plain test's draw: uniformly at random over the area, missing numbers sought once.
#include "quiz/plainmode.h"

#include <cmath>

namespace myolex {

bool PlainMode::DrawQuestion(TestRange& range, const Seek& seek) {
  while (!range.AllMissing()) {
    const auto number =
        static_cast<int>(std::floor(range.Size() * console_.NextRandom() + range.Low()));
    // A number already found missing is drawn again without asking the store.
    if (range.FoundMissing(number)) continue;
    switch (seek(number)) {
      case Sought::kFound:
        return true;
      case Sought::kUnreadable:
        return false;
      case Sought::kMissing:
        range.MarkMissing(number);
        break;
    }
  }
  return false;
}

}  // namespace myolex
