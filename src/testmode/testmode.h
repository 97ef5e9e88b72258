// The test mode: what one kind of test does its own way (which question comes next, the order of
// its answers, what becomes of a judged answer, what shows after the score, when the test is
// over). What every test does alike (the screens, the score, the missed-question memory) is the
// quiz's. A run without study mode has the quiz's plain test (src/quiz/plainmode.h); study mode's
// is its session (src/study/session.h). Neither the quiz nor the study library sees the other
// through this one: it links only the bank.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bank/store.h"

namespace myolex {

// The order of the five answers in one showing. Invariant: stored_ is a permutation of 1..5;
// stored_[k - 1] is the answer (its number in the bank, AN1-AN5) shown in place k.
class AnswerOrder {
 public:
  // The bank's own order.
  AnswerOrder() : stored_{1, 2, 3, 4, 5} {}
  // The order that shows answer storedOfPlace[k - 1] in place k; the bank's own order when the
  // five numbers are not a permutation of 1..5.
  explicit AnswerOrder(const std::array<int, 5>& storedOfPlace);

  // The answer shown in place (1-5), and the place an answer (1-5) is shown in; 0 for 0.
  int StoredOf(int place) const { return place < 1 || place > 5 ? 0 : stored_[place - 1]; }
  int PlaceOf(int stored) const;
  const std::array<int, 5>& Stored() const { return stored_; }
  bool operator==(const AnswerOrder&) const = default;

 private:
  std::array<int, 5> stored_;
};

// The range of question numbers of a test and the numbers of it found missing so far.
// Invariant: one seen flag per number of low..high, and missingCount_ counts the set ones.
class TestRange {
 public:
  TestRange() : TestRange(0, 0) {}
  TestRange(int low, int high);

  int Low() const { return low_; }
  int High() const { return high_; }
  int Size() const { return high_ - low_ + 1; }
  // Whether number (of the range) was already sought and found missing.
  bool FoundMissing(int number) const { return seen_[Index(number)]; }
  void MarkMissing(int number);
  bool AllMissing() const { return missingCount_ >= Size(); }
  // Forgets which numbers were found missing.
  void ForgetMissing();

 private:
  std::size_t Index(int number) const { return static_cast<std::size_t>(number - low_); }

  int low_;
  int high_;
  std::vector<bool> seen_;
  int missingCount_ = 0;
};

// What seeking a drawn number in the bank found.
enum class Sought {
  kFound,       // the question is the store's current record
  kMissing,     // the bank holds no question of that number
  kUnreadable,  // the bank changed and cannot be read now: the draw gives up
};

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

// The question number of a stored QNUM ("#12", trailing blanks allowed), or none: the number a
// draw seeks it by.
std::optional<int> QuestionNumberOf(std::string_view qnum);

// What a kind of test does its own way. The quiz calls these in this order: BankRead at start-up
// and whenever the bank changed; for each test StartTest, then for each turn TestOver,
// DrawQuestion, OrderAnswers and, when an answer is judged, Judged and AfterScore.
class TestMode {
 public:
  // Seeks question number in the bank.
  using Seek = std::function<Sought(int number)>;

  virtual ~TestMode() = default;

  // The bank was read, at start-up or again after it changed: store is open on it, bankPath
  // names its file.
  virtual void BankRead(QuestionStore& store, const std::string& bankPath) = 0;
  // A test of the question numbers low..high starts.
  virtual void StartTest(int low, int high) = 0;
  // True once the test is over, before the next question is drawn.
  virtual bool TestOver() const = 0;
  // Draws the next question of range (not empty): seeks numbers until one is found (true), or
  // gives up (false) when the area holds no question or seek said kUnreadable. range keeps the
  // numbers found missing in this test, for a mode that uses them.
  virtual bool DrawQuestion(TestRange& range, const Seek& seek) = 0;
  // The order the drawn question's answers are shown in.
  virtual AnswerOrder OrderAnswers() = 0;
  // An answer to the drawn question was judged.
  virtual void Judged(const JudgedAnswer& answer) = 0;
  // After the score of a judged answer: the text to show below the answers until the next
  // question ("" for none); store is on the question qnum.
  virtual std::string AfterScore(QuestionStore& store, const std::string& qnum) = 0;
  // The test's score so far, for the notice that it is over.
  virtual std::string TestScoreText() const = 0;
};

}  // namespace myolex
