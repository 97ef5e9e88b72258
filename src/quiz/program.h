// The program: everything main runs on a device.
#pragma once

#include <string>

#include "console/backend.h"

namespace myolex {

// Runs the quiz on backend from start-up to the end, its questions read from bankPath; ends by
// throwing ProgramEnd (the end screen) or FatalError (a store failure, naming bankPath).
[[noreturn]] void RunProgram(Backend& backend, const std::string& bankPath);

}  // namespace myolex
