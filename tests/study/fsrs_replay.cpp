// Replays review sequences through our scheduler, for the check against the reference
// implementation (tests/fsrs). Each input line is one question's reviews at one desired
// retention: "RETENTION TIME RATING TIME RATING ...", times in Unix seconds, ratings 1-4 (Again,
// Hard, Good, Easy). Each review gives one output line: "STABILITY DIFFICULTY DUE REVIEWS LAPSES"
// (DUE in Unix seconds), with the doubles in full precision; an empty line ends each sequence.
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>

#include "study/fsrs.h"

int main() {
  using myolex::study::Fsrs;
  using myolex::study::MemoryState;
  using myolex::study::Rating;
  std::ios::sync_with_stdio(false);
  std::string line;
  std::string out;
  char row[128];
  while (std::getline(std::cin, line)) {
    std::istringstream in(line);
    double retention = 0;
    if (!(in >> retention)) continue;
    const Fsrs fsrs(retention);
    MemoryState state;
    std::int64_t time = 0;
    int rating = 0;
    while (in >> time >> rating) {
      if (rating < 1 || rating > 4) {
        std::cerr << "rating " << rating << " is not 1-4\n";
        return 2;
      }
      state = fsrs.Review(state, static_cast<Rating>(rating), time);
      std::snprintf(row, sizeof row, "%.17g %.17g %lld %d %d\n", state.stability, state.difficulty,
                    static_cast<long long>(state.due), state.reviews, state.lapses);
      out += row;
    }
    out += '\n';
  }
  std::cout << out;
  return std::cout.good() ? 0 : 1;
}
