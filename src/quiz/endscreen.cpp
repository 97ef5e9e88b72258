// The end screen (for now the wait for Space with the clock, then the end of the program).
#include "console/exit.h"
#include "quiz/quiz.h"

namespace myolex {

void Quiz::ShowEndScreen() {
  const PaletteSlots& p = st.Palette;
  console.ClearScreen();
  store.CloseAll();
  console.SetColours(p.PaletteBrightWhite, p.PaletteBlack);
  PrintAt(25, 24, "Press Space Bar To Continue....");
  for (;;) {
    const std::string clock = ClockText(" AM", " PM");
    PrintAt(11, 25, "Current time is: " + clock);
    if (console.PollKey() == " ") break;
  }
  mouse.HidePointer();
  console.SetColours(7, 0, 0);
  console.ClearScreen();
  throw ProgramEnd{0};
}

}  // namespace myolex
