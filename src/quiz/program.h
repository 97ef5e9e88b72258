// The program: everything main runs on a device.
#pragma once

#include <string>

#include "console/backend.h"
#include "study/session.h"

namespace myolex {

// Runs the quiz on backend from start-up to the end, its questions read from bankPath; ends by
// throwing ProgramEnd (the end screen) or FatalError (a store failure, naming bankPath). With
// study, the run is in study mode.
[[noreturn]] void RunProgram(Backend& backend, const std::string& bankPath,
                             StudySession* study = nullptr);

}  // namespace myolex
