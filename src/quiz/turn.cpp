// The question turn: drawing a question of the area, showing it and reading the answer.
#include <array>
#include <cmath>
#include <string>
#include <utility>

#include "quiz/quiz.h"

namespace myolex {

LoopExit Quiz::QuestionLoop() {
  // A fresh turn starts on a cleared screen; a skip draws the next question over this one.
  for (bool fresh = true;;) {
    if (fresh) {
      // A bank that changed and cannot be read now is looked at again at the main menu.
      if (store_.Unreadable()) return LoopExit::kMainMenu;
      // Only an empty table leaves the store at its end here. The score says so; Esc there
      // ends the program, any other key leads back to the main menu.
      if (store_.EndOfTable()) {
        ScoreStep(0);
        return LoopExit::kMainMenu;
      }
      console_.ClearScreen();
    }
    if (mode_.TestOver()) {
      // The test mode ended the test: its score, then the area dialog, on a clear screen.
      if (!fresh) console_.ClearScreen();
      TestOverNotice();
      return LoopExit::kTestDone;
    }
    if (!DrawQuestion()) return store_.Unreadable() ? LoopExit::kMainMenu : EmptyAreaNotice();
    ShowTurn();
    const TurnEnd end = AskAnswer();
    if (end == TurnEnd::kLeft) return LoopExit::kMainMenu;
    fresh = end == TurnEnd::kJudged;
  }
}

void Quiz::ShowTurn() {
  RetrieveQuestion();
  CheckMissed();
  TakeMarkOff();
  ShowQuestion();
  RepeatNotice();
}

Quiz::TurnEnd Quiz::AskAnswer() {
  for (;;) {
    const std::string& answer = PromptKey(PromptMode::kQuestion);
    if (answer == "S") {
      // Skip: not counted, forgotten; the next question overwrites this one in place.
      score_.Skipped();
      return TurnEnd::kSkipped;
    }
    if (answer == "\x1B") return TurnEnd::kLeft;
    if (answer.size() == 1 && answer[0] >= '1' && answer[0] <= '5') {
      Judge(answer[0]);
      return TurnEnd::kJudged;
    }
  }
}

bool Quiz::DrawQuestion() {
  if (range_.Size() <= 0) return false;
  return mode_.DrawQuestion(range_, [this](int number) {
    store_.SeekEqual("#" + std::to_string(number));
    if (!store_.EndOfTable()) return Sought::kFound;
    return store_.Unreadable() ? Sought::kUnreadable : Sought::kMissing;
  });
}

void Quiz::RetrieveQuestion() {
  store_.Retrieve(turn_.record);
  score_.Retrieved();
}

void Quiz::TakeMarkOff() {
  // A question that marks no answer leaves nothing to show as correct. The earlier answer was
  // found for this question just before; the verdict is the last one until the next judging.
  CurrentTurn next = CurrentTurn::Of(std::move(turn_.record));
  next.earlierAnswer = std::move(turn_.earlierAnswer);
  next.verdict = std::move(turn_.verdict);
  turn_ = std::move(next);
  ArrangeAnswers();
}

void Quiz::ArrangeAnswers() {
  // Place k shows the stored answer StoredOf(k). What the user reads and presses is in places:
  // the marked answer is told by its place; the answer judged is kept by its number in the bank.
  turn_.order = mode_.OrderAnswers();
  const std::array<std::string, 5> stored = turn_.record.answers;
  for (int k = 1; k <= 5; ++k) {
    turn_.record.answers[static_cast<std::size_t>(k - 1)] =
        stored[static_cast<std::size_t>(turn_.order.StoredOf(k) - 1)];
  }
  turn_.correctChoice = turn_.order.PlaceOf(turn_.correctChoice);
}

void Quiz::ShowQuestion() {
  const Palette& p = profile_.palette;
  const bool colour = profile_.display == DisplayKind::kColour;
  auto show = [&](int row, std::string_view text) {
    if (colour) {
      console_.SetColours(static_cast<int>(std::floor(6 * console_.NextRandom())) + 10, p.black);
    }
    PrintAt(row, 1, text);
  };
  show(1, "Question Number: " + turn_.record.number);
  show(3, turn_.record.question);
  for (int k = 0; k < 5; ++k) show(7 + 3 * k, turn_.record.answers[static_cast<std::size_t>(k)]);
  turn_.shownAt = console_.backend().Monotonic();
}

const std::string& Quiz::PromptKey(PromptMode mode) {
  switch (mode) {
    case PromptMode::kQuestion:
      PrintAt(1, 45, "Press \"S\"To Skip this Question");
      PrintAt(23, 25, "Which is the Correct Answer ?");
      break;
    case PromptMode::kContinue:
      PrintAt(23, 10, "You may Exit the Program at any time by pressing the ESC key.");
      PrintAt(24, 22, "Press Space Bar to Continue With Program.");
      break;
    case PromptMode::kInstructions:
      break;  // the page shows its own keys
  }
  PrintAt(25, 32, "Tarnwick Software");
  PrintAt(25, 3, "Date:");
  PrintAt(25, 9, todayText_);
  lastKey_.clear();
  while (lastKey_.empty()) {
    std::string clock = ClockText(" Am", " Pm");
    if (clock.size() < 12) clock.append(12 - clock.size(), ' ');
    PrintAt(25, 61, "Time:");
    PrintAt(25, 66, clock);
    lastKey_ = UpperKey(console_.PollKey());
  }
  return lastKey_;
}

}  // namespace myolex
