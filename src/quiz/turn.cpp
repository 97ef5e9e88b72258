// The question turn: drawing a question of the area, showing it and reading the answer.
#include <cmath>
#include <string>

#include "quiz/quiz.h"

namespace myolex {

LoopExit Quiz::QuestionLoop() {
  for (;;) {
    // Loop top: only an empty table leaves the store at its end here. The score says so;
    // Esc there ends the program, any other key leads back to the main menu.
    if (store.EndOfTable()) {
      ScoreStep(0);
      return LoopExit::MainMenu;
    }
    console.ClearScreen();
    bool judged = false;
    while (!judged) {
      if (!DrawQuestion()) {
        // Every area may be empty (a bank numbered outside all ranges): Esc offers the main
        // menu, from where the program can be left, instead of the area dialog again.
        const PaletteSlots& p = st.Palette;
        const int choice =
            windows.ShowAlert(4,
                              "There are no questions in this test area.|"
                              "|"
                              "Please choose another area.|"
                              "|"
                              "Enter: Choose Another Area      Esc: Main Menu",
                              9, 14, 15, 65, p.PaletteBrightWhite, p.PaletteBlue, "", "", "", "");
        console.SetColours(p.PaletteBrightWhite, p.PaletteBlack);
        return choice == 0 ? LoopExit::MainMenu : LoopExit::AreaEmpty;
      }
      RetrieveQuestion();
      CheckMissed();
      TakeMarkOff();
      ShowQuestion();
      RepeatNotice();
      for (;;) {
        st.QuestionMode = true;
        PromptKey();
        const std::string answer = st.LastKey;
        if (answer == "S") {
          // Skip: not counted, forgotten; the next question overwrites this one in place.
          st.QuestionsAsked -= 1;
          st.SkippedLast = true;
          st.MissedNumberAt(st.AskedSerial).clear();
          st.MissedAnswerAt(st.AskedSerial).clear();
          break;
        }
        if (answer == "\x1B") return LoopExit::MainMenu;
        if (answer.size() == 1 && answer[0] >= '1' && answer[0] <= '5') {
          Judge(answer[0]);
          judged = true;
          break;
        }
      }
    }
  }
}

bool Quiz::DrawQuestion() {
  const int size = st.RangeHigh - st.RangeLow + 1;
  if (size <= 0) return false;
  if (st.MissingSeen.size() != static_cast<std::size_t>(size)) {
    st.MissingSeen.assign(static_cast<std::size_t>(size), false);
    st.MissingCount = 0;
  }
  while (st.MissingCount < size) {
    const auto number = static_cast<int>(std::floor(size * console.NextRandom() + st.RangeLow));
    const auto index = static_cast<std::size_t>(number - st.RangeLow);
    // A number already found missing is drawn again without asking the store.
    if (st.MissingSeen[index]) continue;
    st.SeekKey = "#" + std::to_string(number);
    ++st.SeekCount;
    store.SeekEqual(st.SeekKey);
    if (!store.EndOfTable()) return true;
    st.MissingSeen[index] = true;
    ++st.MissingCount;
  }
  return false;
}

void Quiz::RetrieveQuestion() {
  store.Retrieve(st.Record);
  st.QuestionsAsked += 1;
  st.AskedSerial += 1;
}

void Quiz::TakeMarkOff() {
  // A question that marks no answer leaves nothing to show as correct.
  st.CorrectChoice.clear();
  st.CorrectRow = 0;
  st.CorrectText.clear();
  for (int k = 0; k < 5; ++k) {
    std::string& answer = st.Record.AN[k];
    if (answer.empty() || answer[0] != '*') continue;
    st.CorrectChoice = std::string(1, static_cast<char>('1' + k));
    st.CorrectRow = 7 + 3 * k;
    st.CorrectText = answer;
    const std::size_t first = answer.find_first_not_of(' ', 1);
    answer = first == std::string::npos ? std::string() : answer.substr(first);
    answer.resize(kAnswerWidth, ' ');
  }
}

void Quiz::ShowQuestion() {
  const PaletteSlots& p = st.Palette;
  const bool colour = st.DisplayKind == "Color";
  auto show = [&](int row, std::string_view text) {
    if (colour) {
      console.SetColours(static_cast<int>(std::floor(6 * console.NextRandom())) + 10,
                         p.PaletteBlack);
    }
    PrintAt(row, 1, text);
  };
  show(1, "Question Number: " + st.Record.QNUM);
  show(3, st.Record.QUEST);
  for (int k = 0; k < 5; ++k) show(7 + 3 * k, st.Record.AN[k]);
}

void Quiz::PromptKey() {
  if (st.InstructionsMode) {
    st.InstructionsMode = false;
  } else if (st.QuestionMode) {
    st.QuestionMode = false;
    PrintAt(1, 45, "Press \"S\"To Skip this Question");
    PrintAt(23, 25, "Which is the Correct Answer ?");
  } else {
    PrintAt(23, 10, "You may Exit the Program at any time by pressing the ESC key.");
    PrintAt(24, 22, "Press Space Bar to Continue With Program.");
  }
  PrintAt(25, 32, "Tarnwick Software");
  PrintAt(25, 3, "Date:");
  PrintAt(25, 9, st.TodayText);
  st.LastKey.clear();
  while (st.LastKey.empty()) {
    std::string clock = ClockText(" Am", " Pm");
    if (clock.size() < 12) clock.append(12 - clock.size(), ' ');
    PrintAt(25, 61, "Time:");
    PrintAt(25, 66, clock);
    st.LastKey = UpperKey(console.PollKey());
  }
}

}  // namespace myolex
