// Judging and score: the verdict, the score window, the missed-question memory, the repeat notice.
#include <cmath>
#include <string>

#include "bank/note.h"
#include "quiz/quiz.h"

namespace myolex {

const std::array<std::string_view, 10> PraiseTexts = {
    "That is Correct.",    "Correct!",       "Very Good!",
    "That's Right.",       "Ok!  Good!",     "Very Nice.",
    "Well, That's Right!", "Good Choice!!!", "Fantastic! Marvelous!",
    "Lucky Guess?"};

const std::array<std::string_view, 10> ConsolationTexts = {
    "So Sorry! That's Incorrect.",      "Wronggg!",
    "No, That is NOT Correct.",         "Better Luck Next Time.",
    "I'm Afraid that is Incorrect.",    "I Don't Think So...",
    "Keep Trying. You WILL do better.", "Sorry! Keep Trying Though.",
    "No, That's Not Right Either.",     "Sorry, That Answer is Incorrect."};

namespace {

// The verdict and score windows: bright white on brown inside a frame of bright white on back.
WindowOptions ScoreWindow(const Palette& p, int back) {
  return {.colours = {.textFore = p.brightWhite,
                      .textBack = p.brown,
                      .frameFore = p.brightWhite,
                      .frameBack = back,
                      .highlightFore = p.brightWhite}};
}

}  // namespace

std::int64_t ScorePercentage(const RunScore& score) {
  return score.Asked() > 0 ? 100 * score.Correct() / score.Asked() : 0;
}

void Quiz::CheckMissed() {
  if (auto earlier = score_.RepeatOf(turn_.record.number)) turn_.earlierAnswer = *earlier;
}

void Quiz::RepeatNotice() {
  if (!score_.RepeatPending()) return;
  const Palette& p = profile_.palette;
  if (score_.TakeRepeatNotice()) {
    // The memory holds the answer by its number in the bank; the notice names its place now.
    std::string earlier = turn_.earlierAnswer;
    if (earlier.size() == 1 && earlier[0] >= '1' && earlier[0] <= '5') {
      earlier[0] = static_cast<char>('0' + turn_.order.PlaceOf(earlier[0] - '0'));
    }
    ShowNotice(
        "This is a Repeat of a Previously Asked Question.|"
        "Your earlier response to this question was: " +
        earlier +
        "   |"
        "and was INCORRECT. Try another Choice.          |"
        "|"
        "Space Bar, Esc or Enter Keys to Continue");
  }
  console_.SetColours(p.brightWhite, p.black);
}

void Quiz::Judge(char digit) {
  const Palette& p = profile_.palette;
  const auto r = static_cast<std::size_t>(std::floor(10 * console_.NextRandom()));
  // A question that marks no answer has no correct choice: every answer is wrong.
  const bool right = turn_.correctChoice != 0 && '0' + turn_.correctChoice == digit;
  turn_.verdict = std::string(right ? PraiseTexts[r] : ConsolationTexts[r]);
  if (!turn_.correctText.empty()) {
    const std::size_t end = turn_.correctText.find_last_not_of(' ');
    PrintAt(turn_.CorrectRow(), 1,
            turn_.correctText.substr(0, end == std::string::npos ? 0 : end + 1));
  }
  if (right) {
    windows_.OpenWindow(1, {.top = 7, .left = 45, .bottom = 7, .right = 68},
                        ScoreWindow(p, p.brown));
    PrintAt(7, 47, turn_.verdict);
    console_.SetColours(p.brightWhite, p.black);
  } else {
    windows_.OpenWindow(1, {.top = 7, .left = 41, .bottom = 7, .right = 73}, ScoreWindow(p, p.red));
    PrintAt(7, 42, turn_.verdict);
  }
  score_.Judged(right);
  // The answer by its number in the bank, as the test mode and the report are told it and the
  // memory keeps it.
  const int chosen = turn_.order.StoredOf(digit - '0');
  const double seconds =
      static_cast<double>(console_.backend().Monotonic() - turn_.shownAt) / 1'000'000'000.0;
  const JudgedAnswer answer{.number = QuestionNumberOf(turn_.record.number).value_or(0),
                            .chosen = chosen,
                            .key = turn_.order.StoredOf(turn_.correctChoice),
                            .right = right,
                            .seconds = seconds,
                            .percentage = ScorePercentage(score_),
                            .asked = score_.Asked()};
  if (report_) report_->Judged(answer);
  mode_.Judged(answer);
  ScoreStep(static_cast<char>('0' + chosen));
}

void Quiz::ScoreStep(char answered) {
  const Palette& p = profile_.palette;
  windows_.OpenWindow(2, {.top = 3, .left = 40, .bottom = 3, .right = 73}, ScoreWindow(p, p.blue));
  if (score_.Asked() > 0) {
    PrintAt(3, 42,
            "SCORE: " + Console::NumberText(static_cast<double>(ScorePercentage(score_))) +
                "% OF " + Console::NumberText(static_cast<double>(score_.Asked())) + " QUESTIONS.");
  } else {
    // Only an empty table gets here with nothing asked: there is no percentage to show.
    PrintAt(3, 42, "SCORE: NO QUESTIONS IN DATABASE.");
  }
  console_.SetColours(p.brightWhite, p.black);
  if (answered != 0) ShowAfterScore();
  PromptKey(PromptMode::kContinue);
  if (answered != 0) score_.Answered(answered);
  windows_.CloseWindow(1);
  windows_.CloseWindow(2);
  if (lastKey_ == "\x1B") ShowEndScreen();
}

void Quiz::ShowAfterScore() {
  // On rows 21-22, free below the last answer and above the prompt's hints; the next question's
  // cleared screen takes it away.
  const std::string text = mode_.AfterScore(store_, turn_.record.number);
  const std::vector<std::string_view> rows = WrapNote(text);
  for (std::size_t k = 0; k < rows.size() && k < static_cast<std::size_t>(kNoteRows); ++k) {
    PrintAt(kNoteRow + static_cast<int>(k), 1, rows[k]);
  }
}

}  // namespace myolex
