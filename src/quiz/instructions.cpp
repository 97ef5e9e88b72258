// The instructions pages (for now one page that offers the way back to the main menu).
#include "quiz/quiz.h"

namespace myolex {

void Quiz::ShowInstructions() {
  const PaletteSlots& p = st.Palette;
  st.InstructionsMode = true;
  console.ClearScreen();
  console.SetColours(p.PaletteYellow, p.PaletteBlack);
  PrintAt(24, 15, "(C)ontinue Program      (G)o Back To Main Menu");
  console.SetColours(p.PaletteBrightWhite, p.PaletteBlack);
  PromptKey();
  if (st.LastKey == "G") st.BackToMenu = true;
}

}  // namespace myolex
