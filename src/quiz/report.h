// What a run tells whoever follows its answers (the browser edition's learning platform): each
// judged answer, and each test's end. Only told; nothing it does changes the quiz.
#pragma once

#include "testmode/testmode.h"

namespace myolex {

// Told each judged answer (JudgedAnswer, shared with the test mode) and each test's end.
class AnswerReport {
 public:
  virtual ~AnswerReport() = default;
  virtual void Judged(const JudgedAnswer& answer) = 0;
  // A test was left: back at the main menu, or (study mode) the test has had its answers.
  virtual void TestEnded() = 0;
};

}  // namespace myolex
