// The quiz stacked on the window layers of stack.h, for tests and benchmarks.
#pragma once

#include <string>
#include <utility>

#include "bank/store.h"
#include "quiz/plainmode.h"
#include "quiz/quiz.h"
#include "support/window_stack.h"

namespace myolex::testing {

// The quiz over the bank file bankPath (opened only when the quiz opens it), its tests plain.
template <class Device = HeadlessBackend>
struct QuizStack : WindowStack<Device> {
  explicit QuizStack(std::string bank = "unused.dat") : bankPath(std::move(bank)) {}
  std::string bankPath;
  QuestionStore store;
  PlainMode plain{this->console};
  Quiz quiz{this->console, this->mouse, this->windows, store, plain, bankPath};
};

}  // namespace myolex::testing
