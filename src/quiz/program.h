// The program: everything an entry runs on its device, and how the run ended.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "console/backend.h"
#include "quiz/report.h"
#include "study/session.h"

namespace myolex {

// What a run is asked to do.
struct ProgramRun {
  std::string bankPath;            // the question database
  StudySession* study = nullptr;   // with it, the run is in study mode
  AnswerReport* report = nullptr;  // with it, the run's answers are told to it
  study::Charset summaryCharset = study::Charset::kUtf8;  // of a study run's summary
};

// What a study run leaves for the shell or the page once its device is gone.
struct StudyEnd {
  std::string summary;  // the summary of the run's answers
  std::string problem;  // the one line of a problem with the history ("" when none)
};

// How a run of the program ended.
struct ProgramOutcome {
  int status = 0;                      // what the program exits with
  std::optional<std::string> message;  // the fault that ended the run, when one did
  std::optional<StudyEnd> study;       // a study run's end
};

// Makes the device the program runs on; may throw (a terminal that cannot be used).
using DeviceMaker = std::function<std::unique_ptr<Backend>()>;

// Runs the quiz as run asks from start-up to the end, on the device makeDevice makes. Every end
// is caught here: the end screen (its status), a FatalError (a store failure names the bank; its
// status and text), any other exception (status 1 and its text), anything else (status 1). The
// device is gone when this returns, so that a terminal is given back before anything is written.
ProgramOutcome RunProgram(const DeviceMaker& makeDevice, const ProgramRun& run);

}  // namespace myolex
