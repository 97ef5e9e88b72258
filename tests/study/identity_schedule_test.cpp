// Bank and question identity, and the Leitner schedule that orders a study draw.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "study/study.h"

namespace myolex::study {
namespace {

using Row = std::array<std::string, 7>;

Row Question(int number, const std::string& text) {
  return {"#" + std::to_string(number), text, "*Right", "Wrong 2", "Wrong 3", "Wrong 4", "Wrong 5"};
}

TEST(StudyIdentity, Sha256OfKnownTexts) {
  EXPECT_EQ(Sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(Sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  // 56 bytes: the padding takes a second block.
  EXPECT_EQ(Sha256Hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
            "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
}

TEST(StudyIdentity, RebuiltBankKeepsItsIdentityAndAChangedQuestionChangesIt) {
  const std::vector<Row> bank = {Question(1, "Origin of sartorius?"), Question(2, "Insertion?")};
  // The same questions stored padded to their widths and in another table order.
  Row padded = Question(2, "Insertion?");
  for (std::string& column : padded) column.append(30, ' ');
  const std::vector<Row> rebuilt = {padded, Question(1, "Origin of sartorius?")};
  EXPECT_EQ(BankIdentity(rebuilt), BankIdentity(bank));
  EXPECT_EQ(QuestionIdentity(padded), QuestionIdentity(bank[1]));
  EXPECT_EQ(QuestionIdentity(bank[0]).size(), 32u);

  const std::vector<Row> changed = {Question(1, "Origin of sartorius?"), Question(2, "Insertion!")};
  EXPECT_NE(BankIdentity(changed), BankIdentity(bank));
  EXPECT_NE(QuestionIdentity(changed[1]), QuestionIdentity(bank[1]));
  EXPECT_EQ(QuestionIdentity(changed[0]), QuestionIdentity(bank[0]));
  // Columns are told apart: text moved from one column to the next is another question.
  Row shifted = bank[0];
  shifted[1] += "*";
  shifted[2] = "Right";
  EXPECT_NE(QuestionIdentity(shifted), QuestionIdentity(bank[0]));
}

constexpr std::int64_t kDay = 24 * 60 * 60;
constexpr std::int64_t kNow = 1'800'000'000;

AnswerRecord Answer(const std::string& id, bool right, std::int64_t daysAgo) {
  return {.unixTime = kNow - daysAgo * kDay, .number = 1, .questionId = id, .right = right};
}

TEST(StudySchedule, BoxesFollowTheAnswers) {
  struct Case {
    const char* answers;  // R right, W wrong, oldest first
    int box;
  };
  const Case cases[] = {{"", 1},     {"W", 1},      {"R", 2},     {"RR", 3},     {"RRR", 4},
                        {"RRRR", 5}, {"RRRRRR", 5}, {"RRRRW", 1}, {"RRRRWR", 2}, {"WWR", 2}};
  for (const Case& c : cases) {
    std::vector<AnswerRecord> answers;
    for (const char* a = c.answers; *a; ++a) answers.push_back(Answer("q", *a == 'R', 30));
    answers.push_back(Answer("other", false, 1));  // another question's answers count not
    EXPECT_EQ(Schedule(answers, kNow).Box("q"), c.box) << c.answers;
  }
}

TEST(StudySchedule, DueDaysByBox) {
  // A question in box b, last answered n days ago, is due once n reaches the box's days.
  const std::array<int, 5> due = {0, 1, 3, 7, 15};
  for (int box = 1; box <= 5; ++box) {
    for (const int daysAgo : {due[box - 1] - 1, due[box - 1]}) {
      if (daysAgo < 0) continue;
      std::vector<AnswerRecord> answers;
      if (box == 1) answers.push_back(Answer("q", false, daysAgo));
      for (int i = 1; i < box; ++i) answers.push_back(Answer("q", true, daysAgo));
      const Schedule schedule(answers, kNow);
      ASSERT_EQ(schedule.Box("q"), box);
      EXPECT_EQ(schedule.Due("q"), daysAgo >= due[box - 1]) << "box " << box << ", " << daysAgo;
    }
  }
  EXPECT_TRUE(Schedule({}, kNow).Due("never seen"));
}

TEST(StudySchedule, OrderPutsMissedFirstThenLongestUnseenThenTheRest) {
  const std::vector<AnswerRecord> answers = {
      Answer("notdue", true, 0),      // box 2, due tomorrow
      Answer("missed", false, 2),     // box 1
      Answer("due-old", true, 10),    // box 2, due for 9 days
      Answer("due-new", true, 2),     // box 2, due for a day
      Answer("missed-new", false, 0)  // box 1, missed just now
  };
  const Schedule schedule(answers, kNow);
  const std::vector<std::pair<int, std::string>> questions = {{1, "notdue"},  {2, "due-new"},
                                                              {3, "unseen"},  {4, "missed-new"},
                                                              {5, "due-old"}, {6, "missed"}};
  EXPECT_EQ(schedule.Order(questions, 42), (std::vector<int>{6, 4, 3, 5, 2, 1}));
}

TEST(StudySchedule, TiesAreShuffledBySeedAndEveryOrderIsReached) {
  const std::vector<std::pair<int, std::string>> unseen = {{1, "a"}, {2, "b"}, {3, "c"}};
  const Schedule schedule({}, kNow);
  EXPECT_EQ(schedule.Order(unseen, 7), schedule.Order(unseen, 7));
  std::set<std::vector<int>> orders;
  for (std::uint64_t seed = 0; seed < 200; ++seed) {
    std::vector<int> order = schedule.Order(unseen, seed);
    std::vector<int> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    ASSERT_EQ(sorted, (std::vector<int>{1, 2, 3}));
    orders.insert(order);
  }
  EXPECT_EQ(orders.size(), 6u);
}

}  // namespace
}  // namespace myolex::study
