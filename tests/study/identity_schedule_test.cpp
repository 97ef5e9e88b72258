// Bank and question identity, and the Leitner schedule that orders a study draw.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "study/memory.h"
#include "study/study.h"

namespace myolex::study {
namespace {

using Row = std::array<std::string, 7>;

// Only the number and the text vary; the five choices are the same in each row, so two questions
// differ just where a test makes them differ.
Row Question(int number, const std::string& text) {
  return {"#" + std::to_string(number), text, "*Right", "Wrong 2", "Wrong 3", "Wrong 4", "Wrong 5"};
}

// The expected digests are the published ones, so code that merely agrees with itself would not
// pass. With the 0x80 byte and the eight-byte length, 55 bytes still fit one block of 64; 56 do
// not.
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
  // The number column is padded too, so trailing blanks must not count in any column.
  for (std::string& column : padded) column.append(30, ' ');
  const std::vector<Row> rebuilt = {padded, Question(1, "Origin of sartorius?")};
  EXPECT_EQ(BankIdentity(rebuilt), BankIdentity(bank));
  EXPECT_EQ(QuestionIdentity(padded), QuestionIdentity(bank[1]));
  // Half the 64 hex digits that Sha256Hex gives.
  EXPECT_EQ(QuestionIdentity(bank[0]).size(), 32u);

  const std::vector<Row> changed = {Question(1, "Origin of sartorius?"), Question(2, "Insertion!")};
  EXPECT_NE(BankIdentity(changed), BankIdentity(bank));
  EXPECT_NE(QuestionIdentity(changed[1]), QuestionIdentity(bank[1]));
  // A question left alone keeps its identity though its bank's has changed.
  EXPECT_EQ(QuestionIdentity(changed[0]), QuestionIdentity(bank[0]));
  // Columns are told apart: text moved from one column to the next is another question.
  Row shifted = bank[0];
  // Joined without a separator, both rows would read "Origin of sartorius?*Right", so a hash of
  // the bare concatenation would not tell them apart.
  shifted[1] += "*";
  shifted[2] = "Right";
  EXPECT_NE(QuestionIdentity(shifted), QuestionIdentity(bank[0]));
}

constexpr std::int64_t kDay = 24 * 60 * 60;
constexpr std::int64_t kNow = 1'800'000'000;

// The number is 1 whatever the id, so a schedule can tell the questions apart only by questionId.
AnswerRecord Answer(const std::string& id, bool right, std::int64_t daysAgo) {
  return {.unixTime = kNow - daysAgo * kDay, .number = 1, .questionId = id, .right = right};
}

TEST(StudySchedule, TheMemoryIsTheAnswersReplayed) {
  // Right is Good, wrong is Again, in the order given; another question's answers count not.
  const Fsrs fsrs(0.8);
  MemoryState expected;
  std::vector<AnswerRecord> answers;
  // The first two answers share one moment, which tries a review with no time elapsed.
  for (const auto& [right, daysAgo] : {std::pair{false, 30}, {true, 30}, {true, 20}, {false, 2}}) {
    answers.push_back(Answer("q", right, daysAgo));
    // The other question gets the opposite answer each time, so mixing the two up would change the
    // replayed state.
    answers.push_back(Answer("other", !right, daysAgo));
    expected = fsrs.Review(expected, right ? Rating::kGood : Rating::kAgain, kNow - daysAgo * kDay);
  }
  const MemoryState replayed = Schedule(answers, kNow, fsrs).Memory("q");
  // Exact equality of doubles holds only while Schedule makes the same reviews, from the same
  // empty state and in the same order, as the loop above.
  EXPECT_EQ(replayed.stability, expected.stability);
  EXPECT_EQ(replayed.difficulty, expected.difficulty);
  EXPECT_EQ(replayed.due, expected.due);
  EXPECT_EQ(replayed.reviews, 4);
  // Two answers were wrong, but the first came before anything was learned and is no lapse; only
  // the one two days ago counts.
  EXPECT_EQ(replayed.lapses, 1);
  EXPECT_EQ(Schedule(answers, kNow).Memory("unseen").reviews, 0);
}

TEST(StudySchedule, AQuestionIsDueFromTheStartOfItsDueDay) {
  // Right the first time at 1 800 000 000 (08:00 UTC): due three days on, from midnight UTC.
  const std::vector<AnswerRecord> answers = {Answer("q", true, 0)};
  // The integer division drops the eight hours: 1 800 000 000 / 86 400 gives 20 833, and (20 833 +
  // 3) * 86 400 is 1 800 230 400, midnight of the due day.
  const std::int64_t dueDay = (kNow / kDay + 3) * kDay;
  EXPECT_FALSE(Schedule(answers, dueDay - 1).Due("q"));
  EXPECT_TRUE(Schedule(answers, dueDay).Due("q"));
  EXPECT_TRUE(Schedule(answers, dueDay + 40 * kDay).Due("q"));
  // A question without answers is new, not due; Order ranks it apart.
  EXPECT_FALSE(Schedule(answers, dueDay).Due("never seen"));
}

TEST(StudySchedule, OrderPutsTheDueFirstLeastLikelyRecalledThenTheNewThenSoonestDue) {
  // A negative dueDaysAgo puts the due time ahead: -2 is two days from now.
  const auto memory = [](const char* id, double stability, int lastDaysAgo, int dueDaysAgo) {
    return QuestionMemory{id,
                          {.stability = stability,
                           .difficulty = 5,
                           .lastReview = kNow - lastDaysAgo * kDay,
                           .due = kNow - dueDaysAgo * kDay,
                           .reviews = 1}};
  };
  // Setting the memories directly lets stability and due time vary independently, which replayed
  // answers would not.
  const Schedule schedule = Schedule::FromMemory(
      {memory("due, likely", 30, 10, 0), memory("due, unlikely", 2, 10, 0),
       memory("due today, later", 9, 9, 0), memory("not due, soon", 5, 1, -2),
       memory("not due, late", 50, 1, -40), memory("overdue, likely", 100, 20, 5)},
      kNow);
  const std::vector<std::pair<int, std::string>> questions = {
      {1, "not due, late"}, {2, "due, likely"},     {3, "unseen"},          {4, "not due, soon"},
      {5, "due, unlikely"}, {6, "overdue, likely"}, {7, "due today, later"}};
  // Among the due, what counts is the time since the last review against the stability: 10/2 for
  // #5, 9/9 for #7, 10/30 for #2 and 20/100 for #6, which comes last of them although it is the
  // one overdue. Nothing ties, so the seed has no say.
  EXPECT_EQ(schedule.Order(questions, 42), (std::vector<int>{5, 7, 2, 6, 3, 4, 1}));
}

TEST(StudySchedule, TiesAreShuffledBySeedAndEveryOrderIsReached) {
  const std::vector<std::pair<int, std::string>> unseen = {{1, "a"}, {2, "b"}, {3, "c"}};
  // With no answers all three questions are equally new, so the seed alone decides their order.
  const Schedule schedule({}, kNow);
  EXPECT_EQ(schedule.Order(unseen, 7), schedule.Order(unseen, 7));
  std::set<std::vector<int>> orders;
  // Three questions have six orders. The seeds are fixed, so the outcome does not vary from run to
  // run with the same shuffle.
  for (std::uint64_t seed = 0; seed < 200; ++seed) {
    std::vector<int> order = schedule.Order(unseen, seed);
    std::vector<int> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    // Each order must hold every question exactly once, or a faulty shuffle could add to the count
    // of distinct orders.
    ASSERT_EQ(sorted, (std::vector<int>{1, 2, 3}));
    orders.insert(order);
  }
  EXPECT_EQ(orders.size(), 6u);
}

}  // namespace
}  // namespace myolex::study
