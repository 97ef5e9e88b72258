// The system's local wall-clock time, as the real devices report it.
#pragma once

#include "console/backend.h"

namespace myolex {

// The local date and time now, to the hundredth of a second.
LocalTime SystemWallClock();

}  // namespace myolex
