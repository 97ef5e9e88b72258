// Judging and score: verdict and score windows, the percentage, the missed-question memory
// and the repeat notice.
#include <algorithm>

#include "quiz_fixture.h"

namespace myolex::testing {
namespace {

// Exact match against one of the ten phrases; a part of a phrase or a different spacing does not
// count.
bool IsOneOf(const std::string& text, const std::array<std::string_view, 10>& table) {
  return std::find(table.begin(), table.end(), text) != table.end();
}

// Rows 2-8 after a right answer (3) and a wrong one (4) to question #1 of a colour run, and
// their colours in columns 39-76: the score window and its shadow, the verdict window.
constexpr const char* kRightRows =
    "                                      ╔══════════════════════════════════╗\n"
    "Question 1?                           ║  SCORE:  100% OF  1 QUESTIONS.   ║\n"
    "                                      ╚══════════════════════════════════╝\n"
    "\n"
    "                                           ╔════════════════════════╗\n"
    "Answer 1 of 1                              ║  Ok!  Good!            ║\n"
    "                                           ╚════════════════════════╝\n";
// Each character is one cell and the legend after it gives the attributes in hex, background digit
// first. The score window fills columns 39 to 74 of rows 2 to 4. Its shadow (08) is two columns
// wide at the right, starts one row lower, and runs along row 5 from column 41. The verdict window
// fills columns 44 to 69 and casts no shadow.
constexpr const char* kRightColours =
    "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWww  w=0F W=1F\n"
    "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWdd  d=08 W=1F\n"
    "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWdd  d=08 W=1F\n"
    "yydddddddddddddddddddddddddddddddddddd  d=08 y=0E\n"
    "wwwwwNNNNNNNNNNNNNNNNNNNNNNNNNNwwwwwww  w=0F N=6F\n"
    "mmmmmNNNNNNNNNNNNNNNNNNNNNNNNNNmmmmmmm  m=0D N=6F\n"
    "mmmmmNNNNNNNNNNNNNNNNNNNNNNNNNNmwwwwww  m=0D w=0F N=6F\n";
// The consolation window is wider than the praise window, columns 40 to 74, and starts four
// columns further left.
constexpr const char* kWrongRows =
    "                                      ╔══════════════════════════════════╗\n"
    "Question 1?                           ║  SCORE:  0% OF  1 QUESTIONS.     ║\n"
    "                                      ╚══════════════════════════════════╝\n"
    "\n"
    "                                       ╔═════════════════════════════════╗\n"
    "Answer 1 of 1                          ║ I'm Afraid that is Incorrect.   ║\n"
    "                                       ╚═════════════════════════════════╝\n";
// The score window and its shadow match the right answer's picture cell for cell; the verdict
// window differs in place and colour.
constexpr const char* kWrongColours =
    "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWww  w=0F W=1F\n"
    "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWdd  d=08 W=1F\n"
    "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWdd  d=08 W=1F\n"
    "yydddddddddddddddddddddddddddddddddddd  d=08 y=0E\n"
    "wRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRww  w=0F R=4F\n"
    "mRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRmm  m=0D R=4F\n"
    "mRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRww  m=0D w=0F R=4F\n";

// Each case scripts a single key, the answer. The loop then judges it, opens both windows and runs
// out of keys at the prompt after the score, which is the moment the checks look at. The
// question's correct choice is 3.
TEST(Judge, RightAndWrongAnswersShowTheirVerdictAndTheScoreOnBlue) {
  struct Case {
    const char* digit;
    const std::array<std::string_view, 10>* texts;
    const char* rows;     // rows 2-8: the score window, the verdict window
    const char* colours;  // their colours: praise on brown, consolation on red
    std::int64_t correct;
  };
  const Case cases[] = {
      {"3", &PraiseTexts, kRightRows, kRightColours, 1},
      {"4", &ConsolationTexts, kWrongRows, kWrongColours, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.digit);
    QuizRig rig({MakeQuestion(1, 3)});
    rig.StartTest(1, 1);
    rig.Keys({c.digit});
    EXPECT_TRUE(rig.LoopUntilScriptEnds());
    const std::string verdict = rig.quiz.Turn().verdict;
    // Membership shows that the verdict came from the right table. The row picture that follows is
    // stricter: it holds one particular phrase, so a change in how the phrase is drawn breaks it
    // even when this check passes.
    EXPECT_TRUE(IsOneOf(verdict, *c.texts)) << verdict;
    EXPECT_EQ(rig.Rows(2, 8), c.rows);
    EXPECT_EQ(rig.Colours(2, 8, 39, 76), c.colours);
    // The correct answer again, with its mark; the prompt after the score.
    EXPECT_EQ(rig.Text(13, 1, 17), "*  Answer 3 of 1 ");
    EXPECT_EQ(rig.Rows(23, 24),
              "         You may Exit the Program at any time by pressing the ESC key.\n"
              "                     Press Space Bar to Continue With Program.\n");
    EXPECT_EQ(rig.quiz.Score().Correct(), c.correct);
    EXPECT_EQ(rig.quiz.Score().LastAnswerCorrect(), c.correct == 1);
    EXPECT_EQ(rig.windows.StackDepth(), 2) << "both windows stay until the next key";
  }
}

// The memory is filled in two steps. Judging a wrong answer stores the question's number text, and
// leaving the score prompt stores that text with the digit added. The first rig stops between the
// two steps, the second goes past both.
TEST(Judge, WrongAnswerIsRememberedWithItsDigitOnceTheScoreIsRead) {
  QuizRig rig({MakeQuestion(1, 3)});
  rig.StartTest(1, 1);
  rig.Keys({"4"});
  EXPECT_TRUE(rig.LoopUntilScriptEnds());
  EXPECT_EQ(rig.quiz.Score().MissedNumberOf(1), "#1   ");
  EXPECT_EQ(rig.quiz.Score().MissedAnswerOf(1), "");

  // The correct choices are 3 and 1, so 4 is wrong whichever question is drawn first. For the same
  // reason the expected text is built from the remembered number: "#1   4" or "#2   4".
  QuizRig next({MakeQuestion(1, 3), MakeQuestion(2, 1)});
  next.StartTest(1, 2);
  next.Keys({"4", " "});
  EXPECT_TRUE(next.LoopUntilScriptEnds());
  EXPECT_EQ(next.quiz.Score().MissedAnswerOf(1), next.quiz.Score().MissedNumberOf(1) + "4");
  EXPECT_EQ(next.quiz.Score().Serial(), 2);
}

// The second rig argument switches colour off. A right answer still stands out, as bright white on
// white (7F), while a wrong one has the screen's own 0F and cannot be told from its surroundings
// by colour. The score window also becomes 0F but keeps its 08 shadow.
TEST(Judge, MonochromeWindowsAreBrightWhiteOnWhiteBlackAndBlack) {
  QuizRig right({MakeQuestion(1, 3)}, false);
  right.StartTest(1, 1);
  right.Keys({"3"});
  EXPECT_TRUE(right.LoopUntilScriptEnds());
  EXPECT_EQ(right.Colours(2, 8, 39, 76),
            "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww  w=0F\n"
            "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwdd  d=08 w=0F\n"
            "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwdd  d=08 w=0F\n"
            "wwdddddddddddddddddddddddddddddddddddd  d=08 w=0F\n"
            "wwwwwIIIIIIIIIIIIIIIIIIIIIIIIIIwwwwwww  w=0F I=7F\n"
            "wwwwwIIIIIIIIIIIIIIIIIIIIIIIIIIwwwwwww  w=0F I=7F\n"
            "wwwwwIIIIIIIIIIIIIIIIIIIIIIIIIIwwwwwww  w=0F I=7F\n");
  QuizRig wrong({MakeQuestion(1, 3)}, false);
  wrong.StartTest(1, 1);
  wrong.Keys({"1"});
  EXPECT_TRUE(wrong.LoopUntilScriptEnds());
  EXPECT_EQ(wrong.Colours(2, 8, 39, 76),
            "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww  w=0F\n"
            "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwdd  d=08 w=0F\n"
            "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwdd  d=08 w=0F\n"
            "wwdddddddddddddddddddddddddddddddddddd  d=08 w=0F\n"
            "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww  w=0F\n"
            "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww  w=0F\n"
            "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww  w=0F\n");
}

// The result is correct times 100 divided by asked, with the fraction dropped: 200 / 3 gives 66,
// not 67. The multiplication has to come first, since 2 / 3 in integers would already be 0.
TEST(ScoreStep, PercentageIsRoundedDownInWideIntegers) {
  struct Case {
    std::int64_t correct, asked;
    std::string text;
  };
  for (const Case& c :
       {Case{1, 3, "SCORE:  33% OF  3 QUESTIONS."}, Case{2, 3, "SCORE:  66% OF  3 QUESTIONS."},
        Case{3, 4, "SCORE:  75% OF  4 QUESTIONS."}, Case{53, 100, "SCORE:  53% OF  100 QUESTIONS."},
        Case{1, 2, "SCORE:  50% OF  2 QUESTIONS."},
        // 100 x 400 overflows 16 bits.
        Case{400, 500, "SCORE:  80% OF  500 QUESTIONS."}}) {
    QuizRig rig({MakeQuestion(1, 1)});
    rig.StartTest(1, 1);
    // Placing the counts directly avoids answering up to 500 questions. It follows StartTest so
    // that these are the counts ScoreStep finds.
    rig.quiz.Preset(RunScore::WithCounts(c.correct, c.asked));
    EXPECT_THROW(rig.quiz.ScoreStep(0), ScriptExhausted);  // waiting at the prompt
    // The text starts at column 42, two cells inside the window's border. A 28-character text is
    // therefore read from columns 42 to 69, and whatever follows it is not compared.
    EXPECT_EQ(rig.Text(3, 42, 41 + static_cast<int>(c.text.size())), c.text);
  }
}

// The first script leaves the score prompt with Enter, which closes both windows and draws again.
// The second leaves it with Esc, and its last key, the space, is for the end screen.
TEST(ScoreStep, AnyKeyButEscGoesOnAndEscEndsThroughTheEndScreen) {
  QuizRig rig({MakeQuestion(1, 3)});
  rig.StartTest(1, 1);
  rig.Keys({"3", "\r"});
  EXPECT_TRUE(rig.LoopUntilScriptEnds());
  EXPECT_EQ(rig.quiz.Score().Serial(), 2) << "Enter drew the next question";
  EXPECT_EQ(rig.windows.StackDepth(), 0);
  rig.Keys({"3", "\x1B", " "});
  try {
    // Called directly, because the exception itself is under test: the program ends by throwing
    // ProgramEnd, and its status has to be read. The loop has no normal return here, so reaching
    // the next line is a failure.
    rig.quiz.QuestionLoop();
    ADD_FAILURE() << "the loop returned";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.status, 0);
  }
  // By the time ProgramEnd arrives, the question store must already be closed.
  EXPECT_FALSE(rig.store.IsOpen());
}

// Keys that answer the one question of the bank wrongly (with digit) and go on.
std::vector<std::string> Wrong(const std::string& digit) {
  // The space leaves the score prompt, which is also the step that puts the digit into the memory.
  return {digit, " "};
}

// With one question in the bank, the next draw must repeat it. The script ends right after the
// wrong answer, so the loop stops at the notice while it waits for a key.
TEST(RepeatNotice, AnnouncesAQuestionMissedBeforeWithTheEarlierDigit) {
  QuizRig rig({MakeQuestion(1, 3)});
  rig.StartTest(1, 1);
  rig.Keys(Wrong("4"));
  EXPECT_TRUE(rig.LoopUntilScriptEnds());
  EXPECT_EQ(rig.Text(9, 14, 65), " This is a Repeat of a Previously Asked Question.   ");
  EXPECT_EQ(rig.Text(10, 14, 65), " Your earlier response to this question was: 4      ");
  EXPECT_EQ(rig.Text(11, 14, 65), " and was INCORRECT. Try another Choice.             ");
  EXPECT_EQ(rig.Text(12, 14, 65), "                                                    ");
  EXPECT_EQ(rig.Text(13, 14, 65), "     Space Bar, Esc or Enter Keys to Continue       ");
  EXPECT_EQ(rig.Text(15, 37, 42), "< OK >");
  // Bright white on blue, with its shadow.
  EXPECT_EQ(rig.Colours(8, 17, 13, 68),
            "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWaa  a=0A W=1F\n"
            "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWdd  d=08 W=1F\n"
            "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWdd  d=08 W=1F\n"
            "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWdd  d=08 W=1F\n"
            "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWdd  d=08 W=1F\n"
            "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWdd  d=08 W=1F\n"
            "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWdd  d=08 W=1F\n"
            "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWdd  d=08 W=1F\n"
            "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWdd  d=08 W=1F\n"
            "yydddddddddddddddddddddddddddddddddddddddddddddddddddddd  d=08 y=0E\n");
  // The turn keeps just the digit, without the number text stored in front of it in the memory.
  EXPECT_EQ(rig.quiz.Turn().earlierAnswer, "4");
  // Esc closes it like Enter; the question is there again beneath it.
  rig.Keys({"\x1B"});
  EXPECT_TRUE(rig.LoopUntilScriptEnds());
  // Row 10 lay under the notice, so this text shows that closing it restored the question.
  EXPECT_EQ(rig.Text(10, 1, 13), "Answer 2 of 1");
  EXPECT_EQ(rig.Text(23, 25, 53), "Which is the Correct Answer ?");
  // The counts are one for the first draw, two for the repeat that stopped at the notice, and
  // three for the draw made when the loop was entered again. Esc closed the notice of that third
  // draw.
  EXPECT_EQ(rig.quiz.Score().Asked(), 3) << "the loop was entered afresh, the notice again";
}

TEST(RepeatNotice, ComesOnlyAfterAWrongAnswerAndReportsTheLatestDigit) {
  // Right before it: no notice, though the question was missed in this test.
  QuizRig afterRight({MakeQuestion(1, 3)});
  afterRight.StartTest(1, 1);
  afterRight.Keys(Wrong("4"));
  // Serial 2 opens with the notice, so Enter has to come before the answer. Without it the "3"
  // would reach the notice instead of the question.
  afterRight.Keys({"\r", "3", " "});  // notice closed, then a right answer
  EXPECT_TRUE(afterRight.LoopUntilScriptEnds());
  EXPECT_EQ(afterRight.quiz.Score().Serial(), 3);
  // Columns 15 to 40 of row 9 would carry the start of the notice's first line.
  EXPECT_EQ(afterRight.Text(9, 15, 40), "                          ") << "no notice on the screen";

  // Two wrong answers: the most recent digit is reported.
  QuizRig twice({MakeQuestion(1, 3)});
  twice.StartTest(1, 1);
  twice.Keys(Wrong("4"));
  twice.Keys({"\r"});
  twice.Keys(Wrong("5"));
  EXPECT_TRUE(twice.LoopUntilScriptEnds());
  EXPECT_EQ(twice.Text(10, 15, 60), "Your earlier response to this question was: 5 ");
}

// The skip sets a flag that stays set until a notice would be due. Serial 2 has no earlier miss to
// report and leaves the flag alone; serial 3 uses it up.
TEST(RepeatNotice, IsSilencedOnceByASkipHoweverLaterItComes) {
  QuizRig rig({MakeQuestion(1, 3)});
  rig.StartTest(1, 1);
  rig.Keys({"s"});       // serial 1 skipped: SkippedLast set
  rig.Keys(Wrong("4"));  // serial 2: no memory yet
  // No Enter comes before this answer, because no notice is waiting. If one did appear, the "2"
  // would go to it and the counts below would differ.
  rig.Keys(Wrong("2"));  // serial 3 qualifies, but is asked without a notice
  EXPECT_TRUE(rig.LoopUntilScriptEnds());
  EXPECT_FALSE(rig.quiz.Score().SkipSilencesNotice());
  EXPECT_EQ(rig.quiz.Score().Serial(), 4);
  // Four serials were drawn, but the skipped one does not count as asked.
  EXPECT_EQ(rig.quiz.Score().Asked(), 3);
  // Serial 4 gets its notice again, with the digit of serial 3.
  EXPECT_EQ(rig.Text(10, 15, 60), "Your earlier response to this question was: 2 ");
}

// The third count presets the serial, so the next question gets kMissedMemorySize + 6, beyond the
// memory's nominal size. Its miss must be stored under that serial, and the notice of the
// following question must read it back from there.
TEST(MissedMemory, GrowsPastTwoThousandQuestions) {
  QuizRig rig({MakeQuestion(1, 3)});
  rig.StartTest(1, 1);
  rig.quiz.Preset(RunScore::WithCounts(0, 0, kMissedMemorySize + 5));
  rig.Keys(Wrong("1"));
  EXPECT_TRUE(rig.LoopUntilScriptEnds());
  EXPECT_EQ(rig.quiz.Score().MissedAnswerOf(kMissedMemorySize + 6), "#1   1");
  EXPECT_EQ(rig.Text(10, 15, 60), "Your earlier response to this question was: 1 ");
}

}  // namespace
}  // namespace myolex::testing
