// The program: the quiz built over its console, mouse, windows and question store.
#include "quiz/program.h"

#include "bank/store.h"
#include "console/console.h"
#include "mouse/mouse.h"
#include "quiz/plainmode.h"
#include "quiz/quiz.h"
#include "window/window.h"

namespace myolex {

void RunProgram(Backend& backend, const std::string& bankPath, StudySession* study,
                AnswerReport* report) {
  Console console(backend);
  Mouse mouse(console);
  WindowSystem windows(console, mouse);
  QuestionStore store;
  PlainMode plain(console);
  Quiz quiz(console, mouse, windows, store, study ? static_cast<TestMode&>(*study) : plain,
            bankPath, report);
  quiz.Run();
}

}  // namespace myolex
