// The quiz in study mode on the headless device: the shuffle of the answers with the marked one
// followed, the draw without repeats, the length of a test, the answers kept.
#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "quiz_fixture.h"
#include "study/session.h"
#include "support/temp_dir.h"

namespace myolex::testing {
namespace {

TEST(AnswerShuffle, ASeedGivesOneSequenceReachingEveryOrder) {
  AnswerShuffle a(7), b(7), c(8);
  std::map<std::array<int, 5>, int> seen;
  bool differs = false;
  for (int i = 0; i < 6000; ++i) {
    const AnswerOrder order = a.Next();
    EXPECT_EQ(order, b.Next()) << "draw " << i;
    differs = differs || !(order == c.Next());
    ++seen[order.Stored()];
    for (int place = 1; place <= 5; ++place) {
      EXPECT_EQ(order.PlaceOf(order.StoredOf(place)), place);
    }
  }
  EXPECT_TRUE(differs) << "another seed, another sequence";
  EXPECT_EQ(seen.size(), 120u) << "every order of five answers";
  for (const auto& [order, count] : seen) {
    EXPECT_GT(count, 15) << "about 50 of each in 6000 draws";
  }
  // Five numbers that are not an order of 1..5 give the bank's own order.
  EXPECT_EQ(AnswerOrder({1, 1, 2, 3, 4}), AnswerOrder());
  EXPECT_EQ(AnswerOrder().PlaceOf(0), 0);
}

// The headless device with a user who answers whatever the screen asks, as answer() says.
class StudentBackend : public HeadlessBackend {
 public:
  std::string TakeKey() override {
    std::string key = HeadlessBackend::TakeKey();
    if (key.empty() && ScriptEmpty() && student) key = student();
    return key;
  }
  std::function<std::string()> student;
};

// What the student saw when asked for an answer, and what the quiz said after it.
struct Showing {
  int number = 0;
  AnswerOrder order;
  std::array<std::string, 5> places;  // the answer texts of rows 7, 10, 13, 16 and 19
  int correctPlace = 0;
  std::string notice;  // the repeat notice's second line before this answer, if one came
  int pressed = 0;
  std::string markedRow;      // after the answer: the row of the marked answer
  std::string verdict;        // after the answer: the text in the verdict window
  std::string noteRowsAsked;  // rows 21-22 while the answer is asked for
  std::string belowAnswers;   // after the answer: rows 21-24 (the note and the prompt's hints)
  int noteAttribute = -1;     // after the answer: the attribute of row 21's first cell
  std::string score;          // after the answer: the score window's text
};

// What the quiz told of its answers and tests.
struct RecordedReport : AnswerReport {
  void Judged(const JudgedAnswer& answer) override { answers.push_back(answer); }
  void TestEnded() override { ++testsEnded; }
  std::vector<JudgedAnswer> answers;
  int testsEnded = 0;
};

// The rig's clock starts here, and moves on a minute at each look.
constexpr std::int64_t kRigTime = 1'700'000'000;

// The quiz in study mode over a bank of the given questions, with a student at the keyboard.
struct StudyRig : WindowStack<StudentBackend> {
  // choose(showing index, showing) gives the place to press; 0 presses S.
  StudyRig(const std::vector<StoredRow>& rows, int questionsPerTest,
           std::function<int(std::size_t, const Showing&)> choose, const BankNotes& notes = {},
           std::vector<CarriedMemory> carried = {})
      : bank(rows, notes),
        historyPath(historyDir / "history.db"),
        session(StudySettings{.historyPath = historyPath,
                              .questionsPerTest = questionsPerTest,
                              .seed = 12345,
                              .unixNow = [t = kRigTime]() mutable { return t += 60; },
                              .carried = std::move(carried)}) {
    device.SetColour(false);
    device.student = [this, choose] {
      const auto text = [this](int row, int c1, int c2) {
        return ScreenText(console.Cells(), row, c1, c2);
      };
      const std::string dialog = ScreenRows(console.Cells(), 9, 15);
      if (dialog.find("This test is over.") != std::string::npos) {
        testOver = ScreenRows(console.Cells(), 8, 16);
        return std::string("\r");
      }
      if (dialog.find("This is a Repeat") != std::string::npos) {
        const std::size_t at = dialog.find("Your earlier response");
        notice = at == std::string::npos ? "?" : dialog.substr(at, dialog.find('\n', at) - at);
        notice.erase(notice.find_last_not_of(" \u2551\u2502") + 1);
        return std::string("\r");
      }
      if (text(3, 42, 48) == "SCORE: ") {
        if (!showings.empty() && showings.back().verdict.empty()) {
          Showing& s = showings.back();
          s.markedRow = text(7 + 3 * (s.correctPlace - 1), 1, 16);
          s.verdict = s.pressed == s.correctPlace ? text(7, 47, 68) : text(7, 42, 73);
          s.belowAnswers = ScreenRows(console.Cells(), 21, 24);
          s.noteAttribute = AttributeAt(console.Cells(), 21, 1);
          s.score = text(3, 42, 73);
        }
        return std::string(" ");
      }
      if (text(23, 25, 53) == "Which is the Correct Answer ?") {
        Showing s;
        s.number = *QuestionNumberOf(quiz.Turn().record.number);
        s.order = quiz.Turn().order;
        for (int k = 0; k < 5; ++k) s.places[k] = text(7 + 3 * k, 1, 13);
        s.correctPlace = quiz.Turn().correctChoice;
        s.noteRowsAsked = ScreenRows(console.Cells(), 21, 22);
        s.notice = std::move(notice);
        notice.clear();
        s.pressed = choose(showings.size(), s);
        showings.push_back(s);
        return s.pressed == 0 ? std::string("S") : std::string(1, char('0' + s.pressed));
      }
      return std::string();
    };
  }
  // Start-up, the main menu entry and a test of low..high, then its quiz loop until it ends.
  LoopExit RunTest(int low, int high) {
    quiz.StartUp();
    quiz.MainMenuEntry();
    quiz.Preset(TestRange(low, high));
    quiz.TestStart();
    return quiz.QuestionLoop();
  }

  TempBank bank;
  TempDir historyDir;
  std::string historyPath;
  StudySession session;
  QuestionStore store;
  RecordedReport report;
  Quiz quiz{console, mouse, windows, store, session, bank.path(), &report};
  std::vector<Showing> showings;
  std::string notice;
  std::string testOver;  // rows 8-16 at the notice that the test is over
};

TEST(StudyMode, TheMarkedAnswerAndTheEarlierChoiceFollowTheShuffle) {
  // One question: every showing after a wrong answer brings the repeat notice.
  StudyRig rig({QuestionRow(1, 3)}, 8, [](std::size_t i, const Showing& s) {
    // Wrong answers in several places, then right ones.
    if (i >= 5) return s.correctPlace;
    const int place = static_cast<int>(i % 5) + 1;
    return place == s.correctPlace ? place % 5 + 1 : place;
  });
  EXPECT_EQ(rig.RunTest(1, 79), LoopExit::kTestDone);
  ASSERT_EQ(rig.showings.size(), 8u);
  std::set<std::array<int, 5>> orders;
  for (std::size_t i = 0; i < rig.showings.size(); ++i) {
    SCOPED_TRACE("showing " + std::to_string(i));
    const Showing& s = rig.showings[i];
    orders.insert(s.order.Stored());
    for (int k = 1; k <= 5; ++k) {
      EXPECT_EQ(s.places[k - 1], "Answer " + std::to_string(s.order.StoredOf(k)) + " of 1");
    }
    EXPECT_EQ(s.correctPlace, s.order.PlaceOf(3));
    EXPECT_EQ(s.markedRow, "*  Answer 3 of 1");
    const bool right = s.pressed == s.correctPlace;
    EXPECT_EQ(rig.session.RunAnswers()[i].right, right);
    EXPECT_EQ(rig.session.RunAnswers()[i].choice, s.order.StoredOf(s.pressed))
        << "the answer kept by its number in the bank";
    const auto& texts = right ? PraiseTexts : ConsolationTexts;
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [&](std::string_view t) {
      return s.verdict.starts_with(t);
    })) << s.verdict;
    if (i > 0 && i <= 5) {
      // After a wrong answer: the notice names the place the answer chosen then has now.
      const Showing& before = rig.showings[i - 1];
      const int place = s.order.PlaceOf(before.order.StoredOf(before.pressed));
      EXPECT_EQ(s.notice, "Your earlier response to this question was: " + std::to_string(place));
    } else {
      EXPECT_EQ(s.notice, "");
    }
  }
  EXPECT_GT(orders.size(), 3u) << "a new order for each showing";
}

TEST(StudyMode, EveryQuestionOfTheAreaOnceARoundAndATestOfNAnswers) {
  std::vector<StoredRow> rows;
  for (int n : {3, 5, 8, 13, 21, 80}) rows.push_back(QuestionRow(n, 1));
  // The first question is skipped: it counts as drawn, not as answered; the second is missed.
  StudyRig rig(rows, 12, [](std::size_t i, const Showing& s) {
    return i == 0 ? 0 : i == 1 ? s.correctPlace % 5 + 1 : s.correctPlace;
  });
  EXPECT_EQ(rig.RunTest(1, 79), LoopExit::kTestDone);
  ASSERT_EQ(rig.showings.size(), 13u);
  for (std::size_t round = 0; round < 2; ++round) {
    std::multiset<int> drawn;
    for (std::size_t k = 0; k < 5; ++k) drawn.insert(rig.showings[5 * round + k].number);
    EXPECT_EQ(drawn, (std::multiset<int>{3, 5, 8, 13, 21})) << "round " << round;
  }
  // The next round is drawn up from the answers since, on the same day: none is due yet, so the
  // unseen (skipped) comes first, then the one missed (due tomorrow), then those answered right
  // (due in three days), the soonest due first.
  const auto number = [&](std::size_t i) { return rig.showings[i].number; };
  EXPECT_EQ(std::vector<int>({number(5), number(6), number(7), number(8), number(9)}),
            std::vector<int>({number(0), number(1), number(2), number(3), number(4)}));
  EXPECT_EQ(rig.session.RunAnswers().size(), 12u);
  EXPECT_EQ(rig.quiz.Score().Asked(), 12);
  EXPECT_EQ(rig.quiz.Score().Correct(), 11);
  EXPECT_EQ(ScreenRows(rig.console.Cells(), 1, 25), std::string(25, '\n'))
      << "the test ends on a clear screen";
}

TEST(StudyMode, EachJudgedAnswerIsToldInTheBanksOrderWithTheScoreShown) {
  // Answers 2 and 4 marked; wrong, right, skipped, right.
  StudyRig rig({QuestionRow(1, 2), QuestionRow(2, 4)}, 3, [](std::size_t i, const Showing& s) {
    return i == 0 ? s.correctPlace % 5 + 1 : i == 2 ? 0 : s.correctPlace;
  });
  EXPECT_EQ(rig.RunTest(1, 79), LoopExit::kTestDone);
  ASSERT_EQ(rig.report.answers.size(), 3u);
  std::vector<Showing> judged;
  for (const Showing& s : rig.showings) {
    if (s.pressed != 0) judged.push_back(s);
  }
  ASSERT_EQ(judged.size(), 3u);
  for (std::size_t i = 0; i < judged.size(); ++i) {
    SCOPED_TRACE("answer " + std::to_string(i));
    const JudgedAnswer& a = rig.report.answers[i];
    EXPECT_EQ(a.number, judged[i].number);
    EXPECT_EQ(a.chosen, judged[i].order.StoredOf(judged[i].pressed));
    EXPECT_EQ(a.key, judged[i].number == 1 ? 2 : 4);
    EXPECT_EQ(a.right, i > 0);
    EXPECT_EQ(a.asked, static_cast<std::int64_t>(i + 1));
    EXPECT_EQ(a.percentage, (std::array<int, 3>{0, 50, 66})[i]);
    EXPECT_TRUE(judged[i].score.starts_with("SCORE:  " + std::to_string(a.percentage) + "% OF "))
        << judged[i].score;
  }
}

TEST(StudyMode, CarriedMemoryOrdersTheDrawWhereTheHistoryHasNoLaterAnswer) {
  std::vector<StoredRow> rows;
  for (int n : {3, 5, 8, 13, 21}) rows.push_back(QuestionRow(n, 1));
  // 13 was missed elsewhere yesterday (due today); 5 was known well a minute ago (due in 100
  // days); 99 is in no bank here.
  const study::Fsrs fsrs;
  const study::MemoryState known = {.stability = 100,
                                    .difficulty = 3,
                                    .lastReview = kRigTime - 60,
                                    .due = kRigTime + 100 * 86400,
                                    .reviews = 4};
  const std::vector<CarriedMemory> carried = {
      {.number = 13, .state = fsrs.Review({}, study::Rating::kAgain, kRigTime - 86400)},
      {.number = 5, .state = known},
      {.number = 99, .state = fsrs.Review({}, study::Rating::kAgain, kRigTime - 86400)}};
  StudyRig rig(
      rows, 5, [](std::size_t, const Showing& s) { return s.correctPlace; }, {}, carried);
  // Each answer kept is told with its question's memory after it (what a page carries on).
  std::vector<int> told;
  rig.session.OnAnswerKept([&] {
    const auto m = rig.session.LastJudgedMemory();
    told.push_back(m && m->state.reviews > 0 ? m->number : 0);
  });
  EXPECT_EQ(rig.RunTest(1, 79), LoopExit::kTestDone);
  ASSERT_EQ(rig.showings.size(), 5u);
  std::vector<int> shown;
  for (const auto& s : rig.showings) shown.push_back(s.number);
  EXPECT_EQ(told, shown);
  EXPECT_EQ(rig.showings.front().number, 13) << "the one due first";
  EXPECT_EQ(rig.showings.back().number, 5) << "the one not due last";
  // The next test: each carried memory moved on by this run's answer (13 due in three days, as
  // the new ones answered after it; 5 in months), the others from the history: none due, the
  // soonest due first.
  rig.quiz.TestStart();
  EXPECT_EQ(rig.quiz.QuestionLoop(), LoopExit::kTestDone);
  ASSERT_EQ(rig.showings.size(), 10u);
  EXPECT_EQ(rig.showings[5].number, 13);
  EXPECT_EQ(rig.showings[9].number, 5);
  const auto last = rig.session.LastJudgedMemory();
  ASSERT_TRUE(last.has_value());
  EXPECT_EQ(last->number, 5);
  EXPECT_EQ(last->state.reviews, 6) << "carried with 4, and answered in both tests";
}

TEST(StudyMode, ABankRebuiltWithTheSameQuestionsKeepsTheRunAChangedOneStartsAfresh) {
  std::vector<StoredRow> rows = {QuestionRow(1, 2), QuestionRow(2, 4)};
  StudyRig rig(rows, 1, [](std::size_t, const Showing& s) { return s.correctPlace; });
  ASSERT_EQ(rig.RunTest(1, 79), LoopExit::kTestDone);
  const auto runs = [&](const std::vector<StoredRow>& bank) {
    std::set<std::int64_t> seen;
    const auto history = study::History::OpenForReading(study::BankIdentity(bank), rig.historyPath);
    for (const study::AnswerRecord& a : history.Answers()) seen.insert(a.run);
    return seen.size();
  };
  // The same rows written again: read again, the same run goes on.
  WriteBankFile(rig.bank.path(), rows);
  rig.quiz.MainMenuEntry();
  rig.quiz.TestStart();
  ASSERT_EQ(rig.quiz.QuestionLoop(), LoopExit::kTestDone);
  EXPECT_EQ(runs(rows), 1u);
  // A question changed: another bank, a history of its own.
  rows[1][1] = "A changed question?";
  WriteBankFile(rig.bank.path(), rows);
  rig.quiz.MainMenuEntry();
  rig.quiz.TestStart();
  ASSERT_EQ(rig.quiz.QuestionLoop(), LoopExit::kTestDone);
  EXPECT_EQ(runs(rows), 1u);
  EXPECT_EQ(rig.session.RunAnswers().size(), 3u);
}

TEST(StudyMode, TheBankIsReadARowAtATimeWithTheIdentityOfItsRowsInNumberOrder) {
  // Stored out of order, with a number twice (as "#12" and "#12 ") and rows no quiz draws:
  // the identity is that of the drawable rows in number order, and each number's identity
  // is its first row's.
  StoredRow twelve = QuestionRow(12, 1);
  StoredRow twelveAgain = QuestionRow(12, 2);
  twelveAgain[0] = "#12 ";
  StoredRow notDrawn = QuestionRow(7, 1);
  notDrawn[0] = "#07";
  const std::vector<StoredRow> inOrder = {QuestionRow(3, 1), twelve, twelveAgain,
                                          QuestionRow(80, 4)};
  const std::vector<std::vector<StoredRow>> banks = {
      inOrder, {twelveAgain, QuestionRow(80, 4), notDrawn, twelve, QuestionRow(3, 1)}};
  for (const auto& rows : banks) {
    const TempBank bank(rows);
    QuestionStore store;
    store.Open(bank.path(), "AnatDat");
    study::QuestionTexts texts;
    const BankQuestions read = ReadBankQuestions(store, &texts);
    EXPECT_EQ(read.bankId, study::BankIdentity(inOrder));
    EXPECT_EQ(read.ids.size(), 4u);
    ASSERT_EQ(read.byNumber.size(), 3u);
    EXPECT_EQ(read.byNumber.at(12),
              study::QuestionIdentity(rows == inOrder ? twelve : twelveAgain));
    EXPECT_EQ(texts.at(80), QuestionRow(80, 4)[1]);
  }
}

TEST(StudyMode, ABankWithOneQuestionChangedKeepsTheHistoryOfTheOthers) {
  const TempDir dir;
  const std::string path = dir / "history.db";
  std::int64_t clock = 1'700'000'000;
  const auto settings = [&] {
    return StudySettings{.historyPath = path, .seed = 9, .unixNow = [&] { return clock; }};
  };
  std::vector<StoredRow> rows = {QuestionRow(1, 2), QuestionRow(2, 4), QuestionRow(3, 1)};
  {
    // #1 and #2 missed, #3 right.
    const TempBank bank(rows);
    QuestionStore store;
    store.Open(bank.path(), "AnatDat");
    StudySession first(settings());
    first.BankRead(store, bank.path());
    first.StartTest(1, 79);
    first.Judged({.number = 1, .chosen = 1, .right = false, .seconds = 2.0});
    first.Judged({.number = 2, .chosen = 1, .right = false, .seconds = 2.0});
    first.Judged({.number = 3, .chosen = 1, .right = true, .seconds = 2.0});
    ASSERT_EQ(first.Problem(), "");
  }
  // The next day, #2 reworded: a new bank; #2 starts afresh, #1 and #3 keep their answers.
  rows[1][1] = "A changed question?";
  clock += 86'400 + 60;
  const TempBank bank(rows);
  QuestionStore store;
  store.Open(bank.path(), "AnatDat");
  StudySession next(settings());
  next.BankRead(store, bank.path());
  next.StartTest(1, 79);
  std::vector<int> drawn;
  for (int i = 0; i < 3; ++i) drawn.push_back(next.NextNumber().value_or(0));
  EXPECT_EQ(drawn, (std::vector<int>{1, 2, 3}))
      << "the one missed (due today), then the unseen, then the one not yet due";
  const std::string summary = next.SummaryText();
  EXPECT_NE(summary.find("  #1    1 time    Question 1?\n"), std::string::npos) << summary;
  EXPECT_EQ(summary.find("#2 "), std::string::npos) << summary;
  // "myolex --history --csv" of the changed bank: the answers to #1 and #3.
  const HistoryReportText report = HistoryReport(bank.path(), path, true);
  EXPECT_EQ(report.problem, "");
  std::multiset<std::string> numbers;
  std::istringstream csv(report.text);
  std::string line;
  std::getline(csv, line);  // the header
  while (std::getline(csv, line)) {
    const std::size_t field = line.find(',', line.find(',', line.find(',') + 1) + 1);
    numbers.insert(line.substr(field + 1, line.find(',', field + 1) - field - 1));
  }
  EXPECT_EQ(numbers, (std::multiset<std::string>{"1", "3"})) << report.text;
}

TEST(StudyMode, TheNoteShowsBelowTheAnswersUntilTheNextQuestion) {
  // #1's note takes two rows, wrapped at a blank, its third row cut; control characters in a
  // bank not built by the tool are cells, never bytes for the terminal. #2 has no note.
  const std::string note =
      "Pes anserinus: sartorius, gracilis and semitendinosus insert together on the upper "
      "medial tibia, just below the knee \x1B[2J; a bursa lies under their tendons. Cut";
  const std::string hints =
      "         You may Exit the Program at any time by pressing the ESC key.\n"
      "                     Press Space Bar to Continue With Program.\n";
  StudyRig rig({QuestionRow(1, 2), QuestionRow(2, 4)}, 4,
               [](std::size_t i, const Showing& s) {
                 return i % 2 == 0 ? s.correctPlace : s.correctPlace % 5 + 1;
               },
               {{"#1", note}});
  ASSERT_EQ(rig.RunTest(1, 79), LoopExit::kTestDone);
  ASSERT_EQ(rig.showings.size(), 4u);
  for (const Showing& s : rig.showings) {
    SCOPED_TRACE("#" + std::to_string(s.number) + ", pressed " + std::to_string(s.pressed));
    EXPECT_EQ(s.noteRowsAsked, "\n\n") << "no note before the answer, none left from before";
    if (s.number == 1) {
      EXPECT_EQ(
          s.belowAnswers,
          "Pes anserinus: sartorius, gracilis and semitendinosus insert together on the\n"
          "upper medial tibia, just below the knee \u2190[2J; a bursa lies under their tendons.\n" +
              hints);
      EXPECT_EQ(s.noteAttribute, AttributeAt(rig.console.Cells(), 23, 10))
          << "the note in the prompt's colours";
    } else {
      EXPECT_EQ(s.belowAnswers, "\n\n" + hints);
    }
  }
  EXPECT_EQ(ScreenRows(rig.console.Cells(), 21, 22), "\n\n") << "the test ends on a clear screen";
}

TEST(StudyMode, ATestOfNAnswersEndsWithItsScoreInANotice) {
  // Two of three right: 67%, rounded as the summary rounds it.
  StudyRig rig({QuestionRow(1, 2), QuestionRow(2, 4), QuestionRow(3, 1)}, 3,
               [](std::size_t i, const Showing& s) {
                 return i == 1 ? s.correctPlace % 5 + 1 : s.correctPlace;
               });
  ASSERT_EQ(rig.RunTest(1, 79), LoopExit::kTestDone);
  ASSERT_EQ(rig.showings.size(), 3u);
  EXPECT_EQ(rig.testOver,
            "            ┌────────────────────────────────────────────────────┐\n"
            "            │                This test is over.                  │\n"
            "            │                                                    │\n"
            "            │          Your score: 2 of 3 right (67%)            │\n"
            "            │                                                    │\n"
            "            │            Enter: Choose Another Area              │\n"
            "            ├────────────────────────────────────────────────────┤\n"
            "            │                       < OK >                       │\n"
            "            └────────────────────────────────────────────────────┘\n");
  // The next test's score starts afresh.
  rig.quiz.TestStart();
  ASSERT_EQ(rig.quiz.QuestionLoop(), LoopExit::kTestDone);
  EXPECT_NE(rig.testOver.find("Your score: 3 of 3 right (100%)"), std::string::npos)
      << rig.testOver;
}

TEST(StudyMode, NotesAddedToABankKeepItsHistoryAndShowOnceItIsReadAgain) {
  const std::vector<StoredRow> rows = {QuestionRow(1, 2), QuestionRow(2, 4)};
  StudyRig rig(rows, 1, [](std::size_t, const Showing& s) { return s.correctPlace; });
  ASSERT_EQ(rig.RunTest(1, 79), LoopExit::kTestDone);
  WriteBankFile(rig.bank.path(), rows, {{"#1", "Note one."}, {"#2", "Note two."}});
  rig.quiz.MainMenuEntry();
  rig.quiz.TestStart();
  ASSERT_EQ(rig.quiz.QuestionLoop(), LoopExit::kTestDone);
  ASSERT_EQ(rig.showings.size(), 2u);
  EXPECT_TRUE(rig.showings[1].belowAnswers.starts_with("Note ")) << rig.showings[1].belowAnswers;
  // Both answers in one run of the bank as it was without notes: its identity is the same.
  const auto history = study::History::OpenForReading(study::BankIdentity(rows), rig.historyPath);
  ASSERT_EQ(history.Answers().size(), 2u);
  EXPECT_EQ(history.Answers()[0].run, history.Answers()[1].run);
}

TEST(StudyMode, AnAreaWithNoQuestionIsToldAsWithoutStudy) {
  StudyRig rig({QuestionRow(80, 1)}, 0, [](std::size_t, const Showing&) { return 1; });
  rig.device.PushKey("\r");  // the notice that the area is empty
  EXPECT_EQ(rig.RunTest(1, 79), LoopExit::kAreaEmpty);
  EXPECT_TRUE(rig.showings.empty());
}

}  // namespace
}  // namespace myolex::testing
