// What a run tells whoever follows its answers (the browser edition's learning platform): each
// judged answer, and each test's end. Only told; nothing it does changes the quiz.
#pragma once

#include <cstdint>

namespace myolex {

// One judged answer, the answers numbered in the bank's own order (AN1-AN5) whatever order
// they were shown in.
struct JudgedAnswer {
  int number = 0;  // the question's number (QNUM without "#"), 0 when it is not a number
  int chosen = 0;  // 1-5
  int key = 0;     // the marked answer, 1-5, or 0 when the question marks none
  bool right = false;
  double seconds = 0;           // from the question shown to the answer
  std::int64_t percentage = 0;  // the score window's percentage after this answer
  std::int64_t asked = 0;       // the questions the score window counts
};

class AnswerReport {
 public:
  virtual ~AnswerReport() = default;
  virtual void Judged(const JudgedAnswer& answer) = 0;
  // A test was left: back at the main menu, or (study mode) the test has had its answers.
  virtual void TestEnded() = 0;
};

}  // namespace myolex
