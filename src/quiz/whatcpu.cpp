// The processor probe.
#include "quiz/whatcpu.h"

namespace myolex {

// The processor code picks the speed class of the quiz's delays. Telling the 8088 to the 80286
// apart takes real-mode code (flags register, shift-count masking, prefetch queue length) that
// a program of today cannot run; every processor it runs on is an 80386 or later, so the
// answer is always code 7.
std::int16_t ProbeCpu() {
  return kCpu80386OrLater;
}

}  // namespace myolex
