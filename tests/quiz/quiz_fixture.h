// A quiz on the headless device over a small question database made for the test.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "bank/store.h"
#include "console/exit.h"
#include "support/bank_files.h"
#include "support/pictures.h"
#include "support/quiz_stack.h"

namespace myolex::testing {

// One question as the database stores it: number, question, five answers (one with "*").
struct Question {
  std::string qnum;
  std::string quest;
  std::string an[5];
};

// A question numbered n whose answer `marked` (1-5, 0 for none) carries the "*".
inline Question MakeQuestion(int n, int marked) {
  const StoredRow row = QuestionRow(n, marked);
  return Question{row[0], row[1], {row[2], row[3], row[4], row[5], row[6]}};
}

// The stored rows of questions.
inline std::vector<StoredRow> RowsOf(const std::vector<Question>& questions) {
  std::vector<StoredRow> rows;
  for (const Question& q : questions) {
    rows.push_back({q.qnum, q.quest, q.an[0], q.an[1], q.an[2], q.an[3], q.an[4]});
  }
  return rows;
}

// The headless device with a hook called on every key the program takes.
class HookedBackend : public HeadlessBackend {
 public:
  std::string TakeKey() override {
    std::string key = HeadlessBackend::TakeKey();
    if (!key.empty() && onKey) onKey();
    return key;
  }
  std::function<void()> onKey;
};

// The quiz with everything under it, fresh for each test, over a bank of the given questions
// (the bank, its first base, outlives the quiz). The wall clock starts at 5 January 1994,
// 13:05:09.
struct QuizRig : private TempBank, QuizStack<HookedBackend> {
  explicit QuizRig(const std::vector<Question>& questions, bool colour = true)
      : TempBank(RowsOf(questions)), QuizStack(TempBank::path()) {
    device.SetColour(colour);
    device.SetWallClock(LocalTime{1994, 1, 5, 13, 5, 9, 0});
  }
  QuizRig(const QuizRig&) = delete;
  QuizRig& operator=(const QuizRig&) = delete;

  // The start-up sequence, as the program runs it.
  void StartUp() { quiz.StartUp(); }

  // Start-up and the main menu entry, then a test of the range low..high begun.
  void StartTest(int low, int high) {
    quiz.StartUp();
    quiz.MainMenuEntry();
    quiz.Preset(TestRange(low, high));
    quiz.TestStart();
  }

  // Queues PC key strings.
  void Keys(const std::vector<std::string>& keys) { device.PushKeys(keys); }

  // Runs the quiz loop until the script runs out; false if it left the loop for another reason.
  bool LoopUntilScriptEnds() {
    try {
      quiz.QuestionLoop();
    } catch (const ScriptExhausted&) {
      return true;
    }
    return false;
  }

  std::string Rows(int row1, int row2) const { return ScreenRows(console.Cells(), row1, row2); }
  std::string Attrs(int row1, int row2) const { return AttributeRows(console.Cells(), row1, row2); }
  // The text of row, columns col1..col2, as UTF-8.
  std::string Text(int row, int col1, int col2) const {
    return ScreenText(console.Cells(), row, col1, col2);
  }
  // The attribute byte of a cell.
  int Attr(int row, int col) const { return AttributeAt(console.Cells(), row, col); }
};

}  // namespace myolex::testing
