// The study mode of a run (--study): the answers kept in the history as they are judged, the
// draw in the order the history's schedule gives, the answers shuffled for every showing, and
// the length of a test.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bank/store.h"
#include "study/memory.h"
#include "study/study.h"
#include "testmode/testmode.h"

namespace myolex {

// Draws answer orders: each of the 120 orders equally likely, the same sequence for a seed.
class AnswerShuffle {
 public:
  explicit AnswerShuffle(std::uint64_t seed) : random_(seed) {}
  AnswerOrder Next();

 private:
  std::mt19937_64 random_;
};

// A question's memory brought from elsewhere: the learning platform keeps the schedule of a
// student who studies in another browser next time.
struct CarriedMemory {
  int number = 0;  // the question's number
  study::MemoryState state;
};

// What a study run is asked to do.
struct StudySettings {
  std::string historyPath;   // "" for the usual place under $XDG_STATE_HOME
  int questionsPerTest = 0;  // a test ends after this many judged answers; 0: no limit
  std::uint64_t seed = 0;    // the seed of the draw's ties and of the shuffle
  // The desired chance of recall when a question comes due (--retention).
  double retention = study::Fsrs::kDefaultRetention;
  // The time of day as Unix seconds (the schedule's "now" and each answer's time).
  std::function<std::int64_t()> unixNow;
  // Memory to start from: a carried question's memory stands for its answers before this run,
  // moved on by this run's answers, in place of the memory the history keeps for it.
  std::vector<CarriedMemory> carried{};
};

// The study mode of one run, over the history of the bank the quiz reads: the test mode of its
// tests. Invariants: next_ <= order_.size(); every number of order_ has an entry in ids_.
class StudySession : public TestMode {
 public:
  explicit StudySession(StudySettings settings);

  // The bank was read (at start-up, or again after it changed): its questions' identities are
  // taken and the history of those questions is opened (kept when the bank's identity is the
  // same); a question changed since its answers has none, the others keep theirs.
  // store is the bank just opened or refreshed, read here a row at a time (no row is kept);
  // bankPath its file, read again for the summary's question texts.
  void BankRead(QuestionStore& store, const std::string& bankPath) override;
  // A test of the question numbers low..high starts: its first round is drawn up.
  void StartTest(int low, int high) override;
  // True once the test has had as many judged answers as a test may have.
  bool TestOver() const override;
  // The draw: the numbers NextNumber gives, in the schedule's order. They are those of the bank
  // as it was read: one the store no longer finds is passed over, and after two rounds of such
  // numbers the area counts as empty.
  bool DrawQuestion(TestRange& range, const Seek& seek) override;
  // The next number of the test to ask, each question of the area once in a round, in the
  // schedule's order; when a round is used up, the next one is drawn up from the answers given
  // since. None only when the area holds no question.
  std::optional<int> NextNumber();
  // A new order for every showing.
  AnswerOrder OrderAnswers() override { return shuffle_.Next(); }
  // The answer is kept in the history at once.
  void Judged(const JudgedAnswer& answer) override;
  // The question's note.
  std::string AfterScore(QuestionStore& store, const std::string& qnum) override;
  // The test's score so far: "3 of 5 right (60%)", the percentage rounded as the summary's.
  std::string TestScoreText() const override;
  // kept is called after each judged answer has been kept in the history (the browser edition
  // copies the history to the browser's storage then); none at first.
  void OnAnswerKept(std::function<void()> kept) { answerKept_ = std::move(kept); }
  // opened is called each time the bank's history has been opened, before the first question
  // it serves (the browser edition shows Problem() then, and whether HistoryKept()); none at first.
  void OnHistoryOpened(std::function<void()> opened) { historyOpened_ = std::move(opened); }
  // Whether this run's answers are being kept in the history.
  bool HistoryKept() const { return history_ && history_->Keeping(); }

  // This run's answers, oldest first.
  const std::vector<study::AnswerRecord>& RunAnswers() const { return runAnswers_; }
  // The memory of the question of the last answer judged, after it (none before the first): what
  // a page that carries the schedule elsewhere keeps.
  std::optional<study::DueQuestion> LastJudgedMemory() const;
  // The text printed in the shell when the program has ended (in charset), and the one line of
  // a problem with the history (empty when none).
  std::string SummaryText(study::Charset charset = study::Charset::kUtf8) const;
  std::string Problem() const;

 private:
  // Draws up the next round of the test's range: the one place that decides the order study
  // mode asks in (the history's schedule, its ties broken by ties_).
  void DrawUpRound();
  // The bank's questions answered so far (in the history, else in this run), with their memory.
  std::vector<study::DueQuestion> Answered() const;
  // The schedule now: the history's (or, when it fails, this run's answers'), the carried
  // memory in place of the history's for their questions.
  study::Schedule CurrentSchedule(std::int64_t now) const;

  StudySettings settings_;
  AnswerShuffle shuffle_;
  std::mt19937_64 ties_;
  std::optional<study::History> history_;
  std::string bankPath_;
  std::map<int, std::string> ids_;  // question number -> the question's identity
  std::vector<study::AnswerRecord> runAnswers_;
  std::function<void()> answerKept_;
  std::function<void()> historyOpened_;
  int low_ = 0;
  int high_ = -1;
  std::vector<int> order_;
  std::size_t next_ = 0;
  int judgedInTest_ = 0;
  int rightInTest_ = 0;
};

// What study mode takes of a bank, read a row at a time: its identity, and the identities of the
// rows a quiz can draw (those whose QNUM is "#" and a number).
struct BankQuestions {
  std::string bankId;
  std::vector<std::string> ids;         // of every such row, in table order
  std::map<int, std::string> byNumber;  // of the first row of each number (the one a seek finds)
};
// texts (when given) takes the question text of the first row of each number.
BankQuestions ReadBankQuestions(QuestionStore& store, study::QuestionTexts* texts = nullptr);

// "myolex --history" for the bank at bankPath (CSV with csv; else in charset), read from the
// history at historyPath ("" for the usual place), which it never creates. The text goes to
// write, the CSV a piece at a time as the answers are read (memory stays the same however long
// the history), unless the history cannot be read. Returns the one line of a history that
// could not be read ("" when none). Throws StoreError when the bank fails.
std::string WriteHistoryReport(const std::string& bankPath, const std::string& historyPath,
                               bool csv, study::Charset charset,
                               const study::HistoryCsvWriter::Write& write);
// "myolex --history --due" (the CSV of every question answered with csv; else in charset) for
// the bank at bankPath, from the history at historyPath as above, at the time now (0: the
// system's clock). Returns the one line of a history that could not be read ("" when none).
// Throws StoreError when the bank fails.
std::string WriteDueReport(const std::string& bankPath, const std::string& historyPath, bool csv,
                           study::Charset charset, std::int64_t now,
                           const study::HistoryCsvWriter::Write& write);
// The same in one string.
struct HistoryReportText {
  std::string text;
  std::string problem;
};
HistoryReportText HistoryReport(const std::string& bankPath, const std::string& historyPath,
                                bool csv, study::Charset charset = study::Charset::kUtf8);

}  // namespace myolex
