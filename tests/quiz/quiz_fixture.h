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

// The letters of the quiz tests' attribute pictures (AttributePicture), each for one byte.
inline const AttributeLegend kQuizColours{{
    {'g', 0x07},  // grey on black: the blank screen, the end screen
    {'d', 0x08},  // dark grey on black: a shadow
    {'a', 0x0A},  // light green on black
    {'b', 0x0B},  // light cyan on black
    {'c', 0x0C},  // light red on black
    {'m', 0x0D},  // light magenta on black
    {'y', 0x0E},  // yellow on black
    {'w', 0x0F},  // bright white on black
    {'G', 0x17},  // grey on blue: the main panel
    {'Y', 0x1E},  // yellow on blue
    {'W', 0x1F},  // bright white on blue: the score window, the notices
    {'R', 0x4F},  // bright white on red: a wrong answer's verdict
    {'N', 0x6F},  // bright white on brown: a right answer's verdict, the banner's bar
    {'i', 0x70},  // black on grey: the selection panel's text
    {'I', 0x7F},  // bright white on grey: the selection panel, monochrome windows
    {'M', 0x5F},  // bright white on magenta
    {'E', 0x2F},  // bright white on green
    {'C', 0x3F},  // bright white on cyan
}};

// The attributes of rows row1..row2, columns col1..col2 of cells, in kQuizColours' letters.
inline std::string Colours(const TextBuffer& cells, int row1, int row2, int col1, int col2) {
  return AttributePicture(cells, CellRect{row1, col1, row2, col2}, kQuizColours);
}

// The colours of a whole screen bright white on black (a cleared screen, a monochrome one).
inline constexpr const char* kAllBrightWhite =
    "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww  w=0F\n"
    "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww  w=0F\n"
    "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww  w=0F\n"
    "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww  w=0F\n"
    "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww  w=0F\n"
    "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww  w=0F\n"
    "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww  w=0F\n"
    "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww  w=0F\n"
    "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww  w=0F\n"
    "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww  w=0F\n"
    "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww  w=0F\n"
    "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww  w=0F\n"
    "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww  w=0F\n"
    "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww  w=0F\n"
    "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww  w=0F\n"
    "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww  w=0F\n"
    "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww  w=0F\n"
    "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww  w=0F\n"
    "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww  w=0F\n"
    "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww  w=0F\n"
    "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww  w=0F\n"
    "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww  w=0F\n"
    "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww  w=0F\n"
    "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww  w=0F\n"
    "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww  w=0F\n";
// The colours of a whole screen grey on black (the end screen).
inline constexpr const char* kAllGrey =
    "gggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg  g=07\n"
    "gggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg  g=07\n"
    "gggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg  g=07\n"
    "gggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg  g=07\n"
    "gggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg  g=07\n"
    "gggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg  g=07\n"
    "gggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg  g=07\n"
    "gggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg  g=07\n"
    "gggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg  g=07\n"
    "gggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg  g=07\n"
    "gggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg  g=07\n"
    "gggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg  g=07\n"
    "gggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg  g=07\n"
    "gggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg  g=07\n"
    "gggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg  g=07\n"
    "gggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg  g=07\n"
    "gggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg  g=07\n"
    "gggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg  g=07\n"
    "gggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg  g=07\n"
    "gggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg  g=07\n"
    "gggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg  g=07\n"
    "gggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg  g=07\n"
    "gggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg  g=07\n"
    "gggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg  g=07\n"
    "gggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg  g=07\n";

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
  // The text of row, columns col1..col2, as UTF-8.
  std::string Text(int row, int col1, int col2) const {
    return ScreenText(console.Cells(), row, col1, col2);
  }
  // The attributes of rows row1..row2, columns col1..col2, in kQuizColours' letters.
  std::string Colours(int row1, int row2, int col1 = 1, int col2 = 80) const {
    return testing::Colours(console.Cells(), row1, row2, col1, col2);
  }
  // The attribute byte of a cell.
  int Attr(int row, int col) const { return AttributeAt(console.Cells(), row, col); }
};

}  // namespace myolex::testing
