// The quiz's state: the score's memory, the turn's marked answer.
#include "quiz/state.h"

#include <algorithm>
#include <utility>

namespace myolex {

SpeedClass SpeedClassOf(int cpuCode) {
  if (cpuCode <= 4) return SpeedClass::kSlow;    // 8088, 8086, V20, V30, 80188
  if (cpuCode <= 6) return SpeedClass::kMedium;  // 80186, 80286
  return SpeedClass::kFast;
}

// The memory is made as the test's questions are retrieved (entries not yet made read as
// empty): a test of a few questions does not hold kMissedMemorySize entries.
RunScore::RunScore() : missedNumbers_(1), missedAnswers_(1) {}

RunScore RunScore::WithCounts(std::int64_t correct, std::int64_t asked, std::int64_t serial) {
  RunScore score;
  score.correct_ = correct;
  score.asked_ = asked;
  score.serial_ = serial;
  return score;
}

std::string RunScore::MissedNumberOf(std::int64_t serial) const {
  return serial > base_ && Slot(serial) < missedNumbers_.size() ? missedNumbers_[Slot(serial)]
                                                                : std::string();
}

std::string RunScore::MissedAnswerOf(std::int64_t serial) const {
  return serial > base_ && Slot(serial) < missedAnswers_.size() ? missedAnswers_[Slot(serial)]
                                                                : std::string();
}

void RunScore::StartTest() {
  base_ = serial_;
  for (auto* memory : {&missedNumbers_, &missedAnswers_}) {
    memory->assign(1, std::string());
    memory->shrink_to_fit();
  }
}

void RunScore::Retrieved() {
  asked_ += 1;
  serial_ += 1;
}

void RunScore::Reserve(std::int64_t serial) {
  const auto needed = Slot(serial) + 1;
  if (missedNumbers_.size() < needed) {
    // Grow by half again, so that a long run costs few reallocations.
    const std::size_t size = std::max(needed, missedNumbers_.size() * 3 / 2 + 16);
    missedNumbers_.resize(size);
    missedAnswers_.resize(size);
  }
}

std::optional<std::string> RunScore::RepeatOf(std::string_view qnum) {
  Reserve(serial_);
  std::optional<std::string> earlier;
  // Serials before the current test have empty entries: the search starts after them.
  for (std::int64_t i = base_ + 1; i <= serial_; ++i) {
    if (missedNumbers_[Slot(i)] == qnum && !lastAnswerCorrect_) {
      repeatPending_ = true;
      const std::string& answer = missedAnswers_[Slot(i)];
      earlier = answer.empty() ? std::string() : answer.substr(answer.size() - 1);
    }
  }
  missedNumbers_[Slot(serial_)] = std::string(qnum);
  return earlier;
}

bool RunScore::TakeRepeatNotice() {
  repeatPending_ = false;
  if (skippedLast_) {
    skippedLast_ = false;  // a skip silences one notice, however much later it comes
    return false;
  }
  return true;
}

void RunScore::Skipped() {
  asked_ -= 1;
  skippedLast_ = true;
  Reserve(serial_);
  missedNumbers_[Slot(serial_)].clear();
  missedAnswers_[Slot(serial_)].clear();
}

void RunScore::Judged(bool right) {
  lastAnswerCorrect_ = right;
  if (right) correct_ += 1;
}

void RunScore::Answered(char digit) {
  Reserve(serial_);
  if (lastAnswerCorrect_) {
    missedNumbers_[Slot(serial_)].clear();
    missedAnswers_[Slot(serial_)].clear();
  } else {
    missedAnswers_[Slot(serial_)] = missedNumbers_[Slot(serial_)] + digit;
  }
}

CurrentTurn CurrentTurn::Of(QuestionRecord record) {
  CurrentTurn turn;
  for (int k = 0; k < 5; ++k) {
    std::string& answer = record.answers[static_cast<std::size_t>(k)];
    if (answer.empty() || answer[0] != '*') continue;
    turn.correctChoice = k + 1;
    turn.correctText = answer;
    const std::size_t first = answer.find_first_not_of(' ', 1);
    answer = first == std::string::npos ? std::string() : answer.substr(first);
    answer.resize(kAnswerWidth, ' ');
  }
  turn.record = std::move(record);
  return turn;
}

}  // namespace myolex
