// The study mode: the history's order of the draw, the shuffle, the answers kept.
#include "study/session.h"

#include <algorithm>
#include <chrono>
#include <unordered_map>

#include "study/memory.h"

namespace myolex {

AnswerOrder AnswerShuffle::Next() {
  // Fisher-Yates: place k takes one of the answers not yet placed, each equally likely.
  std::array<int, 5> order{1, 2, 3, 4, 5};
  for (std::size_t k = 4; k > 0; --k) {
    std::uniform_int_distribution<std::size_t> pick(0, k);
    std::swap(order[k], order[pick(random_)]);
  }
  return AnswerOrder(order);
}

namespace {

std::int64_t SystemNow() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

}  // namespace

StudySession::StudySession(StudySettings settings)
    : settings_(std::move(settings)), shuffle_(settings_.seed), ties_(settings_.seed ^ 0x5eed) {
  if (!settings_.unixNow) settings_.unixNow = SystemNow;
}

BankQuestions ReadBankQuestions(QuestionStore& store, study::QuestionTexts* texts) {
  BankQuestions bank;
  // The identity takes the rows in its order: while they come in that order (the usual case)
  // they are hashed as they come; else only the keys are sorted and the rows read again.
  struct Key {
    std::string qnum;
    std::int64_t rowid;
  };
  std::vector<Key> keys;
  study::Sha256 hash;
  bool inOrder = true;
  store.EachStoredRow([&](std::int64_t rowid, const StoredRow& row) {
    const auto number = QuestionNumberOf(row[0]);
    if (!number) return;
    bank.ids.push_back(study::QuestionIdentity(row));
    if (bank.byNumber.emplace(*number, bank.ids.back()).second && texts) {
      texts->emplace(*number, row[1]);
    }
    if (inOrder && !keys.empty() && study::BeforeInIdentity(row[0], keys.back().qnum)) {
      inOrder = false;
    }
    if (inOrder) study::AddIdentityRow(hash, row);
    keys.push_back({row[0], rowid});
  });
  if (!inOrder) {
    std::stable_sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
      return study::BeforeInIdentity(a.qnum, b.qnum);
    });
    std::vector<std::int64_t> rowids;
    rowids.reserve(keys.size());
    for (const Key& key : keys) rowids.push_back(key.rowid);
    keys = {};
    hash = study::Sha256();
    store.EachStoredRowOf(rowids,
                          [&hash](const StoredRow& row) { study::AddIdentityRow(hash, row); });
  }
  bank.bankId = hash.Hex();
  return bank;
}

std::string WriteHistoryReport(const std::string& bankPath, const std::string& historyPath,
                               bool csv, study::Charset charset,
                               const study::HistoryCsvWriter::Write& write) {
  QuestionStore store;
  store.Open(bankPath, "AnatDat");
  study::QuestionTexts texts;
  const BankQuestions bank = ReadBankQuestions(store, &texts);
  store.CloseAll();
  const std::string& bankId = bank.bankId;
  // The answers to these questions, whatever bank they were asked from.
  const study::History history = study::History::OpenForReading(bankId, historyPath, bank.ids);
  if (!history.Problem().empty()) return history.Problem();
  bool read = true;
  if (csv) {
    study::HistoryCsvWriter writer(bankId, texts, write);
    read = history.EachAnswer([&writer](const study::AnswerRecord& a) { writer.Add(a); });
    writer.Finish();
  } else {
    const study::HistoryTally tally = history.Tally(0, &read);
    write(study::HistoryTextFrom(tally, texts, charset));
  }
  // A file damaged past its first pages: what was read has been written.
  return read ? std::string()
              : "The study history could not be read: " + history.Path() +
                    " could not be read to its end.";
}

HistoryReportText HistoryReport(const std::string& bankPath, const std::string& historyPath,
                                bool csv, study::Charset charset) {
  HistoryReportText report;
  report.problem =
      WriteHistoryReport(bankPath, historyPath, csv, charset, [&report](std::string_view piece) {
        report.text.append(piece);
        return true;
      });
  return report;
}

namespace {

// The questions of byNumber that have a memory, with it.
std::vector<study::DueQuestion> AnsweredOf(const std::map<int, std::string>& byNumber,
                                           const study::Schedule& schedule) {
  std::vector<study::DueQuestion> answered;
  for (const auto& [number, id] : byNumber) {
    const study::MemoryState& state = schedule.Memory(id);
    if (state.reviews > 0) answered.push_back({number, id, state});
  }
  return answered;
}

}  // namespace

std::string WriteDueReport(const std::string& bankPath, const std::string& historyPath, bool csv,
                           study::Charset charset, std::int64_t now,
                           const study::HistoryCsvWriter::Write& write) {
  QuestionStore store;
  store.Open(bankPath, "AnatDat");
  const BankQuestions bank = ReadBankQuestions(store);
  store.CloseAll();
  const study::History history = study::History::OpenForReading(bank.bankId, historyPath, bank.ids);
  if (!history.Problem().empty()) return history.Problem();
  if (now == 0) now = SystemNow();
  const study::Fsrs fsrs;
  const auto answered =
      AnsweredOf(bank.byNumber, study::Schedule::FromMemory(history.Memory(), now, fsrs));
  if (csv) {
    write(study::DueCsv(answered));
  } else {
    std::vector<int> numbers;
    for (const auto& entry : bank.byNumber) numbers.push_back(entry.first);
    write(study::DueText(answered, numbers, now, fsrs, charset));
  }
  return "";
}

void StudySession::BankRead(QuestionStore& store, const std::string& bankPath) {
  BankQuestions bank = ReadBankQuestions(store);
  bankPath_ = bankPath;
  ids_ = std::move(bank.byNumber);
  // The same questions read again (a bank rebuilt from the same sheet): the run goes on as it was.
  if (history_ && history_->BankId() == bank.bankId) return;
  // Told the questions' identities, the history keeps the answers to every question not
  // changed, whatever bank it was asked from; a changed question starts afresh.
  history_.emplace(study::History::Open(bank.bankId, settings_.historyPath, bank.ids));
  history_->UseRetention(settings_.retention);
  if (historyOpened_) historyOpened_();
}

void StudySession::StartTest(int low, int high) {
  low_ = low;
  high_ = high;
  judgedInTest_ = 0;
  rightInTest_ = 0;
  DrawUpRound();
}

void StudySession::DrawUpRound() {
  std::vector<std::pair<int, std::string>> numbersAndIds;
  for (auto it = ids_.lower_bound(low_); it != ids_.end() && it->first <= high_; ++it) {
    numbersAndIds.emplace_back(it->first, it->second);
  }
  order_ = CurrentSchedule(settings_.unixNow()).Order(numbersAndIds, ties_());
  next_ = 0;
}

bool StudySession::DrawQuestion(TestRange& range, const Seek& seek) {
  for (int misses = 0; misses <= 2 * range.Size();) {
    const std::optional<int> number = NextNumber();
    if (!number) return false;
    switch (seek(*number)) {
      case Sought::kFound:
        return true;
      case Sought::kUnreadable:
        return false;
      case Sought::kMissing:
        ++misses;
        break;
    }
  }
  return false;
}

study::Schedule StudySession::CurrentSchedule(std::int64_t now) const {
  // The memory the history keeps (this run's answers among them); a history that fails gives
  // the schedule of this run's answers alone.
  const bool kept = history_ && history_->Problem().empty();
  const study::Fsrs fsrs(settings_.retention);
  if (settings_.carried.empty()) {
    return kept ? study::Schedule::FromMemory(history_->Memory(), now, fsrs)
                : study::Schedule(runAnswers_, now, fsrs);
  }
  // A carried memory stands for the question's answers before this run, moved on by this run's
  // answers (and, when the history fails, so is every memory); the history's own memory stands
  // for the others.
  std::unordered_map<std::string, study::MemoryState> carried;
  for (const CarriedMemory& c : settings_.carried) {
    const auto id = ids_.find(c.number);
    if (id != ids_.end()) carried[id->second] = c.state;
  }
  for (const study::AnswerRecord& a : runAnswers_) {
    const auto it = carried.find(a.questionId);
    if (kept && it == carried.end()) continue;
    study::MemoryState& state = it != carried.end() ? it->second : carried[a.questionId];
    state = fsrs.Review(state, a.right ? study::Rating::kGood : study::Rating::kAgain, a.unixTime);
  }
  std::vector<study::QuestionMemory> memory;
  if (kept) {
    for (study::QuestionMemory& own : history_->Memory()) {
      if (!carried.contains(own.questionId)) memory.push_back(std::move(own));
    }
  }
  for (const auto& [id, state] : carried) memory.push_back({id, state});
  return study::Schedule::FromMemory(memory, now, fsrs);
}

std::optional<int> StudySession::NextNumber() {
  if (next_ == order_.size()) DrawUpRound();
  if (order_.empty()) return std::nullopt;
  return order_[next_++];
}

bool StudySession::TestOver() const {
  return settings_.questionsPerTest > 0 && judgedInTest_ >= settings_.questionsPerTest;
}

std::string StudySession::TestScoreText() const {
  const int percent =
      judgedInTest_ == 0 ? 0 : (200 * rightInTest_ + judgedInTest_) / (2 * judgedInTest_);
  return std::to_string(rightInTest_) + " of " + std::to_string(judgedInTest_) + " right (" +
         std::to_string(percent) + "%)";
}

void StudySession::Judged(const JudgedAnswer& judged) {
  const auto id = ids_.find(judged.number);
  const study::AnswerRecord answer{.unixTime = settings_.unixNow(),
                                   .number = judged.number,
                                   .questionId = id == ids_.end() ? std::string() : id->second,
                                   .choice = judged.chosen,
                                   .right = judged.right,
                                   .seconds = judged.seconds};
  if (history_) history_->Record(answer);
  runAnswers_.push_back(answer);
  // Told once the answer is among this run's, so that LastJudgedMemory() has it.
  if (history_ && answerKept_) answerKept_();
  judgedInTest_ += 1;
  rightInTest_ += judged.right ? 1 : 0;
}

std::string StudySession::AfterScore(QuestionStore& store, const std::string& qnum) {
  return store.Note(qnum);
}

std::vector<study::DueQuestion> StudySession::Answered() const {
  return AnsweredOf(ids_, CurrentSchedule(settings_.unixNow()));
}

std::optional<study::DueQuestion> StudySession::LastJudgedMemory() const {
  if (runAnswers_.empty()) return std::nullopt;
  const study::AnswerRecord& last = runAnswers_.back();
  return study::DueQuestion{last.number, last.questionId,
                            CurrentSchedule(last.unixTime).Memory(last.questionId)};
}

std::string StudySession::SummaryText(study::Charset charset) const {
  // What is due in each area studied in this run.
  std::string due;
  if (!runAnswers_.empty()) {
    const std::vector<study::DueQuestion> answered = Answered();
    const std::int64_t now = settings_.unixNow();
    for (const study::StudyArea& area : study::QuizAreas()) {
      const bool studied = std::any_of(runAnswers_.begin(), runAnswers_.end(), [&](const auto& a) {
        return a.number >= area.low && a.number <= area.high;
      });
      if (studied) due += study::DueLine(answered, area, now);
    }
  }
  if (!history_) return study::SummaryText(runAnswers_, {}, 0, {}, charset) + due;
  const study::HistoryTally others = history_->Tally(history_->Run());
  // The texts of the questions shown, read from the bank again: each one only while it is the
  // question the answers were given to.
  std::map<int, const std::string*> wanted;
  for (const int number : study::MissedMostOften(runAnswers_, others)) {
    if (const auto id = ids_.find(number); id != ids_.end()) wanted.emplace(number, &id->second);
  }
  study::QuestionTexts texts;
  if (!wanted.empty()) {
    try {
      QuestionStore store;
      store.Open(bankPath_, "AnatDat");
      store.EachStoredRow([&](std::int64_t, const StoredRow& row) {
        const auto number = QuestionNumberOf(row[0]);
        if (!number) return;
        const auto it = wanted.find(*number);
        if (it != wanted.end() && !texts.contains(*number) &&
            study::QuestionIdentity(row) == *it->second) {
          texts.emplace(*number, row[1]);
        }
      });
    } catch (const StoreError&) {
      // A bank that cannot be read now: the questions show as no longer in it.
    }
  }
  return study::SummaryTextFrom(runAnswers_, others, history_->Run(), texts, charset) + due;
}

std::string StudySession::Problem() const {
  return history_ ? history_->Problem() : std::string();
}

}  // namespace myolex
