// The program: everything main runs on a device.
#pragma once

#include <string>

#include "console/backend.h"
#include "quiz/report.h"
#include "study/session.h"

namespace myolex {

// Runs the quiz on backend from start-up to the end, its questions read from bankPath; ends by
// throwing ProgramEnd (the end screen) or FatalError (a store failure, naming bankPath). With
// study, the run is in study mode; with report, its answers are told to it.
[[noreturn]] void RunProgram(Backend& backend, const std::string& bankPath,
                             StudySession* study = nullptr, AnswerReport* report = nullptr);

}  // namespace myolex
