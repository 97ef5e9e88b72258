// The area dialog: the user picks the range of question numbers for a test.
#include "quiz/quiz.h"

namespace myolex {

void Quiz::ChooseArea() {
  const Palette& p = profile_.palette;
  for (;;) {
    const int choice = windows_.ShowAlert(
        "Please Choose One of The Following Actions|"
        "|"
        "Press Tab Key to Toggle Choice|"
        "|"
        "Space Bar or Enter Key to Execute Choice",
        {.top = 9, .left = 2, .bottom = 15, .right = 79},
        {.fore = p.brightWhite,
         .back = p.blue,
         .captions = {"Lower Extremity O&I", "Upper Extremity O&I", "Random Questions"}});
    switch (choice) {
      case 1:
        range_ = TestRange(1, 79);
        return;
      case 2:
        range_ = TestRange(80, 154);
        return;
      case 3:
        range_ = TestRange(155, questionCount_ > 303 ? questionCount_ : 304);
        return;
      default:
        break;  // Esc: no button reads "CANCEL"; show the dialog again
    }
  }
}

}  // namespace myolex
