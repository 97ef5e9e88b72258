// The processor probe.
#include "quiz/whatcpu.h"

namespace myolex {

// The original probe is 106 bytes of real-mode x86 code that tells the 8088, 8086, V20, V30,
// 80188, 80186 and 80286 apart by their flags register, shift-count masking, interrupted
// string instructions and prefetch queue length. That code cannot run here: this program runs
// as a protected-mode (or long-mode) process, on processors that are all of the 80386 class or
// later. On every one of them the probe's first test (the upper four flag bits can be cleared,
// and bits 12-14 can be set) answers code 7, so that is the answer, always.
std::int16_t ProbeCpu() {
  return kCpu80386OrLater;
}

}  // namespace myolex
