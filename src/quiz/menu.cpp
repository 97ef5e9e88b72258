// The main menu screen: the framed main panel, the selection panel and the title.
#include <string>

#include "quiz/quiz.h"

namespace myolex {

void Quiz::DrawMainMenu() {
  const PaletteSlots& p = st.Palette;
  console.SetColours(p.PaletteBrightWhite, p.PaletteBlack);
  console.ClearScreen();
  windows.OpenWindow(1, 3, 2, 24, 78, p.PaletteYellow, p.PaletteBlue, p.PaletteWhite, p.PaletteBlue,
                     p.PaletteBrightWhite, 0, 0, 0, 0, 2, "");
  windows.DrawSeparator(2);
  console.SetColours(p.PaletteYellow);
  PrintAt(3, 14,
          " There are Currently" + Console::NumberText(st.QuestionCount) +
              " Questions in the DataBase");
  console.SetColours(p.PaletteWhite, p.PaletteBlue);
  PrintAt(10, 3, "Choose Read the Program Instructions from menu below for more information. ");

  windows.OpenWindow(2, 13, 20, 17, 65, p.PaletteBrightWhite, p.PaletteWhite, p.PaletteBrightWhite,
                     p.PaletteWhite, p.PaletteBrightWhite, 0, 0, 0, 0, 2, "");
  console.MoveCursor(13, 22, 0);
  console.SetColours(p.PaletteBrightWhite);
  console.PrintText("(C)");
  console.SetColours(p.PaletteBlack);
  console.PrintText("hoose Area to Test - ");
  console.SetColours(p.PaletteBrightWhite);
  console.PrintText("(E)");
  console.SetColours(p.PaletteBlack);
  console.PrintText("nd Program");
  console.MoveCursor(15, 22, 0);
  console.SetColours(p.PaletteBrightWhite);
  console.PrintText("(R)");
  console.SetColours(p.PaletteBlack);
  console.PrintText("ead the Program Instructions");
  console.MoveCursor(17, 23, 0);
  console.PrintLine("Choose one of the Above Selections Please");

  console.SetColours(p.PaletteYellow, p.PaletteBlue);
  PrintAt(21, 34, "Myolex");
  // At most 62, 58 and 58 characters, so that they end inside the panel.
  PrintAt(22, 17, "Version 1.0 - multiple-choice questions on human anatomy");
  PrintAt(23, 21, "Origins and insertions of the limb muscles, and more");
  PrintAt(24, 21, "Tarnwick Software - written for students of anatomy");
  console.SetColours(p.PaletteBrightWhite);
}

}  // namespace myolex
