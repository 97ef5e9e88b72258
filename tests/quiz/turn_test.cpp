// The question turn: drawing, the mark taken off, the screen of a question, the answer prompt.
#include "quiz_fixture.h"

namespace myolex::testing {
namespace {

// Row 25 with the running clock (columns 66-77) left out.
std::string StatusWithoutClock(const QuizRig& rig) {
  // The three cells after the clock, columns 78 to 80, are kept in the result, so a clock that ran
  // past its field would still show up in a comparison.
  return rig.Text(25, 1, 65) + rig.Text(25, 78, 80);
}

TEST(QuestionTurn, ShowsTheQuestionAtItsCellsWithTheMarkTakenOff) {
  QuizRig rig({MakeQuestion(1, 3)}, /*colour=*/false);
  rig.StartTest(1, 1);
  EXPECT_TRUE(rig.LoopUntilScriptEnds());
  EXPECT_EQ(rig.Rows(1, 24),
            "Question Number: #1                         Press \"S\"To Skip this Question\n"
            "\n"
            "Question 1?\n"
            "\n"
            "\n"
            "\n"
            "Answer 1 of 1\n"
            "\n"
            "\n"
            "Answer 2 of 1\n"
            "\n"
            "\n"
            "Answer 3 of 1\n"
            "\n"
            "\n"
            "Answer 4 of 1\n"
            "\n"
            "\n"
            "Answer 5 of 1\n"
            "\n"
            "\n"
            "\n"
            "                        Which is the Correct Answer ?\n"
            "\n");
  // Text keeps trailing blanks, unlike Rows: columns 1 to 65 end in "Time:", and the three blanks
  // after it are columns 78 to 80.
  EXPECT_EQ(StatusWithoutClock(rig),
            "  Date: January 05 1994        Tarnwick Software            Time:   ");
  // Monochrome: everything bright white on black.
  EXPECT_EQ(rig.Colours(1, 25), kAllBrightWhite);

  // MakeQuestion's second argument is the marked answer. The answers stand three rows apart from
  // row 7, so answer 3 is on row 7 + 3 * 2 = 13.
  EXPECT_EQ(rig.quiz.Turn().correctChoice, 3);
  EXPECT_EQ(rig.quiz.Turn().CorrectRow(), 13);
  // The turn keeps the marked text although the screen shows it without the mark: 16 characters,
  // padded with blanks to the field's 150.
  EXPECT_EQ(rig.quiz.Turn().correctText, "*  Answer 3 of 1" + std::string(150 - 16, ' '));
  // No key was pressed, so the question counts as asked from its showing, not from its answer.
  EXPECT_EQ(rig.quiz.Score().Asked(), 1);
  EXPECT_EQ(rig.quiz.Score().Serial(), 1);
  EXPECT_EQ(rig.store.SeekCount(), 1) << "the first number drawn was the question's";
}

TEST(QuestionTurn, ColourDisplayGivesEachTextItsOwnBrightColour) {
  QuizRig rig({MakeQuestion(1, 2)});
  rig.StartTest(1, 1);
  EXPECT_TRUE(rig.LoopUntilScriptEnds());
  std::set<int> seen;
  const int rows[7] = {1, 3, 7, 10, 13, 16, 19};
  for (int row : rows) {
    // 0x0A to 0x0F is a bright foreground on black. That leaves six colours for seven texts, so at
    // least two must share one, and the test can only ask for more than one colour overall.
    const int attr = rig.Attr(row, 1);
    EXPECT_GE(attr, 0x0A) << row;
    EXPECT_LE(attr, 0x0F) << row;
    // Column 13 is the last cell of "Answer 1 of 1", but on row 3 it lies beyond "Question 1?",
    // which is 11 long, so the blank there must have the colour too.
    EXPECT_EQ(rig.Attr(row, 13), attr) << "one colour for the whole text, row " << row;
    seen.insert(attr);
  }
  EXPECT_GT(seen.size(), 1u);
  // The prompt prints in the colour of answer 5.
  EXPECT_EQ(rig.Attr(23, 25), rig.Attr(19, 1));
  // Column 32 is where the middle text of the status line begins; that line shares the prompt's
  // colour.
  EXPECT_EQ(rig.Attr(25, 32), rig.Attr(19, 1));
}

TEST(QuestionTurn, LongFieldsFillTheirRowsAtFullWidth) {
  Question q = MakeQuestion(5, 1);
  // 255 characters are three rows of 80 and 15 more, which fill rows 3 to 6.
  q.quest = std::string(255, 'q');
  // The index counts from 0, so this is answer 2 on row 10: 80 characters there and 70 on row 11.
  // The mark is on answer 1, so replacing this text does not lose it.
  q.an[1] = std::string(150, 'b');
  QuizRig rig({q}, false);
  rig.StartTest(5, 5);
  EXPECT_TRUE(rig.LoopUntilScriptEnds());
  EXPECT_EQ(rig.Rows(3, 6),
            "qqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqq\n"
            "qqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqq\n"
            "qqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqq\n"
            "qqqqqqqqqqqqqqq\n");
  EXPECT_EQ(rig.Rows(10, 11),
            "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb\n"
            "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb\n");
}

TEST(QuestionTurn, KeysThatAreNotAnswersLeaveThePromptWaiting) {
  QuizRig rig({MakeQuestion(1, 2)}, false);
  rig.StartTest(1, 1);
  // "0" and "6" are the digits just outside 1 to 5. The last two are extended keys, a zero byte
  // and a code; without the explicit length the string would end at the zero byte and be empty.
  rig.Keys({"0", "6", "x", "\r", " ", std::string("\0H", 2), std::string("\0;", 2)});
  EXPECT_TRUE(rig.LoopUntilScriptEnds());
  EXPECT_EQ(rig.quiz.Score().Asked(), 1);
  EXPECT_EQ(rig.quiz.Score().Serial(), 1);
  EXPECT_EQ(rig.windows.StackDepth(), 0) << "no verdict window";
  EXPECT_EQ(rig.Text(23, 25, 53), "Which is the Correct Answer ?");
  EXPECT_EQ(rig.Text(1, 45, 74), "Press \"S\"To Skip this Question");
}

TEST(QuestionTurn, SkipDrawsTheNextWithoutCountingOrClearing) {
  const std::vector<Question> bank = {MakeQuestion(1, 2), MakeQuestion(2, 4)};
  // The same run without the skip shows the colours the first prompt prints in.
  QuizRig twin(bank);
  // Both rigs must have the same bank and range, or their colours could not be compared.
  twin.StartTest(1, 2);
  EXPECT_TRUE(twin.LoopUntilScriptEnds());
  // A clear after the skip would blank the screen in those colours.
  ASSERT_NE(twin.Attr(19, 1), 0x0F) << "pick a seed where the last answer is not bright white";

  QuizRig rig(bank);
  rig.StartTest(1, 2);
  rig.Keys({"s"});
  EXPECT_TRUE(rig.LoopUntilScriptEnds());
  // Two questions were shown: the serial number moved on to 2, while the count of those asked
  // leaves the skipped one out.
  EXPECT_EQ(rig.quiz.Score().Asked(), 1);
  EXPECT_EQ(rig.quiz.Score().Serial(), 2);
  EXPECT_TRUE(rig.quiz.Score().SkipSilencesNotice());
  EXPECT_EQ(rig.quiz.Score().MissedNumberOf(1), "") << "the skipped question is forgotten";
  // The entry under serial 2 is already there while its question still waits for an answer.
  EXPECT_EQ(rig.quiz.Score().MissedNumberOf(2), rig.quiz.Turn().record.number);
  EXPECT_EQ(
      rig.Colours(2, 2),
      "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww  w=0F\n")
      << "row 2 still blank from the loop top's clear";
}

TEST(QuestionTurn, DrawsStayWithinTheRangeAndSkipMissingNumbers) {
  // Only 3 and 7 lie in 1 to 10; 50 is there to be drawn if the upper limit fails. Forty draws
  // from two questions also need repeats to be allowed.
  QuizRig rig({MakeQuestion(3, 1), MakeQuestion(7, 1), MakeQuestion(50, 1)});
  rig.StartTest(1, 10);
  std::set<std::string> drawn;
  for (int i = 0; i < 40; ++i) {
    ASSERT_TRUE(rig.quiz.DrawQuestion());
    // The record holds the drawn question only after this call, so the number is read after it.
    rig.quiz.RetrieveQuestion();
    drawn.insert(rig.quiz.Turn().record.number);
  }
  EXPECT_EQ(drawn, (std::set<std::string>{"#3   ", "#7   "}));
  // Each missing number is sought once at most.
  EXPECT_LE(rig.store.SeekCount(), 40 + 8);
}

TEST(PromptKey, StatusLineCarriesTheClockPaddedTo12) {
  QuizRig rig({});
  rig.StartUp();
  rig.device.SetWallClock(LocalTime{1994, 1, 5, 13, 5, 9, 0});
  rig.console.SetColours(15, 0);
  rig.console.ClearScreen();
  rig.Keys({"q"});
  // The key comes back in upper case, which is why a small "s" can skip a question.
  EXPECT_EQ(rig.quiz.PromptKey(PromptMode::kContinue), "Q");
  EXPECT_EQ(rig.quiz.LastKey(), "Q");
  EXPECT_EQ(rig.Rows(23, 25),
            "         You may Exit the Program at any time by pressing the ESC key.\n"
            "                     Press Space Bar to Continue With Program.\n"
            "  Date: January 05 1994        Tarnwick Software            Time: 1:05:09 Pm\n");
  // Rows drops trailing blanks, so the padding is checked here: a blank, the 10 characters of the
  // time and 4 blanks fill the 15 columns.
  EXPECT_EQ(rig.Text(25, 66, 80), " 1:05:09 Pm    ");

  // Instructions mode: no hint lines.
  rig.console.ClearScreen();
  rig.Keys({"g"});
  rig.quiz.PromptKey(PromptMode::kInstructions);
  // The first prompt wrote its hints on these rows, so the check depends on the screen having been
  // cleared in between.
  EXPECT_EQ(rig.Rows(23, 24), "\n\n");
}

}  // namespace
}  // namespace myolex::testing
