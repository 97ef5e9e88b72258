// Judging and score: the verdict, the score window, the missed-question memory, the repeat notice.
#include <cmath>
#include <string>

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

void Quiz::CheckMissed() {
  ReserveSerial(st.AskedSerial);
  const std::string& qnum = st.Record.QNUM;
  // Serials before the current test have empty entries: the search starts after them.
  for (std::int64_t i = st.MissedBase + 1; i <= st.AskedSerial; ++i) {
    if (st.MissedNumberAt(i) == qnum && !st.LastAnswerCorrect) {
      st.RepeatPending = true;
      const std::string& earlier = st.MissedAnswerAt(i);
      st.EarlierAnswer = earlier.empty() ? std::string() : earlier.substr(earlier.size() - 1);
    }
  }
  st.MissedNumberAt(st.AskedSerial) = qnum;
}

void Quiz::RepeatNotice() {
  if (!st.RepeatPending) return;
  const PaletteSlots& p = st.Palette;
  st.RepeatPending = false;
  if (st.SkippedLast) {
    st.SkippedLast = false;  // a skip silences one notice, however much later it comes
  } else {
    windows.ShowAlert(4,
                      "This is a Repeat of a Previously Asked Question.|"
                      "Your earlier response to this question was: " +
                          st.EarlierAnswer +
                          "   |"
                          "and was INCORRECT. Try another Choice.          |"
                          "|"
                          "Space Bar, Esc or Enter Keys to Continue",
                      9, 14, 15, 65, p.PaletteBrightWhite, p.PaletteBlue, "", "", "", "");
  }
  console.SetColours(p.PaletteBrightWhite, p.PaletteBlack);
}

void Quiz::Judge(char digit) {
  const PaletteSlots& p = st.Palette;
  const auto r = static_cast<std::size_t>(std::floor(10 * console.NextRandom()));
  // A question that marks no answer has an empty CorrectChoice: every answer is wrong.
  const bool right = !st.CorrectChoice.empty() && st.CorrectChoice[0] == digit;
  if (right) {
    st.Verdict = std::string(PraiseTexts[r]);
    st.LastAnswerCorrect = true;
  } else {
    st.Verdict = std::string(ConsolationTexts[r]);
    st.LastAnswerCorrect = false;
  }
  if (!st.CorrectText.empty()) {
    const std::size_t end = st.CorrectText.find_last_not_of(' ');
    PrintAt(st.CorrectRow, 1, st.CorrectText.substr(0, end == std::string::npos ? 0 : end + 1));
  }
  if (right) {
    windows.OpenWindow(1, 7, 45, 7, 68, p.PaletteBrightWhite, p.PaletteBrown, p.PaletteBrightWhite,
                       p.PaletteBrown, p.PaletteBrightWhite, 0, 0, 0, 0, 2, "");
    PrintAt(7, 47, st.Verdict);
    console.SetColours(p.PaletteBrightWhite, p.PaletteBlack);
    st.QuestionsCorrect += 1;
  } else {
    windows.OpenWindow(1, 7, 41, 7, 73, p.PaletteBrightWhite, p.PaletteBrown, p.PaletteBrightWhite,
                       p.PaletteRed, p.PaletteBrightWhite, 0, 0, 0, 0, 2, "");
    PrintAt(7, 42, st.Verdict);
  }
  ScoreStep(digit);
}

void Quiz::ScoreStep(char answered) {
  const PaletteSlots& p = st.Palette;
  windows.OpenWindow(2, 3, 40, 3, 73, p.PaletteBrightWhite, p.PaletteBrown, p.PaletteBrightWhite,
                     p.PaletteBlue, p.PaletteBrightWhite, 0, 0, 0, 0, 2, "");
  if (st.QuestionsAsked > 0) {
    const std::int64_t percentage = 100 * st.QuestionsCorrect / st.QuestionsAsked;
    PrintAt(3, 42,
            "SCORE: " + Console::NumberText(static_cast<double>(percentage)) + "% OF " +
                Console::NumberText(static_cast<double>(st.QuestionsAsked)) + " QUESTIONS.");
  } else {
    // Only an empty table gets here with nothing asked: there is no percentage to show.
    PrintAt(3, 42, "SCORE: NO QUESTIONS IN DATABASE.");
  }
  console.SetColours(p.PaletteBrightWhite, p.PaletteBlack);
  PromptKey();
  if (answered != 0) {
    const std::int64_t at = st.AskedSerial;
    if (st.LastAnswerCorrect) {
      st.MissedNumberAt(at).clear();
      st.MissedAnswerAt(at).clear();
    } else {
      st.MissedAnswerAt(at) = st.MissedNumberAt(at) + answered;
    }
  }
  windows.CloseWindow(1);
  windows.CloseWindow(2);
  if (st.LastKey == "\x1B") ShowEndScreen();
}

}  // namespace myolex
