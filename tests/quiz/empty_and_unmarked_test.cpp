// The cases the data can bring about beyond the usual road: an empty table, an area without
// questions, a question that marks no answer.
#include "quiz_fixture.h"

namespace myolex::testing {
namespace {

bool IsConsolation(const std::string& text) {
  for (std::string_view t : ConsolationTexts) {
    if (t == text) return true;
  }
  return false;
}

TEST(EmptyTable, TheScoreSaysThereAreNoQuestionsAndTheUserCanLeave) {
  QuizRig rig({});
  rig.Keys({"c", "\r"});
  EXPECT_THROW(rig.quiz.Run(), ScriptExhausted);
  EXPECT_EQ(rig.Text(3, 39, 74), "║  SCORE: NO QUESTIONS IN DATABASE.║");
  EXPECT_EQ(rig.Text(24, 22, 62), "Press Space Bar to Continue With Program.");
  EXPECT_EQ(rig.quiz.Score().Asked(), 0);
  EXPECT_EQ(rig.quiz.Score().Serial(), 0);

  // Esc at the score ends the program through the end screen.
  QuizRig leaving({});
  leaving.Keys({"c", "\r", "\x1B", " "});
  try {
    leaving.quiz.Run();
    ADD_FAILURE() << "the run returned";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.status, 0);
  }
  EXPECT_EQ(leaving.quiz.Score().MissedNumberOf(0), "") << "no memory entry was touched";
}

TEST(EmptyTable, AnyOtherKeyAfterTheScoreLeadsBackToTheMainMenu) {
  for (const char* key : {" ", "\r", "x"}) {
    SCOPED_TRACE(key);
    QuizRig rig({});
    rig.Keys({"c", "\r", key});
    EXPECT_THROW(rig.quiz.Run(), ScriptExhausted);
    const std::string screen = rig.Rows(1, 25);
    EXPECT_NE(screen.find("Choose one of the Above Selections Please"), std::string::npos)
        << screen;
    EXPECT_EQ(screen.find("SCORE:"), std::string::npos) << screen;
  }
}

TEST(EmptyArea, TheUserIsToldAndChoosesAgain) {
  const std::vector<Question> upperOnly = {MakeQuestion(80, 2)};
  QuizRig rig(upperOnly);
  rig.Keys({"c", "\r"});  // the lower extremity holds nothing
  EXPECT_THROW(rig.quiz.Run(), ScriptExhausted);
  EXPECT_EQ(rig.Text(9, 18, 58), "There are no questions in this test area.");
  EXPECT_EQ(rig.Text(11, 26, 52), "Please choose another area.");
  EXPECT_EQ(rig.quiz.Score().Asked(), 0);
  EXPECT_EQ(rig.store.SeekCount(), 79) << "each number of the range sought once";

  QuizRig again(upperOnly);
  again.Keys({"c", "\r", "\r", "\t", "\r"});
  EXPECT_THROW(again.quiz.Run(), ScriptExhausted);
  EXPECT_EQ(again.Text(1, 1, 22), "Question Number: #80  ");
  EXPECT_EQ(again.quiz.Range().Low(), 80);

  // When no area holds a question, Esc on the notice leads to the main menu and out.
  QuizRig nowhere({MakeQuestion(9000, 1)});
  nowhere.Keys({"c", "\t", "\t", "\r", "\x1B", "e", " "});
  EXPECT_THROW(nowhere.quiz.Run(), ProgramEnd);
  EXPECT_EQ(nowhere.store.SeekCount(), 304 - 155 + 1);
}

TEST(UnmarkedQuestion, EveryAnswerIsWrongAndNoStaleAnswerIsShown) {
  QuizRig rig({MakeQuestion(1, 0)});
  rig.StartTest(1, 1);
  // What an earlier question left behind.
  CurrentTurn stale;
  stale.correctChoice = 1;
  stale.correctText = "*  Stale answer" + std::string(135, ' ');
  rig.quiz.Preset(stale);
  rig.Keys({"1"});
  EXPECT_TRUE(rig.LoopUntilScriptEnds());
  EXPECT_FALSE(rig.quiz.Score().LastAnswerCorrect());
  EXPECT_TRUE(IsConsolation(rig.quiz.Turn().verdict)) << rig.quiz.Turn().verdict;
  EXPECT_EQ(rig.Text(7, 1, 14), "Answer 1 of 1 ");
  EXPECT_EQ(rig.Rows(1, 25).find('*'), std::string::npos) << rig.Rows(1, 25);
  EXPECT_EQ(rig.quiz.Turn().correctText, "");
}

}  // namespace
}  // namespace myolex::testing
