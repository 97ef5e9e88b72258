// The main menu screen: the framed main panel, the selection panel and the title.
#include <string>

#include "quiz/quiz.h"

namespace myolex {

// Draws only; MainMenuScreen reads the keys. Windows 1 and 2 stay open on return, and that loop
// closes both before it leaves or draws again. questionCount_ must be set beforehand, as
// MainMenuEntry does.
void Quiz::DrawMainMenu() {
  const Palette& p = profile_.palette;
  console_.SetColours(p.brightWhite, p.black);
  console_.ClearScreen();
  windows_.OpenWindow(1, {.top = 3, .left = 2, .bottom = 24, .right = 78},
                      {.colours = {.textFore = p.yellow,
                                   .textBack = p.blue,
                                   .frameFore = p.white,
                                   .frameBack = p.blue,
                                   .highlightFore = p.brightWhite}});
  windows_.DrawSeparator(2);
  console_.SetColours(p.yellow);
  PrintAt(
      3, 14,
      " There are Currently" + Console::NumberText(questionCount_) + " Questions in the DataBase");
  console_.SetColours(p.white, p.blue);
  PrintAt(10, 3, "Choose Read the Program Instructions from menu below for more information. ");

  // Opened second because it lies on top of the main panel: rows 13-17 and columns 20-65 are
  // inside rows 3-24 and columns 2-78.
  windows_.OpenWindow(2, {.top = 13, .left = 20, .bottom = 17, .right = 65},
                      {.colours = {.textFore = p.brightWhite,
                                   .textBack = p.white,
                                   .frameFore = p.brightWhite,
                                   .frameBack = p.white,
                                   .highlightFore = p.brightWhite}});
  console_.MoveCursor(13, 22, 0);
  // PrintText goes on from where the last piece ended, so one line can change colour midway;
  // PrintAt would put the cursor back. This row's 37 characters run from column 22 to column 58.
  console_.SetColours(p.brightWhite);
  console_.PrintText("(C)");
  console_.SetColours(p.black);
  console_.PrintText("hoose Area to Test - ");
  console_.SetColours(p.brightWhite);
  console_.PrintText("(E)");
  console_.SetColours(p.black);
  console_.PrintText("nd Program");
  console_.MoveCursor(15, 22, 0);
  console_.SetColours(p.brightWhite);
  console_.PrintText("(R)");
  console_.SetColours(p.black);
  console_.PrintText("ead the Program Instructions");
  console_.MoveCursor(17, 23, 0);
  console_.PrintLine("Choose one of the Above Selections Please");

  // The selection panel's colours are still set, so the main panel's blue background has to be
  // named again.
  console_.SetColours(p.yellow, p.blue);
  PrintAt(21, 34, "Myolex");
  // At most 62, 58 and 58 characters, so that they end inside the panel.
  PrintAt(22, 17, "Version 1.0 - multiple-choice questions on human anatomy");
  // From column 21, 58 characters end at column 78, the panel's right edge.
  PrintAt(23, 21, "Origins and insertions of the limb muscles, and more");
  PrintAt(24, 21, "Tarnwick Software - written for students of anatomy");
  console_.SetColours(p.brightWhite);
}

}  // namespace myolex
