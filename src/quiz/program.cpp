// The program: the quiz built over its console, mouse, windows and question store, and the one
// place where its run ends.
#include "quiz/program.h"

#include <exception>

#include "bank/store.h"
#include "console/console.h"
#include "console/exit.h"
#include "mouse/mouse.h"
#include "quiz/plainmode.h"
#include "quiz/quiz.h"
#include "window/window.h"

namespace myolex {

namespace {

// Runs the quiz on a device made for it until the run ends by a throw; the device goes with it.
[[noreturn]] void RunQuiz(const DeviceMaker& makeDevice, const ProgramRun& run) {
  const std::unique_ptr<Backend> device = makeDevice();
  Console console(*device);
  Mouse mouse(console);
  WindowSystem windows(console, mouse);
  QuestionStore store;
  // Without a study session, the run's tests are the quiz's plain ones.
  PlainMode plain(console);
  TestMode& mode = run.study ? static_cast<TestMode&>(*run.study) : plain;
  Quiz quiz(console, mouse, windows, store, mode, run.bankPath, run.report);
  quiz.Run();
}

// The status and the message of the run's end, its device already gone.
ProgramOutcome CaughtEnd(const DeviceMaker& makeDevice, const ProgramRun& run) {
  try {
    RunQuiz(makeDevice, run);
  } catch (const ProgramEnd& end) {
    return {.status = end.status, .message = std::nullopt, .study = std::nullopt};
  } catch (const FatalError& error) {
    return {.status = error.status(), .message = error.what(), .study = std::nullopt};
  } catch (const std::exception& error) {
    return {.status = static_cast<int>(ExitStatus::kFault),
            .message = error.what(),
            .study = std::nullopt};
  } catch (...) {
    return {.status = static_cast<int>(ExitStatus::kFault),
            .message = "stopped by an unexpected fault",
            .study = std::nullopt};
  }
}

}  // namespace

ProgramOutcome RunProgram(const DeviceMaker& makeDevice, const ProgramRun& run) {
  ProgramOutcome outcome = CaughtEnd(makeDevice, run);
  if (run.study) {
    outcome.study = StudyEnd{run.study->SummaryText(run.summaryCharset), run.study->Problem()};
  }
  return outcome;
}

}  // namespace myolex
