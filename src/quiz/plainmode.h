// The plain test of a run without study mode: questions drawn at random from the area, the
// answers in the bank's order, nothing kept, no end but the user's.
#pragma once

#include <string>

#include "console/console.h"
#include "testmode/testmode.h"

namespace myolex {

class PlainMode : public TestMode {
 public:
  // The draw takes its numbers from console's random sequence.
  explicit PlainMode(Console& console) : console_(console) {}

  void BankRead(QuestionStore&, const std::string&) override {}
  void StartTest(int, int) override {}
  bool TestOver() const override { return false; }
  // Numbers of the range drawn uniformly at random until one is in the bank; a number found
  // missing is not sought again in the test, and once all are, the area counts as empty.
  bool DrawQuestion(TestRange& range, const Seek& seek) override;
  AnswerOrder OrderAnswers() override { return AnswerOrder(); }
  void Judged(const JudgedAnswer&) override {}
  std::string AfterScore(QuestionStore&, const std::string&) override { return std::string(); }
  std::string TestScoreText() const override { return std::string(); }

 private:
  Console& console_;
};

}  // namespace myolex
