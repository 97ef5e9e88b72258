// The area dialog: the user picks the range of question numbers for a test.
#include "quiz/quiz.h"

namespace myolex {

void Quiz::ChooseArea() {
  const PaletteSlots& p = st.Palette;
  for (;;) {
    const int choice =
        windows.ShowAlert(4,
                          "Please Choose One of The Following Actions|"
                          "|"
                          "Press Tab Key to Toggle Choice|"
                          "|"
                          "Space Bar or Enter Key to Execute Choice",
                          9, 2, 15, 79, p.PaletteBrightWhite, p.PaletteBlue, "Lower Extremity O&I",
                          "Upper Extremity O&I", "Random Questions", "");
    switch (choice) {
      case 1:
        st.RangeLow = 1;
        st.RangeHigh = 79;
        return;
      case 2:
        st.RangeLow = 80;
        st.RangeHigh = 154;
        return;
      case 3:
        st.RangeLow = 155;
        st.RangeHigh = st.QuestionCount > 303 ? st.QuestionCount : 304;
        return;
      default:
        break;  // Esc: no button reads "CANCEL"; show the dialog again
    }
  }
}

}  // namespace myolex
