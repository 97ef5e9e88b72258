// What is due when: the FSRS schedule of a bank's questions that orders a study draw, and the
// reports of it ("myolex --history --due", its CSV, and the summary's line of the next seven
// days).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "study/fsrs.h"
#include "study/study.h"

namespace myolex::study {

// Each question's memory, and the order of a study draw, at one time.
class Schedule {
 public:
  // answers: one bank's answers, oldest first, replayed (a right answer the rating Good, a wrong
  // one Again); now: the time the order is for.
  Schedule(const std::vector<AnswerRecord>& answers, std::int64_t now, const Fsrs& fsrs = Fsrs());
  // The same schedule from the memory the history keeps (History::Memory()): quicker at start-up.
  static Schedule FromMemory(const std::vector<QuestionMemory>& memory, std::int64_t now,
                             const Fsrs& fsrs = Fsrs());
  // The question's memory (reviews 0 for a question never answered).
  const MemoryState& Memory(const std::string& questionId) const;
  // Whether the question has been answered and is due on or before today (UTC).
  bool Due(const std::string& questionId) const;
  // The numbers in the order of a study draw: first the questions due, the lowest predicted
  // chance of recall first, then those never answered, then the rest, soonest due first. Ties
  // are broken by a shuffle from seed.
  std::vector<int> Order(const std::vector<std::pair<int, std::string>>& numbersAndIds,
                         std::uint64_t seed) const;

 private:
  Schedule(std::int64_t now, const Fsrs& fsrs) : now_(now), fsrs_(fsrs) {}
  std::unordered_map<std::string, MemoryState> states_;
  std::int64_t now_;
  Fsrs fsrs_;
};

// One question of a bank that has been answered, for the reports.
struct DueQuestion {
  int number = 0;
  std::string questionId;
  MemoryState state;
};

// Questions due today (or before: overdue ones are due today) and on each of the next seven
// (UTC) days, of the numbers low..high.
using DueDays = std::array<int, 8>;
DueDays DueByDay(const std::vector<DueQuestion>& answered, int low, int high, std::int64_t now);

// "myolex --history --due --csv": a header row, then one row per question answered, in the
// order given (by number, as a bank's are read):
// number,question_id,reviews,lapses,stability,difficulty,last_review,due (times in ISO 8601
// UTC, stability in days and difficulty in full precision: each reads back as the same double).
std::string DueCsv(const std::vector<DueQuestion>& answered);
// "myolex --history --due": per area of QuizAreas(), how many of its questions have been
// answered, the mean predicted chance of recall now, and the questions due today and on each
// of the next seven days as a bar chart. bankNumbers: the numbers of the bank's questions.
std::string DueText(const std::vector<DueQuestion>& answered, const std::vector<int>& bankNumbers,
                    std::int64_t now, const Fsrs& fsrs, Charset charset = Charset::kUtf8);
// The summary's line for one area: "Due in the next 7 days, AREA: 12 today, then 3 0 5 1 0 2 0".
std::string DueLine(const std::vector<DueQuestion>& answered, const StudyArea& area,
                    std::int64_t now);

}  // namespace myolex::study
