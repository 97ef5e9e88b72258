// The processor probe: which of eight x86 processors the program runs on.
#pragma once

#include <cstdint>

namespace myolex {

// Processor codes: 0 8088, 1 8086, 2 V20, 3 V30, 4 80188, 5 80186, 6 80286,
// 7 80386 or any later processor.
inline constexpr std::int16_t kCpu80386OrLater = 7;

// The processor code 0-7 of the machine the program runs on.
std::int16_t ProbeCpu();

}  // namespace myolex
