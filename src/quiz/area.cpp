// The area dialog: the user picks the range of question numbers for a test.
#include "quiz/quiz.h"

namespace myolex {

void Quiz::ChooseArea() {
  const Palette& p = profile_.palette;
  for (;;) {
    const int choice =
        windows_.ShowAlert(4,
                           "Please Choose One of The Following Actions|"
                           "|"
                           "Press Tab Key to Toggle Choice|"
                           "|"
                           "Space Bar or Enter Key to Execute Choice",
                           9, 2, 15, 79, p.brightWhite, p.blue, "Lower Extremity O&I",
                           "Upper Extremity O&I", "Random Questions", "");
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
