// The program: everything main runs on a device.
#pragma once

#include "console/backend.h"

namespace myolex {

// Runs the quiz on backend from start-up to the end; ends by throwing ProgramEnd (the end
// screen) or FatalError (a store failure).
[[noreturn]] void RunProgram(Backend& backend);

}  // namespace myolex
