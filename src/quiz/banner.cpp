// The start-up banner (for now a short title line).
#include "quiz/quiz.h"

namespace myolex {

void Quiz::ShowBanner() {
  const PaletteSlots& p = st.Palette;
  console.SetColours(p.PaletteBrightWhite, p.PaletteBlack);
  console.ClearScreen();
  console.SetCursorVisible(false);
  PrintAt(2, 37, "Myolex");
}

}  // namespace myolex
