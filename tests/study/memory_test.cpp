// The reports of what is due: "myolex --history --due", its CSV and the summary's line.
#include "study/memory.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace myolex::study {
namespace {

constexpr std::int64_t kNow = 1'800'000'000;  // 2027-01-15T08:00:00Z

// A question answered (days ago, right) in turn.
DueQuestion Answered(int number, const char* id, std::vector<std::pair<int, bool>> answers) {
  // The default settings, as in the Fsrs() passed to DueText below; the expected figures depend on
  // both.
  const Fsrs fsrs;
  MemoryState s;
  // Answers must be listed oldest first, since each review starts from the state the one before it
  // left.
  for (const auto& [daysAgo, right] : answers) {
    s = fsrs.Review(s, right ? Rating::kGood : Rating::kAgain, kNow - daysAgo * Fsrs::kDay);
  }
  return {number, id, s};
}

// By number, as a bank's are read; #160 overdue for five days counts as due today.
const std::vector<DueQuestion> kAnswered = {
    Answered(1, "a1", {{1, false}}), Answered(2, "b2", {{3, true}}),
    Answered(3, "c3", {{10, true}, {7, true}}), Answered(5, "e5", {{0, true}}),
    Answered(160, "z", {{40, true}, {30, true}})};

// Due times keep the hour of the last review and lie whole days after it: #3, with a stability of
// 13.8, is due 14 days on, and #160, with 25.1, after 25. A wrong first answer, as for #1, shows
// no lapse.
TEST(StudyDue, TheCsvHasEveryQuestionAnsweredInFullPrecision) {
  EXPECT_EQ(DueCsv(kAnswered),
            "number,question_id,reviews,lapses,stability,difficulty,last_review,due\n"
            "1,a1,1,0,0.212,6.4133,2027-01-14T08:00:00Z,2027-01-15T08:00:00Z\n"
            "2,b2,1,0,2.3065,2.11810397,2027-01-12T08:00:00Z,2027-01-15T08:00:00Z\n"
            "3,c3,2,0,13.82690327,2.11121424,2027-01-08T08:00:00Z,2027-01-22T08:00:00Z\n"
            "5,e5,1,0,2.3065,2.11810397,2027-01-15T08:00:00Z,2027-01-18T08:00:00Z\n"
            "160,z,2,0,25.10871981,2.11121424,2026-12-16T08:00:00Z,2027-01-10T08:00:00Z\n");
  // Each double is written so that it reads back as itself.
  DueQuestion odd = kAnswered[0];
  // The sum is not the double nearest to 0.3, so a shorter "0.3" would read back as another value;
  // it takes 17 digits to keep it.
  odd.state.stability = 0.1 + 0.2;
  EXPECT_NE(DueCsv({odd}).find(",0.30000000000000004,"), std::string::npos);
  // With nothing answered the header still stands, so the output remains a valid table.
  EXPECT_EQ(DueCsv({}), "number,question_id,reviews,lapses,stability,difficulty,last_review,due\n");
}

TEST(StudyDue, TheTextChartsEachAreasDueDaysAndItsRetention) {
  // Questions 4, 80 and 161 have no answers: they count in the totals of the bank and its areas,
  // but not in the mean retention or the bars.
  const std::vector<int> bank = {1, 2, 3, 4, 5, 80, 160, 161};
  // All areas share one scale, set by the fullest day in the report: two questions fill the 20
  // cells, so the single one under Random Questions gets 10. An area with no answers has no chart.
  EXPECT_EQ(DueText(kAnswered, bank, kNow, Fsrs()),
            "Myolex study schedule: 5 of 8 questions answered, mean predicted retention now 89%\n"
            "Lower Extremity O&I: 4 of 5 answered, mean predicted retention now 90%\n"
            "  today       ████████████████████    2\n"
            "  tomorrow                            0\n"
            "  in 2 days                           0\n"
            "  in 3 days   ██████████              1\n"
            "  in 4 days                           0\n"
            "  in 5 days                           0\n"
            "  in 6 days                           0\n"
            "  in 7 days   ██████████              1\n"
            "Upper Extremity O&I: 0 of 1 answered\n"
            "Random Questions: 1 of 2 answered, mean predicted retention now 89%\n"
            "  today       ██████████              1\n"
            "  tomorrow                            0\n"
            "  in 2 days                           0\n"
            "  in 3 days                           0\n"
            "  in 4 days                           0\n"
            "  in 5 days                           0\n"
            "  in 6 days                           0\n"
            "  in 7 days                           0\n");
  // In ASCII; an area with no question in the bank is left out.
  const std::string ascii = DueText({kAnswered[0]}, {1, 2}, kNow, Fsrs(), Charset::kAscii);
  // Here the fullest day holds one question, so one fills the whole bar, where it filled half
  // above.
  EXPECT_EQ(ascii.substr(0, ascii.find("  tomorrow")),
            "Myolex study schedule: 1 of 2 questions answered, mean predicted retention now 77%\n"
            "Lower Extremity O&I: 1 of 2 answered, mean predicted retention now 77%\n"
            "  today       ####################    1\n");
  EXPECT_EQ(ascii.find("Upper"), std::string::npos);
  // Without answers there is no retention to average, so that part of the line is dropped instead
  // of showing 0%.
  EXPECT_EQ(DueText({}, {1}, kNow, Fsrs()),
            "Myolex study schedule: 0 of 1 questions answered\n"
            "Lower Extremity O&I: 0 of 1 answered\n");
}

TEST(StudyDue, TheSummaryLineCountsTheAreasNextSevenDays) {
  // The seven figures after today run from tomorrow to day seven: #5 is the 1 in third place and
  // #3 the 1 in seventh. #160 is due as well, but belongs to another area.
  EXPECT_EQ(DueLine(kAnswered, QuizAreas()[0], kNow),
            "Due in the next 7 days, Lower Extremity O&I: 2 today, then 0 0 1 0 0 0 1\n");
  // Unlike the chart, this line writes out its zeros even for an area with no answers.
  EXPECT_EQ(DueLine(kAnswered, QuizAreas()[1], kNow),
            "Due in the next 7 days, Upper Extremity O&I: 0 today, then 0 0 0 0 0 0 0\n");
}

}  // namespace
}  // namespace myolex::study
