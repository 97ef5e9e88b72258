// The fixed notices of a test: the quiz's alerts in the notice box.
#include <string>

#include "quiz/quiz.h"

namespace myolex {

int Quiz::ShowNotice(const std::string& text) {
  const Palette& p = profile_.palette;
  return windows_.ShowAlert(text, {.top = 9, .left = 14, .bottom = 15, .right = 65},
                            {.fore = p.brightWhite, .back = p.blue});
}

LoopExit Quiz::EmptyAreaNotice() {
  // Every area may be empty (a bank numbered outside all ranges): Esc offers the main menu,
  // from where the program can be left, instead of the area dialog again.
  const int choice = ShowNotice(
      "There are no questions in this test area.|"
      "|"
      "Please choose another area.|"
      "|"
      "Enter: Choose Another Area      Esc: Main Menu");
  const Palette& p = profile_.palette;
  console_.SetColours(p.brightWhite, p.black);
  return choice == 0 ? LoopExit::kMainMenu : LoopExit::kAreaEmpty;
}

void Quiz::TestOverNotice() {
  // The lines of the notice: "|" ends one, "||" leaves a blank line.
  ShowNotice("This test is over.||Your score: " + mode_.TestScoreText() +
             "||Enter: Choose Another Area");
  const Palette& p = profile_.palette;
  console_.SetColours(p.brightWhite, p.black);
}

}  // namespace myolex
